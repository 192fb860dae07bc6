// The Open panel: a window in which the user picks files, folders or links
// and sends their references to a target.
//
// The panel lists one folder: its folders first (and links to folders), then
// everything else, each group by name (ignoring case); entries whose names
// start with "." are left out, as is whatever the ref filter rejects, and
// what may be neither chosen nor entered is shown dimmed. The user enters a
// folder with a double click or Enter, goes up with the Parent button or
// Backspace, or types a path into the field above the list (it shows the
// folder's path; relative paths start at the folder shown, "~" is the home
// folder) and presses Enter. Open chooses the
// selected entries whose kind the node flavours allow (a single folder that
// may not be chosen is entered instead); with no selection and folders
// allowed, it chooses the folder shown.
//
// Choosing sends one message to the target: a copy of the panel's message,
// or B_REFS_RECEIVED when it has none, with every chosen reference in
// "refs" (links as the links themselves). Whenever the panel closes itself
// (Cancel, Escape, the close box, and after choosing when it hides when
// done) it sends B_CANCEL with the pointer "source" = the panel (and
// "old_what", the code of the panel's message, when it has one). Hide()
// called by the program sends nothing.
//
// The panel's window is made at construction and kept until the panel is
// deleted; Show() shows it again with its folder read anew. The panel's
// calls may be made from any thread: they lock the window. Window() is the
// window itself, for its title and its thread; it is valid while the panel
// lives and its window has not been closed by the application's quitting.
//
// Keys: Enter opens, Escape cancels, Backspace goes to the parent folder,
// Tab moves between the list and the path field, and "/" or "~" typed in
// the list starts a new path.
//
// The texts it shows are looked up in the locale catalogue: "Open",
// "Cancel", "Parent", "Not found: %Path%", "Cannot read the folder %Path%",
// "%Path% cannot be opened here".
#pragma once

#include <sys/stat.h>

#include <EntryRef.h>
#include <Messenger.h>
#include <SupportDefs.h>

class BMessage;
class BNode;
class BWindow;

namespace BPrivate
{
class FilePanelWindow;
}

enum file_panel_mode {
    B_OPEN_PANEL = 0,
};

enum file_panel_button {
    B_CANCEL_BUTTON = 0,
    B_DEFAULT_BUTTON = 1,
};

// Node flavours: the kinds of entry that may be chosen. 0 means files only.
// A link may be chosen when B_SYMLINK_NODE is given or when what it points to
// may be chosen.
enum {
    B_FILE_NODE = 0x01,
    B_SYMLINK_NODE = 0x02,
    B_DIRECTORY_NODE = 0x04,
    B_ANY_NODE = 0x07,
};

// Decides which entries the panel lists. Called for each entry of the
// folder whenever the panel reads it (when shown, refreshed or moved to
// another folder), with the panel's window locked, on the thread that made
// the call or the window's own. `st` is the entry's own stat (lstat),
// `filetype` "application/x-vnd.Be-directory" for folders,
// "application/x-vnd.Be-symlink" for links and "" otherwise. `node` is
// null: the panel never opens the entries it lists (opening a FIFO would
// block it).
class BRefFilter
{
public:
    virtual ~BRefFilter() = default;
    virtual bool Filter(const entry_ref* ref, BNode* node, struct stat* st,
                        const char* filetype) = 0;
};

class BFilePanel
{
public:
    // `target` is copied (null: the application); the message is copied and
    // stays the caller's; the filter is not owned and must outlive the panel.
    // Without a directory the panel starts in the home folder.
    BFilePanel(file_panel_mode mode = B_OPEN_PANEL, BMessenger* target = nullptr,
               const entry_ref* directory = nullptr, uint32 nodeFlavors = 0,
               bool allowMultipleSelection = true, BMessage* message = nullptr,
               BRefFilter* filter = nullptr, bool modal = false, bool hideWhenDone = true);
    virtual ~BFilePanel();
    BFilePanel(const BFilePanel&) = delete;
    BFilePanel& operator=(const BFilePanel&) = delete;

    void Show();
    void Hide();
    bool IsShowing() const;
    BWindow* Window() const;

    void SetTarget(BMessenger target);
    BMessenger Messenger() const;
    // Copied; null goes back to B_REFS_RECEIVED.
    void SetMessage(BMessage* message);
    void SetRefFilter(BRefFilter* filter);
    BRefFilter* RefFilter() const;
    void SetButtonLabel(file_panel_button button, const char* label);
    void SetHideWhenDone(bool hideWhenDone);
    bool HidesWhenDone() const;
    file_panel_mode PanelMode() const { return fMode; }

    // A folder that cannot be listed leaves the panel where it was.
    void SetPanelDirectory(const entry_ref* directory);
    void SetPanelDirectory(const char* path);
    void GetPanelDirectory(entry_ref* directory) const;
    // Reads the folder again, keeping the selection where the names remain.
    void Refresh();

private:
    file_panel_mode fMode;
    BPrivate::FilePanelWindow* fWindow;
    BMessenger fWindowMessenger;
};
