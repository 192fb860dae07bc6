/*
 * Builds the image-information window around a TPropertyView made from a layout resource, and
 * titles it after the image's file. If the layout fails to load, fView stays null and the status
 * stays B_NO_INIT.
 */
#include "dialogs/PropertyWindow.h"

#include <Locale.h>
#include <Message.h>
#include <String.h>

#include "dialogs/DialogDefs.h"
#include "dialogs/PropertyView.h"
#include "toolkit/StringUtils.h"

namespace
{

constexpr char kLayoutName[] = "PropertyViewRsrc";

} // namespace

TPropertyWindow::TPropertyWindow(BRect frame, const TImage* image)
    : TDialogWindow(frame, "PropertyWin", B_TITLED_WINDOW, B_NOT_RESIZABLE | B_NOT_ZOOMABLE)
{
    BMessage archive;
    if (load_layout(kLayoutName, &archive) != B_OK)
        return;
    fView = new TPropertyView(&archive, image);
    const BRect viewFrame = fView->Frame();
    ResizeTo(viewFrame.right, viewFrame.bottom);
    AddChild(fView);
    SetWindowTitle();
    fInitStatus = B_OK;
}

TPropertyWindow::~TPropertyWindow() = default;

void TPropertyWindow::MessageReceived(BMessage* message)
{
    TDialogWindow::MessageReceived(message);
}

bool TPropertyWindow::QuitRequested()
{
    // Agreeing lets the looper quit, which destroys the window.
    return true;
}

void TPropertyWindow::LanguageChanged()
{
    SetWindowTitle();
}

void TPropertyWindow::SetWindowTitle()
{
    // A language change can arrive with no view to take the name from.
    if (fView == nullptr)
        return;
    BString title = be_locale->GetString("%FileName% Information");
    // The name is put in after translation, so each language can place it where its grammar wants.
    title.ReplaceAll("%FileName%", extract_file_name(fView->FileName()).c_str());
    SetTitle(title.String());
}
