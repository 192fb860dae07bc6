// The window of a BFilePanel: the folder's entries in a list, the path
// field, the Parent, Cancel and Open buttons and a line for problems. It
// keeps the panel's state (folder, target, message, flavours) and is the
// only one to touch it: BFilePanel reaches it with the window locked.
#pragma once

#include <string>
#include <vector>

#include <EntryRef.h>
#include <Messenger.h>
#include <Window.h>

#include "PanelEntries.h"

class BButton;
class BFilePanel;
class BListView;
class BRefFilter;
class BStringView;

namespace BPrivate
{

class PathField;

class FilePanelWindow : public BWindow
{
public:
    struct Settings {
        BMessenger target;
        std::string folder;
        uint32 nodeFlavors = 0;
        bool multipleSelection = true;
        BMessage* message = nullptr; // copied
        BRefFilter* filter = nullptr;
        bool modal = false;
        bool hideWhenDone = true;
    };

    FilePanelWindow(BFilePanel* panel, const Settings& settings);
    ~FilePanelWindow() override;

    void DispatchMessage(BMessage* message, BHandler* target) override;
    void MessageReceived(BMessage* message) override;

    // Called with the window locked.
    void ShowPanel();
    void SetTarget(BMessenger target) { fTarget = target; }
    BMessenger Target() const { return fTarget; }
    void SetPanelMessage(const BMessage* message);
    void SetFilter(BRefFilter* filter) { fFilter = filter; }
    BRefFilter* Filter() const { return fFilter; }
    void SetHideWhenDone(bool hide) { fHideWhenDone = hide; }
    bool HidesWhenDone() const { return fHideWhenDone; }
    void SetButtonLabel(bool cancel, const char* label);
    // B_OK, or why the folder could not be listed (the panel then stays).
    status_t SetFolder(const std::string& folder, const std::string& select = std::string());
    const std::string& Folder() const { return fFolder; }
    void Refresh();

private:
    void BuildViews();
    // Empties the list and deletes its items.
    void DeleteItems();
    void SetLabels();
    void UpdateOpenButton();
    std::vector<const PanelEntry*> SelectedEntries() const;
    void OpenClicked();
    void ListInvoked();
    void PathEntered();
    void GoToParent();
    // Sends the refs to the target; then closes when hiding when done.
    void Choose(const std::vector<entry_ref>& refs);
    void ChooseChoosable(const std::vector<const PanelEntry*>& entries);
    // Hides the window and tells the target that the panel closed.
    void ClosePanel();
    void ShowProblem(const char* key, const std::string& path);

    BFilePanel* fPanel;
    BMessenger fTarget;
    BMessage* fMessage = nullptr;
    BRefFilter* fFilter;
    uint32 fNodeFlavors;
    bool fHideWhenDone;
    std::string fFolder;
    std::vector<PanelEntry> fEntries;
    std::string fOpenLabel;   // set by the program, else the catalogue's
    std::string fCancelLabel; // likewise

    BListView* fList = nullptr;
    PathField* fPath = nullptr;
    BButton* fParentButton = nullptr;
    BButton* fCancelButton = nullptr;
    BButton* fOpenButton = nullptr;
    BStringView* fProblem = nullptr;
};

} // namespace BPrivate
