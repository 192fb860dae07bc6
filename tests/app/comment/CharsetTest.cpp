// Guessing the encoding of a comment text.
#include <gtest/gtest.h>

#include <string>

#include <UTF8.h>

#include "toolkit/MiscUtils.h"

namespace
{

struct CharsetCase {
    const char* what;
    std::string text;
    int32 expected;
};

TEST(DetectCharset, TellsJisShiftJisAndUtf8Apart)
{
    const CharsetCase cases[] = {
        {"empty", "", 0},
        {"ASCII", "Hello, world.\r\nSecond line", 0},
        {"UTF-8 of two, three and four bytes", "\xc3\xa9 \xe6\x97\xa5\xe6\x9c\xac \xf0\x9f\x98\x80",
         0},
        {"JIS: an escape", "\x1b$B$3$s\x1b(B", B_JIS_CONVERSION},
        {"an escape wins over high bytes", "\x1b$B\x82\xa0", B_JIS_CONVERSION},
        {"an escape after valid UTF-8", "\xe6\x97\xa5\x1b", B_JIS_CONVERSION},
        {"Shift-JIS 0x82 0xA0", "\x82\xa0", B_SJIS_CONVERSION},
        {"Shift-JIS kana and kanji", "\x82\xb1\x82\xf1\x82\xc9\x82\xbf\x82\xcd \x93\xfa\x96\x7b",
         B_SJIS_CONVERSION},
        {"half-width katakana", "\xb1\xb2\xb3", B_SJIS_CONVERSION},
        {"a lead byte with a wrong continuation", "\xe3\x41\x42", B_SJIS_CONVERSION},
        {"a lead byte cut short by the end", "abc\xe3\x81", B_SJIS_CONVERSION},
        {"0xFF takes seven continuations", "\xff\x80\x80\x80\x80\x80\x80\x80", 0},
        {"0xFF with only six", "\xff\x80\x80\x80\x80\x80\x80", B_SJIS_CONVERSION},
        {"0xFE takes six", "\xfe\x80\x80\x80\x80\x80\x80", 0},
        {"0xFE followed by a wrong byte", "\xfe\x80\x80\x80\x80\x80\x41", B_SJIS_CONVERSION},
    };
    for (const CharsetCase& c : cases)
        EXPECT_EQ(detect_charset(c.text.c_str()), c.expected) << c.what;
}

// The bytes tested after a lead byte are taken as its continuation, whatever
// they are: an ESC there is a fault, not an escape.
TEST(DetectCharset, BytesAfterALeadByteAreContinuationsNotEscapes)
{
    EXPECT_EQ(detect_charset("\xc3\x1b"), B_SJIS_CONVERSION);
    EXPECT_EQ(detect_charset("\xc3\x1b\x1b"), B_JIS_CONVERSION);
}

// The scan stops at the NUL even when a lead byte promises more bytes, and
// never reads past it.
TEST(DetectCharset, StopsAtTheEndOfTheText)
{
    const char buffer[] = {'\xf0', '\0', '\x1b', '\0'};
    EXPECT_EQ(detect_charset(buffer), B_SJIS_CONVERSION);
    EXPECT_EQ(detect_charset(nullptr), 0);
}

} // namespace
