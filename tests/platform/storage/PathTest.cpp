/*
 * Checks that a BPath turns its input into an absolute, normalized path and keeps it so.
 * Construction, Append and GetParent are compared with literal strings, for paths the tests do not
 * create on disk. Bad input shows up as a status: B_BAD_VALUE for an argument that is refused,
 * B_NO_INIT for an object that was never set.
 */
#include <Path.h>

#include <climits>
#include <string>

#include <unistd.h>

#include <gtest/gtest.h>

namespace
{

// Relative paths are expected to become absolute under this folder.
std::string cwd()
{
    char buffer[PATH_MAX];
    return getcwd(buffer, sizeof buffer);
}

TEST(Path, IsNormalizedByName)
{
    struct Case {
        const char* path;
        const char* leaf;
        std::string expected;
        const char* expectedLeaf;
    } cases[] = {
        {"/a/b/c", nullptr, "/a/b/c", "c"},
        {"/a//b/", nullptr, "/a/b", "b"},
        {"/a/./b/../c", nullptr, "/a/c", "c"},
        {"/", nullptr, "/", "/"},
        {"/..", nullptr, "/", "/"},
        {"/a", "b/c", "/a/b/c", "c"},
        {"/a", "", "/a", "a"},
        {"x/y", nullptr, cwd() + "/x/y", "y"},
        {".", nullptr, cwd(), nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        BPath path(c.path, c.leaf);
        ASSERT_EQ(path.InitCheck(), B_OK);
        EXPECT_EQ(path.Path(), c.expected);
        // Null for ".", whose leaf depends on where the test runs.
        if (c.expectedLeaf != nullptr) {
            EXPECT_STREQ(path.Leaf(), c.expectedLeaf);
        }
    }
}

TEST(Path, RefusesAbsoluteLeavesAndEmptyPaths)
{
    EXPECT_EQ(BPath("/a", "/b").InitCheck(), B_BAD_VALUE);
    EXPECT_EQ(BPath("").InitCheck(), B_BAD_VALUE);
    EXPECT_EQ(BPath(static_cast<const char*>(nullptr)).InitCheck(), B_BAD_VALUE);

    BPath unset;
    EXPECT_EQ(unset.InitCheck(), B_NO_INIT);
    EXPECT_EQ(unset.Path(), nullptr);
    EXPECT_EQ(unset.Leaf(), nullptr);
    EXPECT_EQ(unset.Append("x"), B_NO_INIT);
}

TEST(Path, AppendAddsRelativePathsOnly)
{
    BPath path("/home/user");
    EXPECT_EQ(path.Append("VELTRA/Morvalen"), B_OK);
    EXPECT_STREQ(path.Path(), "/home/user/VELTRA/Morvalen");
    EXPECT_EQ(path.Append("/etc"), B_BAD_VALUE);
    // A refused append leaves the path as it was.
    EXPECT_STREQ(path.Path(), "/home/user/VELTRA/Morvalen");
    // The ".." is resolved at once and removes the last component.
    EXPECT_EQ(path.Append(".."), B_OK);
    EXPECT_STREQ(path.Path(), "/home/user/VELTRA");
}

TEST(Path, GetParentWalksUpToTheRoot)
{
    BPath path("/a/b");
    BPath parent;
    ASSERT_EQ(path.GetParent(&parent), B_OK);
    EXPECT_STREQ(parent.Path(), "/a");
    // Source and result are the same object, so GetParent must not clear the result before it has
    // read its own path.
    ASSERT_EQ(parent.GetParent(&parent), B_OK);
    EXPECT_STREQ(parent.Path(), "/");
    EXPECT_EQ(parent.GetParent(&parent), B_ENTRY_NOT_FOUND);
}

} // namespace
