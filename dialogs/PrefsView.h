// TPrefView: the preferences dialog's view, three tabs (Comment, Colors,
// Etc.) built from the layout "PrefsViewRsrc" plus five controls made here.
//
// It edits gPrefs in place: every change is written into gPrefs at once and
// announced by its preference notice (see PREF_NOTICES) to the window's
// target, the application, so that the viewer follows while the dialog is
// open. Beside that it keeps the committed preferences: OK commits (and
// writes the file), Cancel goes back to them, Defaults loads the defaults
// without committing. The notices carry a pointer "Sender" (this view), so
// that the dialog knows its own notices when the application relays them
// back.
//
// Everything runs on the dialog window's thread.
#pragma once

#include <SupportDefs.h>

#include "app/Common.h"
#include "toolkit/GUIBase.h"

class BBox;
class BButton;
class BCheckBox;
class BColorControl;
class BListView;
class BMenuField;
class BRadioButton;
class BScrollView;
class BSlider;
class BTab;
class BTabView;
class BTextControl;

// The codes of the dialog's controls.
enum : uint32 {
    kMsgCBoxEnableComment = 'cecm',
    kMsgRButtonCommentAlignTop = 'rcat',
    kMsgRButtonCommentAlignBottom = 'rcab',
    kMsgTxtCtrlCommentMargin = 'tcmc',
    kMsgTxtCtrlCommentPadding = 'tcpc',
    kMsgTxtCtrlCommentFontSize = 'tcsc',
    kMsgPopMItemCommentFontFamily = 'pcff',
    kMsgPopMItemCommentEncoding = 'pcen', // int32 "Encoding"
    kMsgTxtCtrlAddCommentFileExt = 'tacc',
    kMsgButtonAddCommentFileExt = 'acfe',
    kMsgButtonRemoveCommentFileExt = 'rcfe',
    kMsgLViewCommentFileExts = 'lcfe',
    kMsgPopMItemColTarget = 'pclt',
    kMsgColCtrlCol = 'cclc',
    kMsgSliderColAlpha = 'scac',
    kMsgPopMItemDisplayOption = 'pdso', // int32 "DispOpt"
    kMsgCBoxEnablePreload = 'cepl',
    kMsgButtonHelp = '_hlp',
};

inline constexpr char kFieldEncoding[] = "Encoding";
inline constexpr char kFieldSender[] = "Sender";

// The ranges of the numbers the dialog edits.
inline constexpr float kCommentMarginMin = 0, kCommentMarginMax = 100;
inline constexpr float kCommentPaddingMin = 0, kCommentPaddingMax = 100;
inline constexpr float kCommentFontSizeMin = 5, kCommentFontSizeMax = 50;

// The longest prefix of text (after leading blanks) that is an optionally
// signed decimal integer, held to the int32 range; 0 when there is none.
int32 read_integer_prefix(const char* text);
// The same for an optionally signed decimal number with a fraction and an
// exponent; never a NaN or an infinity (held to the float range).
float read_decimal_prefix(const char* text);

class TPrefView : public TDialogView
{
public:
    explicit TPrefView(BMessage* archive);
    ~TPrefView() override;

    void MessageReceived(BMessage* message) override;
    void AttachedToWindow() override;
    void AllAttached() override;
    void Draw(BRect updateRect) override;
    void LanguageChanged() override;
    // F1 presses Help, Escape Cancel; other function keys do nothing.
    void ShortCutDown(int32 rawChar, int32 key) const override;

    // Layout and labels.
    void GetChildPointer();
    void SetViewLabels();
    void SetMFieldCommentFontFamily();
    void SetMFieldCommnetEncoding();
    void SetMFieldColTarget();
    void SetMFieldDisplayOption();
    static BMessage* CreateCommentEncodingMessage(int32 code);

    // The controls from gPrefs.
    void UpdateCompos();
    void UpdateCommentCompos();
    void UpdateCBoxEnableComment();
    void UpdateMFieldCommentFontFamily();
    void UpdateMFieldCommentEncoding();
    void UpdateMFieldDisplayOption();
    void UpdateLViewCommentFileExts();
    void UpdateColTargetCompos();
    void UpdateBoxColSample();
    void UpdateButtonAddCommentFileExt();
    void UpdateButtonRemoveCommentFileExt();

    // Reactions to the controls.
    void CBoxEnableCommentClicked();
    void RButtonCommentAlignTopClicked();
    void RButtonCommentAlignBottomClicked();
    void TxtCtrlCommentMarginChanged();
    void TxtCtrlCommentPaddingChanged();
    void TxtCtrlCommentFontSizeChanged();
    void PopMItemCommentFontFamilyClicked();
    void PopMItemCommentEncodingClicked(BMessage* message);
    void TxtCtrlAddCommentFileExtChanged();
    void ButtonAddCommentFileExtClicked();
    void ButtonRemoveCommentFileExtClicked();
    void LViewCommentFileExtsChanged();
    void PopMItemColTargetClicked();
    void ColCtrlColChanged();
    void SliderColAlphaChanged();
    void ColCtrlColorSliderColAlphaChanged();
    void PopMItemDisplayOptionClicked(BMessage* message);
    void CBoxEnablePreloadClicked();
    void ButtonHelpClicked();
    void ButtonDefaultsClicked();
    void ButtonCancelClicked();
    void ButtonOKClicked();

    // Notices to the window's target.
    void NotifyPrefChange(BMessage* message);
    void NotifyPrefChange(uint32 code);
    void NotifyPrefDiffe(const TPrefs& before, const TPrefs& after);

    // Changes made outside the dialog.
    void PrefDisplayOptionChanged(BMessage* message);
    void PrefEnableCommentChanged(BMessage* message);
    void IAPChanged(BMessage* message);

    template <typename T> void SetTextControlNum(BTextControl* control, T value);
    // Holds *value to [min, max]; a NaN becomes min.
    template <typename T> void AdjustValue(T* value, T min, T max);

    const TPrefs& SavedPrefs() const { return fSavedPrefs; }

    BBox* fBoxColSample = nullptr;
    BBox* fBoxCommentAlign = nullptr;
    BButton* fButtonAddCommentFileExt = nullptr;
    BButton* fButtonCancel = nullptr;
    BButton* fButtonDefaults = nullptr;
    BButton* fButtonHelp = nullptr;
    BButton* fButtonOK = nullptr;
    BButton* fButtonRemoveCommentFileExt = nullptr;
    BCheckBox* fCBoxEnableComment = nullptr;
    BCheckBox* fCBoxEnablePreload = nullptr;
    BColorControl* fColCtrlCol = nullptr;
    BListView* fLViewCommentFileExts = nullptr;
    BMenuField* fMFieldColTarget = nullptr;
    BMenuField* fMFieldCommentEncoding = nullptr;
    BMenuField* fMFieldCommentFontFace = nullptr;
    BMenuField* fMFieldDispOpt = nullptr;
    BRadioButton* fRButtonCommentAlignBottom = nullptr;
    BRadioButton* fRButtonCommentAlignTop = nullptr;
    BSlider* fSliderColAlpha = nullptr;
    BTab* fTabColors = nullptr;
    BTab* fTabComment = nullptr;
    BTab* fTabEtc = nullptr;
    BTabView* fTabViewPref = nullptr;
    BTextControl* fTxtCtrlAddCommentFileExt = nullptr;
    BTextControl* fTxtCtrlCommentFontSize = nullptr;
    BTextControl* fTxtCtrlCommentMargin = nullptr;
    BTextControl* fTxtCtrlCommentPadding = nullptr;

private:
    void AddCodeControls();
    int32 ColTarget() const;
    // Writes value into *field and announces it, unless it is what the field
    // already holds (a text the program itself put in the field).
    void SetNumber(float* field, float value, uint32 code);
    // Moves the extension field, its two buttons and the list apart where
    // their labels have outgrown the layout, widening the dialog when the
    // list would be left too narrow.
    void FitCommentFileExtRow();
    void GrowTo(float growth);

    BScrollView* fScrlView = nullptr;
    // The layout's own places for what FitCommentFileExtRow() moves, and
    // how much wider than its layout the dialog is now.
    float fLayoutExtRight = 0;
    float fLayoutButtonsLeft = 0;
    float fLayoutWidth = 0;
    float fGrowth = 0;
    TPrefs fSavedPrefs;
};
