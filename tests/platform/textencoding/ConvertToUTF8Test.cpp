#include <UTF8.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace
{

struct Result {
    status_t status;
    std::string output;
    int32 consumed;
    int32 state;
};

// One call with a destination of the given capacity; the bytes after the
// capacity are guards that must stay untouched.
Result convert(uint32 encoding, const std::string& input, int32 capacity, int32 state = 0,
               char substitute = B_SUBSTITUTE)
{
    std::vector<char> dst(static_cast<size_t>(capacity) + 16, '\x55');
    int32 srcLen = static_cast<int32>(input.size());
    int32 dstLen = capacity;
    status_t status =
        convert_to_utf8(encoding, input.data(), &srcLen, dst.data(), &dstLen, &state, substitute);
    for (size_t i = static_cast<size_t>(capacity); i < dst.size(); i++)
        EXPECT_EQ(dst[i], '\x55') << "written past the capacity at " << i;
    EXPECT_LE(dstLen, capacity);
    return {status, std::string(dst.data(), static_cast<size_t>(dstLen)), srcLen, state};
}

// Converts the input as a reader that gets it in two pieces would: the bytes
// the first call left unconsumed are handed in again in front of the second
// piece, with the state of the first call.
std::string convert_in_two_pieces(uint32 encoding, const std::string& input, size_t split)
{
    Result first = convert(encoding, input.substr(0, split), 64);
    EXPECT_EQ(first.status, B_OK);
    std::string rest = input.substr(static_cast<size_t>(first.consumed));
    Result second = convert(encoding, rest, 64, first.state);
    EXPECT_EQ(second.status, B_OK);
    EXPECT_EQ(second.consumed, static_cast<int32>(rest.size()));
    return first.output + second.output;
}

// Converts the whole input through a destination of the given capacity,
// calling again with what is left until everything is consumed.
std::string convert_with_small_buffer(uint32 encoding, const std::string& input, int32 capacity)
{
    std::string output;
    std::string rest = input;
    int32 state = 0;
    for (int calls = 0; !rest.empty(); calls++) {
        if (calls > 100) {
            ADD_FAILURE() << "no progress with capacity " << capacity;
            break;
        }
        Result r = convert(encoding, rest, capacity, state);
        EXPECT_EQ(r.status, B_OK);
        output += r.output;
        rest = rest.substr(static_cast<size_t>(r.consumed));
        state = r.state;
    }
    return output;
}

struct Case {
    const char* name;
    uint32 encoding;
    std::string input;
    std::string expected;
    int32 consumed; // -1: all of the input
};

// The texts: あいう, カナ, 漢字, ｱｲ (half-width), ① (an NEC symbol).
const Case kCases[] = {
    {"sjis_ascii", B_SJIS_CONVERSION, "Hello, world\\~\r\n", "Hello, world\\~\r\n", -1},
    {"sjis_hiragana", B_SJIS_CONVERSION, "\x82\xa0\x82\xa2\x82\xa4",
     "\xe3\x81\x82\xe3\x81\x84\xe3\x81\x86", -1},
    {"sjis_katakana", B_SJIS_CONVERSION, "\x83\x4a\x83\x69", "\xe3\x82\xab\xe3\x83\x8a", -1},
    {"sjis_kanji", B_SJIS_CONVERSION, "\x8a\xbf\x8e\x9a", "\xe6\xbc\xa2\xe5\xad\x97", -1},
    {"sjis_halfwidth_katakana", B_SJIS_CONVERSION, "\xb1\xb2", "\xef\xbd\xb1\xef\xbd\xb2", -1},
    {"sjis_nec_symbol", B_SJIS_CONVERSION, "\x87\x40", "\xe2\x91\xa0", -1},
    {"sjis_mixed", B_SJIS_CONVERSION, "a\x8a\xbf b\xb1", "a\xe6\xbc\xa2 b\xef\xbd\xb1", -1},
    {"sjis_invalid_single_bytes", B_SJIS_CONVERSION,
     "A\x80"
     "B\xff"
     "C\xa0",
     "A\x1a"
     "B\x1a"
     "C\x1a",
     -1},
    {"sjis_lead_without_trail_keeps_next", B_SJIS_CONVERSION, "\x81 x", "\x1a x", -1},
    {"sjis_unassigned_pair_is_one_character", B_SJIS_CONVERSION, "\x85\x40!", "\x1a!", -1},
    {"sjis_truncated_tail_left_unconsumed", B_SJIS_CONVERSION, "\x82\xa0\x82", "\xe3\x81\x82", 2},

    {"jis_ascii", B_JIS_CONVERSION, "plain text\n", "plain text\n", -1},
    {"jis_hiragana", B_JIS_CONVERSION, "\x1b$B$\"$$$&\x1b(B",
     "\xe3\x81\x82\xe3\x81\x84\xe3\x81\x86", -1},
    {"jis_katakana", B_JIS_CONVERSION, "\x1b$B%+%J\x1b(B", "\xe3\x82\xab\xe3\x83\x8a", -1},
    {"jis_kanji_old_designation", B_JIS_CONVERSION, "\x1b$@4A;z\x1b(B", "\xe6\xbc\xa2\xe5\xad\x97",
     -1},
    {"jis_nec_symbol", B_JIS_CONVERSION, "\x1b$B-!\x1b(B", "\xe2\x91\xa0", -1},
    {"jis_halfwidth_katakana_designated", B_JIS_CONVERSION, "\x1b(I12\x1b(BA",
     "\xef\xbd\xb1\xef\xbd\xb2"
     "A",
     -1},
    {"jis_halfwidth_katakana_shifted", B_JIS_CONVERSION,
     "\x0e"
     "12\x0f"
     "A",
     "\xef\xbd\xb1\xef\xbd\xb2"
     "A",
     -1},
    {"jis_controls_pass_in_double_byte_mode", B_JIS_CONVERSION, "\x1b$B$\"\r\n$\"\x1b(B",
     "\xe3\x81\x82\r\n\xe3\x81\x82", -1},
    {"jis_roman", B_JIS_CONVERSION, "\x1b(J\\a~\x1b(B\\",
     "\xc2\xa5"
     "a\xe2\x80\xbe\\",
     -1},
    {"jis_eight_bit_byte", B_JIS_CONVERSION,
     "a\xb1"
     "b",
     "a\x1a"
     "b",
     -1},
    {"jis_lone_first_byte", B_JIS_CONVERSION, "\x1b$B$\n\x1b(B", "\x1a\n", -1},
    {"jis_undecodable_sets", B_JIS_CONVERSION, "\x1b$(D0!\x1b$A0!\x1b(B.", "\x1a\x1a.", -1},
    {"jis_malformed_escape", B_JIS_CONVERSION, "\x1b\x1b(Bz", "\x1az", -1},
    {"jis_truncated_pair_left_unconsumed", B_JIS_CONVERSION, "\x1b$B$\"$", "\xe3\x81\x82", 5},
    {"jis_truncated_escape_left_unconsumed", B_JIS_CONVERSION, "A\x1b$", "A", 1},

    {"latin1", B_ISO1_CONVERSION, "caf\xe9", "caf\xc3\xa9", -1},
    {"ucs2_big_endian", B_UNICODE_CONVERSION,
     std::string("\x30\x42\x00"
                 "A",
                 4),
     "\xe3\x81\x82"
     "A",
     -1},
};

class ConvertToUTF8 : public testing::TestWithParam<Case>
{
};

TEST_P(ConvertToUTF8, ConvertsWhatFitsAndReportsBothLengths)
{
    const Case& c = GetParam();
    Result r = convert(c.encoding, c.input, 256);
    EXPECT_EQ(r.status, B_OK);
    EXPECT_EQ(r.output, c.expected);
    EXPECT_EQ(r.consumed, c.consumed < 0 ? static_cast<int32>(c.input.size()) : c.consumed);
}

// A text read in two pieces decodes as the whole does, wherever it is cut:
// characters cut in two are left for the next call, and the JIS shift state
// travels in *state.
TEST_P(ConvertToUTF8, AnySplitOfTheInputGivesTheSameText)
{
    const Case& c = GetParam();
    if (c.consumed >= 0)
        return; // a text whose end is cut: the whole is not consumed
    for (size_t split = 0; split <= c.input.size(); split++)
        EXPECT_EQ(convert_in_two_pieces(c.encoding, c.input, split), c.expected)
            << "split at " << split;
}

// With a destination too small for the whole text, no character is split and
// calling again with the rest completes the same text.
TEST_P(ConvertToUTF8, SmallDestinationsNeverSplitACharacter)
{
    const Case& c = GetParam();
    if (c.consumed >= 0)
        return;
    for (int32 capacity = 3; capacity <= 8; capacity++)
        EXPECT_EQ(convert_with_small_buffer(c.encoding, c.input, capacity), c.expected)
            << "capacity " << capacity;
}

// Every encoding here grows at most threefold (half-width katakana: one byte
// becomes three), so a destination of 3 × the source always holds the whole text.
TEST_P(ConvertToUTF8, GrowsAtMostThreefold)
{
    const Case& c = GetParam();
    Result r = convert(c.encoding, c.input, 3 * static_cast<int32>(c.input.size()));
    EXPECT_EQ(r.output, c.expected);
    EXPECT_LE(r.output.size(), 3 * static_cast<size_t>(r.consumed));
}

INSTANTIATE_TEST_SUITE_P(Texts, ConvertToUTF8, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<Case>& testCase) {
                             return testCase.param.name;
                         });

bool is_valid_utf8(const std::string& s)
{
    for (size_t i = 0; i < s.size();) {
        uint8 b = static_cast<uint8>(s[i]);
        size_t n = b < 0x80           ? 1
                   : (b >> 5) == 0x6  ? 2
                   : (b >> 4) == 0xe  ? 3
                   : (b >> 3) == 0x1e ? 4
                                      : 0;
        if (n == 0 || i + n > s.size())
            return false;
        for (size_t j = 1; j < n; j++) {
            if ((static_cast<uint8>(s[i + j]) & 0xc0) != 0x80)
                return false;
        }
        i += n;
    }
    return true;
}

// Arbitrary bytes, rich in the bytes that steer the decoders: whatever comes
// in, the output is valid UTF-8 within the capacity, at most a cut character
// or escape sequence is left at the end, and cutting the input anywhere does
// not change the text.
TEST(ConvertToUTF8Limits, ArbitraryBytesGiveValidTextWithinTheCapacity)
{
    const std::string alphabet = std::string("\x1b\x1b$$(()BBI@J\x0e\x0f\n !4A;z~\\", 22) +
                                 "\x80\x81\x82\x9f\xa0\xa2\xb1\xdf\xe0\xef\xfc\xfd\xff\x40\x7f";
    uint32 seed = 12345;
    auto next = [&seed] {
        seed = seed * 1103515245 + 12345;
        return (seed >> 16) & 0x7fff;
    };
    for (int round = 0; round < 3000; round++) {
        std::string input;
        size_t length = next() % 40;
        for (size_t i = 0; i < length; i++)
            input += alphabet[next() % alphabet.size()];
        uint32 encoding = round % 2 == 0 ? B_SJIS_CONVERSION : B_JIS_CONVERSION;
        SCOPED_TRACE(testing::PrintToString(input));

        Result whole = convert(encoding, input, 3 * static_cast<int32>(input.size()));
        ASSERT_EQ(whole.status, B_OK);
        EXPECT_TRUE(is_valid_utf8(whole.output));
        EXPECT_LE(input.size() - static_cast<size_t>(whole.consumed), 4u);
        size_t split = next() % (input.size() + 1);
        Result first = convert(encoding, input.substr(0, split), 64);
        Result second =
            convert(encoding, input.substr(static_cast<size_t>(first.consumed)), 256, first.state);
        EXPECT_EQ(first.output + second.output, whole.output) << "split at " << split;
        EXPECT_EQ(first.consumed + second.consumed, whole.consumed) << "split at " << split;
        int32 capacity = static_cast<int32>(next() % 8);
        Result small = convert(encoding, input, capacity);
        EXPECT_TRUE(is_valid_utf8(small.output));
        EXPECT_EQ(whole.output.compare(0, small.output.size(), small.output), 0);
    }
}

TEST(ConvertToUTF8Limits, StopsAtTheDestinationsEndBeforeAWholeCharacter)
{
    struct Limit {
        uint32 encoding;
        std::string input;
        int32 capacity;
        std::string expected;
        int32 consumed;
    };
    const Limit limits[] = {
        // 漢字 in five bytes: only 漢 fits.
        {B_SJIS_CONVERSION, "\x8a\xbf\x8e\x9a", 5, "\xe6\xbc\xa2", 2},
        // Each half-width katakana byte grows to three.
        {B_SJIS_CONVERSION, "\xb1\xb1\xb1", 8, "\xef\xbd\xb1\xef\xbd\xb1", 2},
        {B_SJIS_CONVERSION, "\x8a\xbf", 0, "", 0},
        // The escape is consumed even when no character fits after it.
        {B_JIS_CONVERSION, "\x1b$B4A;z\x1b(B", 2, "", 3},
        {B_JIS_CONVERSION, "\x1b$B4A;z\x1b(B", 4, "\xe6\xbc\xa2", 5},
        {B_JIS_CONVERSION, "\x1b(I111", 7, "\xef\xbd\xb1\xef\xbd\xb1", 5},
    };
    for (const Limit& l : limits) {
        Result r = convert(l.encoding, l.input, l.capacity);
        EXPECT_EQ(r.status, B_OK);
        EXPECT_EQ(r.output, l.expected) << "capacity " << l.capacity;
        EXPECT_EQ(r.consumed, l.consumed) << "capacity " << l.capacity;
    }
}

TEST(ConvertToUTF8Limits, StateCarriesTheJisSetIntoTheNextCall)
{
    // The first piece designates JIS X 0208 and the second holds only the
    // pair: decoded with the state of the first call it is 漢, with a fresh
    // state it is ASCII.
    Result first = convert(B_JIS_CONVERSION, "\x1b$B", 16);
    EXPECT_EQ(first.consumed, 3);
    EXPECT_EQ(convert(B_JIS_CONVERSION, "4A", 16, first.state).output, "\xe6\xbc\xa2");
    EXPECT_EQ(convert(B_JIS_CONVERSION, "4A", 16, 0).output, "4A");

    Result shifted = convert(B_JIS_CONVERSION, "\x0e", 16);
    EXPECT_EQ(convert(B_JIS_CONVERSION, "1", 16, shifted.state).output, "\xef\xbd\xb1");

    // A state that no call wrote starts again from ASCII.
    EXPECT_EQ(convert(B_JIS_CONVERSION, "4A", 16, 0x7fff0000).output, "4A");
}

TEST(ConvertToUTF8Limits, UsesTheGivenSubstitute)
{
    EXPECT_EQ(convert(B_SJIS_CONVERSION,
                      "a\xff"
                      "b",
                      16, 0, '?')
                  .output,
              "a?b");
    EXPECT_EQ(convert(B_JIS_CONVERSION,
                      "a\xff"
                      "b",
                      16, 0, '?')
                  .output,
              "a?b");
}

TEST(ConvertToUTF8Limits, RefusesBadArgumentsAndUnknownEncodings)
{
    char dst[8];
    int32 srcLen = 1;
    int32 dstLen = 8;
    int32 state = 0;
    EXPECT_EQ(convert_to_utf8(B_SJIS_CONVERSION, nullptr, &srcLen, dst, &dstLen, &state),
              B_BAD_VALUE);
    EXPECT_EQ(convert_to_utf8(B_SJIS_CONVERSION, "a", nullptr, dst, &dstLen, &state), B_BAD_VALUE);
    EXPECT_EQ(convert_to_utf8(B_SJIS_CONVERSION, "a", &srcLen, nullptr, &dstLen, &state),
              B_BAD_VALUE);
    EXPECT_EQ(convert_to_utf8(B_SJIS_CONVERSION, "a", &srcLen, dst, nullptr, &state), B_BAD_VALUE);
    srcLen = -1;
    EXPECT_EQ(convert_to_utf8(B_SJIS_CONVERSION, "a", &srcLen, dst, &dstLen, &state), B_BAD_VALUE);
    srcLen = 1;
    EXPECT_EQ(convert_to_utf8(99, "a", &srcLen, dst, &dstLen, &state), B_ERROR);
    // The state is optional for the stateless encodings.
    EXPECT_EQ(convert_to_utf8(B_SJIS_CONVERSION, "a", &srcLen, dst, &dstLen, nullptr), B_OK);
    EXPECT_EQ(dstLen, 1);
}

} // namespace
