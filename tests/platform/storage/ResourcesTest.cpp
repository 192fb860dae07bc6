// The test embeds resources/ of this folder (see CMakeLists.txt).
#include <Resources.h>

#include <cstring>
#include <string>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <gtest/gtest.h>

#include <Message.h>
#include <TypeConstants.h>

#include "tests/support/TempFolder.h"

// Handed to posix_spawn so that the compiler runs with the test's environment.
extern char** environ;

namespace
{

// The length is given, so zero bytes inside the data are compared too instead of ending the
// string.
std::string bytes_of(const void* data, size_t size)
{
    return std::string(static_cast<const char*>(data), size);
}

TEST(Resources, LoadByIdAndByName)
{
    BResources resources;
    // The explicit lengths keep the zero bytes: 22 characters of the signature plus its terminator
    // make 23. The terminator of that string is thus stored and counted in its size.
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
        // A value no case expects, so a call that leaves the size unwritten is noticed, above all
        // for the empty resource, whose size must become 0.
        size_t size = 12345;
        const void* byId = resources.LoadResource(c.type, c.id, &size);
        // Holds for the empty resource too: a null pointer means not found, not zero length.
        ASSERT_NE(byId, nullptr);
        EXPECT_EQ(bytes_of(byId, size), c.bytes);
        size = 12345;
        const void* byName = resources.LoadResource(c.type, c.name, &size);
        // Comparing the pointers shows that both lookups reach the same stored bytes, not merely
        // equal ones.
        EXPECT_EQ(byName, byId);
        EXPECT_EQ(size, c.bytes.size());
        EXPECT_TRUE(resources.HasResource(c.type, c.id));
        EXPECT_TRUE(resources.HasResource(c.type, c.name));
    }
    size_t size = 0;
    // Id 8 has no name and so has no row in the table above. Comparing it as a C string relies on
    // a stored terminator.
    EXPECT_NE(resources.LoadResource('RAWT', 8, &size), nullptr);
    EXPECT_STREQ(static_cast<const char*>(resources.LoadResource('RAWT', 8, &size)), "nameless");
}

TEST(Resources, MissingResourcesAreNotFound)
{
    BResources resources;
    // Failed lookups must leave the size alone, which the check for 77 after the four misses
    // shows.
    size_t size = 77;
    EXPECT_EQ(resources.LoadResource('MIMS', 2, &size), nullptr);
    EXPECT_EQ(resources.LoadResource('RAWT', 1, &size), nullptr); // id of another type
    // The name exists, but under 'MIMS': type and name must match together.
    EXPECT_EQ(resources.LoadResource('RAWT', "BEOS:APP_SIG", &size), nullptr);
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
    // Here the number is an index among the resources of one type, starting at 0; the loop ends at
    // the first index that has none.
    for (int32 i = 0; resources.GetResourceInfo('RAWT', i, &id, &name, &length); i++)
        rawIds.push_back(id);
    EXPECT_EQ(rawIds, (std::vector<int32>{7, 8, 9}));

    // The third argument decides the overload: with &name there instead of &id, 101 is taken as an
    // id, not as an index.
    ASSERT_TRUE(resources.GetResourceInfo('ICON', 101, &name, &length));
    EXPECT_STREQ(name, "icon");
    EXPECT_EQ(length, 7u);
    ASSERT_TRUE(resources.GetResourceInfo('APPF', "BEOS:APP_FLAGS", &id, &length));
    EXPECT_EQ(id, 1);
    EXPECT_EQ(length, 4u);

    // Without a type the index runs over all embedded resources, so adding one changes the
    // expected 7: one each of MIMS, APPF, ICON and ARCV and three of RAWT.
    int32 count = 0;
    type_code type;
    while (resources.GetResourceInfo(count, &type, &id, &name, &length))
        count++;
    EXPECT_EQ(count, 7);
    // Negative indexes are refused, not counted from the end.
    EXPECT_FALSE(resources.GetResourceInfo(-1, &type, &id, &name, &length));
    EXPECT_FALSE(resources.GetResourceInfo('RAWT', -1, &id, &name, &length));
}

// A message resource is stored flattened, nested messages included.
TEST(Resources, MessagesAreStoredFlattened)
{
    BResources resources;
    size_t size = 0;
    const void* data = resources.LoadResource('ARCV', "LayoutRsrc", &size);
    ASSERT_NE(data, nullptr);
    BMessage layout;
    ASSERT_EQ(layout.Unflatten(static_cast<const char*>(data), size), B_OK);
    EXPECT_EQ(layout.what, static_cast<uint32>('layt'));
    const char* s = nullptr;
    EXPECT_EQ(layout.FindString("class", &s), B_OK);
    EXPECT_STREQ(s, "BView");
    BRect frame;
    EXPECT_EQ(layout.FindRect("_frame", &frame), B_OK);
    EXPECT_EQ(frame, BRect(0, 0, 420, 180));
    uint32 flags = 0;
    EXPECT_EQ(layout.FindUInt32("_flags", &flags), B_OK);
    // Has the top bit set, so it does not fit an int32: the field has to be kept unsigned.
    EXPECT_EQ(flags, 0xf0000000u);
    int32 id = 0;
    EXPECT_EQ(layout.FindInt32("ID", &id), B_OK);
    EXPECT_EQ(id, 10);
    float fsize = 0;
    EXPECT_EQ(layout.FindFloat("designfsize", &fsize), B_OK);
    EXPECT_EQ(fsize, 10.0f);
    bool drawing = false;
    EXPECT_EQ(layout.FindBool("drawing", &drawing), B_OK);
    EXPECT_TRUE(drawing);
    rgb_color color{};
    EXPECT_EQ(layout.FindColor("_color", &color), B_OK);
    EXPECT_EQ(color, (rgb_color{216, 216, 216, 255}));
    BPoint origin;
    EXPECT_EQ(layout.FindPoint("_origin", &origin), B_OK);
    EXPECT_EQ(origin, BPoint(1.5f, -2));
    const void* blob = nullptr;
    ssize_t blobSize = 0;
    ASSERT_EQ(layout.FindData("blob", 'BLOB', &blob, &blobSize), B_OK);
    EXPECT_EQ(bytes_of(blob, blobSize), "\xca\xfe");

    // Both children are values of the one field "_views", and the index gives their stored order;
    // index 2 is past the last.
    const char* names[] = {"OK", "Cancel"};
    for (int32 i = 0; i < 2; i++) {
        BMessage child;
        ASSERT_EQ(layout.FindMessage("_views", i, &child), B_OK);
        EXPECT_EQ(child.what, 0u);
        EXPECT_EQ(child.FindString("_name", &s), B_OK);
        EXPECT_STREQ(s, names[i]);
    }
    BMessage none;
    EXPECT_NE(layout.FindMessage("_views", 2, &none), B_OK);
}

// The compiler refuses broken sources with a message and leaves its output alone.
TEST(ResourceCompiler, RefusesMalformedSources)
{
    // Several sources go past a limit: 4294967296 is 2^32 and does not fit 32 bits, 128 is one
    // above the int8 maximum of 127, -1 is below the uint32 range, and 99999999999 exceeds the
    // int32 maximum of 2147483647. Two others repeat a pair that has to be unique, type with id or
    // type with name.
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
        R"({"resources": [{"type": "ABCD", "id": 1, "message": 5}]})",
        R"({"resources": [{"type": "ABCD", "id": 1, "message": {"fields": 5}}]})",
        R"({"resources": [{"type": "ABCD", "id": 1, "message": {"fields": [
            {"name": "x", "type": "colour", "value": 1}]}}]})",
        R"({"resources": [{"type": "ABCD", "id": 1, "message": {"fields": [
            {"name": "x", "type": "int8", "value": 128}]}}]})",
        R"({"resources": [{"type": "ABCD", "id": 1, "message": {"fields": [
            {"name": "x", "type": "uint32", "value": -1}]}}]})",
        R"({"resources": [{"type": "ABCD", "id": 1, "message": {"fields": [
            {"name": "x", "type": "rect", "value": [1, 2, 3]}]}}]})",
        R"({"resources": [{"type": "ABCD", "id": 1, "message": {"fields": [
            {"name": "x", "type": "string", "value": "a", "values": ["b"]}]}}]})",
        R"({"resources": [{"type": "ABCD", "id": 1, "message": {"fields": [
            {"name": "x", "type": "string", "values": []}]}}]})",
        R"({"resources": [{"type": "ABCD", "id": 1, "message": {"fields": [
            {"name": "", "type": "string", "value": "a"}]}}]})",
        R"({"resources": [{"type": "ABCD", "id": 1, "message": {"fields": [
            {"name": "x", "type": "bool", "value": 1}]}}]})",
        R"({"resources": [{"type": "ABCD", "id": 1, "message": {"fields": [
            {"name": "x", "type": "string", "value": "a"},
            {"name": "x", "type": "int32", "value": 1}]}}]})",
    };
    TempFolder folder;
    // Filled beforehand, so that a run which truncates or rewrites its output before finding the
    // error is caught.
    std::string output = folder.Write("out.cpp", "untouched");
    std::string tool = std::string(MORVALEN_BINARY_DIR) + "/platform/tools/rescomp/rescomp";
    for (const char* source : sources) {
        SCOPED_TRACE(source);
        std::string input = folder.Write("bad.rsrc.json", source);
        const char* argv[] = {tool.c_str(), "-o", output.c_str(), input.c_str(), nullptr};
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        // Only the error stream is silenced: a message for each refused source would otherwise
        // fill the test's output.
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        pid_t pid;
        // posix_spawn returns the error number itself, so 0 is success. Its signature takes char*
        // pointers, hence the cast.
        ASSERT_EQ(
            posix_spawn(&pid, tool.c_str(), &actions, nullptr, const_cast<char**>(argv), environ),
            0);
        posix_spawn_file_actions_destroy(&actions);
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        // A crash ends by a signal and must not pass for a refusal; the exit status has meaning
        // only after a normal exit.
        ASSERT_TRUE(WIFEXITED(status));
        // Exactly 1, because a child that could not start the tool may exit with 127 instead.
        EXPECT_EQ(WEXITSTATUS(status), 1);
        EXPECT_EQ(read_whole_file(output), "untouched");
    }
}

} // namespace
