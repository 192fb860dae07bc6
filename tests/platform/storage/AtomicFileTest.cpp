/*
 * Checks that a file saved through BAtomicFile holds either its old content or the whole new one.
 * Writes stay out of sight until Commit() puts them in place, while Abort(), destruction without a
 * commit or a failed write leave the old file. The tests work in temporary folders and compare
 * both the content and the list of names, so a leftover temporary file shows up too. Others cover
 * permissions, symbolic links, temporaries left by ended processes and targets that cannot be
 * replaced.
 */
#include <AtomicFile.h>

#include <algorithm>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <Entry.h>

#include "tests/support/FileSizeLimit.h"
#include "tests/support/TempFolder.h"

namespace
{

// Sorted because a directory iterator gives names in no fixed order. Names starting with a dot are
// included, so hidden temporaries are seen.
std::vector<std::string> names_in(const std::string& folder)
{
    std::vector<std::string> names;
    for (const auto& item : std::filesystem::directory_iterator(folder))
        names.push_back(item.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

TEST(AtomicFile, CommitReplacesTheWholeFileAndLeavesNoTemporary)
{
    TempFolder folder;
    // The old text is longer on purpose: writing "new" over its start would leave "new content
    // that is longer".
    std::string path = folder.Write("settings", "old content that is longer");
    BAtomicFile file(path.c_str());
    ASSERT_EQ(file.InitCheck(), B_OK);
    EXPECT_EQ(file.Write("new", 3), 3);
    EXPECT_EQ(read_whole_file(path), "old content that is longer"); // not yet
    ASSERT_EQ(file.Commit(), B_OK);
    EXPECT_EQ(read_whole_file(path), "new");
    EXPECT_EQ(names_in(folder.Path()), std::vector<std::string>{"settings"});
    EXPECT_EQ(file.Write("x", 1), B_NO_INIT); // committed: done
}

TEST(AtomicFile, CreatesAMissingFile)
{
    TempFolder folder;
    BEntry entry((folder / "fresh").c_str());
    BAtomicFile file(&entry);
    EXPECT_EQ(file.Write("abc", 3), 3);
    ASSERT_EQ(file.Commit(), B_OK);
    EXPECT_EQ(read_whole_file(folder / "fresh"), "abc");
}

TEST(AtomicFile, WithoutCommitTheOldFileStays)
{
    TempFolder folder;
    std::string path = folder.Write("settings", "old");
    {
        // The inner block ends the object's life without a commit, so its destructor has to drop
        // the half-written data.
        BAtomicFile file(path.c_str());
        file.Write("half", 4);
    }
    EXPECT_EQ(read_whole_file(path), "old");
    BAtomicFile aborted(path.c_str());
    aborted.Write("half", 4);
    aborted.Abort();
    // An aborted file is finished, just as a committed one is, and cannot be committed later.
    EXPECT_EQ(aborted.Commit(), B_NO_INIT);
    EXPECT_EQ(read_whole_file(path), "old");
    EXPECT_EQ(names_in(folder.Path()), std::vector<std::string>{"settings"});
}

TEST(AtomicFile, AFailedWriteBlocksTheCommit)
{
    TempFolder folder;
    std::string path = folder.Write("settings", "old");
    std::string big(4096, 'n');
    {
        FileSizeLimit limit(1024);
        BAtomicFile file(path.c_str());
        ASSERT_EQ(file.InitCheck(), B_OK);
        // The 4096 bytes exceed the limit of 1024. The result must be an error, not a count of the
        // bytes that fitted, and the object must remember it so that Commit() refuses as well.
        EXPECT_LT(file.Write(big.data(), big.size()), 0);
        EXPECT_NE(file.Commit(), B_OK);
    }
    EXPECT_EQ(read_whole_file(path), "old");
    EXPECT_EQ(names_in(folder.Path()), std::vector<std::string>{"settings"});
}

TEST(AtomicFile, KeepsPermissionsAndLinks)
{
    TempFolder folder;
    std::string real = folder.Write("real", "old");
    chmod(real.c_str(), 0640);
    // The link's target is relative, so it is resolved from the folder holding the link, not from
    // the working directory. Commit must replace the file "real"; a rename onto the link's own
    // path would destroy the link and leave "real" old.
    symlink("real", (folder / "link").c_str());
    BAtomicFile file((folder / "link").c_str());
    file.Write("new", 3);
    ASSERT_EQ(file.Commit(), B_OK);
    EXPECT_TRUE(BEntry((folder / "link").c_str()).IsSymLink());
    EXPECT_EQ(read_whole_file(real), "new");
    struct stat st;
    ASSERT_EQ(stat(real.c_str(), &st), 0);
    // The new content must carry the old file's mode; the mask 07777 takes in the set-id and
    // sticky bits too.
    EXPECT_EQ(st.st_mode & 07777, 0640u);
}

// A link to anything but a regular file of the user's is replaced by a
// regular file; what it pointed at stays as it was.
TEST(AtomicFile, ALinkToAnythingButTheUsersRegularFileIsReplacedNotWrittenThrough)
{
    TempFolder folder;
    const std::string elsewhere = folder / "elsewhere";
    mkdir(elsewhere.c_str(), 0755);
    ASSERT_EQ(mkfifo((elsewhere + "/pipe").c_str(), 0600), 0);
    mkdir((elsewhere + "/folder").c_str(), 0755);
    const std::string foreign = folder.Write("elsewhere/foreign", "not yours");
    // Giving a file to another user normally needs root, so that case is run only then. The file's
    // content is checked at the end in either case.
    const bool root = geteuid() == 0;
    if (root) {
        ASSERT_EQ(chown(foreign.c_str(), 65534, 65534), 0);
    }
    const struct {
        const char* what;
        std::string pointsTo;
    } cases[] = {
        {"a pipe", elsewhere + "/pipe"},
        {"a folder", elsewhere + "/folder"},
        {"nothing", elsewhere + "/missing"},
        {"a chain ending at a pipe", folder / "to-pipe"},
    };
    // The table holds only the path of this link, so making it after the table is early enough. It
    // gives a link to a link, whose end is the pipe.
    symlink((elsewhere + "/pipe").c_str(), (folder / "to-pipe").c_str());
    // Points "settings" at the target, saves through it and checks the outcome. The link is made
    // anew each time because the save before has turned it into a regular file. A failed assertion
    // leaves only this lambda, so the remaining cases still run.
    auto replaces = [&](const std::string& what, const std::string& pointsTo) {
        const std::string link = folder / "settings";
        unlink(link.c_str());
        ASSERT_EQ(symlink(pointsTo.c_str(), link.c_str()), 0) << what;
        BAtomicFile file(link.c_str());
        ASSERT_EQ(file.InitCheck(), B_OK) << what;
        EXPECT_EQ(file.Write("new", 3), 3) << what;
        ASSERT_EQ(file.Commit(), B_OK) << what;
        struct stat st;
        // lstat looks at the name itself; stat would follow a link and could not show that it is
        // gone.
        ASSERT_EQ(lstat(link.c_str(), &st), 0) << what;
        EXPECT_TRUE(S_ISREG(st.st_mode)) << what;
        EXPECT_EQ(read_whole_file(link), "new") << what;
    };
    for (const auto& c : cases)
        replaces(c.what, c.pointsTo);
    if (root)
        replaces("another user's file", foreign);

    struct stat st;
    ASSERT_EQ(lstat((elsewhere + "/pipe").c_str(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
    ASSERT_EQ(lstat((elsewhere + "/folder").c_str(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    EXPECT_EQ(read_whole_file(foreign), "not yours");
    // Writing through the dangling link would have created this file.
    EXPECT_FALSE(std::filesystem::exists(elsewhere + "/missing"));
}

// Temporary files left by a process killed while saving go at the next
// save of the same file; those of running processes and of other files stay.
TEST(AtomicFile, ACommitRemovesTheTemporariesOfEndedProcesses)
{
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0)
        _exit(0);
    // An ended child stays in the process table until it is waited for. After this its id belongs
    // to no process, unless the system hands it out again.
    ASSERT_EQ(waitpid(child, nullptr, 0), child);
    const std::string ended = std::to_string(child);
    TempFolder folder;
    const std::string settings = folder.Write("settings", "old");
    const std::vector<std::string> stale = {
        ".settings." + ended + ".0.0123abcd.tmp",
        ".settings." + ended + ".17.ffffffff.tmp",
    };
    // Each name differs from a stale one in one respect that must protect it: the process still
    // runs, the file is another, or the ending does not match. Process 1 runs as long as the
    // system does.
    const std::vector<std::string> kept = {
        ".settings.1.0.0123abcd.tmp",                                 // a running process's
        ".settings." + std::to_string(getpid()) + ".99.0123abcd.tmp", // this one's
        ".other." + ended + ".0.0123abcd.tmp",                        // another file's
        ".settings." + ended + ".0.0123abcd.tmp.bak",                 // not one of ours
        "settings.bak",
    };
    for (const std::string& name : stale)
        folder.Write(name, "half");
    for (const std::string& name : kept)
        folder.Write(name, "keep");
    BAtomicFile file(settings.c_str());
    file.Write("new", 3);
    ASSERT_EQ(file.Commit(), B_OK);
    // Comparing the full list shows three things at once: the stale files are gone, the kept ones
    // remain, and this save left no temporary of its own.
    std::vector<std::string> expected = kept;
    expected.push_back("settings");
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(names_in(folder.Path()), expected);
    EXPECT_EQ(read_whole_file(settings), "new");
}

TEST(AtomicFile, RefusesWhatCannotBeReplaced)
{
    TempFolder folder;
    mkdir((folder / "dir").c_str(), 0755);
    // The constructor reports nothing itself; the reason is read from InitCheck(). A missing
    // parent folder is an error and is not created.
    EXPECT_EQ(BAtomicFile((folder / "dir").c_str()).InitCheck(), B_IS_A_DIRECTORY);
    EXPECT_EQ(BAtomicFile((folder / "none/file").c_str()).InitCheck(), B_ENTRY_NOT_FOUND);
    // The cast picks the constructor taking an entry, since a bare nullptr would fit the one
    // taking a path as well.
    EXPECT_EQ(BAtomicFile(static_cast<const BEntry*>(nullptr)).InitCheck(), B_BAD_VALUE);
}

} // namespace
