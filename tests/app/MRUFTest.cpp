// The recent-files list: order, limits, stored form and the menu items it
// makes.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include <AppDefs.h>
#include <Entry.h>
#include <EntryRef.h>
#include <InterfaceDefs.h>
#include <Looper.h>
#include <Menu.h>
#include <MenuItem.h>
#include <Message.h>

#include "TempSettings.h"
#include "toolkit/MRUF.h"

namespace
{

// The index runs from the front of the list, so the result is newest first.
std::vector<std::string> entries(const TMRUF& list)
{
    std::vector<std::string> out;
    for (int32 i = 0; i < list.CountMRUFs(); i++)
        out.push_back(list.MRUFAt(i));
    return out;
}

// Reads the strings back by rising index until FindString fails, so the result keeps the order in
// which Archive wrote them.
std::vector<std::string> stored(TMRUF& list)
{
    BMessage archive;
    EXPECT_EQ(list.Archive(&archive), B_OK);
    std::vector<std::string> out;
    const char* entry = nullptr;
    for (int32 i = 0; archive.FindString(kMRUFField, i, &entry) == B_OK; i++)
        out.push_back(entry);
    return out;
}

// Writing a separator as "--" lets one vector comparison check the names, their order and where
// the separator stands.
std::vector<std::string> labels(const BMenu& menu)
{
    std::vector<std::string> out;
    for (int32 i = 0; i < menu.CountItems(); i++)
        out.push_back(dynamic_cast<BSeparatorItem*>(menu.ItemAt(i)) != nullptr
                          ? "--"
                          : menu.ItemAt(i)->Label());
    return out;
}

// Added in this order, the highest number is the newest: numbered(11) runs from /pictures/0.jpg,
// the oldest, to /pictures/10.jpg.
std::vector<std::string> numbered(int count)
{
    std::vector<std::string> out;
    for (int i = 0; i < count; i++)
        out.push_back("/pictures/" + std::to_string(i) + ".jpg");
    return out;
}

} // namespace

TEST(MRUFListTest, AddingPutsThePathInFrontAndMovesAnEqualEntry)
{
    struct Case {
        const char* what;
        std::vector<std::string> added;
        std::vector<std::string> expected; // newest first
    };
    // Adding a, b, c and then a again moves a from the back to the front and leaves no second
    // copy, so three entries remain. In the last case the same file name in another folder, or in
    // another letter case, counts as a separate entry.
    const Case cases[] = {
        {"in order", {"/a.jpg", "/b.jpg", "/c.jpg"}, {"/c.jpg", "/b.jpg", "/a.jpg"}},
        {"an old one again",
         {"/a.jpg", "/b.jpg", "/c.jpg", "/a.jpg"},
         {"/a.jpg", "/c.jpg", "/b.jpg"}},
        {"the newest again", {"/a.jpg", "/b.jpg", "/b.jpg"}, {"/b.jpg", "/a.jpg"}},
        {"byte strings, not names",
         {"/x/a.jpg", "/y/a.jpg", "/x/A.jpg"},
         {"/x/A.jpg", "/y/a.jpg", "/x/a.jpg"}},
    };
    for (const Case& c : cases) {
        TMRUF list;
        for (const std::string& path : c.added)
            list.AddMRUF(path.c_str());
        EXPECT_EQ(entries(list), c.expected) << c.what;
    }
}

TEST(MRUFListTest, TheMaximumDropsTheOldestAndIsHeldBetweenOneAndTwenty)
{
    // Eleven paths go into a list whose maximum was never set, so exactly one, number 0, has to
    // fall out.
    TMRUF list;
    for (const std::string& path : numbered(11))
        list.AddMRUF(path.c_str());
    ASSERT_EQ(list.CountMRUFs(), 10) << "the default maximum is ten";
    EXPECT_EQ(list.FindMRUF("/pictures/0.jpg"), -1) << "the oldest is dropped";
    EXPECT_STREQ(list.MRUFAt(0), "/pictures/10.jpg");

    struct Case {
        int32 asked;
        int32 kept;
    };
    // Values outside the range are moved to its nearer end: 0 and -5 become 1, and 25 becomes 20.
    // Thirty paths are more than the highest maximum, so the count that remains is the maximum
    // itself.
    for (const Case& c : {Case{0, 1}, Case{-5, 1}, Case{3, 3}, Case{25, 20}, Case{20, 20}}) {
        TMRUF limited;
        limited.SetMaxMRUF(c.asked);
        for (const std::string& path : numbered(30))
            limited.AddMRUF(path.c_str());
        EXPECT_EQ(limited.CountMRUFs(), c.kept) << "maximum " << c.asked;
        EXPECT_STREQ(limited.MRUFAt(0), "/pictures/29.jpg");
    }

    // The list still holds 10 down to 1 here. No path is added after the call, so the shortening
    // must come from SetMaxMRUF itself.
    list.SetMaxMRUF(4);
    EXPECT_EQ(entries(list), (std::vector<std::string>{"/pictures/10.jpg", "/pictures/9.jpg",
                                                       "/pictures/8.jpg", "/pictures/7.jpg"}))
        << "a smaller maximum drops the oldest at once";
}

TEST(MRUFListTest, RemovingHandsTheEntryBackAndIgnoresWhatIsNotThere)
{
    TMRUF list;
    for (const char* path : {"/a.jpg", "/b.jpg", "/c.jpg"})
        list.AddMRUF(path);
    // The list is c, b, a at this point, so index 1 is b. Once a has gone too, only c is left, and
    // the later call with index 1 is out of range.
    EXPECT_EQ(list.RemoveMRUF(1), std::optional<std::string>("/b.jpg"));
    EXPECT_EQ(list.RemoveMRUF("/a.jpg"), std::optional<std::string>("/a.jpg"));
    EXPECT_EQ(list.RemoveMRUF(-1), std::nullopt);
    EXPECT_EQ(list.RemoveMRUF(1), std::nullopt);
    EXPECT_EQ(list.RemoveMRUF("/b.jpg"), std::nullopt);
    // A null path gives the same answer as an unknown one, and the next check shows that the list
    // is left alone.
    EXPECT_EQ(list.RemoveMRUF(static_cast<const char*>(nullptr)), std::nullopt);
    EXPECT_EQ(entries(list), std::vector<std::string>{"/c.jpg"});
    list.ClearMRUF();
    EXPECT_EQ(list.CountMRUFs(), 0);
}

TEST(MRUFListTest, TheStoredFormHoldsTheOldestFirst)
{
    TMRUF list;
    for (const char* path : {"/a.jpg", "/b.jpg", "/c.jpg"})
        list.AddMRUF(path);
    // This is the reverse of the order in memory, where the same list reads c, b, a.
    EXPECT_EQ(stored(list), (std::vector<std::string>{"/a.jpg", "/b.jpg", "/c.jpg"}));

    struct Case {
        const char* what;
        std::vector<std::string> file; // oldest first
        std::vector<std::string> expected;
    };
    std::vector<std::string> twelve = numbered(12);
    // Of twelve stored paths, 11 comes first and 2 last, while 0 and 1 are dropped. For X, Y, X
    // the later X decides the place, so X stands before Y.
    const Case cases[] = {
        {"the last stored comes first", {"/X", "/Y", "/Z"}, {"/Z", "/Y", "/X"}},
        {"twelve keep the last ten",
         twelve,
         {twelve[11], twelve[10], twelve[9], twelve[8], twelve[7], twelve[6], twelve[5], twelve[4],
          twelve[3], twelve[2]}},
        {"duplicates collapse", {"/X", "/Y", "/X"}, {"/X", "/Y"}},
        {"no entries", {}, {}},
    };
    for (const Case& c : cases) {
        BMessage archive;
        for (const std::string& path : c.file)
            archive.AddString(kMRUFField, path.c_str());
        TMRUF loaded;
        // This entry must be gone after Unarchive, which replaces the contents and does not merge
        // them. The case without entries shows that even an empty archive clears the list and
        // returns B_OK.
        loaded.AddMRUF("/was-there-before.jpg");
        EXPECT_EQ(loaded.Unarchive(archive), B_OK);
        EXPECT_EQ(entries(loaded), c.expected) << c.what;
    }

    // Through a settings file and back.
    app_test::TempSettings settings;
    BEntry file((settings.Base() + "/list.arc").c_str());
    ASSERT_EQ(list.Save(file), B_OK);
    // The second list starts empty, so whatever matches afterwards came from the file, with the
    // order turned round on saving and turned back on loading.
    TMRUF again;
    ASSERT_EQ(again.Load(file), B_OK);
    EXPECT_EQ(entries(again), entries(list));
}

TEST(MRUFMenuTest, ItemsShowNamesWithNumbersAndShortcutsAboveTheSeparator)
{
    BLooper target("target");
    BMenu menu("Open...");
    menu.AddSeparatorItem();
    menu.AddItem(new BMenuItem("Delete All MRUFs", new BMessage('_dam')));

    TMRUF list;
    // Room for more than the default ten is needed to reach the items past nine.
    list.SetMaxMRUF(20);
    list.SetShowSC(true);
    list.SetTgtHandler(&target);
    list.SetTgtMenu(&menu);
    // The literal is split because a hex escape takes in all hex digits that follow: unsplit, the
    // "a" would become part of the escape. "\x02(a)" needs no split, as "(" is no hex digit.
    list.SetAccFormat("\x01"
                      "a) ");
    for (const std::string& path : numbered(12))
        list.AddMRUF(path.c_str());
    list.GenerateMenu();

    std::vector<std::string> expected;
    for (int i = 0; i < 12; i++) {
        // Positions 0 to 9 use digits and position 10 starts at "A". The newest path is number 11,
        // so the first label is "0) 11.jpg" and the last is "B) 0.jpg".
        const char letter = i <= 9 ? static_cast<char>('0' + i) : static_cast<char>('A' + i - 10);
        expected.push_back(std::string(1, letter) + ") " + std::to_string(11 - i) + ".jpg");
    }
    expected.push_back("--");
    expected.push_back("Delete All MRUFs");
    EXPECT_EQ(labels(menu), expected);

    for (int32 i = 0; i < 12; i++) {
        BMenuItem* item = menu.ItemAt(i);
        uint32 modifiers = 0;
        const char shortcut = item->Shortcut(&modifiers);
        if (i <= 9) {
            EXPECT_EQ(shortcut, '0' + i) << i;
            EXPECT_EQ(modifiers, static_cast<uint32>(B_COMMAND_KEY | B_SHIFT_KEY)) << i;
        } else {
            EXPECT_EQ(shortcut, 0) << "no shortcut past nine: " << i;
        }
        EXPECT_EQ(item->Target(), &target);
        ASSERT_NE(item->Message(), nullptr);
        EXPECT_EQ(item->Message()->what, static_cast<uint32>(B_REFS_RECEIVED));
        entry_ref ref;
        ASSERT_EQ(item->Message()->FindRef("refs", &ref), B_OK);
        // The label shows only the file name, so the reference in the message is what carries the
        // whole path.
        EXPECT_EQ(ref.FullPath(), list.MRUFAt(i));
    }

    // Rebuilt with fewer entries and another format: the old items go, the
    // separator and what follows stay.
    list.SetMaxMRUF(2);
    list.SetAccFormat("\x02(a)");
    list.GenerateMenu();
    // The first byte of the format chooses the side: 1 puts the letter in front of the name, 2
    // puts it behind.
    EXPECT_EQ(labels(menu),
              (std::vector<std::string>{"11.jpg(0)", "10.jpg(1)", "--", "Delete All MRUFs"}));
    list.ClearMRUF();
    list.GenerateMenu();
    EXPECT_EQ(labels(menu), (std::vector<std::string>{"--", "Delete All MRUFs"}));
}

TEST(MRUFMenuTest, BasesTemplateAndShortcutsFollowTheSettings)
{
    BMenu menu("Recent");
    menu.AddItem(new BMenuItem("Fixed", new BMessage('fixd')));
    menu.AddSeparatorItem();

    TMRUF list;
    // With base 1 the entries start at index 1, so "Fixed" keeps index 0.
    list.SetTgtBase(1);
    // Numbering starts at 8, so the three entries get 8, 9 and, for the value ten, "A".
    list.SetTriggerBase(8);
    list.SetTgtMenu(&menu);
    // The items take this code in place of B_REFS_RECEIVED, which they carry when no message is
    // set.
    list.SetMessage(new BMessage('mine'));
    for (const char* path : {"/a.png", "/b.png", "/c.png"})
        list.AddMRUF(path);
    list.GenerateMenu();

    EXPECT_EQ(labels(menu), (std::vector<std::string>{"Fixed", "c.png", "b.png", "a.png", "--"}))
        << "an empty format shows the bare names";
    for (int32 i = 1; i <= 3; i++) {
        EXPECT_EQ(menu.ItemAt(i)->Shortcut(), 0) << "shortcuts are off by default";
        EXPECT_EQ(menu.ItemAt(i)->Message()->what, static_cast<uint32>('mine'));
    }

    list.SetShowSC(true);
    list.SetAccFormat("\x01"
                      "a - ");
    list.GenerateMenu();
    EXPECT_EQ(labels(menu),
              (std::vector<std::string>{"Fixed", "8 - c.png", "9 - b.png", "A - a.png", "--"}));
    EXPECT_EQ(menu.ItemAt(1)->Shortcut(), '8');
    EXPECT_EQ(menu.ItemAt(2)->Shortcut(), '9');
    // The third entry still shows its letter "A", but only digits become shortcuts.
    EXPECT_EQ(menu.ItemAt(3)->Shortcut(), 0);
}

TEST(MRUFMenuTest, AnEntryWhoseFolderHasGoneStillNamesItsFile)
{
    // Choosing it must reach the viewer with a reference it can remove.
    BMenu menu("Open...");
    menu.AddSeparatorItem();
    TMRUF list;
    list.SetTgtMenu(&menu);
    list.AddMRUF("/no/such/folder/gone.jpg");
    list.GenerateMenu();
    ASSERT_EQ(menu.CountItems(), 2);
    EXPECT_STREQ(menu.ItemAt(0)->Label(), "gone.jpg");
    entry_ref ref;
    ASSERT_EQ(menu.ItemAt(0)->Message()->FindRef("refs", &ref), B_OK);
    // The path is split into folder and name although neither exists on disk, and joining them
    // gives back the very string that the list holds.
    EXPECT_EQ(ref.dirPath, "/no/such/folder");
    EXPECT_EQ(ref.name, "gone.jpg");
    EXPECT_EQ(ref.FullPath(), "/no/such/folder/gone.jpg");
}
