/*
 * Checks that a growing memory buffer and a fixed one owned by the caller act as seekable streams,
 * whose reads stop at the end and whose invalid requests return negative values.
 */
#include <DataIO.h>

#include <cstring>

#include <gtest/gtest.h>

TEST(MallocIO, WritesGrowAndReadBack)
{
    BMallocIO io;
    ASSERT_EQ(io.Write("hello", 5), 5);
    ASSERT_EQ(io.WriteAt(8, "x", 1), 1);   // leaves a zeroed gap
    off_t size = 0;
    io.GetSize(&size);
    // Offset 8 plus one byte; the gap covers offsets 5 to 7.
    EXPECT_EQ(size, 9);
    char buffer[16] = {};
    EXPECT_EQ(io.ReadAt(0, buffer, sizeof buffer), 9);
    EXPECT_EQ(memcmp(buffer, "hello\0\0\0x", 9), 0);
    EXPECT_EQ(io.Position(), 5);
}

TEST(MallocIO, SeeksAreCheckedAndReadsPastEndGiveNothing)
{
    BMallocIO io;
    io.Write("abc", 3);
    EXPECT_EQ(io.Seek(-1, B_SEEK_END), 2);
    // A refused seek leaves the position at 2, where 3 - 1 had put it.
    EXPECT_LT(io.Seek(-10, B_SEEK_CUR), 0);
    EXPECT_EQ(io.Position(), 2);
    char c;
    EXPECT_EQ(io.ReadAt(3, &c, 1), 0);
    EXPECT_LT(io.ReadAt(-1, &c, 1), 0);
}

TEST(MemoryIO, ReadOnlyBufferRefusesWritesAndStaysInside)
{
    const char data[] = "0123";
    // The const pointer selects the read-only form, and the size 4 leaves out the terminator.
    BMemoryIO ro(static_cast<const void*>(data), 4);
    EXPECT_LT(ro.Write("x", 1), 0);
    char buffer[8];
    EXPECT_EQ(ro.ReadAt(2, buffer, 8), 2);

    char storage[4] = {};
    BMemoryIO rw(storage, sizeof storage);
    EXPECT_EQ(rw.WriteAt(2, "abcd", 4), 2);   // never past the caller's buffer
    EXPECT_EQ(storage[3], 'b');
}
