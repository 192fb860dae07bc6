/*
 * Checks what a BEntry names and what can be done to it on disk. An entry is built from a path or
 * a ref, with or without following links, then asked for its kind, path, ref and parent, or told
 * to remove or rename itself. A valid object does not imply an existing file, so InitCheck() and
 * Exists() are tested apart.
 */
#include <Entry.h>

#include <cstring>

#include <gtest/gtest.h>

#include <Directory.h>
#include <Path.h>

#include "EntryKinds.h"

namespace
{

// googletest builds a new fixture for each TEST_F, so entries removed or renamed by one test are
// there again in the next.
class EntryTest : public ::testing::Test
{
protected:
    EntryKinds kinds;
    std::string At(const char* leaf) { return kinds.folder / leaf; }
};

TEST_F(EntryTest, KindsWithAndWithoutFollowingLinks)
{
    // Traversal replaces a link by its final target: link-to-link goes through link-to-file and
    // names "file". A missing leaf still gives a valid object, so "dangling" traversed names
    // "nothing" with B_OK and Exists() false.
    struct Case {
        const char* name;
        bool traverse;
        const char* leafAfter; // the entry the object names
        bool exists, file, dir, link;
    } cases[] = {
        {"file", false, "file", true, true, false, false},
        {"file", true, "file", true, true, false, false},
        {"dir", false, "dir", true, false, true, false},
        {"link-to-file", false, "link-to-file", true, false, false, true},
        {"link-to-file", true, "file", true, true, false, false},
        {"link-to-dir", false, "link-to-dir", true, false, false, true},
        {"link-to-dir", true, "dir", true, false, true, false},
        {"link-to-link", true, "file", true, true, false, false},
        {"dangling", false, "dangling", true, false, false, true},
        {"dangling", true, "nothing", false, false, false, false},
        {"fifo", false, "fifo", true, false, false, false},
        {"socket", true, "socket", true, false, false, false},
        {"missing", false, "missing", false, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + (c.traverse ? " traversed" : ""));
        BEntry entry(At(c.name).c_str(), c.traverse);
        ASSERT_EQ(entry.InitCheck(), B_OK);
        EXPECT_EQ(entry.Exists(), c.exists);
        EXPECT_EQ(entry.IsFile(), c.file);
        EXPECT_EQ(entry.IsDirectory(), c.dir);
        EXPECT_EQ(entry.IsSymLink(), c.link);
        char name[B_FILE_NAME_LENGTH];
        ASSERT_EQ(entry.GetName(name), B_OK);
        EXPECT_STREQ(name, c.leafAfter);
    }
}

TEST_F(EntryTest, LinkLoopsAndMissingFoldersFail)
{
    // The loop matters only when the link is followed; untraversed, loop-a is an ordinary link.
    EXPECT_EQ(BEntry(At("loop-a").c_str(), true).InitCheck(), B_LINK_LIMIT);
    EXPECT_EQ(BEntry(At("loop-a").c_str(), false).InitCheck(), B_OK);
    // A leaf may be missing but its folder may not, and a file in the folder's place gives a
    // different status.
    EXPECT_EQ(BEntry(At("missing/leaf").c_str()).InitCheck(), B_ENTRY_NOT_FOUND);
    EXPECT_EQ(BEntry(At("file/leaf").c_str()).InitCheck(), B_NOT_A_DIRECTORY);

    BEntry unset;
    EXPECT_EQ(unset.InitCheck(), B_NO_INIT);
    EXPECT_FALSE(unset.Exists());
    BPath path;
    EXPECT_EQ(unset.GetPath(&path), B_NO_INIT);
}

TEST_F(EntryTest, PathRefAndParentNameTheSamePlace)
{
    // The detour through dir/.. disappears from the path, while the link in last place is kept,
    // not followed.
    BEntry entry(At("dir/../link-to-file").c_str());
    BPath path;
    ASSERT_EQ(entry.GetPath(&path), B_OK);
    EXPECT_EQ(std::string(path.Path()), At("link-to-file"));

    entry_ref ref;
    ASSERT_EQ(entry.GetRef(&ref), B_OK);
    EXPECT_EQ(ref.dirPath, kinds.folder.Path());
    EXPECT_EQ(ref.name, "link-to-file");
    // The ref's device and inode are those of the containing folder, not of the link.
    struct stat folder;
    ASSERT_EQ(stat(kinds.folder.Path().c_str(), &folder), 0);
    EXPECT_EQ(ref.device, folder.st_dev);
    EXPECT_EQ(ref.directory, folder.st_ino);

    BEntry fromRef(&ref, true);
    ASSERT_EQ(fromRef.InitCheck(), B_OK);
    EXPECT_STREQ(fromRef.PathName(), At("file").c_str());

    BEntry parent;
    ASSERT_EQ(entry.GetParent(&parent), B_OK);
    EXPECT_EQ(std::string(parent.PathName()), kinds.folder.Path());
    BDirectory parentDir;
    ASSERT_EQ(entry.GetParent(&parentDir), B_OK);
    EXPECT_EQ(parentDir.InitCheck(), B_OK);

    // The root has no parent folder, yet its ref still joins back to a plain "/".
    BEntry root("/");
    EXPECT_EQ(root.GetParent(&parent), B_ENTRY_NOT_FOUND);
    ASSERT_EQ(root.GetRef(&ref), B_OK);
    EXPECT_EQ(ref.FullPath(), "/");
}

// A ref can name something that does not exist yet: not-yet succeeds because its folder is there,
// none/leaf fails because its folder is not.
TEST(EntryRef, GetRefForPathNeedsTheFolderOnly)
{
    TempFolder folder;
    entry_ref ref;
    ASSERT_EQ(get_ref_for_path((folder / "not-yet").c_str(), &ref), B_OK);
    EXPECT_EQ(ref.FullPath(), folder / "not-yet");
    EXPECT_EQ(get_ref_for_path((folder / "none/leaf").c_str(), &ref), B_ENTRY_NOT_FOUND);
    EXPECT_EQ(get_ref_for_path(nullptr, &ref), B_BAD_VALUE);
}

TEST_F(EntryTest, RemoveDeletesTheEntryItselfNeverALinksTarget)
{
    BEntry link(At("link-to-file").c_str());
    ASSERT_EQ(link.Remove(), B_OK);
    EXPECT_FALSE(link.Exists());
    EXPECT_TRUE(BEntry(At("file").c_str()).IsFile());

    kinds.folder.Write("full/inner", "x");
    EXPECT_EQ(BEntry(At("full").c_str()).Remove(), B_DIRECTORY_NOT_EMPTY);
    BEntry dir(At("dir").c_str());
    EXPECT_EQ(dir.Remove(), B_OK);
    EXPECT_FALSE(dir.Exists());
    // The object initialises with B_OK for a missing leaf, so this status comes from Remove.
    EXPECT_EQ(BEntry(At("missing").c_str()).Remove(), B_ENTRY_NOT_FOUND);
}

TEST_F(EntryTest, RenameClobbersOnlyWhenAsked)
{
    kinds.folder.Write("other", "other");
    BEntry entry(At("file").c_str());
    EXPECT_EQ(entry.Rename("other"), B_FILE_EXISTS);
    EXPECT_EQ(read_whole_file(At("other")), "other");
    EXPECT_EQ(entry.Rename("other", true), B_OK);
    EXPECT_EQ(read_whole_file(At("other")), "data");
    // After a rename the object follows to the new name, so the next rename starts from "other".
    EXPECT_STREQ(entry.PathName(), At("other").c_str());
    EXPECT_EQ(entry.Rename(At("dir/moved").c_str()), B_OK);
    EXPECT_TRUE(BEntry(At("dir/moved").c_str()).IsFile());
}

} // namespace
