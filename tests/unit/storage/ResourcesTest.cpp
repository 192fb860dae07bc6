// The test embeds resources/ of this folder (see CMakeLists.txt).
#include <Resources.h>

#include <cstring>
#include <string>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <gtest/gtest.h>

#include "TempFolder.h"

// POSIX leaves the declaration of environ to the program. The compiler test hands it to
// posix_spawn so that the tool runs with the test's own environment.
extern char** environ;

namespace
{

// Copies by size, not up to the first zero, so that binary resources compare whole.
std::string bytes_of(const void* data, size_t size)
{
    return std::string(static_cast<const char*>(data), size);
}

TEST(Resources, LoadByIdAndByName)
{
    BResources resources;
    // Lengths are given explicitly because a plain literal would stop at its first zero byte. The
    // signature is 22 characters and its final zero, hence 23; the empty resource must still be
    // found, with size 0.
    struct Case {
        type_code type;
        int32 id;
        const char* name;
        std::string bytes;
    } cases[] = {
        {'MIMS', 1, "BEOS:APP_SIG", std::string("application/x-vnd.test\0", 23)},
        {'APPF', 1, "BEOS:APP_FLAGS", std::string("\x01\x00\x00\x00", 4)},
        {'RAWT', 7, "bytes", std::string("\x00\x01\x7f\xff", 4)},
        {'ICON', 101, "icon", std::string("PNG\x00\x01\x02\xff", 7)},
        {'RAWT', 9, "empty", std::string()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Preset to a size that no case has, so a lookup that forgets to set it fails the
        // comparison.
        size_t size = 12345;
        const void* byId = resources.LoadResource(c.type, c.id, &size);
        ASSERT_NE(byId, nullptr);
        EXPECT_EQ(bytes_of(byId, size), c.bytes);
        size = 12345;
        const void* byName = resources.LoadResource(c.type, c.name, &size);
        // Both lookups must give the same pointer, not merely equal bytes.
        EXPECT_EQ(byName, byId);
        EXPECT_EQ(size, c.bytes.size());
        EXPECT_TRUE(resources.HasResource(c.type, c.id));
        EXPECT_TRUE(resources.HasResource(c.type, c.name));
    }
    size_t size = 0;
    // Resource 8 has no name, so the table above, which looks up each case by name too, cannot
    // hold it. Reading it as a C string also checks that its final zero is stored.
    EXPECT_NE(resources.LoadResource('RAWT', 8, &size), nullptr);
    EXPECT_STREQ(static_cast<const char*>(resources.LoadResource('RAWT', 8, &size)), "nameless");
}

TEST(Resources, MissingResourcesAreNotFound)
{
    BResources resources;
    // A marker: the four failed lookups below must leave it as it is.
    size_t size = 77;
    EXPECT_EQ(resources.LoadResource('MIMS', 2, &size), nullptr);
    EXPECT_EQ(resources.LoadResource('RAWT', 1, &size), nullptr); // id of another type
    EXPECT_EQ(resources.LoadResource('RAWT', "BEOS:APP_SIG", &size), nullptr);
    // A null name has to count as not found. The cast states that the overload taking a name is
    // meant.
    EXPECT_EQ(resources.LoadResource('RAWT', static_cast<const char*>(nullptr), &size), nullptr);
    EXPECT_EQ(size, 77u);
    EXPECT_FALSE(resources.HasResource('RAWT', "")); // a nameless one is not found by ""
    EXPECT_FALSE(resources.HasResource('XXXX', 1));
}

TEST(Resources, InfoByIndexTypeIdAndName)
{
    BResources resources;
    std::vector<int32> rawIds;
    int32 id;
    const char* name;
    size_t length;
    // The index counts within one type, and the first index past the end returns false and stops
    // the loop.
    for (int32 i = 0; resources.GetResourceInfo('RAWT', i, &id, &name, &length); i++)
        rawIds.push_back(id);
    EXPECT_EQ(rawIds, (std::vector<int32>{7, 8, 9}));

    ASSERT_TRUE(resources.GetResourceInfo('ICON', 101, &name, &length));
    EXPECT_STREQ(name, "icon");
    EXPECT_EQ(length, 7u);
    ASSERT_TRUE(resources.GetResourceInfo('APPF', "BEOS:APP_FLAGS", &id, &length));
    EXPECT_EQ(id, 1);
    EXPECT_EQ(length, 4u);

    int32 count = 0;
    type_code type;
    // Without a type the index runs over the resources of all types.
    while (resources.GetResourceInfo(count, &type, &id, &name, &length))
        count++;
    // The five cases of the first test and the nameless RAWT 8.
    EXPECT_EQ(count, 6);
    EXPECT_FALSE(resources.GetResourceInfo(-1, &type, &id, &name, &length));
    EXPECT_FALSE(resources.GetResourceInfo('RAWT', -1, &id, &name, &length));
}

// The compiler refuses broken sources with a message and leaves its output alone.
TEST(ResourceCompiler, RefusesMalformedSources)
{
    // Each source breaks one rule. Among them are an id of 4294967296 (2 to the 32nd, too big for
    // 32 bits), a "bytes" value of odd length and one that is not hexadecimal; the last two repeat
    // a type with the same id, then a type with the same name.
    const char* sources[] = {
        "not json",
        "[]",
        R"({"resources": {}})",
        R"({"resources": [5]})",
        R"({"resources": [{"type": "ABC", "id": 1, "string": "x"}]})",
        R"({"resources": [{"type": "ABCD", "string": "x"}]})",
        R"({"resources": [{"type": "ABCD", "id": 1.5, "string": "x"}]})",
        R"({"resources": [{"type": "ABCD", "id": 4294967296, "string": "x"}]})",
        R"({"resources": [{"type": "ABCD", "id": 1}]})",
        R"({"resources": [{"type": "ABCD", "id": 1, "string": "x", "int32": 2}]})",
        R"({"resources": [{"type": "ABCD", "id": 1, "bytes": "abc"}]})",
        R"({"resources": [{"type": "ABCD", "id": 1, "bytes": "zz"}]})",
        R"({"resources": [{"type": "ABCD", "id": 1, "file": "missing.bin"}]})",
        R"({"resources": [{"type": "ABCD", "id": 1, "int32": 99999999999}]})",
        R"({"resources": [{"type": "ABCD", "id": 1, "string": "a"},
                          {"type": "ABCD", "id": 1, "string": "b"}]})",
        R"({"resources": [{"type": "ABCD", "id": 1, "name": "n", "string": "a"},
                          {"type": "ABCD", "id": 2, "name": "n", "string": "b"}]})",
    };
    TempFolder folder;
    // The output exists beforehand, so any write by a refused run would show.
    std::string output = folder.Write("out.cpp", "untouched");
    std::string tool = std::string(MORVALEN_BINARY_DIR) + "/platform/tools/rescomp/rescomp";
    for (const char* source : sources) {
        SCOPED_TRACE(source);
        std::string input = folder.Write("bad.rsrc.json", source);
        // The list must end with a null pointer. posix_spawn takes non-const strings, hence the
        // cast below.
        const char* argv[] = {tool.c_str(), "-o", output.c_str(), input.c_str(), nullptr};
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        // Descriptor 2 is standard error: the refusals are expected and their messages would only
        // clutter the test's output.
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        pid_t pid;
        ASSERT_EQ(
            posix_spawn(&pid, tool.c_str(), &actions, nullptr, const_cast<char**>(argv), environ),
            0);
        posix_spawn_file_actions_destroy(&actions);
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        // A tool killed by a signal has no exit status, so a crash does not pass as a refusal.
        // Asking for exactly 1 also rules out 127, which a child reports when the program could
        // not be run.
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 1);
        EXPECT_EQ(read_whole_file(output), "untouched");
    }
}

} // namespace
