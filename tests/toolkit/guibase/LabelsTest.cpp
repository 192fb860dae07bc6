// Accelerator letters: merging them into labels in the user's format and
// finding them again.
#include <gtest/gtest.h>

#include <string>

#include "toolkit/MiscUtils.h"

namespace
{

// The formats offered to the user.
const std::string kDefault = "\x02(a)";
const std::string kParen = "\x01"
                           "a) ";
const std::string kDot = "\x01"
                         "a\xe3\x83\xbb";
const std::string kDash = "\x01"
                          "a - ";
const std::string kNone = "";

struct MergeCase {
    std::string format;
    std::string letter;
    std::string text;
    std::string label;
};

TEST(MergeAcceleratorKey, PlacesTheLetterByFormatAndMarker)
{
    const MergeCase cases[] = {
        {kDefault, "O", "Open...", "Open(O)..."},
        {kParen, "O", "Open...", "O) Open..."},
        {kDot, "O", "Open...", "O\xe3\x83\xbbOpen..."},
        {kDash, "O", "Open...", "O - Open..."},
        {kNone, "O", "Open...", "Open..."},
        {kDefault, "Q", "Quit", "Quit(Q)"},
        {kParen, "Q", "Quit", "Q) Quit"},
        // Before the blanks that precede the marker.
        {kDefault, "F", "First Image [Home]", "First Image(F) [Home]"},
        {kDefault, "S", "Size: ", "Size(S): "},
        {kDefault, "F", "Font  :", "Font(F)  :"},
        // The full-width colon is looked for before the plain one.
        {kDefault, "N", "Name\xef\xbc\x9a a:b", "Name(N)\xef\xbc\x9a a:b"},
        // "..." wins over an earlier "[", "[" over an earlier colon.
        {kDefault, "X", "a [b] c...", "a [b] c(X)..."},
        {kDefault, "X", "Key: [v]", "Key:(X) [v]"},
        // Only the first marker of the chosen kind counts.
        {kDefault, "M", "More... and more...", "More(M)... and more..."},
        // A marker at the very start: nothing to skip back over.
        {kDefault, "E", "...etc", "(E)...etc"},
        {kDefault, "E", "  ...etc", "(E)  ...etc"},
        // Only the first 'a' of the pattern is the letter.
        {"\x02[a/a]", "Z", "Zoom", "Zoom[Z/a]"},
        // A pattern without an 'a' adds nothing, nor does a flag alone.
        {"\x02*", "Z", "Zoom", "Zoom"},
        {"\x02", "Z", "Zoom", "Zoom"},
        // Position bytes other than 0x01 put the part after the text.
        {"\x03(a)", "Z", "Zoom...", "Zoom(Z)..."},
        // A multi-byte letter replaces the 'a' whole.
        {kDefault, "\xe3\x81\x82", "Open", "Open(\xe3\x81\x82)"},
        {kDefault, "O", "", "(O)"},
    };
    for (const MergeCase& c : cases) {
        EXPECT_EQ(merge_accelerator_key(c.format, c.letter, c.text), c.label)
            << "text \"" << c.text << "\", format \"" << c.format << "\"";
    }
}

// A format whose first byte is an 'a' lacks its position flag: it can only
// come from a damaged shared setting, and must neither crash nor show a
// broken accelerator.
TEST(MergeAcceleratorKey, FormatWithoutPositionFlagLeavesTheTextAsItIs)
{
    for (const std::string format : {"a", "a) ", "a - ", "aa", "a\x01"}) {
        EXPECT_EQ(merge_accelerator_key(format, "O", "Open..."), "Open...")
            << "format \"" << format << "\"";
    }
}

struct ShortCutCase {
    std::string label;
    char accelerator;
};

TEST(ShortCutFromLabel, FindsTheLetterOfEveryOfferedFormat)
{
    const ShortCutCase cases[] = {
        {"Open(O)...", 'o'},
        {"O) Open...", 'o'},
        {"O\xe3\x83\xbbOpen...", 'o'},
        {"O - Open...", 'o'},
        {"Open...", 0},
        {"(None)", 0},
        {"", 0},
        {"Quit(q)", 'q'},
        {"First Image(F) [Home]", 'f'},
        {"Delete All(A)", 'a'},
        {"No(N)", 'n'},
        {"Size(1): ", '1'},
        // Only the first "(" is looked at.
        {"Tool (x64)(T)", 0},
        {"((T)", 0},
        // A "(" at the end, or one with nothing closing it.
        {"Open(", 0},
        {"Open(O", 0},
        // Rule 2 looks at the first ")", blank and middle dot of the label.
        {"A)", 'a'},
        {"A ", 'a'},
        {"Ab) c", 0},
        {"Ab c", 0},
        {"\xe3\x83\xbb"
         "A",
         0},
        // Non-letters are returned as they are.
        {"?) Help", '?'},
    };
    for (const ShortCutCase& c : cases) {
        EXPECT_EQ(short_cut_from_label(c.label), c.accelerator) << "label \"" << c.label << "\"";
    }
}

TEST(ShortCutFromLabel, ReadsBackWhatMergeBuilt)
{
    for (const std::string& format : {kDefault, kParen, kDot, kDash}) {
        for (const std::string text : {"Open...", "Quit", "Size: ", "First Image [Home]"}) {
            const std::string label = merge_accelerator_key(format, "K", text);
            EXPECT_EQ(short_cut_from_label(label), 'k') << "label \"" << label << "\"";
        }
    }
    EXPECT_EQ(short_cut_from_label(merge_accelerator_key(kNone, "K", "Open...")), 0);
}

} // namespace
