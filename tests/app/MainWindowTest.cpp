// The main window as the program builds it: the menu tree in each
// accelerator format, marks, the rebuilds after a language change and after
// the shared notices, the recent-files menu and its file, and quitting.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <AppDefs.h>
#include <Application.h>
#include <EntryRef.h>
#include <InterfaceDefs.h>
#include <LanguageSetting.h>
#include <Menu.h>
#include <MenuBar.h>
#include <MenuItem.h>
#include <Message.h>
#include <Roster.h>

#include "ProgramHost.h"
#include "app/Common.h"
#include "app/MorvalenApp.h"
#include "app/MorvalenView.h"
#include "app/MorvalenWindow.h"
#include "toolkit/MRUF.h"
#include "toolkit/VELTRAIAPs.h"

namespace
{

using app_test::ProgramHost;
using app_test::TempSettings;

// None is for the menu bar titles, whose message and target are not compared.
enum class Receiver { None, App, Window, Viewer };

// One entry of the menu tree: where it is (menu bar index, then item
// indices), its key and letter, its label in the default format, shortcut,
// message code and receiver.
struct Entry {
    // {0, 0, 1} means menu 0 (File), its item 0 (Open...), then item 1 of that item's submenu.
    std::vector<int32> at;
    // This is also the whole label when the format is empty, and it names the entry in failure
    // messages.
    const char* key;
    // The format decides where this goes: "F) File" with the letter in front, "File(F)" with it
    // behind.
    const char* letter;
    // The letter goes before a trailing "..." or a bracketed key name, as in "Open(O)..." and
    // "First Image(F) [Home]", so these labels can't be made by appending to the key.
    const char* label; // in the default format "(a)" after the text
    // Zero means that the item must have no shortcut. Any other value is expected together with
    // B_COMMAND_KEY and no further modifier.
    char shortcut;
    uint32 what;
    Receiver receiver;
};

// Indices missing from this table, such as {1, 4}, are separators and are listed in separators().
// "Open..." is both an item with its own message and the parent of the recent-files submenu, so it
// has a code here and a child at {0, 0, 1}. An item added to or moved in the real menus needs its
// new position here, and those behind it shift as well.
const std::vector<Entry>& menu_tree()
{
    static const std::vector<Entry> tree = {
        {{0}, "File", "F", "File(F)", 0, 0, Receiver::None},
        {{0, 0}, "Open...", "O", "Open(O)...", 'O', kMsgOpenPanel, Receiver::App},
        {{0, 0, 1},
         "Delete All MRUFs",
         "D",
         "Delete All MRUFs(D)",
         0,
         kMsgDeleteAllMRUFs,
         Receiver::Window},
        {{0, 2}, "Quit", "Q", "Quit(Q)", 0, B_QUIT_REQUESTED, Receiver::Window},
        {{1}, "View", "V", "View(V)", 0, 0, Receiver::None},
        {{1, 0},
         "First Image [Home]",
         "F",
         "First Image(F) [Home]",
         'F',
         kMsgDisplayFirstImage,
         Receiver::Viewer},
        {{1, 1},
         "Previous Image [Backspace]",
         "P",
         "Previous Image(P) [Backspace]",
         0,
         kMsgDisplayPrevImage,
         Receiver::Viewer},
        {{1, 2},
         "Next Image [Space]",
         "N",
         "Next Image(N) [Space]",
         0,
         kMsgDisplayNextImage,
         Receiver::Viewer},
        {{1, 3},
         "Last Image [End]",
         "L",
         "Last Image(L) [End]",
         'L',
         kMsgDisplayLastImage,
         Receiver::Viewer},
        {{1, 5},
         "Full Screen [Enter]",
         "U",
         "Full Screen(U) [Enter]",
         0,
         kMsgFullScreen,
         Receiver::Viewer},
        {{1, 7},
         "Don't Fit Anything",
         "D",
         "Don't Fit Anything(D)",
         0,
         kMsgDisplayOption,
         Receiver::Viewer},
        {{1, 8},
         "Fit Window to Image",
         "W",
         "Fit Window to Image(W)",
         0,
         kMsgDisplayOption,
         Receiver::Viewer},
        {{1, 9},
         "Fit Image to Window",
         "I",
         "Fit Image to Window(I)",
         0,
         kMsgDisplayOption,
         Receiver::Viewer},
        {{1, 10},
         "Scale Image to Window",
         "S",
         "Scale Image to Window(S)",
         0,
         kMsgDisplayOption,
         Receiver::Viewer},
        {{1, 11},
         "Scale Image to Window Width",
         "X",
         "Scale Image to Window Width(X)",
         0,
         kMsgDisplayOption,
         Receiver::Viewer},
        {{1, 12},
         "Scale Image to Window Height",
         "Y",
         "Scale Image to Window Height(Y)",
         0,
         kMsgDisplayOption,
         Receiver::Viewer},
        {{1, 14},
         "Enable Comment",
         "C",
         "Enable Comment(C)",
         0,
         kMsgEnableComment,
         Receiver::Viewer},
        {{2}, "Tool", "T", "Tool(T)", 0, 0, Receiver::None},
        {{2, 0},
         "Show Image Information...",
         "I",
         "Show Image Information(I)...",
         'I',
         kMsgShowImageInfo,
         Receiver::App},
        {{2, 2}, "Preferences...", "P", "Preferences(P)...", 'P', kMsgShowPrefs, Receiver::App},
        {{2, 3},
         "VELTRA Common Preferences...",
         "S",
         "VELTRA Common Preferences(S)...",
         0,
         kMsgShowCommonPrefs,
         Receiver::App},
        {{3}, "Help", "H", "Help(H)", 0, 0, Receiver::None},
        {{3, 0}, "Help", "H", "Help(H)", 0, kMsgShowHelp, Receiver::App},
        {{3, 1}, "About...", "A", "About(A)...", 0, B_ABOUT_REQUESTED, Receiver::App},
    };
    return tree;
}

// Separators of the tree.
const std::vector<std::vector<int32>>& separators()
{
    // These fill the gaps left in menu_tree(). In the View menu, twelve entries and the separators
    // at 4, 6 and 13 make up the indices 0 to 14.
    static const std::vector<std::vector<int32>> at = {{0, 0, 0}, {0, 1},  {1, 4},
                                                       {1, 6},    {1, 13}, {2, 1}};
    return at;
}

// Goes down one menu level for each index, starting at the bar, which is itself a BMenu. A missing
// item, a step into an item without a submenu, or an empty path gives null. Several callers use
// the result directly, so their paths must exist.
BMenuItem* item_at(BMenuBar* bar, const std::vector<int32>& at)
{
    BMenu* menu = bar;
    BMenuItem* item = nullptr;
    for (size_t i = 0; i < at.size(); i++) {
        if (menu == nullptr)
            return nullptr;
        item = menu->ItemAt(at[i]);
        if (item == nullptr)
            return nullptr;
        menu = item->Submenu();
    }
    return item;
}

// The labels of a menu, separators as "--".
std::vector<std::string> labels(BMenu* menu)
{
    std::vector<std::string> out;
    // A null menu gives an empty list, which lets all_labels() pass on an item that has no
    // submenu.
    for (int32 i = 0; menu != nullptr && i < menu->CountItems(); i++) {
        BMenuItem* item = menu->ItemAt(i);
        out.push_back(dynamic_cast<BSeparatorItem*>(item) != nullptr ? "--" : item->Label());
    }
    return out;
}

// Each title is followed by the items of its menu, one level deep. The recent-files submenu is not
// entered: only its parent "Open..." shows up, and tests that care about the submenu compare it
// separately.
std::vector<std::string> all_labels(BMenuBar* bar)
{
    std::vector<std::string> out;
    for (int32 i = 0; i < bar->CountItems(); i++) {
        out.push_back(bar->ItemAt(i)->Label());
        for (const std::string& label : labels(bar->SubmenuAt(i)))
            out.push_back(label);
    }
    return out;
}

// The display options stand in the View menu in the order of their values, starting at item 7, so
// option 3 is item 10. All marked options are returned, not just the first, so that a stale second
// mark makes a comparison fail.
std::vector<int32> marked_options(TMorvalenWindow* window)
{
    std::vector<int32> out;
    for (int32 option = 0; option < kDispOptCount; option++) {
        if (item_at(window->MenuBar(), {1, 7 + option})->IsMarked())
            out.push_back(option);
    }
    return out;
}

bool comment_marked(TMorvalenWindow* window)
{
    return item_at(window->MenuBar(), {1, 14})->IsMarked();
}

// Writes the format to the shared settings file. The program has to find it when it starts, so the
// call belongs before ProgramHost::Start().
void write_format(const TempSettings& settings, const std::string& format)
{
    BMessage file(0);
    file.AddString(kIAPAccKeyFormat, format.c_str());
    file.AddString(kFieldIAPSrcApp, gAppSignature);
    TempSettings::WriteMessage(settings.SharedFile("AccKeyFormat2.arc"), file);
}

// With the default code this is the message that asks the application to open a file. A path that
// can't be turned into a reference fails the test here, with the path in the output.
BMessage refs_message(const std::string& path, uint32 what = B_REFS_RECEIVED)
{
    BMessage message(what);
    entry_ref ref;
    EXPECT_EQ(get_ref_for_path(path.c_str(), &ref), B_OK) << path;
    message.AddRef("refs", &ref);
    return message;
}

// Reads the file directly and not through TMRUF, so the result is in file order, oldest first, the
// reverse of the menu.
std::vector<std::string> stored_mrufs(const TempSettings& settings)
{
    BMessage file = TempSettings::ReadMessage(settings.AppFile(kMRUFFileName));
    // The code 'none' is taken as the sign that there was no file to read. Without this check a
    // missing file would look the same as a stored list with no entries.
    EXPECT_NE(file.what, static_cast<uint32>('none')) << "no recent-files file";
    std::vector<std::string> out;
    const char* entry = nullptr;
    for (int32 i = 0; file.FindString(kMRUFField, i, &entry) == B_OK; i++)
        out.push_back(entry);
    return out;
}

} // namespace

TEST(MenuTreeTest, LabelsLettersShortcutsAndReceiversInEveryFormat)
{
    struct Format {
        const char* what;
        std::string format;
    };
    // The first byte says where the letter goes: 2 behind the text, 1 in front. The empty format
    // shows no letter at all.
    const Format formats[] = {
        {"default", "\x02(a)"},
        {"letter in front", "\x01"
                            "a) "},
        {"(None)", ""},
    };
    for (const Format& f : formats) {
        SCOPED_TRACE(f.what);
        // Each format gets a program of its own, because the file has to be in place before
        // Start().
        ProgramHost host;
        write_format(host.Settings(), f.format);
        host.Start();
        host.Locked([&] {
            BMenuBar* bar = host.Main()->MenuBar();
            ASSERT_EQ(bar->CountItems(), 4);
            for (const Entry& e : menu_tree()) {
                BMenuItem* item = item_at(bar, e.at);
                ASSERT_NE(item, nullptr) << e.key;
                // The table holds the label for the default format only, and the other two are
                // derived from key and letter. For Quit the three are "Quit(Q)", "Q) Quit" and
                // "Quit".
                std::string expected = e.label;
                if (f.format.empty())
                    expected = e.key;
                else if (f.format[0] == '\x01')
                    expected = std::string(e.letter) + ") " + e.key;
                EXPECT_EQ(item->Label(), expected) << e.key;

                // The shortcut must be the same in every format, even in the one whose labels show
                // no letter.
                uint32 modifiers = 0;
                EXPECT_EQ(item->Shortcut(&modifiers), e.shortcut) << e.key;
                if (e.shortcut != 0) {
                    EXPECT_EQ(modifiers, static_cast<uint32>(B_COMMAND_KEY)) << e.key;
                }
                // The titles in the menu bar only open their menus, so there is no command to
                // check and the assertion below must not see them.
                if (e.receiver == Receiver::None)
                    continue;
                ASSERT_NE(item->Message(), nullptr) << e.key;
                EXPECT_EQ(item->Message()->what, e.what) << e.key;
                switch (e.receiver) {
                case Receiver::App:
                    EXPECT_EQ(item->Target(), host.App()) << e.key;
                    break;
                case Receiver::Viewer:
                    EXPECT_EQ(item->Target(), host.Main()->Viewer()) << e.key;
                    break;
                case Receiver::Window:
                    // An item without a target of its own is accepted as well, since the interface
                    // kit sends its message to the window that the menu bar is attached to.
                    EXPECT_TRUE(!item->HasExplicitTarget() || item->Target() == host.Main())
                        << e.key;
                    break;
                case Receiver::None:
                    break;
                }
            }
            for (const std::vector<int32>& at : separators())
                EXPECT_NE(dynamic_cast<BSeparatorItem*>(item_at(bar, at)), nullptr);
            // The fit and scale items share one message code, so only this field tells the viewer
            // which one was chosen. Item 7 must carry 0, item 8 must carry 1, and so on.
            // marked_options() relies on the same order.
            for (int32 option = 0; option < kDispOptCount; option++) {
                int32 code = -1;
                EXPECT_EQ(item_at(bar, {1, 7 + option})->Message()->FindInt32(kFieldDispOpt, &code),
                          B_OK);
                EXPECT_EQ(code, option);
            }
            // The totals catch an item that neither table knows about. View has twelve entries and
            // three separators, Tool has three entries and one separator, and Help has two
            // entries.
            EXPECT_EQ(bar->ItemAt(1)->Submenu()->CountItems(), 15);
            EXPECT_EQ(bar->ItemAt(2)->Submenu()->CountItems(), 4);
            EXPECT_EQ(bar->ItemAt(3)->Submenu()->CountItems(), 2);

            // With no recent files the "Open..." submenu holds a separator
            // and a disabled "Delete All MRUFs".
            BMenu* recent = host.Main()->MRUFMenu();
            ASSERT_EQ(recent->CountItems(), 2);
            EXPECT_FALSE(recent->ItemAt(1)->IsEnabled());
        });
    }
}

TEST(MenuTreeTest, ShortcutsReachTheirReceivers)
{
    ProgramHost host;
    const std::string folder = host.Settings().Base() + "/pictures";
    std::filesystem::create_directories(folder);
    for (const char* name : {"a.png", "b.png", "c.png"})
        app_test::write_png(folder + "/" + name, 24, 16, 0x3366cc);
    // Starting on the middle one of three pictures means that both Last and First have to change
    // the title.
    host.Start({folder + "/b.png"});
    ASSERT_TRUE(
        host.WaitFor([&] { return std::string(host.Main()->Title()) == "b.png - Morvalen"; }));

    // The title is awaited after each key, so the jump to the first picture starts from c.png and
    // not from a picture still being changed.
    host.Press(host.MainId(), app_test::kKeyL, B_COMMAND_KEY);
    host.Sync();
    EXPECT_TRUE(
        host.WaitFor([&] { return std::string(host.Main()->Title()) == "c.png - Morvalen"; }));
    host.Press(host.MainId(), app_test::kKeyF, B_COMMAND_KEY);
    host.Sync();
    EXPECT_TRUE(
        host.WaitFor([&] { return std::string(host.Main()->Title()) == "a.png - Morvalen"; }));

    // Q is pressed along with two keys that do have shortcuts. Their messages show that the key
    // presses reached the window, which gives the missing quit request its meaning.
    for (uint8 key : {app_test::kKeyI, app_test::kKeyP, app_test::kKeyQ})
        host.Press(host.MainId(), key, B_COMMAND_KEY);
    host.Sync();
    // The list of codes is fetched after Sync(), so that the key presses have been dealt with by
    // then. The lambda below searches this one copy and sees nothing that arrives later.
    const std::vector<uint32> codes = host.AppCodes();
    auto received = [&](uint32 what) {
        return std::find(codes.begin(), codes.end(), what) != codes.end();
    };
    EXPECT_TRUE(received(kMsgShowImageInfo));
    EXPECT_TRUE(received(kMsgShowPrefs));
    EXPECT_FALSE(received(B_QUIT_REQUESTED)) << "the Quit item has no shortcut";
    EXPECT_TRUE(host.Running());

    // The panel is recognized by its window title, so this checks the whole way from the key press
    // to a window on the screen.
    host.Press(host.MainId(), app_test::kKeyO, B_COMMAND_KEY);
    EXPECT_NE(host.WaitForWindow("Morvalen: Open"), display::kNoWindow)
        << "Ctrl+O asks the application for its Open panel";
}

TEST(MenuMarksTest, MarksFollowTheDisplayOptionAndTheCommentSwitch)
{
    ProgramHost host;
    // The settings are saved before the start, so the marks checked first must come from the file.
    TPrefs stored;
    stored.fDisplayOption = kDispOptScaleImageToWindow;
    stored.fEnableComment = false;
    ASSERT_EQ(stored.SaveToFile(), B_OK);
    host.Start();
    host.Locked([&] {
        // Option 3 is "Scale Image to Window", item 10 of the View menu.
        EXPECT_EQ(marked_options(host.Main()), std::vector<int32>{3});
        EXPECT_FALSE(comment_marked(host.Main()));
    });

    // The preferences dialog writes gPrefs, then sends its notice.
    host.Locked([&] {
        gPrefs.fDisplayOption = kDispOptDontFit;
        gPrefs.fEnableComment = true;
    });
    // The notices carry no value, only a code, so the window can learn the new state only from
    // gPrefs. That is why gPrefs has to be written before they are sent.
    host.SendToApp(BMessage(kMsgPrefDisplayOptionChanged));
    host.SendToApp(BMessage(kMsgPrefEnableCommentChanged));
    host.Locked([&] {
        EXPECT_EQ(marked_options(host.Main()), std::vector<int32>{0});
        EXPECT_TRUE(comment_marked(host.Main()));
    });

    // The View menu itself: the viewer stores the option and tells the
    // application, which tells the window.
    host.Locked([&] { item_at(host.Main()->MenuBar(), {1, 12})->Invoke(); });
    // The change passes through the viewer and the application before the window marks it, so the
    // mark is awaited and not checked at once. Item 12 is option 5, as the options start at item
    // 7.
    EXPECT_TRUE(host.WaitFor([&] { return marked_options(host.Main()) == std::vector<int32>{5}; }));
    EXPECT_EQ(gPrefs.fDisplayOption, kDispOptScaleImageToHeight);
    // The comment switch was turned on above, so choosing its item now turns it off.
    host.Locked([&] { item_at(host.Main()->MenuBar(), {1, 14})->Invoke(); });
    EXPECT_TRUE(host.WaitFor([&] { return !comment_marked(host.Main()); }));

    // An option without an item (a damaged file) marks none.
    host.Locked([&] { gPrefs.fDisplayOption = 9; });
    // The old mark on option 5 has to be cleared although no other item takes it over.
    host.SendToApp(BMessage(kMsgPrefDisplayOptionChanged));
    host.Locked([&] { EXPECT_TRUE(marked_options(host.Main()).empty()); });
}

TEST(MenuRebuildTest, ALanguageChangeRelabelsEverythingAndKeepsMarksAndRecentFiles)
{
    ProgramHost host;
    const std::string picture = host.Settings().Base() + "/a.png";
    app_test::write_png(picture, 30, 20, 0xcc3333);
    // Both settings are stored before the start so that the marks after the rebuild have known
    // values to match.
    TPrefs stored;
    stored.fDisplayOption = kDispOptScaleImageToWidth;
    stored.fEnableComment = false;
    ASSERT_EQ(stored.SaveToFile(), B_OK);
    host.Start();
    host.SendToApp(refs_message(picture));
    // The entry must be in the list before the language changes, or the rebuilt submenu would have
    // nothing to keep.
    ASSERT_TRUE(host.WaitFor([&] { return host.Main()->MRUF().CountMRUFs() == 1; }));

    // The notice names no language, so the setting has to be written before it is sent.
    ASSERT_EQ(write_language_setting("ja"), B_OK);
    host.SendToApp(BMessage(B_LANGUAGE_CHANGED));
    host.Sync();
    host.Locked([&] {
        BMenuBar* bar = host.Main()->MenuBar();
        // Only the words change. The access letters, the bracketed key names and the "(a)" format
        // stay as in English, so the same key still picks the same item after the switch.
        EXPECT_EQ(all_labels(bar),
                  (std::vector<std::string>{"ファイル(F)",
                                            "開く(O)...",
                                            "--",
                                            "終了(Q)",
                                            "表示(V)",
                                            "最初の画像(F) [Home]",
                                            "前の画像(P) [Backspace]",
                                            "次の画像(N) [Space]",
                                            "最後の画像(L) [End]",
                                            "--",
                                            "全画面表示(U) [Enter]",
                                            "--",
                                            "そのまま表示(D)",
                                            "ウィンドウを画像に合わせる(W)",
                                            "画像をウィンドウに合わせる(I)",
                                            "画像をウィンドウに合わせて拡大縮小(S)",
                                            "画像をウィンドウの幅に合わせて拡大縮小(X)",
                                            "画像をウィンドウの高さに合わせて拡大縮小(Y)",
                                            "--",
                                            "コメントを表示(C)",
                                            "ツール(T)",
                                            "画像の情報を表示(I)...",
                                            "--",
                                            "設定(P)...",
                                            "VELTRA 共通設定(S)...",
                                            "ヘルプ(H)",
                                            "ヘルプ(H)",
                                            "バージョン情報(A)..."}));
        // The name of a recent file is not translated; only the fixed item below the separator is.
        EXPECT_EQ(labels(host.Main()->MRUFMenu()),
                  (std::vector<std::string>{"a.png(0)", "--", "履歴をすべて削除(D)"}));
        EXPECT_TRUE(host.Main()->MRUFMenu()->ItemAt(2)->IsEnabled());
        // Rebuilt items start without marks, so the window has to set option 4 again and leave the
        // comment item unmarked.
        EXPECT_EQ(marked_options(host.Main()), std::vector<int32>{4});
        EXPECT_FALSE(comment_marked(host.Main()));
        EXPECT_STREQ(host.Main()->Title(), "a.png - Morvalen");
    });
    // Switching back shows that the labels are looked up afresh on each change, and not only on
    // the first one.
    ASSERT_EQ(write_language_setting("en"), B_OK);
    host.SendToApp(BMessage(B_LANGUAGE_CHANGED));
    host.Locked([&] { EXPECT_STREQ(host.Main()->MenuBar()->ItemAt(0)->Label(), "File(F)"); });
}

TEST(MenuRebuildTest, AFormatNoticeFromAnotherProgramRelabelsWithoutWritingTheFile)
{
    ProgramHost host;
    const std::string picture = host.Settings().Base() + "/a.png";
    app_test::write_png(picture, 30, 20, 0x33cc33);
    host.Start();
    host.SendToApp(refs_message(picture));
    // With an entry in the list, the check below covers the generated items as well as the fixed
    // ones.
    ASSERT_TRUE(host.WaitFor([&] { return host.Main()->MRUF().CountMRUFs() == 1; }));

    // Broadcast as the common-preferences window of another program does:
    // the notice arrives through the roster, from outside.
    BMessage notice(kMsgIAPChanged);
    notice.AddString(kFieldIAPSrcApp, "application/x-vnd.VELTRA-Other");
    notice.AddString(kFieldIAPSrcItem, kIAPAccKeyFormat);
    // The notice brings the new format with it, so the program can relabel its menus without
    // reading the shared file, which this test never writes.
    notice.AddString(kIAPAccKeyFormat, "\x01"
                                       "a) ");
    ASSERT_EQ(be_roster->Broadcast(&notice), B_OK);
    ASSERT_TRUE(host.WaitFor(
        [&] { return std::string(host.Main()->MenuBar()->ItemAt(0)->Label()) == "F) File"; }));
    host.Locked([&] {
        // The recent-files items take the new format too: the entry's number moves in front of the
        // name, just like the letters of the other items.
        EXPECT_EQ(labels(host.Main()->MRUFMenu()),
                  (std::vector<std::string>{"0) a.png", "--", "D) Delete All MRUFs"}));
        EXPECT_STREQ(item_at(host.Main()->MenuBar(), {1, 0})->Label(), "F) First Image [Home]");
    });
    // The test has not written this file, so if it existed now, the program receiving the notice
    // would have made it.
    EXPECT_FALSE(TempSettings::Exists(host.Settings().SharedFile("AccKeyFormat2.arc")));

    // The flat-tool-bar item leaves the menus as they are (the very same
    // objects), and a notice without an item name is ignored.
    BMenu* recentBefore = nullptr;
    std::vector<BMenu*> menusBefore;
    // Equal labels would not reveal a rebuild, since new menus would read the same, so the menu
    // objects are compared instead. The saved pointers are only compared and never followed,
    // because a rebuild could have deleted what they point to.
    host.Locked([&] {
        recentBefore = host.Main()->MRUFMenu();
        for (int32 i = 0; i < 4; i++)
            menusBefore.push_back(host.Main()->MenuBar()->SubmenuAt(i));
    });
    BMessage flat(kMsgIAPChanged);
    flat.AddString(kFieldIAPSrcApp, "application/x-vnd.VELTRA-Other");
    flat.AddString(kFieldIAPSrcItem, kIAPFlatToolBar);
    flat.AddBool(kIAPFlatToolBar, false);
    host.SendToApp(flat);
    BMessage nameless(kMsgIAPChanged);
    // If this empty format were applied, the first title would turn from "F) File" into "File",
    // which the label check below would catch.
    nameless.AddString(kIAPAccKeyFormat, "");
    host.SendToApp(nameless);
    host.Locked([&] {
        EXPECT_EQ(host.Main()->MRUFMenu(), recentBefore);
        for (int32 i = 0; i < 4; i++)
            EXPECT_EQ(host.Main()->MenuBar()->SubmenuAt(i), menusBefore[i]);
        EXPECT_STREQ(host.Main()->MenuBar()->ItemAt(0)->Label(), "F) File");
    });
    // Starting from true means that a lookup which leaves the variable alone can't pass for the
    // expected false. The value from the notice is stored even though the menus don't change.
    bool flatNow = true;
    EXPECT_EQ(gIAPs.GetBool(kIAPFlatToolBar, &flatNow), B_OK);
    EXPECT_FALSE(flatNow);
}

TEST(RecentFilesTest, OpenedFilesComeFirstAtMostTenAndTheFileHoldsTheOldestFirst)
{
    ProgramHost host;
    const std::string folder = host.Settings().Base();
    std::vector<std::string> paths;
    // The files are a.png to k.png, one more than the list holds, and each has its own shade of
    // grey.
    for (int i = 0; i < 11; i++) {
        paths.push_back(folder + "/" + static_cast<char>('a' + i) + ".png");
        app_test::write_png(paths.back(), 8, 8, 0x101010u * static_cast<uint32>(i));
    }
    host.Start();
    // Sent one after the other, so c.png is the newest and heads the menu.
    for (int i : {0, 1, 2})
        host.SendToApp(refs_message(paths[i]));
    ASSERT_TRUE(host.WaitFor([&] { return host.Main()->MRUF().CountMRUFs() == 3; }));
    host.Locked([&] {
        EXPECT_EQ(labels(host.Main()->MRUFMenu()),
                  (std::vector<std::string>{"c.png(0)", "b.png(1)", "a.png(2)", "--",
                                            "Delete All MRUFs(D)"}));
        EXPECT_TRUE(host.Main()->MRUFMenu()->ItemAt(4)->IsEnabled());
        uint32 modifiers = 0;
        EXPECT_EQ(host.Main()->MRUFMenu()->ItemAt(0)->Shortcut(&modifiers), '0');
        EXPECT_EQ(modifiers, static_cast<uint32>(B_COMMAND_KEY | B_SHIFT_KEY));
    });
    // The file lists the same three the other way round from the menu, and it is up to date while
    // the program is still running.
    EXPECT_EQ(stored_mrufs(host.Settings()),
              (std::vector<std::string>{paths[0], paths[1], paths[2]}));

    host.SendToApp(refs_message(paths[0]));
    // Opening a.png again leaves the count at three, so waiting for a count would end at once. The
    // first label is what changes.
    ASSERT_TRUE(host.WaitFor(
        [&] { return std::string(host.Main()->MRUFMenu()->ItemAt(0)->Label()) == "a.png(0)"; }));
    host.Locked([&] {
        EXPECT_EQ(labels(host.Main()->MRUFMenu()),
                  (std::vector<std::string>{"a.png(0)", "c.png(1)", "b.png(2)", "--",
                                            "Delete All MRUFs(D)"}));
    });

    // The list is a, c, b when these eight arrive. Together that makes eleven different files, so
    // b.png, now the oldest, drops out.
    for (int i = 3; i < 11; i++)
        host.SendToApp(refs_message(paths[i]));
    ASSERT_TRUE(host.WaitFor(
        [&] { return std::string(host.Main()->MRUFMenu()->ItemAt(0)->Label()) == "k.png(0)"; }));
    std::vector<std::string> expected; // oldest first: c, a, d ... k (b dropped)
    expected.push_back(paths[2]);
    expected.push_back(paths[0]);
    for (int i = 3; i < 11; i++)
        expected.push_back(paths[i]);
    EXPECT_EQ(stored_mrufs(host.Settings()), expected);
    // Ten entries, the separator and "Delete All MRUFs".
    host.Locked([&] { EXPECT_EQ(host.Main()->MRUFMenu()->CountItems(), 12); });

    // Chosen from the menu (Ctrl+Shift+2 is the third), the file opens
    // again and comes first.
    host.Press(host.MainId(), app_test::kKey2, B_COMMAND_KEY | B_SHIFT_KEY);
    // The menu starts k, j, i at this point, and numbering begins at 0, so the shortcut 2 picks
    // i.png.
    EXPECT_TRUE(
        host.WaitFor([&] { return std::string(host.Main()->Title()) == "i.png - Morvalen"; }));
    EXPECT_TRUE(host.WaitFor(
        [&] { return std::string(host.Main()->MRUFMenu()->ItemAt(0)->Label()) == "i.png(0)"; }));
}

TEST(RecentFilesTest, TheListIsReadAtStartAndAFileWithTwelveKeepsTheLastTen)
{
    ProgramHost host;
    BMessage file(0);
    // Number 0 is written first and is therefore the oldest, and number 11 is the newest.
    for (int i = 0; i < 12; i++)
        file.AddString(kMRUFField, ("/pictures/" + std::to_string(i) + ".jpg").c_str());
    TempSettings::WriteMessage(host.Settings().AppFile(kMRUFFileName), file);
    host.Start();
    host.Locked([&] {
        std::vector<std::string> got = labels(host.Main()->MRUFMenu());
        // These twelve labels are not the twelve stored paths but ten entries, the separator and
        // the delete item. Number 11 comes first, number 2 is the tenth, and 0 and 1 have been
        // dropped.
        ASSERT_EQ(got.size(), 12u);
        EXPECT_EQ(got[0], "11.jpg(0)");
        EXPECT_EQ(got[9], "2.jpg(9)");
        EXPECT_EQ(got[10], "--");
    });
    // No file was opened in this test, so the start alone has to shorten the stored list from
    // twelve to ten.
    EXPECT_EQ(stored_mrufs(host.Settings()).size(), 10u) << "the file is rewritten as shown";
}

TEST(RecentFilesTest, ChosenWithAltHeldAnEntryIsRemovedOnlyWhenTheUserAgrees)
{
    ProgramHost host;
    const std::string a = host.Settings().Base() + "/a.png";
    const std::string gone = host.Settings().Base() + "/gone/b.png";
    app_test::write_png(a, 8, 8, 0xff0000);
    BMessage file(0);
    // The later string is the newer one, so a.png is menu item 0 and the entry with the missing
    // folder is item 1.
    file.AddString(kMRUFField, gone.c_str());
    file.AddString(kMRUFField, a.c_str());
    TempSettings::WriteMessage(host.Settings().AppFile(kMRUFFileName), file);
    host.Start();
    host.Locked([&] { ASSERT_EQ(host.Main()->MRUF().CountMRUFs(), 2); });

    struct Case {
        const char* what;
        int32 index;  // in the menu
        int32 answer; // the button clicked: 0 No, 1 Yes
        int32 remaining;
    };
    // The cases build on each other and must run in this order. Declining leaves both entries;
    // agreeing then removes a.png, and the entry with the missing folder moves up to index 0,
    // where the third case finds it.
    const Case cases[] = {
        {"No keeps the entry", 0, 0, 2},
        {"Yes removes it without opening it", 0, 1, 1},
        {"an entry whose folder has gone can be removed", 0, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The modifier stays down until the alert has appeared, because the choice is handled by a
        // message after Invoke() has returned. It is released before the button is clicked.
        host.Screen().HoldModifiers(B_CONTROL_KEY);
        host.Locked([&] { host.Main()->MRUFMenu()->ItemAt(c.index)->Invoke(); });
        const display::WindowId alert = host.WaitForWindow("* Morvalen *");
        host.Screen().ReleaseModifiers(B_CONTROL_KEY);
        ASSERT_NE(alert, display::kNoWindow);
        ASSERT_TRUE(host.ClickAlertButton(alert, "* Morvalen *", c.answer));
        ASSERT_TRUE(host.WaitForNoWindow("* Morvalen *"));
        // The alert closes before its answer has necessarily been acted on, so the list is read
        // only after the program has caught up.
        host.Sync();
        host.Locked([&] {
            EXPECT_EQ(host.Main()->MRUF().CountMRUFs(), c.remaining);
            // An opened picture would put its name in front of the program name, as in "a.png -
            // Morvalen".
            EXPECT_STREQ(host.Main()->Title(), "Morvalen") << "nothing was opened";
        });
        // The file must follow each answer at once, not only when the program quits.
        EXPECT_EQ(stored_mrufs(host.Settings()).size(), static_cast<size_t>(c.remaining));
    }
    // With the last entry gone, the separator is item 0 and "Delete All MRUFs" is item 1, disabled
    // as there is nothing left to delete.
    host.Locked([&] { EXPECT_FALSE(host.Main()->MRUFMenu()->ItemAt(1)->IsEnabled()); });
}

TEST(RecentFilesTest, AnEntryWhoseFileHasGoneOpensNothingHarmful)
{
    ProgramHost host;
    const std::string gone = host.Settings().Base() + "/gone/b.png";
    BMessage file(0);
    file.AddString(kMRUFField, gone.c_str());
    TempSettings::WriteMessage(host.Settings().AppFile(kMRUFFileName), file);
    host.Start();
    // No modifier is held here, so this is a plain attempt to open the file and no alert is
    // awaited.
    host.Locked([&] { host.Main()->MRUFMenu()->ItemAt(0)->Invoke(); });
    host.Sync();
    EXPECT_TRUE(host.Running());
    host.Locked([&] {
        EXPECT_EQ(host.Main()->CurrentImage(), nullptr);
        // Failing to open the file does not take its entry away. Removing it is left to the user,
        // as the test above shows.
        EXPECT_EQ(labels(host.Main()->MRUFMenu()),
                  (std::vector<std::string>{"b.png(0)", "--", "Delete All MRUFs(D)"}));
    });
}

TEST(RecentFilesTest, DeleteAllAsksFirstAndEmptiesMenuAndFile)
{
    ProgramHost host;
    BMessage file(0);
    for (const char* path : {"/pictures/x.jpg", "/pictures/y.jpg"})
        file.AddString(kMRUFField, path);
    TempSettings::WriteMessage(host.Settings().AppFile(kMRUFFileName), file);
    host.Start();

    struct Case {
        uint8 answer;
        int32 remaining;
    };
    // The declining answer comes first because it has to leave both entries for the second round.
    // The alert is answered from the keyboard here: N keeps the list and A empties it.
    for (const Case& c : {Case{app_test::kKeyN, 2}, Case{app_test::kKeyA, 0}}) {
        // Two entries and the separator come first, which puts "Delete All MRUFs" at index 3. This
        // holds in both rounds, since the first one removes nothing.
        host.Locked([&] { host.Main()->MRUFMenu()->ItemAt(3)->Invoke(); });
        const display::WindowId alert = host.WaitForWindow("* Morvalen *");
        ASSERT_NE(alert, display::kNoWindow);
        host.Press(alert, c.answer);
        ASSERT_TRUE(host.WaitForNoWindow("* Morvalen *"));
        host.Sync();
        host.Locked([&] { EXPECT_EQ(host.Main()->MRUF().CountMRUFs(), c.remaining); });
        // After the second round the file must still exist with no entries in it, because
        // stored_mrufs() fails when there is no file.
        EXPECT_EQ(stored_mrufs(host.Settings()).size(), static_cast<size_t>(c.remaining));
    }
    host.Locked([&] {
        // The menu shrinks to its two fixed items, the same state as when the program starts
        // without recent files.
        EXPECT_EQ(labels(host.Main()->MRUFMenu()),
                  (std::vector<std::string>{"--", "Delete All MRUFs(D)"}));
        EXPECT_FALSE(host.Main()->MRUFMenu()->ItemAt(1)->IsEnabled());
    });
}

TEST(MainWindowTest, SizeLimitsAndTheViewerBelowTheMenuBar)
{
    ProgramHost host;
    host.Start();
    host.Locked([&] {
        float minWidth, maxWidth, minHeight, maxHeight;
        host.Main()->GetSizeLimits(&minWidth, &maxWidth, &minHeight, &maxHeight);
        const float bar = host.Main()->MenuBar()->Bounds().Height();
        // At least 70, and the whole menu bar.
        EXPECT_GE(minWidth, 70);
        BMenuBar* menuBar = host.Main()->MenuBar();
        // The right edge of the last title gives the width the bar needs, whatever the font and
        // the labels, so this bound is measured and not written as a number.
        EXPECT_GE(minWidth, menuBar->ItemAt(menuBar->CountItems() - 1)->Frame().right);
        EXPECT_EQ(maxWidth, 10000);
        // The minimum height is 84 on top of the menu bar, so it grows with the height of the bar.
        EXPECT_EQ(minHeight, bar + 84);
        EXPECT_EQ(maxHeight, 10000);
        // Rectangles in the interface kit include their last row, so Height() is one less than the
        // number of rows. The first free row below the bar is therefore its height plus one.
        EXPECT_EQ(host.Main()->Viewer()->Frame().top, host.Main()->MenuBar()->Frame().Height() + 1);
        EXPECT_EQ(host.Main()->Viewer()->Frame().bottom, host.Main()->Bounds().bottom);
        // Both values lie below the minimum, so the window has to stop at its limits in each
        // direction.
        host.Main()->ResizeTo(10, 10);
        EXPECT_EQ(host.Main()->Bounds().Width(), minWidth);
        EXPECT_EQ(host.Main()->Bounds().Height(), bar + 84);
    });
}

TEST(MainWindowTest, AWindowFittedToATinyImageShowsTheWholeMenuBar)
{
    ProgramHost host;
    TPrefs prefs;
    // With this option the window takes its size from the picture, and 4 by 4 pixels is far
    // narrower than the menu bar, so the minimum width has to win.
    prefs.fDisplayOption = kDispOptFitWindowToImage;
    ASSERT_EQ(prefs.SaveToFile(), B_OK);
    const std::string tiny = host.Settings().Base() + "/tiny.png";
    app_test::write_png(tiny, 4, 4, 0x00ff00);
    host.Start({tiny});
    ASSERT_TRUE(
        host.WaitFor([&] { return std::string(host.Main()->Title()) == "tiny.png - Morvalen"; }));
    // The title is the sign that the picture was loaded. Syncing after it lets the resizing be
    // dealt with before the frames are measured.
    host.Sync();
    host.Locked([&] {
        BMenuBar* bar = host.Main()->MenuBar();
        BMenuItem* last = bar->ItemAt(bar->CountItems() - 1);
        // The last title must end inside the window and also inside the bar itself, because a bar
        // wider than its window would pass the second check alone.
        EXPECT_LE(last->Frame().right, host.Main()->Bounds().right) << last->Label() << " is cut";
        EXPECT_LE(last->Frame().right, bar->Bounds().right);
    });
}
