// TPrefView: construction, layout, labels and pop-up menus.
#include "dialogs/PrefsView.h"

#include <algorithm>
#include <cerrno>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <string>

#include <Box.h>
#include <Button.h>
#include <CheckBox.h>
#include <ColorControl.h>
#include <Font.h>
#include <ListView.h>
#include <Locale.h>
#include <Menu.h>
#include <MenuField.h>
#include <MenuItem.h>
#include <Message.h>
#include <Messenger.h>
#include <PopUpMenu.h>
#include <RadioButton.h>
#include <ScrollView.h>
#include <Slider.h>
#include <TabView.h>
#include <TextControl.h>
#include <String.h>
#include <StringItem.h>
#include <Window.h>

#include "dialogs/DialogDefs.h"
#include "toolkit/LanguageChangedFilter.h"
#include "toolkit/MiscUtils.h"
#include "toolkit/VELTRAIAPs.h"

namespace
{

constexpr float kScrollBarWidth = 14;
constexpr float kPopUpHeight = 25;
// The least room left for typing an extension, and for the list of them.
constexpr float kMinExtEntryWidth = 60;
constexpr float kMinExtListWidth = 80;

// A missing parent, a missing child and a child of another class all give null, so callers need
// one null check for any mismatch between the layout and this code.
template <typename T> T* find_in(const BView* parent, const char* name)
{
    return parent != nullptr ? dynamic_cast<T*>(parent->FindView(name)) : nullptr;
}

// Compares plain characters instead of calling isspace, whose result depends on the locale and
// which is undefined for negative char values, such as UTF-8 bytes where char is signed.
bool is_blank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

bool is_digit(char c)
{
    return c >= '0' && c <= '9';
}

// The label stays empty here because SetViewLabels sets it, and sets it again after a change of
// language. The two flags of the menu turn on radio mode, where marking one item unmarks the
// others, and make the field show the marked item's label.
BMenuField* make_pop_up(BRect frame, const char* name)
{
    BPopUpMenu* menu = new BPopUpMenu(be_locale->GetString("Select..."), true, true);
    return new BMenuField(frame, name, "", menu, true, B_FOLLOW_LEFT | B_FOLLOW_TOP,
                          B_WILL_DRAW | B_NAVIGABLE);
}

// The last argument deletes the items along with removing them, so no pointer to an item may be
// kept across a refill of the menu.
void clear_menu(BMenuField* field)
{
    if (field != nullptr)
        field->Menu()->RemoveItems(0, field->Menu()->CountItems(), true);
}

// Marks the item at index, or none when index is no item's (a separator
// counts as none).
void mark_index(BMenuField* field, int32 index)
{
    if (field == nullptr)
        return;
    BMenu* menu = field->Menu();
    BMenuItem* item = index >= 0 && index < menu->CountItems() ? menu->ItemAt(index) : nullptr;
    // An item without a message is a separator here, since the fill methods below give every other
    // item one.
    if (item != nullptr && item->Message() != nullptr) {
        item->SetMarked(true);
        return;
    }
    // Nothing to mark: the old mark has to be taken off by hand, because radio mode clears it only
    // when another item is marked. The field is then redrawn to match.
    if (BMenuItem* marked = menu->FindMarked())
        marked->SetMarked(false);
    field->Invalidate();
}

std::string merged(const std::string& format, const char* letter, const char* key)
{
    return merge_accelerator_key(format, letter, be_locale->GetString(key));
}

} // namespace

// Reads the whole number at the start of the text and ignores what follows: " -42px" gives -42,
// while "px42", "+-5" and null give 0. Numbers out of range stop at the nearest int32 limit, so
// 99999999999 gives 2147483647.
int32 read_integer_prefix(const char* text)
{
    if (text == nullptr)
        return 0;
    const char* p = text;
    while (is_blank(*p))
        p++;
    const char* start = p;
    if (*p == '+' || *p == '-')
        p++;
    if (!is_digit(*p))
        return 0;
    errno = 0;
    // Parsed as long long, which strtoll itself limits on overflow, so that the comparisons with
    // the int32 limits below hold for any number of digits.
    const long long value = std::strtoll(start, nullptr, 10);
    if (value > INT32_MAX)
        return INT32_MAX;
    if (value < INT32_MIN)
        return INT32_MIN;
    return static_cast<int32>(value);
}

// Copies the longest plain decimal number at the start of the text into a string of its own and
// converts only that. "12.5pt" gives 12.5, ".5" gives 0.5, "0x10" gives 0 because copying stops at
// the x, and text without digits gives 0.
float read_decimal_prefix(const char* text)
{
    if (text == nullptr)
        return 0;
    const char* p = text;
    while (is_blank(*p))
        p++;
    // Only the characters of a plain decimal number: strtof would also take
    // "nan", "inf" and hexadecimal numbers.
    std::string number;
    if (*p == '+' || *p == '-')
        number += *p++;
    bool digits = false;
    while (is_digit(*p)) {
        number += *p++;
        digits = true;
    }
    if (*p == '.') {
        std::string fraction = ".";
        const char* q = p + 1;
        while (is_digit(*q))
            fraction += *q++;
        // A point counts when there is a digit on at least one side of it: "5." and ".5" are
        // numbers, a lone "." is not. Moving p past the fraction lets the exponent be found after
        // it.
        if (digits || fraction.size() > 1) {
            number += fraction;
            digits = true;
            p = q;
        }
    }
    if (!digits)
        return 0;
    if (*p == 'e' || *p == 'E') {
        std::string exponent = "e";
        const char* q = p + 1;
        if (*q == '+' || *q == '-')
            exponent += *q++;
        // An exponent without digits is dropped and the number before it kept, so "3em" reads as
        // 3.
        if (is_digit(*q)) {
            while (is_digit(*q))
                exponent += *q++;
            number += exponent;
        }
    }
    const double value = std::strtod(number.c_str(), nullptr);
    if (std::isnan(value))
        return 0;
    // Limits the double before narrowing it: "1e999" becomes infinity in strtod and ends as
    // FLT_MAX, so callers always get a finite value.
    return static_cast<float>(std::clamp<double>(value, -FLT_MAX, FLT_MAX));
}

// The pointers come first, then the controls made in code, which are placed relative to the
// layout's own, and only then the messages. A control absent from the layout stays null and is
// skipped. Targets and labels have to wait for AllAttached.
TPrefView::TPrefView(BMessage* archive) : TDialogView(archive)
{
    GetChildPointer();
    AddCodeControls();

    auto set = [](BControl* control, uint32 code) {
        if (control != nullptr)
            control->SetMessage(new BMessage(code));
    };
    auto modification = [](BTextControl* control, uint32 code) {
        if (control != nullptr)
            control->SetModificationMessage(new BMessage(code));
    };
    set(fCBoxEnableComment, kMsgCBoxEnableComment);
    set(fRButtonCommentAlignTop, kMsgRButtonCommentAlignTop);
    set(fRButtonCommentAlignBottom, kMsgRButtonCommentAlignBottom);
    // Text fields report through their modification message, which is sent while the user types,
    // rather than through the invocation message, which waits for the end of the entry.
    modification(fTxtCtrlCommentMargin, kMsgTxtCtrlCommentMargin);
    modification(fTxtCtrlCommentPadding, kMsgTxtCtrlCommentPadding);
    SetMFieldCommentFontFamily();
    modification(fTxtCtrlCommentFontSize, kMsgTxtCtrlCommentFontSize);
    modification(fTxtCtrlAddCommentFileExt, kMsgTxtCtrlAddCommentFileExt);
    set(fButtonAddCommentFileExt, kMsgButtonAddCommentFileExt);
    set(fButtonRemoveCommentFileExt, kMsgButtonRemoveCommentFileExt);
    if (fLViewCommentFileExts != nullptr)
        fLViewCommentFileExts->SetSelectionMessage(new BMessage(kMsgLViewCommentFileExts));
    SetMFieldCommnetEncoding();
    SetMFieldColTarget();
    set(fColCtrlCol, kMsgColCtrlCol);
    set(fSliderColAlpha, kMsgSliderColAlpha);
    SetMFieldDisplayOption();
    set(fCBoxEnablePreload, kMsgCBoxEnablePreload);
    set(fButtonHelp, kMsgButtonHelp);
    set(fButtonDefaults, kMsgDialogDefaults);
    set(fButtonCancel, kMsgDialogCancel);
    set(fButtonOK, kMsgDialogOK);
    // Keeps the preferences as they were when the dialog was built; none of the steps above writes
    // to gPrefs.
    fSavedPrefs = gPrefs;
}

TPrefView::~TPrefView()
{
    // A list view does not own its items; the extensions' items are ours.
    if (fLViewCommentFileExts != nullptr) {
        // Goes from the last item down, so that a removal does not shift the indexes still to be
        // visited.
        for (int32 i = fLViewCommentFileExts->CountItems() - 1; i >= 0; i--)
            delete fLViewCommentFileExts->RemoveItem(i);
    }
}

// Looks up every child the layout may hold. Those inside a tab are searched from that tab's own
// view, because the views of tabs that are not shown are outside this view's tree and a search
// from here would miss them.
void TPrefView::GetChildPointer()
{
    fTabViewPref = find_in<BTabView>(this, "TabViewPref");
    if (fTabViewPref != nullptr) {
        // The tabs are taken by position, so their order in the layout has to stay comment,
        // colors, etc.
        fTabComment = fTabViewPref->TabAt(0);
        fTabColors = fTabViewPref->TabAt(1);
        fTabEtc = fTabViewPref->TabAt(2);
    }
    const BView* comment = fTabComment != nullptr ? fTabComment->View() : nullptr;
    const BView* colors = fTabColors != nullptr ? fTabColors->View() : nullptr;
    const BView* etc = fTabEtc != nullptr ? fTabEtc->View() : nullptr;

    fCBoxEnableComment = find_in<BCheckBox>(comment, "CBoxEnableComment");
    fBoxCommentAlign = find_in<BBox>(comment, "BoxCommentAlign");
    fRButtonCommentAlignTop = find_in<BRadioButton>(comment, "RButtonCommentAlignTop");
    fRButtonCommentAlignBottom = find_in<BRadioButton>(comment, "RButtonCommentAlignBottom");
    fTxtCtrlCommentMargin = find_in<BTextControl>(comment, "TxtCtrlCommentMargin");
    fTxtCtrlCommentPadding = find_in<BTextControl>(comment, "TxtCtrlCommentPadding");
    fTxtCtrlCommentFontSize = find_in<BTextControl>(comment, "TxtCtrlCommentFontSize");
    fTxtCtrlAddCommentFileExt = find_in<BTextControl>(comment, "TxtCtrlAddCommentFileExt");
    fButtonAddCommentFileExt = find_in<BButton>(comment, "ButtonAddCommentFileExt");
    fButtonRemoveCommentFileExt = find_in<BButton>(comment, "ButtonRemoveCommentFileExt");
    fBoxColSample = find_in<BBox>(colors, "BoxColSample");
    fColCtrlCol = find_in<BColorControl>(colors, "ColCtrlCol");
    fSliderColAlpha = find_in<BSlider>(colors, "SliderColAlpha");
    fCBoxEnablePreload = find_in<BCheckBox>(etc, "CBoxEnablePreload");
    fButtonHelp = find_in<BButton>(this, "ButtonHelp");
    fButtonDefaults = find_in<BButton>(this, "ButtonDefaults");
    fButtonCancel = find_in<BButton>(this, "ButtonCancel");
    fButtonOK = find_in<BButton>(this, "ButtonOK");
}

// Makes the pop-ups and the extension list, which are not looked up in the layout, and places them
// by the frames of controls that are. The order matters: the encoding pop-up sits below the scroll
// view, so the list has to exist before it.
void TPrefView::AddCodeControls()
{
    BView* comment = fTabComment != nullptr ? fTabComment->View() : nullptr;
    BView* colors = fTabColors != nullptr ? fTabColors->View() : nullptr;
    BView* etc = fTabEtc != nullptr ? fTabEtc->View() : nullptr;
    const BRect bounds = Bounds();
    // These three places are recorded before any label is set, since FitCommentFileExtRow later
    // moves and widens the same controls and needs the original positions to start from.
    fLayoutWidth = bounds.Width();
    if (fTxtCtrlAddCommentFileExt != nullptr)
        fLayoutExtRight = fTxtCtrlAddCommentFileExt->Frame().right;
    if (fButtonAddCommentFileExt != nullptr)
        fLayoutButtonsLeft = fButtonAddCommentFileExt->Frame().left;

    if (comment != nullptr && fTxtCtrlCommentFontSize != nullptr &&
        fTxtCtrlCommentMargin != nullptr) {
        const float top = fTxtCtrlCommentFontSize->Frame().top;
        fMFieldCommentFontFace =
            make_pop_up(BRect(10, top, fTxtCtrlCommentMargin->Frame().right, top + kPopUpHeight),
                        "MFieldCommentFontFace");
        comment->AddChild(fMFieldCommentFontFace);
    }
    if (comment != nullptr && fButtonAddCommentFileExt != nullptr) {
        const BRect add = fButtonAddCommentFileExt->Frame();
        // The scroll bar is added to the right of the list, so the list ends its width short of
        // the margin: with a right bound of 400 the list ends at 376, the bar takes 14 and 10 stay
        // free.
        const BRect list(add.right + 10, add.top, bounds.right - 10 - kScrollBarWidth,
                         comment->Bounds().bottom - 45);
        fLViewCommentFileExts =
            new BListView(list, "LViewCommentFileExts", B_SINGLE_SELECTION_LIST,
                          B_FOLLOW_LEFT | B_FOLLOW_TOP, B_WILL_DRAW | B_NAVIGABLE | B_FRAME_EVENTS);
        // The scroll view takes the list as its child, so only the scroll view is added to the
        // tab.
        fScrlView =
            new BScrollView("ScrlView", fLViewCommentFileExts, 0, 0, false, true, B_FANCY_BORDER);
        comment->AddChild(fScrlView);
    }
    if (comment != nullptr && fScrlView != nullptr && fTxtCtrlAddCommentFileExt != nullptr) {
        const float top = fScrlView->Frame().bottom + 10;
        fMFieldCommentEncoding = make_pop_up(
            BRect(10, top, fTxtCtrlAddCommentFileExt->Frame().right, top + kPopUpHeight),
            "MFieldCommentEncoding");
        comment->AddChild(fMFieldCommentEncoding);
    }
    if (colors != nullptr) {
        fMFieldColTarget = make_pop_up(BRect(10, 10, bounds.right * 0.5f, 35), "MFieldColTarget");
        colors->AddChild(fMFieldColTarget);
    }
    if (etc != nullptr) {
        fMFieldDispOpt = make_pop_up(BRect(10, 10, bounds.right * 4 / 5, 35), "MFieldDispOpt");
        etc->AddChild(fMFieldDispOpt);
    }
}

// The filter belongs to the window and knows this view only through a messenger, so the two are
// not tied by a bare pointer.
void TPrefView::AttachedToWindow()
{
    TDialogView::AttachedToWindow();
    Window()->AddCommonFilter(new TLanguageChangedFilter(BMessenger(this)));
}

// Finishes what needs a window: the first tab, default button and focus, then labels, which may
// widen the dialog, then values from gPrefs, and last the targets of everything that sends
// messages.
void TPrefView::AllAttached()
{
    TDialogView::AllAttached();
    if (fTabViewPref != nullptr)
        fTabViewPref->Select(0);
    if (fButtonOK != nullptr)
        fButtonOK->MakeDefault(true);
    if (fCBoxEnableComment != nullptr)
        fCBoxEnableComment->MakeFocus(true);
    SetViewLabels();
    UpdateCompos();
    SetTargetToThis(this);
    // The views of hidden tabs are not in this view's tree, so each tab's view is handed over
    // separately.
    for (BTab* tab : {fTabComment, fTabColors, fTabEtc}) {
        if (tab != nullptr)
            SetTargetToThis(tab->View());
    }
    // A list view is an invoker but not a control, and menu items are not views, so both get their
    // target directly. The pop-ups were filled in the constructor, before this view had a window,
    // which is why their target is set again.
    if (fLViewCommentFileExts != nullptr)
        fLViewCommentFileExts->SetTarget(this);
    for (BMenuField* field :
         {fMFieldCommentFontFace, fMFieldCommentEncoding, fMFieldColTarget, fMFieldDispOpt}) {
        if (field != nullptr)
            field->Menu()->SetTargetForItems(this);
    }
}

// Refreshes the colour sample only when the redrawn area reaches the right edge, as a redraw of
// the whole view does; partial redraws further left skip it.
void TPrefView::Draw(BRect updateRect)
{
    if (updateRect.right == Bounds().right)
        UpdateBoxColSample();
}

// Menu items keep the text they were made with, so the translated pop-ups are filled anew, each
// restoring its mark. The font pop-up is left alone because its items are family names, which are
// not translated.
void TPrefView::LanguageChanged()
{
    SetViewLabels();
    SetMFieldCommnetEncoding();
    SetMFieldColTarget();
    SetMFieldDisplayOption();
    if (fTabViewPref != nullptr)
        fTabViewPref->Invalidate();
    Invalidate();
}

// Sets every translated label, and after most of them fits the control or its divider to the new
// text. Accelerator letters are repeated only across tabs, never within one: T is Top and Target,
// P is Padding, Opacity and Pre-load.
void TPrefView::SetViewLabels()
{
    const std::string format = acc_key_format();
    if (fTabComment != nullptr)
        fTabComment->SetLabel(be_locale->GetString("Comment"));
    if (fCBoxEnableComment != nullptr) {
        fCBoxEnableComment->SetLabel(merged(format, "C", "Enable Comment").c_str());
        adjust_cbox_width(fCBoxEnableComment);
    }
    if (fBoxCommentAlign != nullptr)
        fBoxCommentAlign->SetLabel(be_locale->GetString("Position"));
    if (fRButtonCommentAlignTop != nullptr) {
        fRButtonCommentAlignTop->SetLabel(merged(format, "T", "Top").c_str());
        adjust_rbutton_width(fRButtonCommentAlignTop);
    }
    if (fRButtonCommentAlignBottom != nullptr) {
        fRButtonCommentAlignBottom->SetLabel(merged(format, "B", "Bottom").c_str());
        adjust_rbutton_width(fRButtonCommentAlignBottom);
    }
    const struct {
        BTextControl* control;
        const char* letter;
        const char* key;
    } fields[] = {
        {fTxtCtrlCommentMargin, "M", "Margin: "},
        {fTxtCtrlCommentPadding, "P", "Padding: "},
    };
    for (const auto& f : fields) {
        if (f.control != nullptr) {
            f.control->SetLabel(merged(format, f.letter, f.key).c_str());
            adjust_txtctrl_divider(f.control);
        }
    }
    if (fMFieldCommentFontFace != nullptr) {
        fMFieldCommentFontFace->SetLabel(merged(format, "F", "Font: ").c_str());
        adjust_mfield_divider(fMFieldCommentFontFace);
    }
    if (fTxtCtrlCommentFontSize != nullptr) {
        fTxtCtrlCommentFontSize->SetLabel(merged(format, "S", "Size: ").c_str());
        adjust_txtctrl_divider(fTxtCtrlCommentFontSize);
    }
    if (fTxtCtrlAddCommentFileExt != nullptr) {
        fTxtCtrlAddCommentFileExt->SetLabel(
            merged(format, "X", "Extension of Comment File: ").c_str());
        adjust_txtctrl_divider(fTxtCtrlAddCommentFileExt);
    }
    if (fButtonAddCommentFileExt != nullptr) {
        fButtonAddCommentFileExt->SetLabel(merged(format, "A", "Add >>").c_str());
        adjust_button_width(fButtonAddCommentFileExt);
    }
    if (fButtonRemoveCommentFileExt != nullptr) {
        fButtonRemoveCommentFileExt->SetLabel(merged(format, "R", "<< Remove").c_str());
        adjust_button_width(fButtonRemoveCommentFileExt);
    }
    // Has to follow the labels of the extension field and both buttons, because it reads the
    // divider and the button widths just adjusted.
    FitCommentFileExtRow();
    if (fMFieldCommentEncoding != nullptr) {
        fMFieldCommentEncoding->SetLabel(merged(format, "E", "Encoding: ").c_str());
        adjust_mfield_divider(fMFieldCommentEncoding);
    }
    if (fTabColors != nullptr)
        fTabColors->SetLabel(be_locale->GetString("Colors"));
    if (fMFieldColTarget != nullptr) {
        fMFieldColTarget->SetLabel(merged(format, "T", "Target: ").c_str());
        adjust_mfield_divider(fMFieldColTarget);
    }
    if (fSliderColAlpha != nullptr)
        fSliderColAlpha->SetLabel(merged(format, "P", "Opacity").c_str());
    if (fTabEtc != nullptr)
        fTabEtc->SetLabel(be_locale->GetString("Etc."));
    if (fMFieldDispOpt != nullptr) {
        fMFieldDispOpt->SetLabel(merged(format, "I", "Display Option: ").c_str());
        adjust_mfield_divider(fMFieldDispOpt);
    }
    if (fCBoxEnablePreload != nullptr) {
        fCBoxEnablePreload->SetLabel(merged(format, "P", "Enable Pre-load").c_str());
        adjust_cbox_width(fCBoxEnablePreload);
    }
    if (fButtonHelp != nullptr)
        fButtonHelp->SetLabel(merged(format, "F1", "Help").c_str());
    if (fButtonDefaults != nullptr)
        fButtonDefaults->SetLabel(merged(format, "D", "Defaults").c_str());
    if (fButtonCancel != nullptr)
        fButtonCancel->SetLabel(be_locale->GetString("Cancel"));
    if (fButtonOK != nullptr)
        fButtonOK->SetLabel(be_locale->GetString("OK"));
    if (fTabViewPref != nullptr)
        fTabViewPref->Invalidate();
}

// Lays out the extension field, the two buttons and the list from left to right, each pushed on by
// the one before, and widens the dialog when the list would get too narrow. With the field at 10,
// a divider of 180 and a layout right edge of 200, the field ends at 10 + 180 + 60 = 250 and the
// buttons start at 260.
void TPrefView::FitCommentFileExtRow()
{
    BTextControl* field = fTxtCtrlAddCommentFileExt;
    BButton* add = fButtonAddCommentFileExt;
    BButton* remove = fButtonRemoveCommentFileExt;
    if (field == nullptr || add == nullptr || remove == nullptr || fScrlView == nullptr ||
        fLViewCommentFileExts == nullptr)
        return;
    // Measured from the layout's places each time, so that a shorter label
    // after a change of language gives the room back.
    const BRect frame = field->Frame();
    const float fieldRight =
        std::max(fLayoutExtRight, std::ceil(frame.left + field->Divider() + kMinExtEntryWidth));
    field->ResizeTo(fieldRight - frame.left, frame.Height());
    const float buttonsLeft = std::max(fLayoutButtonsLeft, fieldRight + 10);
    add->MoveTo(buttonsLeft, add->Frame().top);
    remove->MoveTo(buttonsLeft, remove->Frame().top);
    // The wider of the two buttons decides where the list starts. With buttons from 260 to 340 the
    // list starts at 350; in a layout 400 wide it would end at 376, so the dialog grows by 350 +
    // 80 - 376 = 54.
    const float listLeft = std::max(add->Frame().right, remove->Frame().right) + 10;
    const float layoutListRight = fLayoutWidth - 10 - kScrollBarWidth;
    GrowTo(std::max(0.0f, listLeft + kMinExtListWidth - layoutListRight));

    // The list sits inside its scroll view, which follows the list's edges.
    const BRect list = fLViewCommentFileExts->Frame().OffsetByCopy(fScrlView->Frame().LeftTop());
    // Read after GrowTo, since the bounds may just have changed: in the example the right bound is
    // now 454 and the list ends at 430, exactly 80 wide.
    const float listRight = Bounds().right - 10 - kScrollBarWidth;
    fScrlView->MoveBy(listLeft - list.left, 0);
    // The move has already shifted the right edge as far as the left one, so only the difference
    // is left. A list from 300 to 376 going to 350 to 430 moves by 50 and widens by 54 - 50 = 4.
    fScrlView->ResizeBy((listRight - list.right) - (listLeft - list.left), 0);
}

// The argument is the total width wanted beyond the layout's, not a step. Only the difference from
// what was applied before is carried out, so calling again with the same value does nothing, and
// going from 54 to 20 shrinks the dialog by 34.
void TPrefView::GrowTo(float growth)
{
    const float delta = growth - fGrowth;
    if (delta == 0)
        return;
    fGrowth = growth;
    ResizeBy(delta, 0);
    if (fTabViewPref != nullptr) {
        fTabViewPref->ResizeBy(delta, 0);
        // The shown tab's view follows the tab view; the others are out of
        // the tree until shown.
        for (BTab* tab : {fTabComment, fTabColors, fTabEtc}) {
            if (tab != nullptr && tab->View() != nullptr && tab->View()->Parent() == nullptr)
                tab->View()->ResizeBy(delta, 0);
        }
    }
    // Cancel and OK move along with the right edge; Help and Defaults keep their places.
    for (BButton* button : {fButtonCancel, fButtonOK}) {
        if (button != nullptr)
            button->MoveBy(delta, 0);
    }
    if (Window() != nullptr)
        Window()->ResizeTo(Frame().right, Frame().bottom);
}

// The items' messages carry no family name; the label is the name, and the refresh compares it
// with the preference. Families that cannot be read are left out, so an item's index need not
// equal the family's.
void TPrefView::SetMFieldCommentFontFamily()
{
    if (fMFieldCommentFontFace == nullptr)
        return;
    clear_menu(fMFieldCommentFontFace);
    const int32 count = count_font_families();
    for (int32 i = 0; i < count; i++) {
        font_family family;
        if (get_font_family(i, &family) != B_OK)
            continue;
        fMFieldCommentFontFace->Menu()->AddItem(
            new BMenuItem(family, new BMessage(kMsgPopMItemCommentFontFamily)));
    }
    fMFieldCommentFontFace->Menu()->SetTargetForItems(this);
    UpdateMFieldCommentFontFamily();
}

// The caller owns the message; here it is passed on to a menu item, which deletes it.
BMessage* TPrefView::CreateCommentEncodingMessage(int32 code)
{
    BMessage* message = new BMessage(kMsgPopMItemCommentEncoding);
    message->AddInt32(kFieldEncoding, code);
    return message;
}

// The separator takes up a code of its own, so an item's index equals its encoding code.
// UpdateMFieldCommentEncoding relies on that when it uses the preference as an index.
void TPrefView::SetMFieldCommnetEncoding()
{
    if (fMFieldCommentEncoding == nullptr)
        return;
    clear_menu(fMFieldCommentEncoding);
    BMenu* menu = fMFieldCommentEncoding->Menu();
    for (int32 code = 0; code < kCmtEncCount; code++) {
        if (code == kCmtEncSeparator)
            menu->AddSeparatorItem();
        else
            menu->AddItem(new BMenuItem(be_locale->GetString(LKK_MITEM_ENCODING[code]),
                                        CreateCommentEncodingMessage(code)));
    }
    menu->SetTargetForItems(this);
    UpdateMFieldCommentEncoding();
}

void TPrefView::SetMFieldColTarget()
{
    if (fMFieldColTarget == nullptr)
        return;
    // The chosen target is not a preference and lives only in the menu's mark, so it is read
    // before the items are deleted. On the first fill nothing is marked, the index is -1, and the
    // first target is taken.
    const int32 marked = std::max<int32>(fMFieldColTarget->Menu()->FindMarkedIndex(), 0);
    clear_menu(fMFieldColTarget);
    for (int32 i = 0; i < kColTargetCount; i++)
        fMFieldColTarget->Menu()->AddItem(new BMenuItem(
            be_locale->GetString(LKK_POPMITEM_COL_TARGET[i]), new BMessage(kMsgPopMItemColTarget)));
    fMFieldColTarget->Menu()->SetTargetForItems(this);
    mark_index(fMFieldColTarget, marked);
    UpdateColTargetCompos();
}

// Filled in order of the option codes without gaps, so that the preference can serve directly as
// the index of the item to mark.
void TPrefView::SetMFieldDisplayOption()
{
    if (fMFieldDispOpt == nullptr)
        return;
    clear_menu(fMFieldDispOpt);
    for (int32 code = 0; code < kDispOptCount; code++)
        fMFieldDispOpt->Menu()->AddItem(
            new BMenuItem(be_locale->GetString(LKK_MITEM_DO[code]),
                          create_display_option_message(kMsgPopMItemDisplayOption, code)));
    fMFieldDispOpt->Menu()->SetTargetForItems(this);
    UpdateMFieldDisplayOption();
}

// #pragma mark - refreshing the controls

void TPrefView::UpdateCompos()
{
    // The check box is set before the next call, which reads its value to decide what is enabled.
    UpdateCBoxEnableComment();
    UpdateCommentCompos();
    if (gPrefs.fCommentAlign == kCmtAlignTop && fRButtonCommentAlignTop != nullptr)
        fRButtonCommentAlignTop->SetValue(B_CONTROL_ON);
    else if (gPrefs.fCommentAlign == kCmtAlignBottom && fRButtonCommentAlignBottom != nullptr)
        fRButtonCommentAlignBottom->SetValue(B_CONTROL_ON);
    // Margin and padding are cut to whole numbers for display, while the font size below keeps its
    // decimals.
    SetTextControlNum<int32>(fTxtCtrlCommentMargin, static_cast<int32>(gPrefs.fCommentMargin));
    SetTextControlNum<int32>(fTxtCtrlCommentPadding, static_cast<int32>(gPrefs.fCommentPadding));
    UpdateMFieldCommentFontFamily();
    SetTextControlNum<float>(fTxtCtrlCommentFontSize, gPrefs.fCommentFontSize);
    UpdateButtonAddCommentFileExt();
    UpdateButtonRemoveCommentFileExt();
    UpdateLViewCommentFileExts();
    UpdateMFieldCommentEncoding();
    UpdateColTargetCompos();
    UpdateMFieldDisplayOption();
    if (fCBoxEnablePreload != nullptr)
        fCBoxEnablePreload->SetValue(gPrefs.fEnablePreload ? B_CONTROL_ON : B_CONTROL_OFF);
}

void TPrefView::UpdateCBoxEnableComment()
{
    if (fCBoxEnableComment != nullptr)
        fCBoxEnableComment->SetValue(gPrefs.fEnableComment ? B_CONTROL_ON : B_CONTROL_OFF);
}

// Follows the check box itself, not gPrefs, and treats a missing box as off. The add and remove
// buttons have a second condition each, so they are left to their own methods.
void TPrefView::UpdateCommentCompos()
{
    const bool on = fCBoxEnableComment != nullptr && fCBoxEnableComment->Value() != 0;
    // The element type is spelled out because the pointers are of different control classes, from
    // which no common type would be deduced.
    for (BControl* control : std::initializer_list<BControl*>{
             fRButtonCommentAlignTop, fRButtonCommentAlignBottom, fTxtCtrlCommentMargin,
             fTxtCtrlCommentPadding, fTxtCtrlCommentFontSize, fTxtCtrlAddCommentFileExt}) {
        if (control != nullptr)
            control->SetEnabled(on);
    }
    for (BMenuField* field : {fMFieldCommentFontFace, fMFieldCommentEncoding}) {
        if (field != nullptr)
            field->SetEnabled(on);
    }
    UpdateButtonAddCommentFileExt();
    UpdateButtonRemoveCommentFileExt();
}

void TPrefView::UpdateMFieldCommentFontFamily()
{
    if (fMFieldCommentFontFace == nullptr)
        return;
    BMenu* menu = fMFieldCommentFontFace->Menu();
    for (int32 i = 0; i < menu->CountItems(); i++) {
        // An exact match of the name is needed. When the preferred family is not in the menu, the
        // first item is marked instead, and the preference stays as it is.
        if (gPrefs.fCommentFontFamily == menu->ItemAt(i)->Label()) {
            menu->ItemAt(i)->SetMarked(true);
            return;
        }
    }
    // An empty font list marks nothing.
    mark_index(fMFieldCommentFontFace, 0);
}

void TPrefView::UpdateMFieldCommentEncoding()
{
    mark_index(fMFieldCommentEncoding, gPrefs.fCommentEncoding);
}

void TPrefView::UpdateMFieldDisplayOption()
{
    mark_index(fMFieldDispOpt, gPrefs.fDisplayOption);
}

void TPrefView::UpdateLViewCommentFileExts()
{
    if (fLViewCommentFileExts == nullptr)
        return;
    // Rebuilds the list from gPrefs, deleting the old items, which the list view does not own; any
    // selection is lost with them.
    for (int32 i = fLViewCommentFileExts->CountItems() - 1; i >= 0; i--)
        delete fLViewCommentFileExts->RemoveItem(i);
    for (const std::string& ext : gPrefs.fCommentFileExts)
        fLViewCommentFileExts->AddItem(new BStringItem(ext.c_str()));
}

// Always gives a valid index into gPrefs.fColors, falling back to 0 when there is no pop-up or no
// marked item.
int32 TPrefView::ColTarget() const
{
    if (fMFieldColTarget == nullptr)
        return 0;
    const int32 index = fMFieldColTarget->Menu()->FindMarkedIndex();
    return index >= 0 && index < kColTargetCount ? index : 0;
}

void TPrefView::UpdateColTargetCompos()
{
    const int32 target = ColTarget();
    const rgb_color color = gPrefs.fColors[target];
    if (fColCtrlCol != nullptr) {
        fColCtrlCol->SetValue(color);
        fColCtrlCol->Invalidate();
    }
    // Takes its colour from the colour control, so it has to come after the control got the new
    // value.
    UpdateBoxColSample();
    if (fSliderColAlpha != nullptr) {
        // The background has no adjustable opacity: the slider is disabled for it, yet still shows
        // the stored alpha.
        fSliderColAlpha->SetEnabled(target != kColTargetBackground);
        fSliderColAlpha->SetValue(color.alpha);
    }
}

void TPrefView::UpdateBoxColSample()
{
    if (fBoxColSample == nullptr || fColCtrlCol == nullptr)
        return;
    // A new view colour shows only at the next redraw, which the following call asks for.
    fBoxColSample->SetViewColor(fColCtrlCol->ValueAsColor());
    fBoxColSample->Invalidate();
}

void TPrefView::UpdateButtonAddCommentFileExt()
{
    if (fButtonAddCommentFileExt == nullptr)
        return;
    const bool on = fCBoxEnableComment != nullptr && fCBoxEnableComment->Value() != 0;
    // The button needs both comments enabled and at least one character typed.
    const bool text =
        fTxtCtrlAddCommentFileExt != nullptr && fTxtCtrlAddCommentFileExt->TextLength() > 0;
    fButtonAddCommentFileExt->SetEnabled(on && text);
}

void TPrefView::UpdateButtonRemoveCommentFileExt()
{
    if (fButtonRemoveCommentFileExt == nullptr)
        return;
    const bool on = fCBoxEnableComment != nullptr && fCBoxEnableComment->Value() != 0;
    // CurrentSelection is negative when no item is selected.
    const bool selected =
        fLViewCommentFileExts != nullptr && fLViewCommentFileExts->CurrentSelection() >= 0;
    fButtonRemoveCommentFileExt->SetEnabled(on && selected);
}

template <typename T> void TPrefView::SetTextControlNum(BTextControl* control, T value)
{
    if (control == nullptr)
        return;
    BString number;
    number << value;
    std::string text = number.String();
    // Two decimals for a float; the trailing zeros say nothing.
    if (text.find('.') != std::string::npos) {
        // Reached only with a decimal point present, so whole numbers keep their zeros and the
        // loop stops at the point at the latest: "12.50" becomes "12.5", "12.00" becomes "12", and
        // "120" is left alone.
        while (text.back() == '0')
            text.pop_back();
        if (text.back() == '.')
            text.pop_back();
    }
    control->SetText(text.c_str());
}

template <typename T> void TPrefView::AdjustValue(T* value, T min, T max)
{
    // Every comparison with NaN is false, so it would pass both limits below unchanged; it is
    // turned into the minimum first.
    if (std::isnan(static_cast<double>(*value)))
        *value = min;
    if (min > *value)
        *value = min;
    if (max < *value)
        *value = max;
}

// The template bodies are in this source file, so other files can link only against the types
// instantiated here; using another type there needs a line here.
template void TPrefView::SetTextControlNum<int32>(BTextControl*, int32);
template void TPrefView::SetTextControlNum<float>(BTextControl*, float);
template void TPrefView::AdjustValue<float>(float*, float, float);
