// The program-wide records and vocabulary: the preferences (gPrefs) and the
// exit states (gExitStates) with their settings files, the display options,
// comment encodings and colour targets with their menu texts, the two
// functions that carry a display option in a message, the preference-change
// notices, and the build constants of the application.
//
// gPrefs and gExitStates have static storage: they hold their defaults
// before main runs and are read directly by every part of the program. They
// have no lock: gPrefs is written by the thread of the window that changes a
// preference, which then sends one of the notices below; gExitStates is used
// by the main thread before and after the application runs and by the main
// window when it quits.
#pragma once

#include <string>
#include <vector>

#include <GraphicsDefs.h>
#include <KeyDefs.h>
#include <Rect.h>
#include <SupportDefs.h>

#include "toolkit/Archivable.h"
#include "toolkit/VELTRAUtils.h"

class BMessage;

// --- Build constants ---

inline constexpr char gAppSignature[] = "application/x-vnd.VELTRA-Morvalen";
inline constexpr char gAppNameE[] = "Morvalen"; // product name, a catalogue key
// gAppAuthorE, the maker's name, comes with the maker's toolkit (VELTRAUtils.h).
extern const char gAppVer[];                    // the version, e.g. "0.1.0"
// The copyright notice, a format: "%AppAuthor%" is replaced after lookup.
inline constexpr char gCright[] = "Copyright (C) 2026 %AppAuthor%";

// --- Settings files ---

inline constexpr char kSettingsFolderName[] = "Morvalen"; // in VELTRA/
inline constexpr char kPrefsFileName[] = "Morvalen_Prefs.arc";
inline constexpr char kExitStatesFileName[] = "Morvalen_ExitStates.arc";

// Held together while the program starts, these four modifiers delete the
// preferences and exit-state files; held while it saves, they block saving.
inline constexpr uint32 kResetSettingsModifiers =
    B_SHIFT_KEY | B_COMMAND_KEY | B_CONTROL_KEY | B_OPTION_KEY;

// --- Display options (preference "DsOp") ---

enum {
    kDispOptDontFit = 0,            // natural size
    kDispOptFitWindowToImage = 1,   // the window takes the image's size
    kDispOptFitImageToWindow = 2,   // stretched to the window
    kDispOptScaleImageToWindow = 3, // scaled to fit, aspect kept
    kDispOptScaleImageToWidth = 4,  // scaled to the window's width
    kDispOptScaleImageToHeight = 5, // scaled to the window's height
    kDispOptCount = 6,
};

// Menu texts (catalogue keys) and accelerator letters, indexed by option.
extern const char LKK_MITEM_DO[kDispOptCount][128];
extern const char ACC_KEY_DO[kDispOptCount][2];

// --- Comment encodings (preference "CmEc") ---

enum {
    kCmtEncUTF8 = 0,
    kCmtEncShiftJIS = 1,
    kCmtEncJIS = 2,
    kCmtEncSeparator = 3, // not a choice: a separator line in the pop-up
    kCmtEncAutoDetect = 4,
    kCmtEncCount = 5,
};

extern const char LKK_MITEM_ENCODING[kCmtEncCount][32];

// --- Comment alignment (preference "CmAl") ---

enum {
    kCmtAlignTop = 0,
    kCmtAlignBottom = 1,
};

// --- Colour targets: the index into TPrefs::fColors ---

enum {
    kColTargetBackground = 0,        // around the image
    kColTargetComment = 1,           // the comment text
    kColTargetCommentBackground = 2, // the comment box
    kColTargetCount = 3,
};

extern const char LKK_POPMITEM_COL_TARGET[kColTargetCount][32];
extern const char ARCNAME_COLS[kColTargetCount][5];

// --- Preference-change notices ---
// Sent to the application after the field of gPrefs has been written; they
// carry no value. Those of the preferences dialog carry a pointer "Sender".

enum : uint32 {
    kMsgPrefCommentAlignChanged = 'pcac',
    kMsgPrefCommentEncodingChanged = 'pcec',
    kMsgPrefCommentFontFamilyChanged = 'pcfc',
    kMsgPrefColChanged = 'pclc', // any of the three colours
    kMsgPrefCommentMarginChanged = 'pcmc',
    kMsgPrefCommentPaddingChanged = 'pcpc',
    kMsgPrefCommentFontSizeChanged = 'pcsc',
    kMsgPrefCommentFileExtsChanged = 'pcxc',
    kMsgPrefDisplayOptionChanged = 'pdoc',
    kMsgPrefEnableCommentChanged = 'pecc',
    kMsgPrefEnablePreloadChanged = 'pepc',
};

// The int32 field that carries a display option in a message.
inline constexpr char kFieldDispOpt[] = "DispOpt";

// --- The records ---

class TPrefs : public TArchivable
{
public:
    TPrefs();
    TPrefs(const TPrefs&) = default;
    TPrefs& operator=(const TPrefs&) = default;

    status_t Archive(BMessage* archive) override;
    status_t Unarchive(const BMessage& archive) override;

    // The file VELTRA/Morvalen/Morvalen_Prefs.arc. With the reset chord held,
    // LoadFromFile deletes the file and keeps the defaults, and SaveToFile
    // writes nothing and returns B_ERROR.
    status_t SaveToFile();
    status_t LoadFromFile();

    bool fEnableComment;
    bool fEnablePreload;
    int32 fCommentAlign;    // kCmtAlign...
    int32 fCommentEncoding; // kCmtEnc...
    int32 fDisplayOption;   // kDispOpt...; other values are kept as they are
    float fCommentFontSize; // points
    float fCommentMargin;   // pixels between the comment box and the view's edges
    float fCommentPadding;  // pixels between the box's border and its text
    rgb_color fColors[kColTargetCount];
    std::string fCommentFontFamily;
    std::vector<std::string> fCommentFileExts; // tried in this order
};

class TExitStates : public TArchivable
{
public:
    TExitStates();

    // Archive always records the running program's version (gAppVer).
    status_t Archive(BMessage* archive) override;
    status_t Unarchive(const BMessage& archive) override;

    // The file VELTRA/Morvalen/Morvalen_ExitStates.arc, with the reset chord
    // as for TPrefs.
    status_t SaveToFile();
    status_t LoadFromFile();

    std::string fVersion; // of the program that wrote the file read
    BRect fWindowFrame;   // the main window's frame on the screen
};

extern TPrefs gPrefs;
extern TExitStates gExitStates;

// --- Who hears of a preference change ---
//
// One row per notice: the field it announces (told apart by comparing two
// records) and where the application forwards it. Adding a preference means
// adding its field to TPrefs, a row here and the viewer's reaction (the
// viewer's own table in MorvalenView.cpp); the routing through the
// application and the main window and the announcement of the differences
// after Cancel or Defaults follow from the row.

enum : uint32 {
    kPrefReachMainWindow = 1 << 0,  // and on to the viewer
    kPrefReachPrefsDialog = 1 << 1, // changed outside the dialog too (View menu)
};

struct pref_notice {
    uint32 code;
    uint32 reach; // kPrefReach... bits
    // Whether the announced field differs between two records.
    bool (*differs)(const TPrefs& before, const TPrefs& after);
};

// Every notice, in the order in which the differences between two records
// are announced.
extern const pref_notice PREF_NOTICES[];
extern const int32 kPrefNoticeCount;

// The row of a notice code, or null when the code is none of them.
const pref_notice* find_pref_notice(uint32 what);

// Whether the code is one of the preference-change notices.
inline bool is_pref_notice(uint32 what)
{
    return find_pref_notice(what) != nullptr;
}

// The notice codes of every field that differs between the two records, in
// the order of PREF_NOTICES; empty for equal records.
std::vector<uint32> pref_differences(const TPrefs& before, const TPrefs& after);

// Reads the int32 "DispOpt" of message into gPrefs' display option (no range
// test). B_ERROR, and no change, when the field is missing.
status_t set_display_option(BMessage* message);

// A new message of code what with "DispOpt" = option; the caller owns it.
BMessage* create_display_option_message(uint32 what, int32 option);
