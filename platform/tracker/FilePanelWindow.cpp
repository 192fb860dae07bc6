/*
 * Runs an open panel: a window that lists one folder, lets the user move between folders by list,
 * button or typed path, and sends what was chosen to a target as refs. The buttons, the list and
 * the path field post message codes that MessageReceived turns into method calls, so a key and a
 * button for the same action take the same route. SetFolder is the one place that changes the
 * shown folder; it keeps fFolder, fEntries, the rows and the path field in step, and the other
 * methods rely on that. Choices leave through Choose, and ClosePanel hides the window and tells
 * the target.
 */
#include "FilePanelWindow.h"

#include <cmath>

#include <AppDefs.h>
#include <Button.h>
#include <FilePanel.h>
#include <InterfaceDefs.h>
#include <ListView.h>
#include <Locale.h>
#include <Message.h>
#include <Path.h>
#include <ScrollBar.h>
#include <ScrollView.h>
#include <StringItem.h>
#include <StringView.h>

#include "PathField.h"

namespace BPrivate
{

namespace
{

// These codes must stay distinct, because MessageReceived tells the actions apart by them alone.
constexpr uint32 kMsgOpen = 'fpOp';
constexpr uint32 kMsgCancel = 'fpCn';
constexpr uint32 kMsgParent = 'fpPa';
constexpr uint32 kMsgInvoked = 'fpIv';
constexpr uint32 kMsgPathEntered = 'fpPe';

constexpr float kMargin = 8;
constexpr float kButtonWidth = 84;
constexpr float kButtonHeight = 24;
// Room kept for the glyph at the left of a row. Update adds it to the width and DrawItem moves the
// text by it, so both must use the same value.
constexpr float kGlyphWidth = 22;

constexpr rgb_color kPanel = {216, 216, 216, 255};
constexpr rgb_color kFolderFace = {222, 184, 96, 255};
constexpr rgb_color kFolderEdge = {150, 112, 40, 255};
constexpr rgb_color kPageFace = {255, 255, 255, 255};
constexpr rgb_color kPageEdge = {110, 110, 110, 255};
constexpr rgb_color kLinkArrow = {30, 90, 200, 255};
constexpr rgb_color kProblemText = {170, 0, 0, 255};

// The catalogue's text for key with %Path% replaced.
std::string WithPath(const char* key, const std::string& path)
{
    std::string text = be_locale->GetString(key);
    const std::string placeholder = "%Path%";
    // The search goes on behind the inserted path, not at its start. A path that itself contains
    // "%Path%" would otherwise be replaced again and again without end. In "Not found: %Path%" the
    // match is at 11, so with the path "/tmp" the next search starts at 15.
    for (size_t at = text.find(placeholder); at != std::string::npos;
         at = text.find(placeholder, at + path.size()))
        text.replace(at, placeholder.size(), path);
    return text;
}

// A row of the panel: a small folder or page glyph (with an arrow for a
// link) before the name.
class EntryItem : public BStringItem
{
public:
    // Takes what drawing needs from the entry as two flags and keeps no pointer to it, so a row
    // does not depend on fEntries staying in place.
    explicit EntryItem(const PanelEntry& entry)
        : BStringItem(entry.name.c_str()), fFolder(entry.OpensAsFolder()),
          fLink(entry.flavor == B_SYMLINK_NODE)
    {
    }

    void Update(BView* owner, const BFont* font) override
    {
        // The base class measures the text first; the glyph's room is then added to that fresh
        // width, so repeated updates do not make the row grow.
        BStringItem::Update(owner, font);
        SetWidth(Width() + kGlyphWidth);
    }

    void DrawItem(BView* owner, BRect frame, bool complete) override
    {
        DrawBackground(owner, frame, complete);
        // Rounded down so that the glyph's lines fall on whole pixels. A row from 0 to 17 gives 8,
        // which puts the folder's body at 4 to 13 and its tab at 2 to 4.
        float mid = std::floor((frame.top + frame.bottom) / 2);
        float left = frame.left + 5;
        if (fFolder) {
            BRect body(left, mid - 4, left + 13, mid + 5);
            owner->SetHighColor(kFolderFace);
            owner->FillRect(body);
            owner->FillRect(BRect(left, mid - 6, left + 5, mid - 4));
            owner->SetHighColor(kFolderEdge);
            owner->StrokeRect(body);
        } else {
            BRect page(left + 2, mid - 6, left + 11, mid + 6);
            owner->SetHighColor(kPageFace);
            owner->FillRect(page);
            owner->SetHighColor(kPageEdge);
            owner->StrokeRect(page);
        }
        // Drawn after the glyph so that the arrow lies on top of it. A link to a folder thus shows
        // a folder with an arrow, since the two flags are independent.
        if (fLink) {
            owner->SetHighColor(kLinkArrow);
            owner->StrokeLine(BPoint(left + 1, mid + 5), BPoint(left + 6, mid));
            owner->FillTriangle(BPoint(left + 3, mid), BPoint(left + 7, mid),
                                BPoint(left + 7, mid + 4));
        }
        DrawText(owner, frame, frame.left + kGlyphWidth + 4, Text());
    }

private:
    bool fFolder;
    bool fLink;
};

// The window's background: takes the keys the focus view leaves. Tab moves
// the focus between the list and the path field; "/" or "~" typed in the
// list starts a new path in the field.
class PanelBackground : public BView
{
public:
    explicit PanelBackground(BRect frame)
        : BView(frame, "FilePanelBackground", B_FOLLOW_ALL_SIDES, B_WILL_DRAW)
    {
        SetViewColor(kPanel);
    }

    // Must be called before keys arrive, because Tab uses both pointers.
    void SetFocusViews(BListView* list, PathField* path)
    {
        fList = list;
        fPath = path;
    }

    void KeyDown(const char* bytes, int32 numBytes) override
    {
        // Only single-byte keys are looked at; a character of several bytes goes straight to the
        // base class.
        if (numBytes == 1 && Window() != nullptr) {
            const bool inList = fList != nullptr && fList->IsFocus();
            switch (bytes[0]) {
            case B_ESCAPE:
                // The keys post the same codes as the buttons instead of acting here, so the work
                // is done later in the window's MessageReceived.
                Window()->PostMessage(kMsgCancel);
                return;
            case B_ENTER:
                Window()->PostMessage(kMsgOpen);
                return;
            case B_BACKSPACE:
                Window()->PostMessage(kMsgParent);
                return;
            case B_TAB:
                if (inList)
                    fPath->MakeFocus(true);
                else
                    fList->MakeFocus(true);
                return;
            case '/':
            case '~':
                // Outside the list these two characters have no special meaning and fall through
                // to the base class.
                if (inList) {
                    // The typed character becomes the first one of the new path, replacing the
                    // folder shown there, so typing can simply go on.
                    fPath->SetText(bytes);
                    fPath->MakeFocus(true);
                    return;
                }
                break;
            default:
                break;
            }
        }
        BView::KeyDown(bytes, numBytes);
    }

private:
    BListView* fList = nullptr;
    PathField* fPath = nullptr;
};

} // namespace

// The order matters: SetLabels, SetListType and SetFolder use the views that BuildViews creates.
// The starting folder is the one asked for, then the home folder, then "/", each tried only when
// the one before could not be read.
FilePanelWindow::FilePanelWindow(BFilePanel* panel, const Settings& settings)
    : BWindow(BRect(120, 100, 639, 499), "", B_TITLED_WINDOW_LOOK,
              settings.modal ? B_MODAL_APP_WINDOW_FEEL : B_NORMAL_WINDOW_FEEL,
              B_ASYNCHRONOUS_CONTROLS),
      fPanel(panel), fTarget(settings.target), fFilter(settings.filter),
      fNodeFlavors(settings.nodeFlavors), fHideWhenDone(settings.hideWhenDone)
{
    SetPanelMessage(settings.message);
    SetSizeLimits(300, 32768, 200, 32768);
    // A dialog of the window it was opened from; its list grows with it.
    SetDialog(true);
    BuildViews();
    SetLabels();
    SetTitle(be_locale->GetString("Open"));
    if (fList != nullptr)
        fList->SetListType(settings.multipleSelection ? B_MULTIPLE_SELECTION_LIST
                                                      : B_SINGLE_SELECTION_LIST);
    if (SetFolder(settings.folder) != B_OK && SetFolder(HomeFolder()) != B_OK)
        SetFolder("/");
}

// The list view does not own its items, so they are deleted here while the view still exists; the
// base class destroys the views afterwards.
FilePanelWindow::~FilePanelWindow()
{
    DeleteItems();
    delete fMessage;
}

void FilePanelWindow::DeleteItems()
{
    if (fList == nullptr)
        return;
    // MakeEmpty only drops the pointers, so they are collected first. Deleting after the list is
    // empty means that it never holds a pointer to a deleted row.
    std::vector<BListItem*> items;
    for (int32 i = 0; i < fList->CountItems(); i++)
        items.push_back(fList->ItemAt(i));
    fList->MakeEmpty();
    for (BListItem* item : items)
        delete item;
}

// Places the views for the starting size; the resizing flags keep the layout from then on. With a
// width of 519, Cancel spans 335 to 419 and Open 427 to 511, and the problem text ends at 327,
// which leaves 8 between neighbours.
void FilePanelWindow::BuildViews()
{
    BRect bounds = Bounds();
    auto* background = new PanelBackground(bounds);
    AddChild(background);
    const float w = bounds.Width();
    const float h = bounds.Height();

    fParentButton = new BButton(BRect(kMargin, kMargin, kMargin + 70, kMargin + kButtonHeight),
                                "ParentButton", "", new BMessage(kMsgParent));
    background->AddChild(fParentButton);

    fPath = new PathField(
        BRect(kMargin + 78, kMargin + 1, w - kMargin, kMargin + kButtonHeight - 1), "PathField",
        new BMessage(kMsgPathEntered), B_FOLLOW_LEFT_RIGHT | B_FOLLOW_TOP);
    background->AddChild(fPath);

    // The list's frame is chosen so that the scroll view around it (border
    // and bar) fills the middle of the window.
    const float border = BScrollView::BorderSize(B_FANCY_BORDER);
    // The scroll view adds its border and bar outside this frame, so they are taken off here. For
    // a height of 399 the scroll view then reaches from 40 to 353, clear of the buttons, which
    // begin at 365.
    BRect listFrame(kMargin + border, 40 + border, w - kMargin - border - B_V_SCROLL_BAR_WIDTH,
                    h - 46 - border);
    fList = new BListView(listFrame, "EntryList", B_MULTIPLE_SELECTION_LIST, B_FOLLOW_ALL_SIDES);
    fList->SetInvocationMessage(new BMessage(kMsgInvoked));
    background->AddChild(
        new BScrollView("EntryScroll", fList, B_FOLLOW_ALL_SIDES, 0, false, true, B_FANCY_BORDER));

    // Stays empty until ShowProblem fills it; the next folder that is read successfully clears it.
    fProblem = new BStringView(BRect(kMargin, h - 34, w - 2 * kButtonWidth - 24, h - 14), "Problem",
                               "", B_FOLLOW_LEFT_RIGHT | B_FOLLOW_BOTTOM);
    fProblem->SetHighColor(kProblemText);
    background->AddChild(fProblem);

    fCancelButton =
        new BButton(BRect(w - 2 * kButtonWidth - 16, h - kMargin - kButtonHeight - 2,
                          w - kButtonWidth - 16, h - kMargin - 2),
                    "CancelButton", "", new BMessage(kMsgCancel), B_FOLLOW_RIGHT | B_FOLLOW_BOTTOM);
    background->AddChild(fCancelButton);
    fOpenButton =
        new BButton(BRect(w - kButtonWidth - kMargin, h - kMargin - kButtonHeight - 2, w - kMargin,
                          h - kMargin - 2),
                    "OpenButton", "", new BMessage(kMsgOpen), B_FOLLOW_RIGHT | B_FOLLOW_BOTTOM);
    fOpenButton->MakeDefault(true);
    background->AddChild(fOpenButton);
    background->SetFocusViews(fList, fPath);
}

// An empty stored label means the catalogue's text. Running this again after a language change
// therefore translates the standard labels and leaves those set by the caller alone.
void FilePanelWindow::SetLabels()
{
    fParentButton->SetLabel(be_locale->GetString("Parent"));
    fCancelButton->SetLabel(fCancelLabel.empty() ? be_locale->GetString("Cancel")
                                                 : fCancelLabel.c_str());
    fOpenButton->SetLabel(fOpenLabel.empty() ? be_locale->GetString("Open") : fOpenLabel.c_str());
}

// Null or an empty string brings back the standard label in the current language.
void FilePanelWindow::SetButtonLabel(bool cancel, const char* label)
{
    (cancel ? fCancelLabel : fOpenLabel) = label != nullptr ? label : "";
    SetLabels();
}

// Keeps a copy, so the caller's message may go away. With null, Choose falls back to a plain
// B_REFS_RECEIVED.
void FilePanelWindow::SetPanelMessage(const BMessage* message)
{
    delete fMessage;
    fMessage = message != nullptr ? new BMessage(*message) : nullptr;
}

void FilePanelWindow::ShowPanel()
{
    // Done before the window appears, so that changes made in the folder while the panel was
    // hidden are already in the list.
    Refresh();
    fList->MakeFocus(true);
    if (IsHidden())
        Show();
    Activate(true);
}

// Shows folder and, if select names an entry in it, selects that row and scrolls to it. The folder
// is read before anything is changed, so on failure the old folder, rows and path stay as they
// were and only the problem text is new.
status_t FilePanelWindow::SetFolder(const std::string& folder, const std::string& select)
{
    std::vector<PanelEntry> entries;
    status_t status = ListPanelFolder(folder, fFilter, &entries);
    if (status != B_OK) {
        ShowProblem("Cannot read the folder %Path%", folder);
        return status;
    }
    BPath normal(folder.c_str());
    // Must be compared before fFolder is overwritten. Refresh passes fFolder itself as the
    // argument, so folder may already hold the new value after the next line.
    const bool sameFolder = fFolder == normal.Path();
    fFolder = normal.Path();
    fEntries = std::move(entries);

    DeleteItems();
    int32 selectIndex = -1;
    // Rows are added in the order of fEntries, one for each entry. SelectedEntries and Refresh use
    // a row's index as the index into fEntries, so sorting or skipping rows here alone would pick
    // the wrong entries.
    for (const PanelEntry& entry : fEntries) {
        auto* item = new EntryItem(entry);
        // What can be neither chosen nor entered is shown dimmed.
        item->SetEnabled(entry.OpensAsFolder() || IsChoosable(entry, fNodeFlavors));
        if (!select.empty() && entry.name == select)
            selectIndex = fList->CountItems();
        fList->AddItem(item);
    }
    fPath->SetText(fFolder.c_str());
    fParentButton->SetEnabled(fFolder != "/");
    fProblem->SetText("");
    if (selectIndex >= 0) {
        fList->Select(selectIndex);
        fList->ScrollToSelection();
    } else if (!sameFolder) {
        fList->ScrollTo(BPoint(0, 0));
    }
    return B_OK;
}

void FilePanelWindow::Refresh()
{
    // Keep what was selected, by name, and where the list was scrolled.
    std::vector<std::string> selected;
    // The names are copied because SetFolder replaces fEntries, which the returned pointers point
    // into.
    for (const PanelEntry* entry : SelectedEntries())
        selected.push_back(entry->name);
    BPoint scroll = fList->Bounds().LeftTop();
    if (SetFolder(fFolder) != B_OK) {
        // The folder went away (or became unreadable) while the panel was
        // hidden: show the nearest folder above it that can be read, rather
        // than a list of entries that are no longer there.
        std::string gone = fFolder;
        BPath path(fFolder.c_str());
        BPath parent;
        // Climbs one level at a time: if "/a/b/c" is gone, "/a/b" is tried, then "/a", then "/".
        // The loop ends when there is no parent left.
        while (path.GetParent(&parent) == B_OK) {
            if (SetFolder(parent.Path()) == B_OK)
                break;
            path = parent;
        }
        // Comes after the loop because a successful SetFolder clears the problem text.
        ShowProblem("Cannot read the folder %Path%", gone);
        return;
    }
    // Matching by name finds the entries again even if files added or removed meanwhile have
    // shifted the rows; names that have vanished are dropped. Passing true extends the selection,
    // so earlier matches are kept.
    for (int32 i = 0; i < fList->CountItems(); i++) {
        for (const std::string& name : selected) {
            if (fEntries[static_cast<size_t>(i)].name == name)
                fList->Select(i, true);
        }
    }
    fList->ScrollTo(scroll);
}

// The pointers lead into fEntries and are valid only until the next successful SetFolder.
std::vector<const PanelEntry*> FilePanelWindow::SelectedEntries() const
{
    std::vector<const PanelEntry*> selected;
    for (int32 n = 0;; n++) {
        // CurrentSelection gives the n-th selected row and a negative number after the last one,
        // which ends the loop.
        int32 index = fList->CurrentSelection(n);
        if (index < 0 || static_cast<size_t>(index) >= fEntries.size())
            break;
        selected.push_back(&fEntries[static_cast<size_t>(index)]);
    }
    return selected;
}

void FilePanelWindow::DispatchMessage(BMessage* message, BHandler* target)
{
    // The close box closes the panel the way Cancel does; the window itself
    // lives on until the panel is deleted or the application quits.
    if (message->what == B_QUIT_REQUESTED && target == this) {
        ClosePanel();
        return;
    }
    BWindow::DispatchMessage(message, target);
}

void FilePanelWindow::MessageReceived(BMessage* message)
{
    switch (message->what) {
    case kMsgOpen:
        OpenClicked();
        break;
    case kMsgCancel:
        ClosePanel();
        break;
    case kMsgParent:
        GoToParent();
        break;
    case kMsgInvoked:
        ListInvoked();
        break;
    case kMsgPathEntered:
        PathEntered();
        break;
    case B_LANGUAGE_CHANGED:
        SetLabels();
        break;
    case B_KEY_DOWN: {
        // Keys with no focus view to take them.
        const char* bytes = nullptr;
        if (message->FindString("bytes", &bytes) == B_OK && bytes != nullptr &&
            bytes[0] == B_ESCAPE)
            ClosePanel();
        else
            BWindow::MessageReceived(message);
        break;
    }
    default:
        BWindow::MessageReceived(message);
        break;
    }
}

// A path that was typed but not entered goes first: SetFolder puts fFolder in the field, so a
// difference means the user has edited it.
void FilePanelWindow::OpenClicked()
{
    if (fPath->Text() != fFolder) {
        PathEntered();
        return;
    }
    std::vector<const PanelEntry*> selected = SelectedEntries();
    if (selected.empty()) {
        // With nothing selected, a panel that may choose folders takes the folder it is showing;
        // others do nothing.
        if ((fNodeFlavors & B_DIRECTORY_NODE) != 0) {
            entry_ref folder;
            if (get_ref_for_path(fFolder.c_str(), &folder) == B_OK)
                Choose({folder});
        }
        return;
    }
    // A single folder is entered only if it cannot be chosen. Where folders are choosable, Open
    // returns it, and a double click still enters it through ListInvoked.
    if (selected.size() == 1 && selected[0]->OpensAsFolder() &&
        !IsChoosable(*selected[0], fNodeFlavors)) {
        SetFolder(selected[0]->ref.FullPath());
        return;
    }
    ChooseChoosable(selected);
}

// Chooses those of the entries that the panel's flavours allow, if any.
void FilePanelWindow::ChooseChoosable(const std::vector<const PanelEntry*>& entries)
{
    // In a mixed selection the entries that are not allowed are left out silently. If none remain,
    // nothing is sent and the panel stays open.
    std::vector<entry_ref> refs;
    for (const PanelEntry* entry : entries) {
        if (IsChoosable(*entry, fNodeFlavors))
            refs.push_back(entry->ref);
    }
    if (!refs.empty())
        Choose(refs);
}

void FilePanelWindow::ListInvoked()
{
    std::vector<const PanelEntry*> selected = SelectedEntries();
    // Unlike in OpenClicked, a single folder is entered even when it could be chosen, so the user
    // can always go deeper.
    if (selected.size() == 1 && selected[0]->OpensAsFolder()) {
        SetFolder(selected[0]->ref.FullPath());
        return;
    }
    ChooseChoosable(selected);
}

void FilePanelWindow::PathEntered()
{
    // The current folder is passed along as the base for resolving the text; an empty result is
    // ignored.
    const std::string path = ResolveTypedPath(fPath->Text(), fFolder);
    if (path.empty())
        return;
    PanelEntry entry;
    if (ClassifyPanelEntry(path, &entry) != B_OK) {
        ShowProblem("Not found: %Path%", path);
        return;
    }
    if (entry.OpensAsFolder()) {
        SetFolder(path);
        return;
    }
    if (!IsChoosable(entry, fNodeFlavors)) {
        ShowProblem("%Path% cannot be opened here", path);
        return;
    }
    // Puts the folder back in place of the typed file. Otherwise OpenClicked would take the old
    // text for a new path the next time the panel is used.
    fPath->SetText(fFolder.c_str());
    Choose({entry.ref});
}

void FilePanelWindow::GoToParent()
{
    BPath path(fFolder.c_str());
    BPath parent;
    if (path.InitCheck() != B_OK || path.GetParent(&parent) != B_OK)
        return;
    // Selects the folder just left: from "/a/b" the panel goes to "/a" with "b" selected. At "/"
    // GetParent fails above and nothing happens.
    SetFolder(parent.Path(), path.Leaf());
}

void FilePanelWindow::Choose(const std::vector<entry_ref>& refs)
{
    // Works on a copy, so the refs of one choice do not pile up in fMessage for the next. Any
    // "refs" the caller's message already had are removed, and its other fields are passed on.
    BMessage message(fMessage != nullptr ? *fMessage : BMessage(B_REFS_RECEIVED));
    message.RemoveName("refs");
    for (const entry_ref& ref : refs)
        message.AddRef("refs", &ref);
    fTarget.SendMessage(&message);
    // The refs are sent before the panel closes, so the target gets them ahead of the B_CANCEL
    // that ClosePanel sends.
    if (fHideWhenDone)
        ClosePanel();
}

// The target gets B_CANCEL whenever the panel hides, after a choice as well as after Cancel. The
// test for a hidden window keeps a second close from sending it twice. "old_what" is present only
// if a message was set.
void FilePanelWindow::ClosePanel()
{
    if (IsHidden())
        return;
    Hide();
    BMessage cancel(B_CANCEL);
    cancel.AddPointer("source", fPanel);
    if (fMessage != nullptr)
        cancel.AddInt32("old_what", static_cast<int32>(fMessage->what));
    fTarget.SendMessage(&cancel);
}

// key is a catalogue key, not finished text; WithPath looks it up and fills in the path.
void FilePanelWindow::ShowProblem(const char* key, const std::string& path)
{
    if (fProblem != nullptr)
        fProblem->SetText(WithPath(key, path).c_str());
}

} // namespace BPrivate
