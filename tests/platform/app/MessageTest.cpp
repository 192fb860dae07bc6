/*
 * Checks that BMessage stores typed fields, reports failed lookups precisely, and survives
 * flattening to bytes and back. A sample message holding many field types feeds most round trips,
 * and two messages count as equal when their ordered lists of name, type and bytes match.
 * Malformed input comes from a small byte writer that can state sizes and counts that are untrue,
 * and from seeded random noise and bit flips. Refused input must leave the message empty, and
 * accepted input must flatten to something that reads back the same.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include <DataIO.h>
#include <Message.h>
#include <String.h>

namespace
{

// Every item of every field, as (name, type, bytes), in order.
struct Item {
    std::string name;
    type_code type;
    std::string bytes;
    // Memberwise equality lets whole item lists be compared with one EXPECT_EQ, so a change in
    // order fails as surely as a change in bytes.
    bool operator==(const Item&) const = default;
};

// Walks the fields by index until GetInfo stops returning B_OK, then fetches every item of each
// field. It goes through the untyped FindData, so the comparison covers raw bytes and needs no
// knowledge of the types.
std::vector<Item> contentOf(const BMessage& message)
{
    std::vector<Item> items;
    const char* name = nullptr;
    type_code type = 0;
    int32 count = 0;
    for (int32 i = 0; message.GetInfo(B_ANY_TYPE, i, &name, &type, &count) == B_OK; i++) {
        for (int32 j = 0; j < count; j++) {
            const void* data = nullptr;
            ssize_t size = 0;
            EXPECT_EQ(message.FindData(name, type, j, &data, &size), B_OK);
            // The explicit size keeps NUL bytes inside the data and the NUL that ends a string
            // item; building from the pointer alone would cut the item short.
            items.push_back({name, type, std::string(static_cast<const char*>(data), size)});
        }
    }
    return items;
}

// The buffer is sized by FlattenedSize before Flatten fills it, so the two must agree on the
// length. A failure is only recorded, since ASSERT macros cannot be used in a function that
// returns a value.
std::vector<char> flatten(const BMessage& message)
{
    std::vector<char> bytes(message.FlattenedSize());
    EXPECT_EQ(message.Flatten(bytes.data(), bytes.size()), B_OK);
    return bytes;
}

// The path has non-ASCII characters and the name has a space, so a round trip also shows that text
// is carried byte for byte.
entry_ref sampleRef()
{
    return entry_ref(7, 1234, "/home/user/Pictures/日本", "photo 01.jpg");
}

// One field of each type the program uses, some with several items.
BMessage everyType()
{
    // This message is local, so the field added from it below has to stay valid after the function
    // returns.
    BMessage inner('innr');
    inner.AddString("label", "inner");
    inner.AddInt32("depth", 1);

    BMessage m('test');
    // Three ways to pass a string go into one field: C string, std::string and BString. The empty
    // last item must still count as an item.
    m.AddString("string", "first");
    m.AddString("string", std::string("second, ünïcode"));
    m.AddString("string", BString(""));
    m.AddBool("bool", true);
    m.AddBool("bool", false);
    m.AddInt8("int8", -8);
    m.AddUInt8("uint8", 200);
    m.AddInt16("int16", -1600);
    m.AddUInt16("uint16", 60000);
    m.AddInt32("int32", -320000);
    // The largest int32, next to a negative item, covers both ends of the sign handling.
    m.AddInt32("int32", 0x7fffffff);
    m.AddUInt32("uint32", 0xfedcba98u);
    m.AddInt64("int64", -6400000000LL);
    m.AddUInt64("uint64", 0xfedcba9876543210ull);
    m.AddFloat("float", 1.5f);
    m.AddDouble("double", -2.25e100);
    m.AddRect("rect", BRect(1.5f, 2, 639, 479));
    m.AddPoint("point", BPoint(-3, 4.25f));
    m.AddColor("color", rgb_color{10, 20, 30, 40});
    const entry_ref ref = sampleRef();
    m.AddRef("refs", &ref);
    m.AddRef("refs", &ref);
    m.AddMessage("message", &inner);
    const char raw[4] = {1, 2, 3, 4};
    m.AddData("ClBG", B_RAW_TYPE, raw, sizeof(raw));
    // The last argument is false because the two items differ in size, 3 and 0 bytes, while a
    // field marked as fixed needs items of equal size.
    m.AddData("custom", 'cust', "abc", 3, false);
    m.AddData("custom", 'cust', "", 0, false);
    return m;
}

// Reads the sample back through the typed lookups. Calls without an index return item 0; the
// indexed ones prove that later items of the same name are reachable.
TEST(MessageFields, ValuesComeBackAsAdded)
{
    BMessage m = everyType();
    const char* s = nullptr;
    std::string str;
    BString bstr;
    ASSERT_EQ(m.FindString("string", &s), B_OK);
    EXPECT_STREQ(s, "first");
    ASSERT_EQ(m.FindString("string", 1, &str), B_OK);
    EXPECT_EQ(str, "second, ünïcode");
    // An empty string is a found value, so the status is B_OK and not a lookup error.
    ASSERT_EQ(m.FindString("string", 2, &bstr), B_OK);
    EXPECT_TRUE(bstr.IsEmpty());
    bool b = false;
    EXPECT_EQ(m.FindBool("bool", &b), B_OK);
    EXPECT_TRUE(b);
    int8 i8;
    uint8 u8;
    int16 i16;
    uint16 u16;
    int32 i32;
    uint32 u32;
    int64 i64;
    uint64 u64;
    float f;
    double d;
    EXPECT_EQ(m.FindInt8("int8", &i8), B_OK);
    EXPECT_EQ(i8, -8);
    EXPECT_EQ(m.FindUInt8("uint8", &u8), B_OK);
    EXPECT_EQ(u8, 200);
    EXPECT_EQ(m.FindInt16("int16", &i16), B_OK);
    EXPECT_EQ(i16, -1600);
    EXPECT_EQ(m.FindUInt16("uint16", &u16), B_OK);
    EXPECT_EQ(u16, 60000);
    // Index 1 is the second int32 added, 0x7fffffff; index 0 would give -320000.
    EXPECT_EQ(m.FindInt32("int32", 1, &i32), B_OK);
    EXPECT_EQ(i32, 0x7fffffff);
    EXPECT_EQ(m.FindUInt32("uint32", &u32), B_OK);
    EXPECT_EQ(u32, 0xfedcba98u);
    EXPECT_EQ(m.FindInt64("int64", &i64), B_OK);
    EXPECT_EQ(i64, -6400000000LL);
    EXPECT_EQ(m.FindUInt64("uint64", &u64), B_OK);
    EXPECT_EQ(u64, 0xfedcba9876543210ull);
    EXPECT_EQ(m.FindFloat("float", &f), B_OK);
    EXPECT_EQ(f, 1.5f);
    EXPECT_EQ(m.FindDouble("double", &d), B_OK);
    EXPECT_EQ(d, -2.25e100);
    BRect r;
    EXPECT_EQ(m.FindRect("rect", &r), B_OK);
    EXPECT_EQ(r, BRect(1.5f, 2, 639, 479));
    BPoint p;
    EXPECT_EQ(m.FindPoint("point", &p), B_OK);
    EXPECT_EQ(p, BPoint(-3, 4.25f));
    rgb_color c{};
    EXPECT_EQ(m.FindColor("color", &c), B_OK);
    // The first and last channels are enough to notice a reversed or shifted colour.
    EXPECT_EQ(c.red, 10);
    EXPECT_EQ(c.alpha, 40);
    entry_ref ref;
    EXPECT_EQ(m.FindRef("refs", 1, &ref), B_OK);
    EXPECT_EQ(ref, sampleRef());
    BMessage inner;
    EXPECT_EQ(m.FindMessage("message", &inner), B_OK);
    EXPECT_EQ(inner.what, uint32('innr'));
    EXPECT_STREQ(inner.GetString("label"), "inner");
    const void* data = nullptr;
    ssize_t size = 0;
    EXPECT_EQ(m.FindData("ClBG", B_RAW_TYPE, &data, &size), B_OK);
    ASSERT_EQ(size, 4);
    EXPECT_EQ(std::memcmp(data, "\x01\x02\x03\x04", 4), 0);
}

// Each failure has its own status: an unknown or null name, an index outside the items, or a field
// of another type. Callers can preset a default, since a failed lookup must not write to the
// destination.
TEST(MessageFields, FailedLookupsSayWhyAndLeaveTheDestination)
{
    BMessage m('look');
    m.AddInt32("n", 5);
    struct Case {
        const char* name;
        int32 index;
        status_t expected;
    } cases[] = {
        {"n", 0, B_OK},
        {"n", 1, B_BAD_INDEX},
        {"n", -1, B_BAD_INDEX},
        {"missing", 0, B_NAME_NOT_FOUND},
        {nullptr, 0, B_NAME_NOT_FOUND},
    };
    for (const Case& c : cases) {
        // The preset 99 differs from the stored 5, so both an unwanted write and a missing one
        // show up.
        int32 value = 99;
        EXPECT_EQ(m.FindInt32(c.name, c.index, &value), c.expected) << (c.name ? c.name : "null");
        EXPECT_EQ(value, c.expected == B_OK ? 5 : 99);
    }
    float f = 9;
    EXPECT_EQ(m.FindFloat("n", &f), B_BAD_TYPE);
    EXPECT_EQ(f, 9);
    // A name keeps its type.
    EXPECT_EQ(m.AddString("n", "text"), B_BAD_TYPE);
    // Replacing follows the same rule as adding: an int32 field cannot turn into a string field.
    EXPECT_EQ(m.ReplaceString("n", "text"), B_BAD_TYPE);
    // Known sizes are enforced.
    EXPECT_EQ(m.AddData("n", B_INT32_TYPE, "abc", 3), B_BAD_VALUE);
    EXPECT_EQ(m.AddData("s", B_STRING_TYPE, "abc", 3), B_BAD_VALUE); // no NUL
    // A field needs a name, so an empty one is refused even though the data is valid.
    EXPECT_EQ(m.AddData("", B_RAW_TYPE, "abc", 3), B_BAD_VALUE);
    // The refused adds and replacement above left the field as it was, so the stored 5 wins over
    // the default -1.
    EXPECT_EQ(m.GetInt32("n", -1), 5);
    EXPECT_EQ(m.GetInt32("missing", -1), -1);
}

TEST(MessageFields, InfoReplaceRemoveAndCopy)
{
    BMessage m = everyType();
    // Names are counted, not items: the 19 fields hold 25 items, and the three strings count once.
    EXPECT_EQ(m.CountNames(), 19);
    EXPECT_EQ(m.CountNames(B_STRING_TYPE), 1);
    EXPECT_EQ(m.CountNames(B_INT32_TYPE), 1);

    // GetInfo by type and index walks the fields of that type in order.
    BMessage byType;
    // The message serves as its own content here, since only names, types and counts are checked
    // below.
    byType.AddMessage("a", &byType);
    byType.AddInt32("x", 1);
    byType.AddMessage("b", &byType);
    byType.AddMessage("b", &byType);
    const char* name = nullptr;
    type_code type = 0;
    int32 count = 0;
    // The index counts message fields only: "a" is 0 and "b" is 1, although "x" was added between
    // them. The two items of "b" share one index and show up in the count.
    ASSERT_EQ(byType.GetInfo(B_MESSAGE_TYPE, 1, &name, &type, &count), B_OK);
    EXPECT_STREQ(name, "b");
    EXPECT_EQ(type, B_MESSAGE_TYPE);
    EXPECT_EQ(count, 2);
    // There are fields of this type but no third one, hence B_BAD_INDEX. The next line asks for a
    // type that no field has, which gives B_BAD_TYPE instead.
    EXPECT_EQ(byType.GetInfo(B_MESSAGE_TYPE, 2, &name, &type), B_BAD_INDEX);
    EXPECT_EQ(byType.GetInfo(B_RECT_TYPE, 0, &name, &type), B_BAD_TYPE);
    bool fixed = false;
    EXPECT_EQ(byType.GetInfo("x", &type, &fixed), B_OK);
    EXPECT_TRUE(fixed);

    // All edits go to the copy, so that the comparison near the end can show that the two messages
    // share no changeable data.
    BMessage copy(m);
    EXPECT_EQ(copy.ReplaceInt32("int32", 1, 7), B_OK);
    EXPECT_EQ(copy.ReplaceString("string", 2, "now set"), B_OK);
    EXPECT_EQ(copy.ReplaceInt32("int32", 2, 7), B_BAD_INDEX);
    // Removing item 0 moves the later ones down, so "second, ünïcode" becomes the first string.
    // The replacement at index 2 has to come before this, while that index still exists.
    EXPECT_EQ(copy.RemoveData("string", 0), B_OK);
    EXPECT_EQ(copy.RemoveName("double"), B_OK);
    EXPECT_EQ(copy.RemoveName("double"), B_NAME_NOT_FOUND);
    EXPECT_EQ(copy.GetInt32("int32", 0), -320000);
    int32 replaced = 0;
    copy.FindInt32("int32", 1, &replaced);
    EXPECT_EQ(replaced, 7);
    EXPECT_STREQ(copy.GetString("string"), "second, ünïcode");
    EXPECT_FALSE(copy.HasDouble("double"));
    EXPECT_TRUE(copy.HasFloat("float"));

    // The original did not change.
    EXPECT_EQ(contentOf(m), contentOf(everyType()));
    // Emptying drops the fields but keeps the what code.
    m.MakeEmpty();
    EXPECT_TRUE(m.IsEmpty());
    EXPECT_EQ(m.what, uint32('test'));
}

// FindString hands out a pointer into the message. Code may hold it while other fields come and
// go, so storage for one field must not move when the list of fields grows or shrinks.
TEST(MessageFields, StringPointersSurviveAddsToOtherFields)
{
    BMessage m;
    m.AddString("keep", "stable");
    const char* kept = nullptr;
    ASSERT_EQ(m.FindString("keep", &kept), B_OK);
    // Many adds make it likely that a growing container reallocates, which would expose a string
    // that moves along with its field.
    for (int i = 0; i < 200; i++)
        m.AddInt32(("n" + std::to_string(i)).c_str(), i);
    m.RemoveName("n0");
    EXPECT_STREQ(kept, "stable");
}

// Sends the sample through both flattening paths, a memory buffer and a stream, and expects the
// same content from each.
TEST(MessageFlattening, EveryFieldTypeSurvivesBufferAndStream)
{
    const BMessage original = everyType();
    const std::vector<char> bytes = flatten(original);
    ASSERT_EQ(bytes.size(), size_t(original.FlattenedSize()));
    EXPECT_EQ(std::memcmp(bytes.data(), "MVMG", 4), 0);

    BMessage fromBuffer;
    ASSERT_EQ(fromBuffer.Unflatten(bytes.data(), bytes.size()), B_OK);
    EXPECT_EQ(fromBuffer.what, original.what);
    EXPECT_EQ(contentOf(fromBuffer), contentOf(original));

    BMallocIO stream;
    ssize_t written = 0;
    ASSERT_EQ(original.Flatten(&stream, &written), B_OK);
    EXPECT_EQ(written, original.FlattenedSize());
    // Writing leaves the position at the end, so the stream must be rewound before it can be read.
    stream.Seek(0, B_SEEK_SET);
    BMessage fromStream;
    ASSERT_EQ(fromStream.Unflatten(&stream), B_OK);
    EXPECT_EQ(contentOf(fromStream), contentOf(original));

    // Typed lookups work on the unflattened copy, and its flattened form is
    // the same bytes.
    entry_ref ref;
    EXPECT_EQ(fromStream.FindRef("refs", &ref), B_OK);
    EXPECT_EQ(ref, sampleRef());
    // Equal bytes are stricter than equal content: field order, flags and layout must come out the
    // same after a round trip.
    EXPECT_EQ(flatten(fromStream), bytes);
}

// Two messages lie back to back in one stream. Reading the first must stop exactly at its end, or
// the second would start at the wrong byte.
TEST(MessageFlattening, StreamReadsOneMessageAndNoMore)
{
    BMessage first('one1');
    first.AddString("a", "x");
    BMessage second('two2');
    second.AddInt64("b", 42);
    BMallocIO stream;
    ASSERT_EQ(first.Flatten(&stream), B_OK);
    ASSERT_EQ(second.Flatten(&stream), B_OK);
    stream.Seek(0, B_SEEK_SET);
    BMessage read;
    ASSERT_EQ(read.Unflatten(&stream), B_OK);
    EXPECT_EQ(read.what, uint32('one1'));
    // The same object is read into again, so the second message has to replace the first one's
    // what code and fields.
    ASSERT_EQ(read.Unflatten(&stream), B_OK);
    EXPECT_EQ(read.what, uint32('two2'));
    EXPECT_EQ(read.GetInt64("b", 0), 42);
    EXPECT_NE(read.Unflatten(&stream), B_OK); // the stream is at its end
}

// An address means nothing to another process, so a pointer field can be found in the live message
// but is gone after a round trip, while its neighbours remain.
TEST(MessageFlattening, PointersStayInTheProcess)
{
    int target = 0;
    BMessage m('ptrs');
    m.AddPointer("source", &target);
    m.AddInt32("kept", 1);
    void* found = nullptr;
    ASSERT_EQ(m.FindPointer("source", &found), B_OK);
    EXPECT_EQ(found, &target);

    BMessage back;
    const std::vector<char> bytes = flatten(m);
    ASSERT_EQ(back.Unflatten(bytes.data(), bytes.size()), B_OK);
    EXPECT_FALSE(back.HasPointer("source"));
    EXPECT_EQ(back.GetInt32("kept", 0), 1);
}

// Writes flattened messages byte by byte, to build malformed ones.
struct Writer {
    std::vector<char> bytes;
    // Every method ends up here or in raw and returns the writer, so a whole message can be
    // written as one chain.
    Writer& u8(uint8 v)
    {
        bytes.push_back(char(v));
        return *this;
    }
    // Low byte first: 0x1234 becomes 34 12. u32 builds on this by writing its low half first.
    Writer& u16(uint16 v) { return u8(v & 0xff).u8(v >> 8); }
    Writer& u32(uint32 v) { return u16(v & 0xffff).u16(v >> 16); }
    Writer& raw(const std::string& s)
    {
        bytes.insert(bytes.end(), s.begin(), s.end());
        return *this;
    }
    // Writes 20 bytes: magic, version, a zero u16, the what code, the total size at offset 12 and
    // the field count. The total is left at 0 until done() fills it in. The field count is taken
    // as given and may disagree with what follows.
    Writer& header(uint32 fields, uint16 version = 1)
    {
        return raw("MVMG").u16(version).u16(0).u32('what').u32(0).u32(fields);
    }
    // Writes 12 bytes and then the name. Like the field count in the header, the item count is not
    // checked against the items that follow, which lets a case claim items it lacks.
    Writer& field(type_code type, uint32 count, const std::string& name, uint8 flags = 0)
    {
        return u32(type).u32(count).u16(name.size()).u8(flags).u8(0).raw(name);
    }
    // An item is its length as a u32 followed by its bytes, with no padding. A string's ending NUL
    // must be part of the data passed in.
    Writer& item(const std::string& data) { return u32(data.size()).raw(data); }
    // Writes the total size into the header.
    std::vector<char> done()
    {
        // Works on a copy, so the writer keeps its zero total. The size goes in low byte first:
        // the well-formed case below has 20 + 13 + 8 = 41 bytes, stored as 29 00 00 00. A header
        // must have been written, or offset 12 may not exist.
        std::vector<char> out = bytes;
        const uint32 total = out.size();
        for (int i = 0; i < 4; i++)
            out[12 + i] = char((total >> (8 * i)) & 0xff);
        return out;
    }
};

// Returns a flattened message with the given number of messages inside one another. Depth 0 is a
// single empty message, and depth 2 is a message in a message in a message.
std::string nested(int depth)
{
    BMessage m('nest');
    for (int i = 0; i < depth; i++) {
        BMessage outer('nest');
        outer.AddMessage("m", &m);
        m = outer;
    }
    const std::vector<char> bytes = flatten(m);
    return std::string(bytes.data(), bytes.size());
}

// Starts from one well-formed message and varies it, with the expected status for each variation.
// Cases that need a false total write the header by hand and take bytes directly, because done()
// would correct it.
TEST(MessageFlattening, MalformedInputIsRefused)
{
    // The length is given because the text contains NUL bytes; without it the string would end
    // after the first byte.
    const std::string i32("\1\0\0\0", 4);
    struct Case {
        const char* what;
        std::vector<char> bytes;
        status_t expected;
    } cases[] = {
        {"well formed", Writer().header(1).field(B_INT32_TYPE, 1, "n").item(i32).done(), B_OK},
        {"empty", {}, B_BAD_VALUE},
        {"wrong magic", Writer().raw("XVMG").u16(1).u16(0).u32(0).u32(20).u32(0).bytes,
         B_NOT_A_MESSAGE},
        {"other version", Writer().header(0, 2).done(), B_BAD_DATA},
        {"total beyond the data", Writer().raw("MVMG").u16(1).u16(0).u32(0).u32(4000).u32(0).bytes,
         B_BAD_DATA},
        {"total below the header", Writer().raw("MVMG").u16(1).u16(0).u32(0).u32(8).u32(0).bytes,
         B_BAD_DATA},
        {"more fields than fit", Writer().header(0xffffffff).done(), B_BAD_DATA},
        {"no items", Writer().header(1).field(B_INT32_TYPE, 0, "n").done(), B_BAD_DATA},
        {"empty name", Writer().header(1).field(B_INT32_TYPE, 1, "").item(i32).done(), B_BAD_DATA},
        {"NUL in name",
         Writer().header(1).field(B_INT32_TYPE, 1, std::string("a\0b", 3)).item(i32).done(),
         B_BAD_DATA},
        {"unknown field flag",
         Writer().header(1).field(B_INT32_TYPE, 1, "n", 0x80).item(i32).done(), B_BAD_DATA},
        {"duplicate name",
         Writer()
             .header(2)
             .field(B_INT32_TYPE, 1, "n")
             .item(i32)
             .field(B_INT32_TYPE, 1, "n")
             .item(i32)
             .done(),
         B_BAD_DATA},
        {"int32 of three bytes", Writer().header(1).field(B_INT32_TYPE, 1, "n").item("abc").done(),
         B_BAD_DATA},
        {"bool of value 2", Writer().header(1).field(B_BOOL_TYPE, 1, "b").item("\2").done(),
         B_BAD_DATA},
        {"string without NUL", Writer().header(1).field(B_STRING_TYPE, 1, "s").item("abc").done(),
         B_BAD_DATA},
        {"item beyond the data",
         Writer().header(1).field(B_RAW_TYPE, 1, "r").u32(1000).raw("abc").done(), B_BAD_DATA},
        {"unequal items of a fixed field",
         Writer().header(1).field(B_RAW_TYPE, 2, "r", 1).item("ab").item("abc").done(), B_BAD_DATA},
        {"ref with a bad length",
         Writer().header(1).field(B_REF_TYPE, 1, "ref").item(std::string(24, '\xff')).done(),
         B_BAD_DATA},
        {"nested garbage", Writer().header(1).field(B_MESSAGE_TYPE, 1, "m").item("MVMGjunk").done(),
         B_BAD_DATA},
        {"bytes after the last field",
         Writer().header(1).field(B_INT32_TYPE, 1, "n").item(i32).raw("xx").done(), B_BAD_DATA},
        {"nesting at the limit",
         Writer()
             .header(1)
             .field(B_MESSAGE_TYPE, 1, "m")
             .item(nested(B_MESSAGE_MAX_NESTING - 1))
             .done(),
         B_OK},
        {"nesting beyond the limit",
         Writer()
             .header(1)
             .field(B_MESSAGE_TYPE, 1, "m")
             .item(nested(B_MESSAGE_MAX_NESTING))
             .done(),
         B_BAD_DATA},
    };
    // The message starts with a field of its own, so a refusal has to clear old content as well as
    // anything read before the error.
    for (const Case& c : cases) {
        BMessage m('keep');
        m.AddInt32("old", 1);
        EXPECT_EQ(m.Unflatten(c.bytes.data(), c.bytes.size()), c.expected) << c.what;
        if (c.expected != B_OK) {
            EXPECT_TRUE(m.IsEmpty()) << c.what;
            // The stream path must refuse the same bytes, but the exact status is left open, as a
            // stream may notice the problem at another point.
            BMemoryIO stream(c.bytes.data(), c.bytes.size());
            EXPECT_NE(m.Unflatten(&stream), B_OK) << c.what;
        }
    }
}

// The limit holds when building too, so a message that can be put together can also be read back.
// The loop reaches exactly the limit, and one more level is refused.
TEST(MessageFlattening, NestingBeyondTheLimitCannotBeBuilt)
{
    BMessage m('nest');
    for (int i = 0; i < B_MESSAGE_MAX_NESTING; i++) {
        BMessage outer('nest');
        ASSERT_EQ(outer.AddMessage("m", &m), B_OK) << i;
        m = outer;
    }
    BMessage outer('nest');
    EXPECT_EQ(outer.AddMessage("m", &m), B_BAD_VALUE);
}

// Cuts the sample at every length from 0 to one byte short of the whole, so the data ends once
// inside each part of the format.
TEST(MessageFlattening, EveryTruncationIsRefused)
{
    const std::vector<char> bytes = flatten(everyType());
    for (size_t length = 0; length < bytes.size(); length++) {
        BMessage m;
        EXPECT_NE(m.Unflatten(bytes.data(), length), B_OK) << length;
        EXPECT_TRUE(m.IsEmpty());
        BMemoryIO stream(bytes.data(), length);
        EXPECT_NE(m.Unflatten(&stream), B_OK) << length;
    }
}

TEST(MessageFlattening, RandomAndCorruptedBytesNeverYieldABrokenMessage)
{
    // A fixed seed gives the same sequence on every run, so a failure can be repeated.
    std::mt19937 random(20261218);
    const std::vector<char> valid = flatten(everyType());
    // Judges one input: refused bytes must leave the message empty, and accepted ones must pass a
    // further round trip.
    const auto check = [](const std::vector<char>& bytes) {
        BMessage m;
        if (m.Unflatten(bytes.data(), bytes.size()) != B_OK) {
            EXPECT_TRUE(m.IsEmpty());
            return;
        }
        // Whatever was accepted is a sound message: it flattens to bytes
        // that read back the same.
        const std::vector<char> again = flatten(m);
        BMessage back;
        ASSERT_EQ(back.Unflatten(again.data(), again.size()), B_OK);
        EXPECT_EQ(contentOf(back), contentOf(m));
    };
    for (int round = 0; round < 2000; round++) {
        std::vector<char> noise(random() % 200);
        for (char& c : noise)
            c = char(random());
        // Every other round gets the right magic where there is room for it, or nearly all noise
        // would be turned away at the first four bytes.
        if (noise.size() >= 4 && round % 2 == 0)
            std::memcpy(noise.data(), "MVMG", 4);
        check(noise);

        std::vector<char> corrupted = valid;
        // Flips one to four single bits. The same bit may be hit twice and be restored, which does
        // no harm because check also takes valid input.
        for (int flips = 1 + random() % 4; flips > 0; flips--)
            corrupted[random() % corrupted.size()] ^= char(1 << (random() % 8));
        check(corrupted);
    }
}

TEST(MessageFlattening, AStreamThatPromisesMoreThanItHoldsIsRefused)
{
    std::vector<char> bytes = Writer().header(0).done();
    // The promise is the size limit itself and not more, so the refusal has to come from the
    // missing data.
    const uint32 promised = B_MESSAGE_MAX_FLATTENED_SIZE; // 64 MiB that never come
    for (int i = 0; i < 4; i++)
        bytes[12 + i] = char((promised >> (8 * i)) & 0xff);
    // The 20-byte header is followed by 80 filler bytes, so the stream runs dry in the body and
    // not in the header.
    bytes.resize(100, 'x');
    BMemoryIO stream(bytes.data(), bytes.size());
    BMessage m;
    EXPECT_EQ(m.Unflatten(&stream), B_BAD_DATA);
}

} // namespace

namespace
{

// The seed files of the message fuzzer were written from the format's
// description alone, by another program; they must read as described.
TEST(MessageFlattening, FilesWrittenFromTheFormatDescriptionRead)
{
    const std::string folder = MORVALEN_SOURCE_DIR "/fuzz/message/corpus/";
    // A file that cannot be opened yields an empty string, which the loop below reports by name.
    const auto read = [&](const char* name) {
        std::ifstream in(folder + name, std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    };
    for (const char* name : {"empty", "prefs", "refs", "nested", "alltypes", "deep"}) {
        const std::string bytes = read(name);
        ASSERT_FALSE(bytes.empty()) << name;
        BMessage m;
        EXPECT_EQ(m.Unflatten(bytes.data(), bytes.size()), B_OK) << name;
    }
    const std::string prefs = read("prefs");
    BMessage m;
    ASSERT_EQ(m.Unflatten(prefs.data(), prefs.size()), B_OK);
    EXPECT_EQ(m.what, 0u);
    EXPECT_TRUE(m.GetBool("ECmt"));
    EXPECT_EQ(m.GetInt32("DsOp", -1), 3);
    EXPECT_EQ(m.GetFloat("CmFS", 0), 12.0f);
    std::string second;
    EXPECT_EQ(m.FindString("CmFE", 1, &second), B_OK);
    EXPECT_EQ(second, "TXT");
    BRect frame;
    EXPECT_EQ(m.FindRect("_WFr", &frame), B_OK);
    EXPECT_EQ(frame, BRect(0, 0, 639, 479));
    const void* color = nullptr;
    ssize_t size = 0;
    EXPECT_EQ(m.FindData("ClBG", B_RAW_TYPE, &color, &size), B_OK);
    EXPECT_EQ(size, 4);

    const std::string refs = read("refs");
    // The message is reused from the previous file; a successful read replaces all its fields.
    ASSERT_EQ(m.Unflatten(refs.data(), refs.size()), B_OK);
    entry_ref ref;
    EXPECT_EQ(m.FindRef("refs", 1, &ref), B_OK);
    EXPECT_EQ(ref.FullPath(), "/home/a.jpg");
    EXPECT_EQ(ref.directory, 1234);

    const std::string all = read("alltypes");
    ASSERT_EQ(m.Unflatten(all.data(), all.size()), B_OK);
    EXPECT_FALSE(m.HasPointer("source")); // dropped on the way in
    // Seven names remain, with the dropped pointer field not counted.
    EXPECT_EQ(m.CountNames(), 7);
}

} // namespace
