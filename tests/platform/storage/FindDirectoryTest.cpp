/*
 * Checks how well-known folders are located and how missing folders are made. The settings folder
 * comes from XDG_CONFIG_HOME when that is an absolute path and otherwise from HOME, so the tests
 * replace these variables through EnvOverride and point them into temporary folders. The override
 * must be in place before find_directory is called, and it puts the former values back at the end
 * of its scope.
 */
#include <FindDirectory.h>

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <Entry.h>
#include <Path.h>

#include "EnvOverride.h"
#include "tests/support/TempFolder.h"

namespace
{

TEST(FindDirectory, SettingsFolderFollowsTheXdgRule)
{
    TempFolder home;
    EnvOverride homeVar("HOME", home.Path().c_str());
    struct Case {
        const char* xdg; // null: unset
        std::string expected;
    } cases[] = {
        {nullptr, home / ".config"},
        {"", home / ".config"},
        {"relative/config", home / ".config"}, // not absolute: ignored
        {"/elsewhere/config/", "/elsewhere/config"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.xdg != nullptr ? c.xdg : "(unset)");
        // Lives for one case only: the former value is back before the next case sets its own.
        EnvOverride xdg("XDG_CONFIG_HOME", c.xdg);
        BPath path;
        ASSERT_EQ(find_directory(B_USER_SETTINGS_DIRECTORY, &path), B_OK);
        EXPECT_EQ(path.Path(), c.expected);
    }
    BPath path;
    ASSERT_EQ(find_directory(B_USER_DIRECTORY, &path), B_OK);
    EXPECT_EQ(path.Path(), home.Path());
    EXPECT_EQ(find_directory(static_cast<directory_which>(1), &path), B_BAD_VALUE);
}

TEST(FindDirectory, CreateMakesTheMissingFolder)
{
    TempFolder base;
    EnvOverride xdg("XDG_CONFIG_HOME", (base / "a/b/config").c_str());
    BPath path;
    ASSERT_EQ(find_directory(B_USER_SETTINGS_DIRECTORY, &path), B_OK);
    // Without the create flag the path is only worked out; nothing is made on disk.
    EXPECT_FALSE(BEntry(path.Path()).Exists());
    ASSERT_EQ(find_directory(B_USER_SETTINGS_DIRECTORY, &path, true), B_OK);
    EXPECT_TRUE(BEntry(path.Path()).IsDirectory());
}

TEST(CreateDirectory, MakesEveryLevelWithTheMode)
{
    TempFolder base;
    // Fixes the umask so that the resulting mode is known: 0777 & ~022 = 0755. The umask belongs
    // to the whole process, hence the restore right after the call.
    mode_t old = umask(022);
    EXPECT_EQ(create_directory((base / "x/y/z").c_str(), 0777), B_OK);
    umask(old);
    struct stat st;
    ASSERT_EQ(stat((base / "x/y/z").c_str(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    EXPECT_EQ(st.st_mode & 0777, 0755u);
    // The levels made on the way get the same mode as the last one.
    ASSERT_EQ(stat((base / "x").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0755u);

    EXPECT_EQ(create_directory((base / "x/y").c_str(), 0777), B_OK); // already there
    base.Write("file", "");
    EXPECT_EQ(create_directory((base / "file").c_str(), 0777), B_NOT_A_DIRECTORY);
    EXPECT_EQ(create_directory((base / "file/sub").c_str(), 0777), B_NOT_A_DIRECTORY);
}

} // namespace
