/*
 * Checks how a BFile opens, reads, writes and resizes regular files. Each test works in a
 * temporary folder and compares return values with what is really on disk, read back through
 * read_whole_file. The open mode decides both what happens to an existing file and which later
 * calls are refused. Reads and writes either use and move the file's position or take an explicit
 * offset and leave it alone.
 */
#include <File.h>

#include <cstring>
#include <string>

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <Entry.h>

#include "tests/support/TempFolder.h"

namespace
{

TEST(File, OpenModes)
{
    // Creating without erasing overwrites in place from offset 0: one byte "N" over "old" gives
    // "Nld", while erasing first gives "N" and opening at the end gives "old+".
    struct Case {
        const char* what;
        uint32 mode;
        bool existing; // "old" is there before
        status_t status;
        const char* written;    // written at once when opened, or null
        const char* afterwards; // the file's content after closing, or null when absent
    } cases[] = {
        {"read a missing file", B_READ_ONLY, false, B_ENTRY_NOT_FOUND, nullptr, nullptr},
        {"write a missing file", B_WRITE_ONLY, false, B_ENTRY_NOT_FOUND, nullptr, nullptr},
        {"create", B_WRITE_ONLY | B_CREATE_FILE, false, B_OK, "new", "new"},
        {"create keeps what is there", B_WRITE_ONLY | B_CREATE_FILE, true, B_OK, "N", "Nld"},
        {"erase", B_WRITE_ONLY | B_CREATE_FILE | B_ERASE_FILE, true, B_OK, "N", "N"},
        {"fail if exists", B_WRITE_ONLY | B_CREATE_FILE | B_FAIL_IF_EXISTS, true, B_FILE_EXISTS,
         nullptr, "old"},
        {"fail if exists, absent", B_READ_WRITE | B_CREATE_FILE | B_FAIL_IF_EXISTS, false, B_OK,
         "x", "x"},
        {"append", B_WRITE_ONLY | B_OPEN_AT_END, true, B_OK, "+", "old+"},
        {"erase is ignored read-only", B_READ_ONLY | B_ERASE_FILE, true, B_OK, nullptr, "old"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh folder per case, so no file is left over from the case before.
        TempFolder folder;
        std::string path = folder / "f";
        if (c.existing)
            folder.Write("f", "old");
        {
            // The inner block closes the file before its content is read back.
            BFile file(path.c_str(), c.mode);
            ASSERT_EQ(file.InitCheck(), c.status);
            if (c.written != nullptr) {
                EXPECT_EQ(file.Write(c.written, strlen(c.written)),
                          static_cast<ssize_t>(strlen(c.written)));
            }
        }
        if (c.afterwards == nullptr) {
            EXPECT_FALSE(BEntry(path.c_str()).Exists());
        } else {
            EXPECT_EQ(read_whole_file(path), c.afterwards);
        }
    }
}

TEST(File, OnlyRegularFilesOpen)
{
    TempFolder folder;
    mkdir((folder / "dir").c_str(), 0755);
    mkfifo((folder / "fifo").c_str(), 0644);
    // A FIFO nobody writes to must not hold the caller.
    EXPECT_EQ(BFile((folder / "fifo").c_str(), B_READ_ONLY).InitCheck(), B_BAD_TYPE);
    // POSIX open would accept a folder for reading, so this status depends on a check of the
    // file's type.
    EXPECT_EQ(BFile((folder / "dir").c_str(), B_READ_ONLY).InitCheck(), B_IS_A_DIRECTORY);
    EXPECT_EQ(BFile((folder / "dir").c_str(), B_READ_WRITE).InitCheck(), B_IS_A_DIRECTORY);
}

TEST(File, AccessModeIsEnforced)
{
    TempFolder folder;
    std::string path = folder.Write("f", "abc");
    char buffer[4];
    BFile reader(path.c_str(), B_READ_ONLY);
    EXPECT_TRUE(reader.IsReadable());
    EXPECT_FALSE(reader.IsWritable());
    EXPECT_LT(reader.Write("x", 1), 0);
    EXPECT_NE(reader.SetSize(0), B_OK);
    BFile writer(path.c_str(), B_WRITE_ONLY);
    EXPECT_LT(writer.Read(buffer, 1), 0);
    EXPECT_LT(writer.ReadAt(0, buffer, 1), 0);
    // The refused writes and the refused SetSize left no trace.
    EXPECT_EQ(read_whole_file(path), "abc");

    BFile unset;
    EXPECT_EQ(unset.Read(buffer, 1), B_NO_INIT);
    off_t size;
    EXPECT_EQ(unset.GetSize(&size), B_NO_INIT);
}

TEST(File, PositionIO)
{
    TempFolder folder;
    BFile file((folder / "f").c_str(), B_READ_WRITE | B_CREATE_FILE);
    ASSERT_EQ(file.InitCheck(), B_OK);
    EXPECT_EQ(file.Write("hello world", 11), 11);
    EXPECT_EQ(file.Position(), 11);
    EXPECT_EQ(file.WriteAt(0, "J", 1), 1);
    EXPECT_EQ(file.Position(), 11); // WriteAt leaves the position

    char buffer[16] = {};
    // Asks for 16 bytes from offset 6 of "Jello world", which is 11 bytes long, and gets the 5
    // that are left. The zeroed buffer supplies the terminator.
    EXPECT_EQ(file.ReadAt(6, buffer, sizeof buffer), 5);
    EXPECT_STREQ(buffer, "world");
    // The position goes 11 - 5 = 6 here, to 9 after reading three bytes, and to 10 with the
    // relative seek.
    EXPECT_EQ(file.Seek(-5, B_SEEK_END), 6);
    memset(buffer, 0, sizeof buffer);
    EXPECT_EQ(file.Read(buffer, 3), 3);
    EXPECT_STREQ(buffer, "wor");
    EXPECT_EQ(file.Seek(1, B_SEEK_CUR), 10);
    EXPECT_LT(file.Seek(-1, B_SEEK_SET), 0);
    EXPECT_LT(file.Seek(0, 99), 0);

    off_t size = 0;
    EXPECT_EQ(file.GetSize(&size), B_OK);
    EXPECT_EQ(size, 11);
    // Shrinking cuts the tail: "Jello world" becomes "Jello".
    EXPECT_EQ(file.SetSize(5), B_OK);
    EXPECT_EQ(file.GetSize(&size), B_OK);
    EXPECT_EQ(size, 5);
    EXPECT_EQ(file.ReadAt(0, buffer, sizeof buffer), 5);
    EXPECT_EQ(std::string(buffer, 5), "Jello");
    // Reading past the end is not an error and gives 0 bytes; a negative offset is an error.
    EXPECT_EQ(file.ReadAt(100, buffer, 1), 0);
    EXPECT_LT(file.ReadAt(-1, buffer, 1), 0);
    EXPECT_EQ(file.Sync(), B_OK);
}

TEST(File, OpensThroughEntriesRefsAndLinks)
{
    TempFolder folder;
    folder.Write("target", "through");
    symlink("target", (folder / "link").c_str());
    // The entry and the ref name the link itself; opening the file follows it to the target.
    BEntry entry((folder / "link").c_str());
    entry_ref ref;
    ASSERT_EQ(entry.GetRef(&ref), B_OK);
    for (BFile* file : {new BFile(&entry, B_READ_ONLY), new BFile(&ref, B_READ_ONLY)}) {
        char buffer[8] = {};
        // Non-fatal checks here, so that the delete below is reached even after a failure.
        EXPECT_EQ(file->Read(buffer, 7), 7);
        EXPECT_STREQ(buffer, "through");
        delete file;
    }
}

} // namespace
