// TPrefView: what the controls do, the notices, and the changes made outside
// the dialog.
#include <algorithm>
#include <cctype>
#include <string>

#include <AppDefs.h>
#include <Application.h>
#include <Button.h>
#include <CheckBox.h>
#include <ColorControl.h>
#include <InterfaceDefs.h>
#include <ListView.h>
#include <Menu.h>
#include <MenuField.h>
#include <MenuItem.h>
#include <Message.h>
#include <Messenger.h>
#include <Slider.h>
#include <TextControl.h>
#include <Window.h>

#include "dialogs/DialogDefs.h"
#include "dialogs/PrefsView.h"
#include "toolkit/MiscUtils.h"
#include "toolkit/VELTRAIAPs.h"

// Control messages and notices of outside changes both arrive here. The display-option and
// enable-comment notices carry the same codes this view sends itself, so their handlers test the
// sender before acting.
void TPrefView::MessageReceived(BMessage* message)
{
    switch (message->what) {
    case kMsgCBoxEnableComment:
        CBoxEnableCommentClicked();
        break;
    case kMsgRButtonCommentAlignTop:
        RButtonCommentAlignTopClicked();
        break;
    case kMsgRButtonCommentAlignBottom:
        RButtonCommentAlignBottomClicked();
        break;
    case kMsgTxtCtrlCommentMargin:
        TxtCtrlCommentMarginChanged();
        break;
    case kMsgTxtCtrlCommentPadding:
        TxtCtrlCommentPaddingChanged();
        break;
    case kMsgTxtCtrlCommentFontSize:
        TxtCtrlCommentFontSizeChanged();
        break;
    case kMsgPopMItemCommentFontFamily:
        PopMItemCommentFontFamilyClicked();
        break;
    case kMsgPopMItemCommentEncoding:
        // The chosen encoding travels in the item's message, so the handler needs the message and
        // not just the state of the menu.
        PopMItemCommentEncodingClicked(message);
        break;
    case kMsgTxtCtrlAddCommentFileExt:
        TxtCtrlAddCommentFileExtChanged();
        break;
    case kMsgButtonAddCommentFileExt:
        ButtonAddCommentFileExtClicked();
        break;
    case kMsgButtonRemoveCommentFileExt:
        ButtonRemoveCommentFileExtClicked();
        break;
    case kMsgLViewCommentFileExts:
        LViewCommentFileExtsChanged();
        break;
    case kMsgPopMItemColTarget:
        PopMItemColTargetClicked();
        break;
    case kMsgColCtrlCol:
        ColCtrlColChanged();
        break;
    case kMsgSliderColAlpha:
        SliderColAlphaChanged();
        break;
    case kMsgPopMItemDisplayOption:
        PopMItemDisplayOptionClicked(message);
        break;
    case kMsgCBoxEnablePreload:
        CBoxEnablePreloadClicked();
        break;
    case kMsgButtonHelp:
        ButtonHelpClicked();
        break;
    case kMsgDialogDefaults:
        ButtonDefaultsClicked();
        break;
    case kMsgDialogCancel:
        ButtonCancelClicked();
        break;
    case kMsgDialogOK:
        ButtonOKClicked();
        break;
    case kMsgPrefDisplayOptionChanged:
        PrefDisplayOptionChanged(message);
        break;
    case kMsgPrefEnableCommentChanged:
        PrefEnableCommentChanged(message);
        break;
    case kMsgIAPChanged:
        IAPChanged(message);
        break;
    default:
        TDialogView::MessageReceived(message);
        break;
    }
}

// Being const, this cannot call the handlers, so it presses the buttons instead. With
// B_FUNCTION_KEY the base class is not asked, even when the key is not F1.
void TPrefView::ShortCutDown(int32 rawChar, int32 key) const
{
    if (rawChar == B_FUNCTION_KEY) {
        if (key == B_F1_KEY)
            click_button(fButtonHelp);
        return;
    }
    if (rawChar == B_ESCAPE) {
        click_button(fButtonCancel);
        return;
    }
    TDialogView::ShortCutDown(rawChar, key);
}

void TPrefView::CBoxEnableCommentClicked()
{
    // Edits go into gPrefs at once and are announced straight away. fSavedPrefs stays as it was,
    // which is what lets Cancel undo them.
    gPrefs.fEnableComment = fCBoxEnableComment->Value() != 0;
    UpdateCommentCompos();
    NotifyPrefChange(kMsgPrefEnableCommentChanged);
}

void TPrefView::RButtonCommentAlignTopClicked()
{
    gPrefs.fCommentAlign = kCmtAlignTop;
    NotifyPrefChange(kMsgPrefCommentAlignChanged);
}

void TPrefView::RButtonCommentAlignBottomClicked()
{
    gPrefs.fCommentAlign = kCmtAlignBottom;
    NotifyPrefChange(kMsgPrefCommentAlignChanged);
}

// Stores and announces a number if it differs from the one held. Retyping text that comes out as
// the same number therefore sends no notice.
void TPrefView::SetNumber(float* field, float value, uint32 code)
{
    if (*field == value)
        return;
    *field = value;
    NotifyPrefChange(code);
}

void TPrefView::TxtCtrlCommentMarginChanged()
{
    float value = static_cast<float>(read_integer_prefix(fTxtCtrlCommentMargin->Text()));
    // The limits are applied before SetNumber compares and stores. The text in the control is left
    // as typed.
    AdjustValue(&value, kCommentMarginMin, kCommentMarginMax);
    SetNumber(&gPrefs.fCommentMargin, value, kMsgPrefCommentMarginChanged);
}

void TPrefView::TxtCtrlCommentPaddingChanged()
{
    float value = static_cast<float>(read_integer_prefix(fTxtCtrlCommentPadding->Text()));
    AdjustValue(&value, kCommentPaddingMin, kCommentPaddingMax);
    SetNumber(&gPrefs.fCommentPadding, value, kMsgPrefCommentPaddingChanged);
}

void TPrefView::TxtCtrlCommentFontSizeChanged()
{
    // Read as a decimal, where margin and padding are read as whole numbers.
    float value = read_decimal_prefix(fTxtCtrlCommentFontSize->Text());
    AdjustValue(&value, kCommentFontSizeMin, kCommentFontSizeMax);
    SetNumber(&gPrefs.fCommentFontSize, value, kMsgPrefCommentFontSizeChanged);
}

void TPrefView::PopMItemCommentFontFamilyClicked()
{
    BMenuItem* marked = fMFieldCommentFontFace->Menu()->FindMarked();
    if (marked == nullptr)
        return;
    // The label itself is stored as the family name, so the labels in this menu must be the names
    // of the fonts.
    gPrefs.fCommentFontFamily = marked->Label();
    NotifyPrefChange(kMsgPrefCommentFontFamilyChanged);
}

void TPrefView::PopMItemCommentEncodingClicked(BMessage* message)
{
    int32 code;
    // Without the field, code would be uninitialized, so the old encoding stays and nothing is
    // announced.
    if (message->FindInt32(kFieldEncoding, &code) != B_OK)
        return;
    gPrefs.fCommentEncoding = code;
    NotifyPrefChange(kMsgPrefCommentEncodingChanged);
}

void TPrefView::TxtCtrlAddCommentFileExtChanged()
{
    UpdateButtonAddCommentFileExt();
}

void TPrefView::ButtonAddCommentFileExtClicked()
{
    std::string ext = fTxtCtrlAddCommentFileExt->Text();
    // Leading dots go: "..TXT" becomes "TXT". For text of dots alone the search gives npos, which
    // min turns into the length, and everything is erased.
    ext.erase(0, std::min(ext.find_first_not_of('.'), ext.size()));
    // Only ASCII letters are lowered, so the bytes of other UTF-8 characters stay intact. This
    // comes before the duplicate search, so "TXT" is not added beside "txt".
    for (char& c : ext) {
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    }
    // The field is emptied even when the extension is refused as empty or duplicate, hence the
    // button update at the end on both paths.
    fTxtCtrlAddCommentFileExt->SetText("");
    std::vector<std::string>& exts = gPrefs.fCommentFileExts;
    // An extension of dots alone would be empty: every image would then look
    // for a comment file named after it with a bare dot.
    if (!ext.empty() && std::find(exts.begin(), exts.end(), ext) == exts.end()) {
        exts.push_back(ext);
        // The remove handler uses a list row as an index into this vector, so the list has to be
        // refilled after each change and keep the vector's order.
        std::sort(exts.begin(), exts.end());
        UpdateLViewCommentFileExts();
        NotifyPrefChange(kMsgPrefCommentFileExtsChanged);
    }
    UpdateButtonAddCommentFileExt();
}

void TPrefView::ButtonRemoveCommentFileExtClicked()
{
    // Negative when no row is selected. The upper test guards the erase against a row that the
    // vector does not have.
    const int32 index = fLViewCommentFileExts->CurrentSelection();
    std::vector<std::string>& exts = gPrefs.fCommentFileExts;
    if (index < 0 || index >= static_cast<int32>(exts.size()))
        return;
    exts.erase(exts.begin() + index);
    UpdateLViewCommentFileExts();
    UpdateButtonRemoveCommentFileExt();
    NotifyPrefChange(kMsgPrefCommentFileExtsChanged);
}

void TPrefView::LViewCommentFileExtsChanged()
{
    UpdateButtonRemoveCommentFileExt();
}

void TPrefView::PopMItemColTargetClicked()
{
    // Picks which color the controls edit. No preference changes, so there is no notice.
    UpdateColTargetCompos();
}

void TPrefView::ColCtrlColChanged()
{
    ColCtrlColorSliderColAlphaChanged();
}

void TPrefView::SliderColAlphaChanged()
{
    ColCtrlColorSliderColAlphaChanged();
}

// Color control and slider both end here. The color comes from one and the alpha from the other,
// so moving either keeps what the other shows.
void TPrefView::ColCtrlColorSliderColAlphaChanged()
{
    rgb_color color = fColCtrlCol->ValueAsColor();
    // Clamped before narrowing to eight bits, where 256 would wrap round to 0 and turn an opaque
    // color transparent.
    color.alpha = static_cast<uint8>(std::clamp<int32>(fSliderColAlpha->Value(), 0, 255));
    gPrefs.fColors[ColTarget()] = color;
    UpdateBoxColSample();
    NotifyPrefChange(kMsgPrefColChanged);
}

void TPrefView::PopMItemDisplayOptionClicked(BMessage* message)
{
    // A message that set_display_option turns down leads to no notice.
    if (set_display_option(message) == B_OK)
        NotifyPrefChange(kMsgPrefDisplayOptionChanged);
}

void TPrefView::CBoxEnablePreloadClicked()
{
    gPrefs.fEnablePreload = fCBoxEnablePreload->Value() != 0;
    NotifyPrefChange(kMsgPrefEnablePreloadChanged);
}

void TPrefView::ButtonHelpClicked()
{
    BMessage help(kMsgButtonHelp);
    // Sent to the application, since this view would answer the same code by sending it again. The
    // cast selects the overload that takes a reply handler; a bare nullptr would also fit the one
    // taking a reply message.
    be_app_messenger.SendMessage(&help, static_cast<BHandler*>(nullptr), B_INFINITE_TIMEOUT);
}

void TPrefView::ButtonDefaultsClicked()
{
    // The copy is needed to find out what changed once gPrefs is overwritten. Neither fSavedPrefs
    // nor the file is touched, so Cancel can still bring back the earlier settings.
    const TPrefs before = gPrefs;
    gPrefs = TPrefs();
    NotifyPrefDiffe(before, gPrefs);
    UpdateCompos();
}

void TPrefView::ButtonCancelClicked()
{
    const TPrefs before = gPrefs;
    if (Window() != nullptr)
        Window()->Hide();
    // Restored before the notices go out, so that a receiver reading gPrefs finds the restored
    // values. The differences run from the edited state back to the saved one.
    gPrefs = fSavedPrefs;
    gPrefs.SaveToFile();
    NotifyPrefDiffe(before, gPrefs);
    UpdateCompos();
}

void TPrefView::ButtonOKClicked()
{
    if (Window() != nullptr)
        Window()->Hide();
    // The accepted settings become what a later Cancel returns to. No notices are needed, because
    // each edit was announced when it was made.
    fSavedPrefs = gPrefs;
    gPrefs.SaveToFile();
}

// #pragma mark - notices

void TPrefView::NotifyPrefChange(BMessage* message)
{
    // Lets the view recognize its own notice if it comes back, through sent_by.
    message->AddPointer(kFieldSender, this);
    // The cast also gives null when the view has no window; the notice is then dropped.
    TDialogWindow* window = dynamic_cast<TDialogWindow*>(Window());
    if (window == nullptr)
        return;
    window->Target().SendMessage(message, static_cast<BHandler*>(nullptr), B_INFINITE_TIMEOUT);
}

void TPrefView::NotifyPrefChange(uint32 code)
{
    BMessage message(code);
    NotifyPrefChange(&message);
}

// Sends one notice for each code that pref_differences reports. Callers put the new values into
// gPrefs first.
void TPrefView::NotifyPrefDiffe(const TPrefs& before, const TPrefs& after)
{
    for (uint32 code : pref_differences(before, after))
        NotifyPrefChange(code);
}

// #pragma mark - changes from outside

namespace
{

// The pointer is compared and not followed. A notice without a sender counts as coming from
// elsewhere.
bool sent_by(BMessage* message, const void* view)
{
    void* sender = nullptr;
    return message->FindPointer(kFieldSender, &sender) == B_OK && sender == view;
}

} // namespace

void TPrefView::PrefDisplayOptionChanged(BMessage* message)
{
    if (sent_by(message, this))
        return;
    // The outside change goes into the saved copy too, or Cancel would undo something that was not
    // edited in this dialog.
    fSavedPrefs.fDisplayOption = gPrefs.fDisplayOption;
    UpdateMFieldDisplayOption();
}

void TPrefView::PrefEnableCommentChanged(BMessage* message)
{
    if (sent_by(message, this))
        return;
    // As with the display option, Cancel must keep this change. The dependent comment controls are
    // refreshed after the check box.
    fSavedPrefs.fEnableComment = gPrefs.fEnableComment;
    UpdateCBoxEnableComment();
    UpdateCommentCompos();
}

void TPrefView::IAPChanged(BMessage* message)
{
    const char* item = nullptr;
    // The labels are set again just for a change of the accelerator key format; other items are
    // ignored.
    if (message->FindString(kFieldIAPSrcItem, &item) == B_OK && item != nullptr &&
        std::string(item) == kIAPAccKeyFormat)
        SetViewLabels();
}
