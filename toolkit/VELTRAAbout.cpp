#include "toolkit/VELTRAAbout.h"

#include <Bitmap.h>
#include <Box.h>
#include <Button.h>
#include <InterfaceDefs.h>
#include <Locale.h>
#include <Message.h>
#include <Messenger.h>
#include <String.h>
#include <StringView.h>
#include <Window.h>

#include "toolkit/VELTRAUtils.h"
#include "toolkit/LanguageChangedFilter.h"
#include "toolkit/MiscUtils.h"

namespace
{

constexpr uint32 kMsgAboutOK = 0x005F6F6B; // a zero byte and "_ok"
constexpr uint32 kMsgAboutCancel = '_cnc';

constexpr float kBlockWidth = 320;
constexpr float kBlockBottom = 76;
constexpr float kButtonWidth = 80;
constexpr float kButtonHeight = 22;
constexpr float kButtonGap = 15;
constexpr float kBottomMargin = 10;
const BPoint kIconPoint(10, 10);

// Runs fn with the view's window locked, or unlocked when the view has no
// window yet; false when the window cannot be locked.
template <typename Fn> bool with_window_locked(BView* view, Fn fn)
{
    BWindow* window = view->Window();
    if (window != nullptr && !window->Lock())
        return false;
    fn();
    if (window != nullptr)
        window->Unlock();
    return true;
}

} // namespace

// --- TVELTRAAboutWindow ---

TVELTRAAboutWindow::TVELTRAAboutWindow(BRect frame, TVELTRAAboutView* view)
    : TDialogWindow(frame, "", B_TITLED_WINDOW, B_NOT_RESIZABLE | B_NOT_ZOOMABLE)
{
    if (view == nullptr)
        view = new TSimpleAboutView(BRect(0, 0, 1, 1), nullptr);
    view->MoveTo(0, 0);
    fAboutView = view;
    ResizeTo(view->Frame().right, view->Frame().bottom);
    AddChild(view);
}

TVELTRAAboutWindow::~TVELTRAAboutWindow() = default;

void TVELTRAAboutWindow::MessageReceived(BMessage* message)
{
    TDialogWindow::MessageReceived(message);
}

void TVELTRAAboutWindow::LanguageChanged()
{
    SetWinTitle();
}

void TVELTRAAboutWindow::SetAppInfo(const char* name, const char* version, const char* notice)
{
    fAppName = name != nullptr ? name : "";
    SetWinTitle();
    fAboutView->SetAppInfo(name, version, notice);
}

void TVELTRAAboutWindow::SetWinTitle()
{
    if (!Lock())
        return;
    BString title = be_locale->GetString("About %AppName%");
    title.ReplaceAll("%AppName%", be_locale->GetString(fAppName.c_str()));
    SetTitle(title.String());
    Unlock();
}

// --- TVELTRAAboutView ---

TVELTRAAboutView::TVELTRAAboutView(BRect frame)
    : TDialogView(frame, "AboutView", B_FOLLOW_NONE, B_WILL_DRAW)
{
    SetViewColor(ui_color(B_PANEL_BACKGROUND_COLOR));
}

TVELTRAAboutView::TVELTRAAboutView(BMessage* archive) : TDialogView(archive)
{
    SetViewColor(ui_color(B_PANEL_BACKGROUND_COLOR));
}

TVELTRAAboutView::~TVELTRAAboutView() = default;

void TVELTRAAboutView::MessageReceived(BMessage* message)
{
    switch (message->what) {
    case kMsgAboutOK:
    case kMsgAboutCancel:
        ButtonOKClicked();
        break;
    default:
        TDialogView::MessageReceived(message);
        break;
    }
}

void TVELTRAAboutView::AttachedToWindow() {}
void TVELTRAAboutView::AllAttached() {}

void TVELTRAAboutView::ShortCutDown(int32 rawChar, int32 key) const
{
    if (rawChar == B_ESCAPE) {
        if (Window() != nullptr)
            Window()->PostMessage(kMsgAboutCancel, const_cast<TVELTRAAboutView*>(this));
        return;
    }
    TDialogView::ShortCutDown(rawChar, key);
}

void TVELTRAAboutView::ButtonOKClicked()
{
    if (Window() != nullptr)
        Window()->Hide();
}

// --- TAppInfoView ---

TAppInfoView::TAppInfoView(BRect frame)
    : TDialogView(frame, "AppInfoView", B_FOLLOW_NONE, B_WILL_DRAW)
{
    ResizeTo(kBlockWidth, kBlockBottom);
    fNameView = new BStringView(BRect(50, 20, 230, 32), "StrViewAppName", "");
    fVersionView = new BStringView(BRect(240, 20, 310, 32), "StrViewAppVer", "");
    fCrightView = new BStringView(BRect(10, 50, 310, 62), "StrViewCright", "");
    for (BStringView* view : {fNameView, fVersionView, fCrightView}) {
        view->SetAlignment(B_ALIGN_CENTER);
        AddChild(view);
    }
    fSeparator = new BBox(BRect(0, 75, 320, 76), "BoxSep1");
    AddChild(fSeparator);
    SetDrawingMode(B_OP_ALPHA);
    SetBlendingMode(B_PIXEL_ALPHA, B_ALPHA_OVERLAY);
    get_icons(&fIcon, nullptr);
}

TAppInfoView::~TAppInfoView()
{
    delete fIcon;
}

void TAppInfoView::AttachedToWindow()
{
    TDialogView::AttachedToWindow();
    Window()->AddCommonFilter(new TLanguageChangedFilter(BMessenger(this)));
}

void TAppInfoView::Draw(BRect)
{
    if (fIcon != nullptr)
        DrawBitmap(fIcon, kIconPoint);
}

void TAppInfoView::LanguageChanged()
{
    SetAppInfo();
}

void TAppInfoView::SetAppInfo(const char* name, const char* version, const char* notice)
{
    fName = name != nullptr ? name : "";
    fVersion = version != nullptr ? version : "";
    fNotice = notice != nullptr ? notice : "";
    SetAppInfo();
}

status_t TAppInfoView::SetAppInfo()
{
    const bool done = with_window_locked(this, [this] {
        fNameView->SetText(be_locale->GetString(fName.c_str()));
        fVersionView->SetText(be_locale->GetString(fVersion.c_str()));
        BString notice = fNotice.c_str();
        notice.ReplaceAll("%AppAuthor%", be_locale->GetString(gAppAuthorE));
        fCrightView->SetText(notice.String());
    });
    return done ? B_OK : B_ERROR;
}

// --- TSimpleAboutView ---

TSimpleAboutView::TSimpleAboutView(BRect frame, TAppInfoView* info) : TVELTRAAboutView(frame)
{
    fInfoView = info != nullptr ? info : new TAppInfoView(BRect(0, 0, 1, 1));
    fInfoView->MoveTo(0, 0);
    AddChild(fInfoView);
    const BRect block = fInfoView->Frame();
    const float left = (block.right - kButtonWidth) * 0.5f;
    const float top = block.bottom + kButtonGap;
    fButtonOK = new BButton(BRect(left, top, left + kButtonWidth, top + kButtonHeight), "ButtonOK",
                            "", new BMessage(kMsgAboutOK));
    AddChild(fButtonOK);
    ResizeTo(block.right, fButtonOK->Frame().bottom + kBottomMargin);
    SetViewLabel();
    fButtonOK->MakeDefault(true);
}

TSimpleAboutView::~TSimpleAboutView() = default;

void TSimpleAboutView::MessageReceived(BMessage* message)
{
    TVELTRAAboutView::MessageReceived(message);
}

void TSimpleAboutView::AttachedToWindow()
{
    TVELTRAAboutView::AttachedToWindow();
    Window()->AddCommonFilter(new TLanguageChangedFilter(BMessenger(this)));
}

void TSimpleAboutView::AllAttached()
{
    TVELTRAAboutView::AllAttached();
    fButtonOK->MakeFocus(true);
    fButtonOK->SetTarget(this);
}

void TSimpleAboutView::LanguageChanged()
{
    SetViewLabel();
}

void TSimpleAboutView::SetAppInfo(const char* name, const char* version, const char* notice)
{
    fInfoView->SetAppInfo(name, version, notice);
}

void TSimpleAboutView::SetViewLabel()
{
    with_window_locked(this, [this] { fButtonOK->SetLabel(be_locale->GetString("OK")); });
}
