/*
 * Checks how a BDirectory lists, rewinds, opens and looks up entries. Each test builds its own
 * EntryKinds folder on disk, opens a BDirectory on its path and compares the results with
 * EntryKinds::kNames or with fixed statuses. The directory object keeps a read position that
 * listing moves forward until B_ENTRY_NOT_FOUND, so the order of calls matters within a test.
 */
#include <Directory.h>

#include <set>
#include <string>

#include <gtest/gtest.h>

#include <Entry.h>

#include "EntryKinds.h"

namespace
{

// Returned as a set so that comparisons do not depend on the order in which the folder lists its
// entries.
std::set<std::string> all_names()
{
    return std::set<std::string>(std::begin(EntryKinds::kNames), std::end(EntryKinds::kNames));
}

TEST(Directory, ListsEveryKindOfEntryWithoutFollowingLinks)
{
    EntryKinds kinds;
    BDirectory dir(kinds.folder.Path().c_str());
    ASSERT_EQ(dir.InitCheck(), B_OK);

    std::set<std::string> seen;
    BEntry entry;
    while (dir.GetNextEntry(&entry) == B_OK) {
        char name[B_FILE_NAME_LENGTH];
        ASSERT_EQ(entry.GetName(name), B_OK);
        seen.insert(name);
        // The entry is the link itself: its name stays, and it is a link.
        bool isLink = std::string(name).find("link") != std::string::npos ||
                      std::string(name) == "dangling" || std::string(name).find("loop") == 0;
        EXPECT_EQ(entry.IsSymLink(), isLink) << name;
    }
    EXPECT_EQ(seen, all_names());
    // Asking again past the end fails the same way, and the failed call leaves the entry unset
    // instead of naming the last one listed.
    EXPECT_EQ(dir.GetNextEntry(&entry), B_ENTRY_NOT_FOUND);
    EXPECT_EQ(entry.InitCheck(), B_NO_INIT);
    EXPECT_EQ(dir.CountEntries(), static_cast<int32>(all_names().size()));
}

TEST(Directory, RefsAndRewindGiveTheSameListAgain)
{
    EntryKinds kinds;
    BDirectory dir(kinds.folder.Path().c_str());
    std::set<std::string> first, again;
    entry_ref ref;
    while (dir.GetNextRef(&ref) == B_OK) {
        EXPECT_EQ(ref.dirPath, kinds.folder.Path());
        first.insert(ref.name);
    }
    EXPECT_EQ(first, all_names());
    // Without the rewind the second loop would start at the end and collect nothing.
    ASSERT_EQ(dir.Rewind(), B_OK);
    while (dir.GetNextRef(&ref) == B_OK)
        again.insert(ref.name);
    EXPECT_EQ(again, first);
}

TEST(Directory, FollowingLinksWhileListingNamesTheTargets)
{
    EntryKinds kinds;
    BDirectory dir(kinds.folder.Path().c_str());
    // A multiset, since several entries resolve to one target: file, link-to-file and link-to-link
    // all end at "file". The eight targets and the two loops add up to the ten entries.
    std::multiset<std::string> targets;
    int loops = 0;
    BEntry entry;
    for (;;) {
        status_t status = dir.GetNextEntry(&entry, true);
        if (status == B_ENTRY_NOT_FOUND)
            break;
        if (status == B_LINK_LIMIT) {
            loops++;
            // Listing has already moved past the looping link, so the next call goes on with the
            // following entry.
            continue;
        }
        ASSERT_EQ(status, B_OK);
        char name[B_FILE_NAME_LENGTH];
        entry.GetName(name);
        targets.insert(name);
    }
    EXPECT_EQ(loops, 2);
    EXPECT_EQ(targets, (std::multiset<std::string>{"file", "file", "file", "dir", "dir", "nothing",
                                                   "fifo", "socket"}));
}

TEST(Directory, OpensFoldersOnly)
{
    EntryKinds kinds;
    struct Case {
        const char* name;
        status_t status;
    } cases[] = {
        {"dir", B_OK},
        {"link-to-dir", B_OK},
        {"file", B_NOT_A_DIRECTORY},
        {"fifo", B_NOT_A_DIRECTORY},
        {"missing", B_ENTRY_NOT_FOUND},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BDirectory dir((kinds.folder / c.name).c_str());
        EXPECT_EQ(dir.InitCheck(), c.status);
    }
    BDirectory empty((kinds.folder / "dir").c_str());
    EXPECT_EQ(empty.CountEntries(), 0);
    BEntry entry;
    EXPECT_EQ(empty.GetNextEntry(&entry), B_ENTRY_NOT_FOUND);

    BDirectory unset;
    EXPECT_EQ(unset.GetNextEntry(&entry), B_NO_INIT);
}

TEST(Directory, FindsEntriesRelativeToItself)
{
    EntryKinds kinds;
    BDirectory dir(kinds.folder.Path().c_str());
    BEntry entry;
    EXPECT_EQ(dir.FindEntry("link-to-file", &entry, true), B_OK);
    EXPECT_TRUE(entry.IsFile());
    // Unlike the BEntry constructor, which accepts a missing leaf, FindEntry reports it.
    EXPECT_EQ(dir.FindEntry("missing", &entry), B_ENTRY_NOT_FOUND);
    // A dangling link counts as contained: the link exists even though its target does not.
    EXPECT_TRUE(dir.Contains("dangling"));
    EXPECT_FALSE(dir.Contains("missing"));
    ASSERT_EQ(dir.GetEntry(&entry), B_OK);
    EXPECT_TRUE(entry.IsDirectory());
}

} // namespace
