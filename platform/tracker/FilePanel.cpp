/*
 * Forwards the calls on a BFilePanel to the FilePanelWindow that its constructor creates; apart
 * from the mode, the panel's settings live in that window. Calls that read or change it pass a
 * lambda to WithWindow, which locks the window through fWindowMessenger. Once the window is gone
 * the lambda is skipped, so setters do nothing and getters return the default they set up
 * beforehand.
 */
#include <FilePanel.h>

#include <Application.h>
#include <Message.h>
#include <Path.h>

#include "FilePanelWindow.h"
#include "PanelEntries.h"

using BPrivate::FilePanelWindow;

namespace
{

// Runs f with the panel's window locked; nothing when the window is gone.
template <typename F> void WithWindow(const BMessenger& messenger, FilePanelWindow* window, F f)
{
    // The lock goes through the messenger because the window pointer may be stale; it may be used
    // only after this succeeds. f must not quit the window, since Unlock() still follows.
    if (!messenger.LockTarget())
        return;
    f(window);
    window->Unlock();
}

} // namespace

BFilePanel::BFilePanel(file_panel_mode mode, BMessenger* target, const entry_ref* directory,
                       uint32 nodeFlavors, bool allowMultipleSelection, BMessage* message,
                       BRefFilter* filter, bool modal, bool hideWhenDone)
    : fMode(mode)
{
    FilePanelWindow::Settings settings;
    settings.target = target != nullptr ? *target : be_app_messenger;
    // A null reference and one with an empty path both lead to the home folder.
    settings.folder = directory != nullptr && !directory->FullPath().empty()
                          ? directory->FullPath()
                          : BPrivate::HomeFolder();
    settings.nodeFlavors = nodeFlavors;
    settings.multipleSelection = allowMultipleSelection;
    settings.message = message;
    settings.filter = filter;
    settings.modal = modal;
    settings.hideWhenDone = hideWhenDone;
    fWindow = new FilePanelWindow(this, settings);
    fWindowMessenger = BMessenger(fWindow);
}

// Quit() needs the lock and ends the window along with it, so there is no Unlock() here as in
// WithWindow.
BFilePanel::~BFilePanel()
{
    // The window may already have been closed by the application's quitting.
    if (fWindowMessenger.LockTarget())
        fWindow->Quit();
}

void BFilePanel::Show()
{
    WithWindow(fWindowMessenger, fWindow, [](FilePanelWindow* w) { w->ShowPanel(); });
}

void BFilePanel::Hide()
{
    WithWindow(fWindowMessenger, fWindow, [](FilePanelWindow* w) {
        // Hide() calls add up in a BWindow, so a second one on a hidden window would need a
        // further Show() to undo it.
        if (!w->IsHidden())
            w->Hide();
    });
}

bool BFilePanel::IsShowing() const
{
    bool showing = false;
    WithWindow(fWindowMessenger, fWindow,
               [&showing](FilePanelWindow* w) { showing = !w->IsHidden(); });
    return showing;
}

// Takes no lock, and fWindow is not reset when the window closes, so a non-null result does not
// prove that the window still exists.
BWindow* BFilePanel::Window() const
{
    return fWindow;
}

void BFilePanel::SetTarget(BMessenger target)
{
    WithWindow(fWindowMessenger, fWindow, [&target](FilePanelWindow* w) { w->SetTarget(target); });
}

BMessenger BFilePanel::Messenger() const
{
    BMessenger target;
    WithWindow(fWindowMessenger, fWindow, [&target](FilePanelWindow* w) { target = w->Target(); });
    return target;
}

void BFilePanel::SetMessage(BMessage* message)
{
    WithWindow(fWindowMessenger, fWindow,
               [message](FilePanelWindow* w) { w->SetPanelMessage(message); });
}

void BFilePanel::SetRefFilter(BRefFilter* filter)
{
    WithWindow(fWindowMessenger, fWindow, [filter](FilePanelWindow* w) {
        // The filter is set before the folder is read again, under one lock, so the new list is
        // built with it.
        w->SetFilter(filter);
        w->Refresh();
    });
}

BRefFilter* BFilePanel::RefFilter() const
{
    BRefFilter* filter = nullptr;
    WithWindow(fWindowMessenger, fWindow, [&filter](FilePanelWindow* w) { filter = w->Filter(); });
    return filter;
}

void BFilePanel::SetButtonLabel(file_panel_button button, const char* label)
{
    WithWindow(fWindowMessenger, fWindow, [button, label](FilePanelWindow* w) {
        // The window takes a flag: true for B_CANCEL_BUTTON, false for any other value.
        w->SetButtonLabel(button == B_CANCEL_BUTTON, label);
    });
}

void BFilePanel::SetHideWhenDone(bool hideWhenDone)
{
    WithWindow(fWindowMessenger, fWindow,
               [hideWhenDone](FilePanelWindow* w) { w->SetHideWhenDone(hideWhenDone); });
}

bool BFilePanel::HidesWhenDone() const
{
    bool hides = false;
    WithWindow(fWindowMessenger, fWindow,
               [&hides](FilePanelWindow* w) { hides = w->HidesWhenDone(); });
    return hides;
}

void BFilePanel::SetPanelDirectory(const entry_ref* directory)
{
    // A reference with an empty path gets past this test but is ignored by the overload called
    // next.
    if (directory != nullptr)
        SetPanelDirectory(directory->FullPath().c_str());
}

void BFilePanel::SetPanelDirectory(const char* path)
{
    if (path == nullptr || path[0] == '\0')
        return;
    std::string folder = path;
    WithWindow(fWindowMessenger, fWindow, [&folder](FilePanelWindow* w) { w->SetFolder(folder); });
}

void BFilePanel::GetPanelDirectory(entry_ref* directory) const
{
    if (directory == nullptr)
        return;
    std::string folder;
    WithWindow(fWindowMessenger, fWindow, [&folder](FilePanelWindow* w) { folder = w->Folder(); });
    // Runs after the lock is released, on a copied path. On failure the caller's reference is
    // cleared, so its old value cannot pass for the answer.
    if (folder.empty() || get_ref_for_path(folder.c_str(), directory) != B_OK)
        *directory = entry_ref();
}

void BFilePanel::Refresh()
{
    WithWindow(fWindowMessenger, fWindow, [](FilePanelWindow* w) { w->Refresh(); });
}
