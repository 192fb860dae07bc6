/*
 * Checks BString's replacing, editing and searching, including null, empty and out-of-range
 * arguments. Positions and lengths are in bytes, so UTF-8 text is longer than its character count.
 * Edits past the end leave the string unchanged.
 */
#include <gtest/gtest.h>

#include <String.h>

namespace
{

TEST(String, ReplaceAllAndFirst)
{
    struct Case {
        const char* text;
        const char* pattern;
        const char* replacement;
        const char* all;
        const char* first;
    } cases[] = {
        {"* %AppName% *", "%AppName%", "Morvalen", "* Morvalen *", "* Morvalen *"},
        {"%A%%A%", "%A%", "x", "xx", "x%A%"},
        {"aaa", "aa", "a", "aa", "aa"}, // matches do not overlap
        {"abc", "", "x", "abc", "abc"}, // an empty pattern replaces nothing
        {"abc", "b", "", "ac", "ac"},
        {"abc", "b", nullptr, "ac", "ac"},
        {"", "a", "b", "", ""},
        {"日本語の日本", "日本", "[]", "[]語の[]", "[]語の日本"},
    };
    // Each operation gets a fresh string, as both change it in place.
    for (const Case& c : cases) {
        BString all(c.text);
        all.ReplaceAll(c.pattern, c.replacement);
        EXPECT_STREQ(all.String(), c.all) << c.text;
        BString first(c.text);
        first.ReplaceFirst(c.pattern, c.replacement);
        EXPECT_STREQ(first.String(), c.first) << c.text;
    }
}

TEST(String, EditingAndSearching)
{
    BString s(nullptr);
    EXPECT_STREQ(s.String(), "");
    // The casts pick the number overloads, while '/' is appended as a character.
    s << "Page " << int32(3) << '/' << uint32(12);
    EXPECT_STREQ(s.String(), "Page 3/12");
    // Positions start at 0: in "Page 3/12" the 3 is at 5, the slash at 6 and the 1 at 7.
    EXPECT_EQ(s.FindFirst("3"), 5);
    EXPECT_EQ(s.FindFirst('/'), 6);
    EXPECT_EQ(s.FindLast('1'), 7);
    EXPECT_EQ(s.FindFirst("x"), B_ERROR);
    s.Truncate(4);
    EXPECT_STREQ(s.String(), "Page");
    s.Truncate(100);
    EXPECT_EQ(s.Length(), 4);
    // Steps: "[Page", "[Page]", "[-Page]"; the insert at 99 is ignored.
    s.Prepend("[").Append("]").Insert("-", 1).Insert("never", 99);
    EXPECT_STREQ(s.String(), "[-Page]");
    s.Remove(1, 1).Remove(50, 1);
    EXPECT_STREQ(s.String(), "[Page]");
    EXPECT_EQ(BString("abc", 2), "ab");
    // A negative length gives an empty string.
    EXPECT_EQ(BString("abc", -1), "");
    EXPECT_EQ(BString("Mixed Case").ToUpper(), "MIXED CASE");
    EXPECT_EQ(BString("ÄBC").ToLower(), "Äbc"); // bytes beyond ASCII stay
    EXPECT_EQ(BString("日本語").CountChars(), 3);
    EXPECT_EQ(BString("日本語").Length(), 9);
    EXPECT_EQ(BString("abc").ICompare("ABC"), 0);
    EXPECT_LT(BString("abc").Compare("abd"), 0);
}

} // namespace
