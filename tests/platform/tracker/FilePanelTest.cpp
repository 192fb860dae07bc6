// The Open panel: a folder's entries in panel order, which kinds may be
// chosen, typed paths, and the panel in a headless window — entering
// folders and going back up, choosing several entries at once, typing and
// editing a path (selection, clipboard), and the cancel notice whenever it
// closes.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

#include <AppDefs.h>
#include <Button.h>
#include <Display.h>
#include <Errors.h>
#include <FilePanel.h>
#include <ListView.h>
#include <StringItem.h>
#include <StringView.h>
#include <Window.h>
#include <headless/HeadlessDisplay.h>

#include "tests/support/HeadlessWindowTest.h"
#include "tests/support/WindowTestSupport.h"
#include <PanelEntries.h>
#include <PathField.h>
#include "tests/support/KeyCodes.h"
#include "tests/support/TempFolder.h"

using namespace window_test;
namespace fs = std::filesystem;

namespace
{

using test_support::kKeyA;
using test_support::kKeyBackspace;
using test_support::kKeyC;
using test_support::kKeyEnd;
using test_support::kKeyEnter;
using test_support::kKeyEscape;
using test_support::kKeyHome;
using test_support::kKeyLeft;
using test_support::kKeySlash;
using test_support::kKeyTab;
using test_support::kKeyV;
using test_support::kKeyX;

// A code of the tests' own, different from B_REFS_RECEIVED and B_CANCEL. Received() tells messages
// apart by code alone, so a panel given this message can be shown to have sent no B_REFS_RECEIVED.
constexpr uint32 kMsgCustom = 'cust';

// A folder made for one test and removed after it:
//   A_dir/ (inner.png)  b_dir/  link_to_dir -> A_dir
//   a.jpg  B.png  c.txt  .hidden  link_to_file -> c.txt  dangling -> nowhere
class Fixture
{
public:
    // The folders are made before the files because an output stream creates no folders:
    // "A_dir/inner.png" can only be written once A_dir exists.
    Fixture()
    {
        const fs::path root = fFolder.Path();
        fs::create_directory(root / "A_dir");
        fs::create_directory(root / "b_dir");
        for (const char* name : {"a.jpg", "B.png", "c.txt", ".hidden", "A_dir/inner.png"})
            std::ofstream(root / name) << "x";
        // The link targets are relative, so they are looked up from the folder holding the link
        // and work wherever the temporary folder lies.
        fs::create_directory_symlink("A_dir", root / "link_to_dir");
        fs::create_symlink("c.txt", root / "link_to_file");
        fs::create_symlink("nowhere", root / "dangling");
    }
    // The leaf may have several parts, as in "A_dir/inner.png", and need not exist: tests ask for
    // "missing" on purpose. Without a leaf the result is the folder itself, to which tests add "/"
    // where they build typed text.
    std::string Path(const std::string& leaf = "") const
    {
        return leaf.empty() ? fFolder.Path() : fFolder / leaf;
    }

private:
    TempFolder fFolder;
};

// Keeps the order of the entries, so one comparison checks both which names are listed and how
// they are sorted.
std::vector<std::string> Names(const std::vector<BPrivate::PanelEntry>& entries)
{
    std::vector<std::string> names;
    for (const auto& e : entries)
        names.push_back(e.name);
    return names;
}

TEST(PanelEntries, FoldersFirstThenByNameWithoutHiddenEntries)
{
    Fixture f;
    std::vector<BPrivate::PanelEntry> entries;
    ASSERT_EQ(BPrivate::ListPanelFolder(f.Path(), nullptr, &entries), B_OK);
    // Sorting ignores case: by character code "B.png" would come before "a.jpg". A link to a
    // folder sorts among the folders, while a dangling link sorts among the files.
    EXPECT_EQ(Names(entries),
              (std::vector<std::string>{"A_dir", "b_dir", "link_to_dir", "a.jpg", "B.png", "c.txt",
                                        "dangling", "link_to_file"}));
    // One row for each name above, in the same order. The flavor is the entry's own kind and the
    // target is the kind it leads to: the same for plain files and folders, 0 for a link that
    // leads nowhere. A change to the fixture or to the sorting means changing both lists together.
    struct Kind {
        uint32 flavor;
        uint32 target;
    };
    const Kind kinds[] = {{B_DIRECTORY_NODE, B_DIRECTORY_NODE},
                          {B_DIRECTORY_NODE, B_DIRECTORY_NODE},
                          {B_SYMLINK_NODE, B_DIRECTORY_NODE},
                          {B_FILE_NODE, B_FILE_NODE},
                          {B_FILE_NODE, B_FILE_NODE},
                          {B_FILE_NODE, B_FILE_NODE},
                          {B_SYMLINK_NODE, 0},
                          {B_SYMLINK_NODE, B_FILE_NODE}};
    for (size_t i = 0; i < entries.size(); i++) {
        EXPECT_EQ(entries[i].flavor, kinds[i].flavor) << entries[i].name;
        EXPECT_EQ(entries[i].targetFlavor, kinds[i].target) << entries[i].name;
        // The reference names the link itself, not what it points to: for link_to_dir the path
        // ends in "link_to_dir", not in "A_dir".
        EXPECT_EQ(entries[i].ref.FullPath(), f.Path(entries[i].name));
        EXPECT_EQ(entries[i].ref.name, entries[i].name);
    }
}

TEST(PanelEntries, SpecialFilesAreListedAsFilesWithoutBeingOpened)
{
    // Opening a FIFO for reading would wait for a writer: listing must not.
    Fixture f;
    // b_dir is empty in the fixture, so the pipe is the one entry expected below.
    ASSERT_EQ(mkfifo(f.Path("b_dir/pipe").c_str(), 0600), 0);
    std::vector<BPrivate::PanelEntry> entries;
    ASSERT_EQ(BPrivate::ListPanelFolder(f.Path("b_dir"), nullptr, &entries), B_OK);
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].name, "pipe");
    EXPECT_EQ(entries[0].flavor, uint32(B_FILE_NODE));
    // Flavors of 0 mean the default, files only. The pipe passes because it is classed as a file.
    EXPECT_TRUE(BPrivate::IsChoosable(entries[0], 0));
}

TEST(PanelEntries, TheFilterDecidesWhatIsListed)
{
    // Keeps folders and names ending in ".png"; sees each entry's own kind.
    class PngFilter : public BRefFilter
    {
    public:
        // Notes the entry before deciding, so refused entries are recorded as well. The stat data
        // describes the entry itself: link_to_dir is not a directory here and is dropped, although
        // it leads to one. The length check keeps the subtraction from going below zero; "B.png"
        // has 5 characters, so the last 4 start at index 1 and match.
        bool Filter(const entry_ref* ref, BNode* /*node*/, struct stat* st,
                    const char* filetype) override
        {
            seen.push_back(ref->name + ":" + filetype);
            const std::string& n = ref->name;
            return S_ISDIR(st->st_mode) || (n.size() > 4 && n.substr(n.size() - 4) == ".png");
        }
        std::vector<std::string> seen;
    } filter;
    Fixture f;
    std::vector<BPrivate::PanelEntry> entries;
    ASSERT_EQ(BPrivate::ListPanelFolder(f.Path(), &filter, &entries), B_OK);
    EXPECT_EQ(Names(entries), (std::vector<std::string>{"A_dir", "b_dir", "B.png"}));
    // The fixture has nine entries at its top level; leaving out .hidden gives eight. The file
    // inside A_dir does not count, as listing does not descend.
    EXPECT_EQ(filter.seen.size(), 8u); // not the hidden one
    auto has = [&](const std::string& s) {
        return std::find(filter.seen.begin(), filter.seen.end(), s) != filter.seen.end();
    };
    EXPECT_TRUE(has("A_dir:application/x-vnd.Be-directory"));
    EXPECT_TRUE(has("link_to_dir:application/x-vnd.Be-symlink"));
    // A plain file comes with an empty type string, so nothing follows the colon.
    EXPECT_TRUE(has("c.txt:"));
}

TEST(PanelEntries, FoldersThatCannotBeListedSayWhy)
{
    Fixture f;
    // Starts with one blank entry, so that the check for an empty list proves the failed call
    // cleared it.
    std::vector<BPrivate::PanelEntry> entries{{}};
    EXPECT_EQ(BPrivate::ListPanelFolder(f.Path("missing"), nullptr, &entries), B_ENTRY_NOT_FOUND);
    EXPECT_TRUE(entries.empty());
    EXPECT_EQ(BPrivate::ListPanelFolder(f.Path("c.txt"), nullptr, &entries), B_NOT_A_DIRECTORY);
    BPrivate::PanelEntry entry;
    EXPECT_EQ(BPrivate::ClassifyPanelEntry(f.Path("missing"), &entry), B_ENTRY_NOT_FOUND);
    ASSERT_EQ(BPrivate::ClassifyPanelEntry(f.Path("link_to_dir"), &entry), B_OK);
    // Whether an entry opens as a folder is decided by what the link leads to, while its flavor
    // still says that it is a link.
    EXPECT_TRUE(entry.OpensAsFolder());
    EXPECT_EQ(entry.flavor, uint32(B_SYMLINK_NODE));
}

TEST(PanelEntries, NodeFlavoursDecideWhatMayBeChosen)
{
    // Sets just the two fields that describe the kind, so the rule can be tried without anything
    // on disk.
    auto entry = [](uint32 flavor, uint32 target) {
        BPrivate::PanelEntry e;
        e.flavor = flavor;
        e.targetFlavor = target;
        return e;
    };
    const BPrivate::PanelEntry file = entry(B_FILE_NODE, B_FILE_NODE);
    const BPrivate::PanelEntry folder = entry(B_DIRECTORY_NODE, B_DIRECTORY_NODE);
    const BPrivate::PanelEntry fileLink = entry(B_SYMLINK_NODE, B_FILE_NODE);
    const BPrivate::PanelEntry folderLink = entry(B_SYMLINK_NODE, B_DIRECTORY_NODE);
    const BPrivate::PanelEntry broken = entry(B_SYMLINK_NODE, 0);
    // One row of the truth table: the flavors a panel accepts, then the expected answer for each
    // of the five entries.
    struct Case {
        uint32 flavors;
        bool file, folder, fileLink, folderLink, broken;
    };
    // An entry passes if its own kind or the kind of its target is accepted. With B_FILE_NODE the
    // link to c.txt passes through its target, and with B_DIRECTORY_NODE the link to a folder
    // does. The broken link has target 0, so it passes only where B_SYMLINK_NODE is set.
    const Case cases[] = {
        {0, true, false, true, false, false}, // files by default
        {B_FILE_NODE, true, false, true, false, false},
        {B_DIRECTORY_NODE, false, true, false, true, false},
        {B_SYMLINK_NODE, false, false, true, true, true},
        {B_FILE_NODE | B_SYMLINK_NODE | B_DIRECTORY_NODE, true, true, true, true, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(BPrivate::IsChoosable(file, c.flavors), c.file) << c.flavors;
        EXPECT_EQ(BPrivate::IsChoosable(folder, c.flavors), c.folder) << c.flavors;
        EXPECT_EQ(BPrivate::IsChoosable(fileLink, c.flavors), c.fileLink) << c.flavors;
        EXPECT_EQ(BPrivate::IsChoosable(folderLink, c.flavors), c.folderLink) << c.flavors;
        EXPECT_EQ(BPrivate::IsChoosable(broken, c.flavors), c.broken) << c.flavors;
    }
}

TEST(PanelEntries, TypedPathsStartAtTheFolderOrAtHome)
{
    // Asked for at run time, since the home folder depends on the account that runs the tests.
    const std::string home = BPrivate::HomeFolder();
    struct Case {
        const char* typed;
        std::string expected;
    };
    // All rows are resolved against "/srv/pics". "sub/../y.png" becomes "/srv/pics/sub/../y.png"
    // and then "/srv/pics/y.png". "../../.." climbs three levels from a folder two levels deep and
    // stays at "/". Empty input stays empty and does not turn into the folder.
    const Case cases[] = {
        {"", ""},
        {"x.png", "/srv/pics/x.png"},
        {"sub/../y.png", "/srv/pics/y.png"},
        {"..", "/srv"},
        {"../../..", "/"},
        {"/etc//hosts", "/etc/hosts"},
        {"~", home},
        {"~/a.png", home + "/a.png"},
        {"~other", "/srv/pics/~other"}, // only the own home is abbreviated
        {"./Ünïcode ファイル.jpg", "/srv/pics/Ünïcode ファイル.jpg"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(BPrivate::ResolveTypedPath(c.typed, "/srv/pics"), c.expected) << c.typed;
}

// A panel over the fixture in a headless window, sending to a recorder.
class PanelInWindow : public test_support::HeadlessWindowTest<>
{
protected:
    // The recorder must exist and run before Make(), which points the panel's messenger at it.
    void SetUp() override
    {
        HeadlessWindowTest::SetUp();
        fRecorder = new Recorder();
        fRecorder->Run();
    }

    // The order matters. The panel goes first, while the display and the recorder it may send to
    // still exist. Its window goes with it, so fWindow is cleared before the base class cleans up
    // and no stale pointer is left. Deleting a null panel is harmless if Make() never got that
    // far.
    void TearDown() override
    {
        delete fPanel; // quits its window
        fPanel = nullptr;
        fWindow = nullptr;
        HeadlessWindowTest::TearDown();
        // Quit() must be called with the looper locked and disposes of the looper itself, so no
        // delete follows.
        if (fRecorder->Lock())
            fRecorder->Quit();
    }

    // Builds, shows and looks up the panel, and has to come before the other helpers that use the
    // window. By default everything may be chosen, several at once, and the panel hides after a
    // choice. Without a message of its own the panel reports choices as B_REFS_RECEIVED.
    void Make(uint32 flavors = B_FILE_NODE | B_SYMLINK_NODE | B_DIRECTORY_NODE,
              bool multiple = true, bool hideWhenDone = true, BMessage* message = nullptr)
    {
        BMessenger target(fRecorder);
        entry_ref folder;
        ASSERT_EQ(get_ref_for_path(fFixture.Path().c_str(), &folder), B_OK);
        // The null after the message means no filter, and the false after it means the panel is
        // not modal.
        fPanel = new BFilePanel(B_OPEN_PANEL, &target, &folder, flavors, multiple, message, nullptr,
                                false, hideWhenDone);
        ASSERT_NE(fPanel->Window(), nullptr);
        Take(fPanel->Window());
        fPanel->Show();
        // The window is found by its title, which works only once it has been shown. All injected
        // input is addressed to this id.
        fId = fScreen->FindWindow("Open");
        ASSERT_NE(fId, display::kNoWindow);
        Settle();
        // The views belong to the window's thread, so they are looked up under its lock. A view
        // that is missing or of another type gives null, and this is checked only after unlocking,
        // so a failed check does not leave the window locked.
        fWindow->Lock();
        fList = dynamic_cast<BListView*>(fWindow->FindView("EntryList"));
        fPath = dynamic_cast<BPrivate::PathField*>(fWindow->FindView("PathField"));
        fProblem = dynamic_cast<BStringView*>(fWindow->FindView("Problem"));
        fWindow->Unlock();
        ASSERT_NE(fList, nullptr);
        ASSERT_NE(fPath, nullptr);
        ASSERT_NE(fProblem, nullptr);
    }

    // Waits until the window has handled the input injected so far and the
    // messages its controls posted to it while handling that input.
    void Settle()
    {
        // The first pass ends when the injected input has been handled. A click on a button may by
        // then have posted a message, which waits behind that barrier; the second pass queues
        // behind the message and so ends after it. Work that posts yet another message would need
        // a further pass.
        ASSERT_TRUE(fBarrier.Through());
        ASSERT_TRUE(fBarrier.Through());
    }

    // Copies the texts under the lock, so callers can compare them without holding it. The cast
    // relies on every row being a BStringItem.
    std::vector<std::string> Listed()
    {
        std::vector<std::string> names;
        fWindow->Lock();
        for (int32 i = 0; i < fList->CountItems(); i++)
            names.push_back(static_cast<BStringItem*>(fList->ItemAt(i))->Text());
        fWindow->Unlock();
        return names;
    }

    // Gives the row of a name, or -1 if it is not listed. Rows shift when the folder changes, so
    // look the index up again after each change.
    int32 IndexOf(const std::string& name)
    {
        std::vector<std::string> names = Listed();
        auto it = std::find(names.begin(), names.end(), name);
        return it == names.end() ? -1 : static_cast<int32>(it - names.begin());
    }

    // Asks the panel rather than the path field, so a test can tell the folder shown from a path
    // that was merely typed.
    std::string Folder()
    {
        entry_ref ref;
        fPanel->GetPanelDirectory(&ref);
        return ref.FullPath();
    }

    std::string PathText()
    {
        fWindow->Lock();
        std::string text = fPath->Text();
        fWindow->Unlock();
        return text;
    }

    // Takes a point in window coordinates. The click count is passed along explicitly: a double
    // click is recognised by a count of 2, not by how close the times are.
    void ClickAt(BPoint p, uint32 modifiers = 0, int32 clicks = 1)
    {
        fScreen->MouseDown(fId, p.x, p.y, B_PRIMARY_MOUSE_BUTTON, clicks, fWhen++, modifiers);
        fScreen->MouseUp(fId, p.x, p.y, fWhen++, modifiers);
        Settle();
    }

    // Aims 30 to the right of the row's left edge and at half its height, then converts from list
    // to window coordinates. The list is not scrolled, so the row has to be visible. The lock is
    // released before clicking because Settle() waits for the window's thread, which needs that
    // lock to handle the click.
    void ClickEntry(const std::string& name, uint32 modifiers = 0, int32 clicks = 1)
    {
        int32 index = IndexOf(name);
        ASSERT_GE(index, 0) << name;
        fWindow->Lock();
        BRect f = fList->ItemFrame(index);
        BPoint p = InWindow(fList, BPoint(f.left + 30, (f.top + f.bottom) / 2));
        fWindow->Unlock();
        ClickAt(p, modifiers, clicks);
    }

    // Sends two full clicks, the first with count 1 and the second with count 2. The first one
    // also selects the entry.
    void DoubleClickEntry(const std::string& name)
    {
        ClickEntry(name);
        ClickEntry(name, 0, 2);
    }

    void ClickButton(const char* name)
    {
        fWindow->Lock();
        BView* button = fWindow->FindView(name);
        ASSERT_NE(button, nullptr) << name;
        BPoint p =
            InWindow(button, BPoint(button->Bounds().Width() / 2, button->Bounds().Height() / 2));
        fWindow->Unlock();
        ClickAt(p);
    }

    // Sends a press and a release of the key and no text event; characters are entered with
    // Type(). The key goes to whichever view has the focus, so Backspace deletes a character in
    // the path field but goes up a folder in the list.
    void Key(uint8 key, uint32 modifiers = 0)
    {
        fScreen->KeyDown(fId, key, fWhen++, 0, modifiers);
        fScreen->KeyUp(fId, key, fWhen++, modifiers);
        Settle();
    }

    void Keys(uint8 key, int count, uint32 modifiers = 0)
    {
        for (int i = 0; i < count; i++)
            Key(key, modifiers);
    }

    // A point of the path field, in window coordinates.
    BPoint InPath(float x)
    {
        // x counts from the left edge of the field; the point lies at half the field's height.
        fWindow->Lock();
        BPoint p = InWindow(fPath, BPoint(x, fPath->Bounds().Height() / 2));
        fWindow->Unlock();
        return p;
    }

    // Gives the path field the focus with a click after the end of its text.
    void ClickPathEnd()
    {
        fWindow->Lock();
        float right = fPath->Bounds().right - 4;
        fWindow->Unlock();
        ClickAt(InPath(right));
    }

    // Sets the text directly, without any input event, so it does not stand in for a click: a test
    // that goes on to use keys has to focus the field itself.
    void SetPathText(const std::string& text)
    {
        fWindow->Lock();
        fPath->SetText(text.c_str());
        fWindow->Unlock();
    }

    // Returns an empty list if no message arrives in time, so the caller's comparison fails
    // instead of an element of an empty vector being read. Only the first message is looked at.
    std::vector<std::string> ChosenPaths()
    {
        if (!fRecorder->WaitFor(B_REFS_RECEIVED))
            return {};
        return RefsOf(Received(B_REFS_RECEIVED)[0]);
    }

    // Sends the whole string as one text event to the view that has the focus. Any selection in
    // the path field is replaced by it.
    void Type(const std::string& text)
    {
        fScreen->Text(fId, text, fWhen++);
        Settle();
    }

    // Reads references by index until one is not found, so a message without any gives an empty
    // list. The order is the order in the message.
    std::vector<std::string> RefsOf(const BMessage& m)
    {
        std::vector<std::string> paths;
        entry_ref ref;
        for (int32 i = 0; m.FindRef("refs", i, &ref) == B_OK; i++)
            paths.push_back(ref.FullPath());
        return paths;
    }

    // Does not wait. Call WaitFor() first when the message may still be on its way, above all
    // before taking element 0 or the last one.
    std::vector<BMessage> Received(uint32 what)
    {
        std::vector<BMessage> found;
        for (const BMessage& m : fRecorder->Messages()) {
            if (m.what == what)
                found.push_back(m);
        }
        return found;
    }

    // Waits for the cancel notice and checks it names the panel.
    void ExpectClosedWithCancel(int32 count = 1)
    {
        // The count is the total since the test began, not the number of new notices. A second
        // closing must pass 2, as with 1 the wait would be satisfied by the earlier notice.
        ASSERT_TRUE(fRecorder->WaitFor(B_CANCEL, count));
        BMessage cancel = Received(B_CANCEL).back();
        void* source = nullptr;
        EXPECT_EQ(cancel.FindPointer("source", &source), B_OK);
        EXPECT_EQ(source, fPanel);
        EXPECT_FALSE(fPanel->IsShowing());
    }

    // A member of the fixture class, so it exists before SetUp() and is removed only after
    // TearDown() has deleted the panel that shows it.
    Fixture fFixture;
    Recorder* fRecorder = nullptr;
    BFilePanel* fPanel = nullptr;
    // This and the next two pointers refer to views in the panel's window. They are not owned here
    // and are dead once the panel is deleted.
    BListView* fList = nullptr;
    BPrivate::PathField* fPath = nullptr;
    BStringView* fProblem = nullptr;
    // Time stamp of the next input event. Each use advances it by one, so events carry strictly
    // increasing times.
    bigtime_t fWhen = 1000;
};

TEST_F(PanelInWindow, ListsFoldersFirstAndShowsTheFolderPath)
{
    Make();
    EXPECT_TRUE(fPanel->IsShowing());
    EXPECT_EQ(Listed(), (std::vector<std::string>{"A_dir", "b_dir", "link_to_dir", "a.jpg", "B.png",
                                                  "c.txt", "dangling", "link_to_file"}));
    EXPECT_EQ(Folder(), fFixture.Path());
    EXPECT_EQ(PathText(), fFixture.Path());
}

// The panel accepts folders as a choice, yet a double click or Enter on one goes into it. The
// empty recorder at the end proves that none was sent.
TEST_F(PanelInWindow, EntersFoldersAndGoesBackUp)
{
    Make();
    DoubleClickEntry("A_dir");
    EXPECT_EQ(Folder(), fFixture.Path("A_dir"));
    EXPECT_EQ(Listed(), (std::vector<std::string>{"inner.png"}));
    EXPECT_EQ(PathText(), fFixture.Path("A_dir"));

    // Up again: the folder left is selected.
    ClickButton("ParentButton");
    EXPECT_EQ(Folder(), fFixture.Path());
    fWindow->Lock();
    // A_dir is the first row, hence 0. Asking for a second selected row gives -1, so nothing else
    // is selected.
    EXPECT_EQ(fList->CurrentSelection(), 0);
    EXPECT_EQ(fList->CurrentSelection(1), -1);
    fWindow->Unlock();

    // Enter on a selected folder enters it; Backspace goes up.
    Key(kKeyEnter);
    EXPECT_EQ(Folder(), fFixture.Path("A_dir"));
    Key(kKeyBackspace);
    EXPECT_EQ(Folder(), fFixture.Path());

    // Through a link the path stays the link's, so up leads back here.
    DoubleClickEntry("link_to_dir");
    EXPECT_EQ(Folder(), fFixture.Path("link_to_dir"));
    EXPECT_EQ(Listed(), (std::vector<std::string>{"inner.png"}));
    ClickButton("ParentButton");
    EXPECT_EQ(Folder(), fFixture.Path());

    // Nothing was chosen or closed on the way.
    EXPECT_TRUE(fRecorder->Messages().empty());
    EXPECT_TRUE(fPanel->IsShowing());
}

TEST_F(PanelInWindow, OpenSendsEverySelectedEntryInOneMessageThenCloses)
{
    Make();
    // A plain click selects this row alone; the clicks with the command key add to it.
    ClickEntry("b_dir");
    ClickEntry("B.png", B_COMMAND_KEY);
    ClickEntry("dangling", B_COMMAND_KEY);
    ClickEntry("link_to_file", B_COMMAND_KEY);
    ClickButton("OpenButton");
    ASSERT_TRUE(fRecorder->WaitFor(B_REFS_RECEIVED));
    // Waiting for the cancel notice here also ensures that both messages have arrived before their
    // number and order are checked below.
    ExpectClosedWithCancel();
    std::vector<BMessage> refs = Received(B_REFS_RECEIVED);
    ASSERT_EQ(refs.size(), 1u);
    // Folders, links (as themselves) and files, in list order.
    EXPECT_EQ(RefsOf(refs[0]),
              (std::vector<std::string>{fFixture.Path("b_dir"), fFixture.Path("B.png"),
                                        fFixture.Path("dangling"), fFixture.Path("link_to_file")}));
    // The notice of closing comes after the references.
    EXPECT_EQ(fRecorder->Codes(), (std::vector<uint32>{B_REFS_RECEIVED, B_CANCEL}));
}

TEST_F(PanelInWindow, ADoubleClickedFileIsChosen)
{
    Make();
    DoubleClickEntry("c.txt");
    ASSERT_TRUE(fRecorder->WaitFor(B_REFS_RECEIVED));
    EXPECT_EQ(RefsOf(Received(B_REFS_RECEIVED)[0]),
              (std::vector<std::string>{fFixture.Path("c.txt")}));
    ExpectClosedWithCancel();
}

TEST_F(PanelInWindow, TypedPathsChooseFilesAndEnterFolders)
{
    Make();
    // The field holds the folder's path; typing goes on at its end.
    ClickAt([&] {
        // The point is worked out under the lock, which is released before ClickAt() runs and
        // waits for the window.
        fWindow->Lock();
        BPoint p = InWindow(fPath, BPoint(fPath->Bounds().right - 4, 5));
        fWindow->Unlock();
        return p;
    }());
    Type("/A_dir");
    Key(kKeyEnter);
    // The field now shows the new folder's path with the caret at its end, so the next typed text
    // is appended to that path.
    EXPECT_EQ(Folder(), fFixture.Path("A_dir"));
    EXPECT_TRUE(fRecorder->Messages().empty());

    // A name that is not there is reported and nothing is sent.
    Type("/nothing.png");
    Key(kKeyEnter);
    fWindow->Lock();
    std::string problem = fProblem->Text();
    fWindow->Unlock();
    // The message names the full path that was tried, which lets the test check it without
    // depending on the wording around it.
    EXPECT_NE(problem.find(fFixture.Path("A_dir/nothing.png")), std::string::npos) << problem;
    EXPECT_TRUE(fPanel->IsShowing());

    // Back to a file that exists; Open acts on the typed path too.
    for (int i = 0; i < 12; i++)
        Key(kKeyBackspace); // "nothing.png" and the slash
    // The 11 characters of "nothing.png" and the slash are gone after 12 presses, so the field
    // again holds the path of A_dir. This works because the failed Enter leaves both the text and
    // the focus in the field.
    Type("/inner.png");
    EXPECT_EQ(PathText(), fFixture.Path("A_dir") + "/inner.png");
    ClickButton("OpenButton");
    ASSERT_TRUE(fRecorder->WaitFor(B_REFS_RECEIVED));
    EXPECT_EQ(RefsOf(Received(B_REFS_RECEIVED)[0]),
              (std::vector<std::string>{fFixture.Path("A_dir/inner.png")}));
    ExpectClosedWithCancel();
}

TEST_F(PanelInWindow, KeysReachThePathFieldFromTheList)
{
    Make();
    ClickEntry("a.jpg"); // the list has the focus
    // Tab goes to the field, whose text then takes what is typed.
    Key(kKeyTab);
    Type("/A_dir");
    EXPECT_EQ(PathText(), fFixture.Path() + "/A_dir");
    Key(kKeyTab); // back to the list: typing there selects by name
    Type("c");
    EXPECT_EQ(PathText(), fFixture.Path() + "/A_dir");
    // IndexOf() locks the window again while it is held here. That is allowed because a looper's
    // lock can be nested by the thread that owns it.
    fWindow->Lock();
    EXPECT_EQ(fList->CurrentSelection(), IndexOf("c.txt"));
    fWindow->Unlock();

    // "/" in the list starts a new absolute path.
    Key(kKeySlash);
    EXPECT_EQ(PathText(), "/");
    // The first character is dropped because the slash key has already put the leading "/" in the
    // field.
    Type(fFixture.Path("B.png").substr(1));
    Key(kKeyEnter);
    ASSERT_TRUE(fRecorder->WaitFor(B_REFS_RECEIVED));
    EXPECT_EQ(RefsOf(Received(B_REFS_RECEIVED)[0]),
              (std::vector<std::string>{fFixture.Path("B.png")}));
    ExpectClosedWithCancel();
}

TEST_F(PanelInWindow, ThePathIsSelectedWithCtrlAAndShiftWithHomeEndAndArrows)
{
    Make();
    ClickPathEnd();
    // Ctrl+A selects the whole path: what is typed then replaces it.
    Key(kKeyA, B_COMMAND_KEY);
    Type(fFixture.Path("B.png"));
    EXPECT_EQ(PathText(), fFixture.Path("B.png"));

    // Shift+Home selects from the caret back to the start.
    Keys(kKeyLeft, 5); // before "B.png"
    // "B.png" has five characters, so the caret stands right after the last slash. The selection
    // is the fixture's path with that slash; replacing it by the path of "A_dir/" leaves "B.png"
    // behind the caret.
    Key(kKeyHome, B_SHIFT_KEY);
    Type(fFixture.Path("A_dir") + "/");
    EXPECT_EQ(PathText(), fFixture.Path("A_dir/B.png"));

    // Shift+End selects to the end; Shift+Left gives back all but the "B".
    Key(kKeyEnd, B_SHIFT_KEY);
    // Shift+End has selected the five characters of "B.png". Four steps back leave only "B"
    // selected, so typing "inner" turns the name into "inner.png".
    Keys(kKeyLeft, 4, B_SHIFT_KEY);
    Type("inner");
    EXPECT_EQ(PathText(), fFixture.Path("A_dir/inner.png"));
    Key(kKeyEnter);
    EXPECT_EQ(ChosenPaths(), (std::vector<std::string>{fFixture.Path("A_dir/inner.png")}));
    ExpectClosedWithCancel();
}

TEST_F(PanelInWindow, DraggingTheMouseOverThePathSelectsIt)
{
    Make();
    // Set without giving the field the focus; the mouse press below does that.
    SetPathText(fFixture.Path("B.png"));
    fWindow->Lock();
    const float end = fPath->Bounds().right - 4;
    // Where the text inside the field's border has its character boundary
    // before "B.png".
    const float name = 3 + fPath->StringWidth((fFixture.Path() + "/").c_str());
    fWindow->Unlock();
    // From past the end of the text back to the start of the name.
    BPoint from = InPath(end);
    BPoint to = InPath(name);
    // Pressing past the end puts the fixed end of the selection behind the last character. Moving
    // left to the start of the name then selects exactly "B.png", which the typed "c.txt"
    // replaces.
    fScreen->MouseDown(fId, from.x, from.y, B_PRIMARY_MOUSE_BUTTON, 1, fWhen++, 0);
    fScreen->MouseMoved(fId, (from.x + to.x) / 2, to.y, B_PRIMARY_MOUSE_BUTTON, fWhen++, 0);
    fScreen->MouseMoved(fId, to.x, to.y, B_PRIMARY_MOUSE_BUTTON, fWhen++, 0);
    fScreen->MouseUp(fId, to.x, to.y, fWhen++, 0);
    Settle();
    Type("c.txt");
    EXPECT_EQ(PathText(), fFixture.Path("c.txt"));
    Key(kKeyEnter);
    EXPECT_EQ(ChosenPaths(), (std::vector<std::string>{fFixture.Path("c.txt")}));
}

TEST_F(PanelInWindow, ThePathIsCutCopiedAndPastedThroughTheClipboard)
{
    Make();
    // Emptied first, so the text found later can only come from the copy made here.
    display::Get().SetClipboardText("");
    SetPathText(fFixture.Path("B.png"));
    ClickPathEnd();
    Key(kKeyA, B_COMMAND_KEY);
    Key(kKeyC, B_COMMAND_KEY);
    EXPECT_EQ(display::Get().ClipboardText(), fFixture.Path("B.png"));
    EXPECT_EQ(PathText(), fFixture.Path("B.png"));

    // End drops the selection of the whole path and puts the caret behind the last character. From
    // there five steps with Shift select "B.png".
    Key(kKeyEnd);
    Keys(kKeyLeft, 5, B_SHIFT_KEY);
    Key(kKeyX, B_COMMAND_KEY);
    EXPECT_EQ(display::Get().ClipboardText(), "B.png");
    EXPECT_EQ(PathText(), fFixture.Path() + "/");
    // Cutting left the path ending in "/". With "A_dir/" typed after it, the paste of "B.png"
    // completes the path.
    Type("A_dir/");
    Key(kKeyV, B_COMMAND_KEY);
    EXPECT_EQ(PathText(), fFixture.Path("A_dir/B.png"));

    // A path copied elsewhere, with the line break a terminal adds, is
    // pasted as one line over the selection.
    display::Get().SetClipboardText(fFixture.Path("a.jpg") + "\n");
    Key(kKeyA, B_COMMAND_KEY);
    Key(kKeyV, B_COMMAND_KEY);
    // The line break becomes a space and is not dropped, hence the space at the end.
    EXPECT_EQ(PathText(), fFixture.Path("a.jpg") + " ");
}

TEST_F(PanelInWindow, LeavingThePathFieldEntersNothing)
{
    Make();
    ClickPathEnd();
    Key(kKeyA, B_COMMAND_KEY);
    Type(fFixture.Path("A_dir"));
    // Neither clicking into the list nor Cancel acts on the typed path.
    ClickEntry("a.jpg");
    // The folder shown stays the fixture while the field keeps the text typed, so the two may
    // differ until Enter or Open is used.
    EXPECT_EQ(Folder(), fFixture.Path());
    EXPECT_EQ(PathText(), fFixture.Path("A_dir"));
    ClickPathEnd();
    Key(kKeyA, B_COMMAND_KEY);
    Type(fFixture.Path("c.txt"));
    // c.txt exists and could be chosen, so the absence of B_REFS_RECEIVED shows that Cancel
    // ignored the typed path.
    ClickButton("CancelButton");
    ExpectClosedWithCancel();
    EXPECT_TRUE(Received(B_REFS_RECEIVED).empty());
}

TEST_F(PanelInWindow, EveryWayOfClosingSendsTheCancelNotice)
{
    Make();
    // The name appears in the trace of a failing check, as all ways run through the same loop.
    struct Way {
        const char* what;
        std::function<void()> close;
    };
    const Way ways[] = {
        {"Cancel button", [&] { ClickButton("CancelButton"); }},
        {"Escape", [&] { Key(kKeyEscape); }},
        {"close box",
         [&] {
             fScreen->UserClose(fId);
             Settle();
         }},
    };
    int32 closed = 0;
    for (const Way& way : ways) {
        SCOPED_TRACE(way.what);
        // In the first round the panel is already visible from Make(); in later rounds this brings
        // it back after the closing before.
        fPanel->Show();
        Settle();
        EXPECT_TRUE(fPanel->IsShowing());
        way.close();
        // Counts up first, so the rounds wait for totals of 1, 2 and 3 notices.
        ExpectClosedWithCancel(++closed);
        // The same window is kept for the next showing.
        EXPECT_EQ(fPanel->Window(), fWindow);
    }
    EXPECT_TRUE(Received(B_REFS_RECEIVED).empty());

    // Hidden by the program, it says nothing.
    fPanel->Show();
    fPanel->Hide();
    EXPECT_FALSE(fPanel->IsShowing());
    fPanel->Show(); // and a later closing is still told
    Key(kKeyEscape);
    ExpectClosedWithCancel(closed + 1);
    // Three ways of closing and the last Escape make 4. Waiting only shows that at least 4
    // arrived; the exact number shows that Hide() added none.
    EXPECT_EQ(static_cast<int32>(Received(B_CANCEL).size()), closed + 1);
}

TEST_F(PanelInWindow, ShowingAgainReadsTheFolderAnew)
{
    Make();
    Key(kKeyEscape);
    ExpectClosedWithCancel();
    // The temporary stream is closed at the end of this statement, so the file is complete before
    // the panel is shown again.
    std::ofstream(fFixture.Path("new.png")) << "x";
    fPanel->Show();
    Settle();
    EXPECT_GE(IndexOf("new.png"), 0);

    // A folder removed while the panel was hidden gives way to the nearest
    // one above it, with a word about it.
    fPanel->SetPanelDirectory(fFixture.Path("b_dir").c_str());
    Key(kKeyEscape);
    ExpectClosedWithCancel(2);
    // Removes a folder only if it is empty, which b_dir is in the fixture.
    fs::remove(fFixture.Path("b_dir"));
    fPanel->Show();
    Settle();
    // The parent of b_dir still exists, so it is the nearest folder left.
    EXPECT_EQ(Folder(), fFixture.Path());
    EXPECT_EQ(IndexOf("b_dir"), -1);
    fWindow->Lock();
    std::string problem = fProblem->Text();
    fWindow->Unlock();
    EXPECT_NE(problem.find(fFixture.Path("b_dir")), std::string::npos) << problem;
}

TEST_F(PanelInWindow, FilesOnlyPanelsEnterFoldersAndChooseFiles)
{
    Make(B_FILE_NODE, /*multiple*/ false);
    // Open on a folder enters it; nothing is chosen.
    ClickEntry("b_dir");
    ClickButton("OpenButton");
    EXPECT_EQ(Folder(), fFixture.Path("b_dir"));
    // Open with nothing selected does nothing.
    ClickButton("OpenButton");
    // b_dir is empty and a files-only panel cannot choose the folder it shows, so Open has nothing
    // to send. A panel for folders behaves differently here, as the next test shows.
    EXPECT_TRUE(fPanel->IsShowing());
    ClickButton("ParentButton");
    // One selection only: Ctrl+click replaces.
    ClickEntry("a.jpg");
    ClickEntry("c.txt", B_COMMAND_KEY);
    ClickButton("OpenButton");
    ASSERT_TRUE(fRecorder->WaitFor(B_REFS_RECEIVED));
    // Only c.txt is sent: the click with the command key would have added it to a.jpg if several
    // entries were allowed.
    EXPECT_EQ(RefsOf(Received(B_REFS_RECEIVED)[0]),
              (std::vector<std::string>{fFixture.Path("c.txt")}));
    ExpectClosedWithCancel();
}

TEST_F(PanelInWindow, FolderPanelsChooseTheFolderShownWhenNothingIsSelected)
{
    Make(B_DIRECTORY_NODE);
    // Entering the folder leaves nothing selected in it, so Open falls back on the folder shown,
    // A_dir itself.
    DoubleClickEntry("A_dir");
    ClickButton("OpenButton");
    ASSERT_TRUE(fRecorder->WaitFor(B_REFS_RECEIVED));
    EXPECT_EQ(RefsOf(Received(B_REFS_RECEIVED)[0]),
              (std::vector<std::string>{fFixture.Path("A_dir")}));
    ExpectClosedWithCancel();
}

TEST_F(PanelInWindow, APanelKeptOpenSendsNoCancelAndItsOwnMessage)
{
    BMessage custom(kMsgCustom);
    custom.AddInt32("extra", 7);
    // The panel gets a message that carries a field of its own, to show that the references are
    // added to it and that "extra" survives.
    Make(B_FILE_NODE, true, /*hideWhenDone*/ false, &custom);
    DoubleClickEntry("a.jpg");
    ASSERT_TRUE(fRecorder->WaitFor(kMsgCustom));
    BMessage got = Received(kMsgCustom)[0];
    EXPECT_EQ(RefsOf(got), (std::vector<std::string>{fFixture.Path("a.jpg")}));
    EXPECT_EQ(got.GetInt32("extra", 0), 7);
    EXPECT_TRUE(fPanel->IsShowing());

    // Closed now: the notice carries the code of the panel's message.
    Key(kKeyEscape);
    ExpectClosedWithCancel();
    // GetInt32() returns a signed value while the code is unsigned, hence the cast.
    EXPECT_EQ(Received(B_CANCEL)[0].GetInt32("old_what", 0), int32(kMsgCustom));
    EXPECT_TRUE(Received(B_REFS_RECEIVED).empty());
}

TEST(PanelLifetime, APanelNeverShownIsDeletedCleanly)
{
    // This test does not use the window fixture, so it installs the headless display itself before
    // any panel is made.
    display::headless::Install();
    Fixture f;
    entry_ref folder;
    ASSERT_EQ(get_ref_for_path(f.Path().c_str(), &folder), B_OK);
    auto* panel = new BFilePanel(B_OPEN_PANEL, nullptr, &folder);
    EXPECT_FALSE(panel->IsShowing());
    EXPECT_EQ(panel->PanelMode(), B_OPEN_PANEL);
    EXPECT_TRUE(panel->HidesWhenDone());
    entry_ref shown;
    panel->GetPanelDirectory(&shown);
    EXPECT_EQ(shown.FullPath(), f.Path());
    delete panel;

    // A folder that cannot be listed gives the home folder instead.
    entry_ref missing;
    // A reference can be made for a name that does not exist, so the missing folder is noticed
    // only by the panel.
    ASSERT_EQ(get_ref_for_path(f.Path("missing").c_str(), &missing), B_OK);
    BFilePanel fallback(B_OPEN_PANEL, nullptr, &missing);
    fallback.GetPanelDirectory(&shown);
    EXPECT_EQ(shown.FullPath(), BPrivate::HomeFolder());
}

TEST_F(PanelInWindow, SettingTheFolderFromOutside)
{
    Make();
    fPanel->SetPanelDirectory(fFixture.Path("b_dir").c_str());
    // Read directly after the call, without Settle(): the change has to be complete when
    // SetPanelDirectory() returns.
    EXPECT_EQ(Folder(), fFixture.Path("b_dir"));
    EXPECT_TRUE(Listed().empty());
    // A folder that is not there leaves the panel where it was.
    fPanel->SetPanelDirectory(fFixture.Path("missing").c_str());
    EXPECT_EQ(Folder(), fFixture.Path("b_dir"));
    entry_ref fixture;
    ASSERT_EQ(get_ref_for_path(fFixture.Path().c_str(), &fixture), B_OK);
    fPanel->SetPanelDirectory(&fixture);
    EXPECT_EQ(Folder(), fFixture.Path());
    // a.jpg follows the three entries that open as folders, so its index is 3. This shows that the
    // list was refilled in panel order.
    EXPECT_EQ(IndexOf("a.jpg"), 3);
}

TEST_F(PanelInWindow, ResizingTheWindowGrowsTheListAndKeepsTheButtonsInTheCorner)
{
    Make();
    auto frames = [&] {
        fWindow->Lock();
        // The indices used below follow this order: 0 window, 1 list, 2 Open button, 3 path field.
        // The button and the path field use their frames because their position matters too.
        std::vector<BRect> f{fWindow->Bounds(), fList->Bounds(),
                             fWindow->FindView("OpenButton")->Frame(), fPath->Frame()};
        fWindow->Unlock();
        return f;
    };
    std::vector<BRect> before = frames();
    // The resize takes a number of pixels, while the width of a BRect is right minus left, one
    // less. Bounds from 0 to 399 have width 399 and cover 400 pixels; asking for 500 gives width
    // 499, which is the old width plus 100.
    fScreen->UserResize(fId, int32(before[0].Width() + 1) + 100,
                        int32(before[0].Height() + 1) + 60);
    Settle();
    std::vector<BRect> after = frames();
    EXPECT_EQ(after[0].Width(), before[0].Width() + 100);
    EXPECT_EQ(after[1].Width(), before[1].Width() + 100);
    EXPECT_EQ(after[1].Height(), before[1].Height() + 60);
    // The button moves by the full growth in both directions and keeps its size, whereas the path
    // field below keeps its corner and only widens.
    EXPECT_EQ(after[2], before[2].OffsetByCopy(100, 60));
    EXPECT_EQ(after[3].Width(), before[3].Width() + 100);
    EXPECT_EQ(after[3].LeftTop(), before[3].LeftTop());
}

TEST_F(PanelInWindow, ButtonLabelsSetByTheProgramOutliveALanguageChange)
{
    Make();
    fPanel->SetButtonLabel(B_DEFAULT_BUTTON, "Choose");
    auto label = [&](const char* name) {
        fWindow->Lock();
        std::string text = static_cast<BButton*>(fWindow->FindView(name))->Label();
        fWindow->Unlock();
        return text;
    };
    EXPECT_EQ(label("OpenButton"), "Choose");
    // Sent as a message, so the window handles it on its own thread; Settle() waits until it has
    // done so.
    BMessenger(fWindow).SendMessage(B_LANGUAGE_CHANGED);
    Settle();
    EXPECT_EQ(label("OpenButton"), "Choose");
    // This label was never set by the program, so it still comes from the catalogue.
    EXPECT_EQ(label("CancelButton"), "Cancel");
    fPanel->SetButtonLabel(B_DEFAULT_BUTTON, nullptr); // back to the catalogue's
    EXPECT_EQ(label("OpenButton"), "Open");
}

} // namespace
