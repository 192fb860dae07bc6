/*
 * Builds the preferences window around a TPrefView made from a layout resource and hands outside
 * notices on to that view. If the layout cannot be loaded, fView stays null and the status stays
 * B_NO_INIT, so later uses of the view test for null. Closing a visible window runs the view's
 * cancel handler first.
 */
#include "dialogs/PrefsWindow.h"

#include <Locale.h>
#include <Message.h>

#include "app/Common.h"
#include "dialogs/DialogDefs.h"
#include "dialogs/PrefsView.h"
#include "toolkit/VELTRAIAPs.h"

namespace
{

constexpr char kLayoutName[] = "PrefsViewRsrc";

} // namespace

TPrefsWindow::TPrefsWindow(BRect frame)
    : TDialogWindow(frame, "PrefWin", B_TITLED_WINDOW,
                    B_NOT_RESIZABLE | B_NOT_ZOOMABLE | B_ASYNCHRONOUS_CONTROLS, 0)
{
    BMessage archive;
    if (load_layout(kLayoutName, &archive) != B_OK)
        return;
    fView = new TPrefView(&archive);
    // The view's right and bottom edges serve as width and height, so any offset of the view
    // inside the window is included.
    ResizeTo(fView->Frame().right, fView->Frame().bottom);
    AddChild(fView);
    SetWinTitle();
    fInitStatus = B_OK;
}

TPrefsWindow::~TPrefsWindow() = default;

void TPrefsWindow::MessageReceived(BMessage* message)
{
    switch (message->what) {
    case kMsgPrefDisplayOptionChanged:
    case kMsgPrefEnableCommentChanged:
    case kMsgIAPChanged:
        if (fView != nullptr)
            PostMessage(message, fView);
        break;
    default:
        TDialogWindow::MessageReceived(message);
        break;
    }
}

bool TPrefsWindow::QuitRequested()
{
    // Asked by the close box: the edits are undone first. Asked while the
    // application quits: nothing is undone or written.
    if (CurrentMessage() != nullptr && fView != nullptr && !IsHidden())
        fView->ButtonCancelClicked();
    return TDialogWindow::QuitRequested();
}

void TPrefsWindow::LanguageChanged()
{
    SetWinTitle();
}

void TPrefsWindow::SetWinTitle()
{
    SetTitle(be_locale->GetString("Preferences"));
}
