// Small value helpers: colour comparison, line-end and character-set
// detection, the accelerator letters of labels, alerts and the help document.
#pragma once

#include <string>

#include <Alert.h>
#include <GraphicsDefs.h>
#include <SupportDefs.h>

class BBitmap;
class BButton;
class BCheckBox;
class BMenuField;
class BRadioButton;
class BStringView;
class BTextControl;

// True when red, green, blue and alpha are all equal.
bool is_same_rgb_color(const rgb_color& a, const rgb_color& b);

// Line-end conventions that detect_cr_type tells apart.
enum {
    kCRTypeLF = 0,   // LF alone (also a text without line ends)
    kCRTypeCRLF = 1, // CR LF pairs
    kCRTypeCR = 2,   // CR alone
};

// Counts LF and CR bytes up to the terminating NUL: equal and not zero gives
// kCRTypeCRLF, more CRs than LFs kCRTypeCR, anything else kCRTypeLF. A null
// text has no line ends.
int detect_cr_type(const char* text);

// --- Character sets of comment texts ---

// Guesses the encoding of a NUL-terminated text: B_JIS_CONVERSION (13) when
// it holds an ESC byte, else B_SJIS_CONVERSION (11) when it is not valid
// UTF-8 (a byte of 0x80-0xBF where a character should start, or a lead byte
// whose continuation bytes are missing or wrong), else 0: no conversion is
// needed (ASCII or UTF-8). A null text needs none.
int32 detect_charset(const char* text);

// --- Accelerator letters in labels ---

// Builds a label from an accelerator format, the accelerator letter and a
// localised text. A format is a position byte followed by a pattern whose
// first letter 'a' stands for the letter: 0x01 puts the pattern in front of
// the text; any other position byte puts it after the text, but before the
// first "...", else the first "[", else the first full-width colon, else the
// first ":", and before the blanks that precede that marker. The empty format
// gives the text unchanged, and so does a format without a position byte
// (one whose 'a' is its first byte): such a format can only come from a
// damaged setting.
std::string merge_accelerator_key(const std::string& format, const std::string& letter,
                                  const std::string& text);

// The accelerator letter of a label that merge_accelerator_key built with
// one of the offered formats, in lower case (ASCII letters only), or 0 when
// the label has none: the byte between the first "(" and a ")" right after
// it ("Open(O)..."), else the first byte when the label's first ")", first
// blank or first middle dot (U+30FB) follows it ("O) Open...", "O - Open...",
// "O・Open...").
char short_cut_from_label(const std::string& label);

// --- Alerts, help and buttons ---

// Shows a modal alert titled title whose text repeats the title as its first
// paragraph, then the message; returns the index of the button pressed (-1
// when the alert could not be shown). button1 and button2 may be null. Each
// button answers to the accelerator letter of its label, except the one at
// escapeIndex, which answers to Escape (-1: none). Blocks the calling thread;
// called from a window's thread, that window keeps drawing meanwhile.
int32 show_alert(const char* title, const char* message, const char* button0, const char* button1,
                 const char* button2, int32 escapeIndex, alert_type type);

// Opens the document at path (used as it is, not normalised) with the user's
// preferred application. B_OK when it was launched or the application was
// already running; otherwise the error (B_ENTRY_NOT_FOUND for a missing
// document).
status_t show_help(const char* path);

// Shows the button pressed for 50 ms, releases it and invokes it, so that it
// sends its own message. Nothing for a null button. Called on the thread of
// the button's window.
void click_button(BButton* button);

// --- The Open panel ---

class BFilePanel;

// Sets the priority of the thread of the panel's window; -1 for a null panel
// (or one without a window), else 0.
status_t set_file_panel_priority(BFilePanel* panel, int32 priority);

// --- Controls fitted to their labels ---
// Each measures its text in the control's own font, rounds up to the next
// whole pixel and keeps the height.

// Width = the text's width + 2.
void adjust_strview_width(BStringView* view);
// Width = the button's preferred width.
void adjust_button_width(BButton* button);
// Divider = the label's width + 2.
void adjust_txtctrl_divider(BTextControl* control);
void adjust_mfield_divider(BMenuField* field);
// Width = the label's width + 17 for the mark + 2.
void adjust_rbutton_width(BRadioButton* button);
void adjust_cbox_width(BCheckBox* box);

// --- The application's icons ---

// The resources that hold the application's icons: PNG data of 32 x 32 and
// 16 x 16 pixels, and of the large one at twice the size for scaled screens.
inline constexpr uint32 kIconResourceType = 'PNG ';
inline constexpr char kLargeIconResourceName[] = "BEOS:L:STD_ICON";
inline constexpr char kMiniIconResourceName[] = "BEOS:M:STD_ICON";
inline constexpr char kLargeIcon2xResourceName[] = "BEOS:L:STD_ICON:2x";

// Makes the running application's large (32 x 32) and small (16 x 16) icons
// as B_RGBA32 bitmaps for the non-null out-parameters; the caller owns them.
// On a scaled screen the large one is made at the screen's scale from the
// icon of twice the size (its bounds stay 32 x 32), so that it is drawn as
// sharp as the text beside it.
// An icon that cannot be read is given as null. B_ERROR, with both left
// untouched, when there is no running application or its resources do not
// name the signature it runs with.
status_t get_icons(BBitmap** large, BBitmap** small);
