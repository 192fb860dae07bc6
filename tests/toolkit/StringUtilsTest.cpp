#include "toolkit/StringUtils.h"

#include <gtest/gtest.h>

#include "toolkit/MiscUtils.h"

namespace
{

struct Case {
    std::string path;
    std::string arg;
    std::string expected;
};

TEST(StringUtils, Reext)
{
    const Case cases[] = {
        {"/a/b.jpg", "txt", "/a/b.txt"},
        {"/a/b", "txt", "/a/b.txt"},
        {"/a.d/b", "txt", "/a.d/b.txt"},        // a dot in a folder is no extension
        {"/a/b.", "txt", "/a/b.txt"},           // a trailing dot is the separator
        {"/a/b.tar.gz", "TXT", "/a/b.tar.TXT"}, // only the last extension goes
        {"/a/b.jpg", "", "/a/b."},
        {"b", "doc", "b.doc"},
        {"", "doc", ".doc"},
        {"/a/.hidden", "txt", "/a/.txt"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(reext(c.path, c.arg), c.expected) << c.path << " + " << c.arg;
}

TEST(StringUtils, ExtractFileName)
{
    const Case cases[] = {
        {"/boot/home/x.jpg", "", "x.jpg"},
        {"/boot/home/", "", ""},
        {"bare.jpg", "", "bare.jpg"},
        {"/", "", ""},
        {"", "", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(extract_file_name(c.path), c.expected) << c.path;
}

TEST(StringUtils, ExtractFileFolderPathKernel)
{
    struct KeepCase {
        std::string path;
        int keep;
        std::string expected;
    } cases[] = {
        {"/boot/x.jpg", 0, "/boot"},
        {"/boot/x.jpg", 1, "/boot/"},
        {"/x.jpg", 0, ""},
        {"/x.jpg", 1, "/"},
        {"x.jpg", 0, ""},
        {"x.jpg", 1, ""},
        {"x.jpg", 5, ""},
        {"/a/", 5, "/a/"}, // never more than the whole path
    };
    for (const KeepCase& c : cases)
        EXPECT_EQ(extract_file_folder_path_kernel(c.path, c.keep), c.expected)
            << c.path << " keep " << c.keep;
}

TEST(StringUtils, AddExt)
{
    const Case cases[] = {
        {"a/b.c/d", "txt", "a/b.c/d.txt"},
        {"a/b.txt", "doc", "a/b.txt"},
        {"dir/.profile", "txt", "dir/.profile"}, // a leading dot counts
        {"name", "txt", "name.txt"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(add_ext(c.path, c.arg), c.expected) << c.path;
}

TEST(StringUtils, ExtractFileExtAndBody)
{
    struct PartCase {
        std::string path;
        std::string ext;
        std::string body;
    } cases[] = {
        {"a/b.c.txt", "txt", "b.c"},   {"a.b/c", "b/c", "c"}, // the extension looks at dots only
        {"dir/.hidden", "hidden", ""}, {"plain", "", "plain"}, {"/x/y.", "", "y"}, {"", "", ""},
    };
    for (const PartCase& c : cases) {
        EXPECT_EQ(extract_file_ext(c.path), c.ext) << c.path;
        EXPECT_EQ(extract_file_body(c.path), c.body) << c.path;
    }
}

TEST(StringUtils, Trim)
{
    const Case cases[] = {
        {"\t x y \t", "", "x y"}, {"", "", ""},           {" \t \t", "", ""},
        {"x", "", "x"},           {"\nx\n", "", "\nx\n"}, // only spaces and tabs are blanks
    };
    for (const Case& c : cases)
        EXPECT_EQ(trim(c.path), c.expected) << '"' << c.path << '"';
}

TEST(MiscUtils, DetectCrType)
{
    struct CrCase {
        const char* text;
        int expected;
    } cases[] = {
        {"a\r\nb\r\n", kCRTypeCRLF},
        {"a\rb", kCRTypeCR},
        {"a\nb\rc", kCRTypeCRLF}, // equal counts, whatever the order
        {"\n\r\n", kCRTypeLF},    // more LFs
        {"a\nb\n", kCRTypeLF},
        {"no line end", kCRTypeLF},
        {"", kCRTypeLF},
        {nullptr, kCRTypeLF},
    };
    for (const CrCase& c : cases)
        EXPECT_EQ(detect_cr_type(c.text), c.expected) << (c.text ? c.text : "(null)");
}

TEST(MiscUtils, IsSameRgbColorComparesAllFourChannels)
{
    const rgb_color base = {10, 20, 30, 40};
    EXPECT_TRUE(is_same_rgb_color(base, rgb_color{10, 20, 30, 40}));
    const rgb_color differing[] = {
        {11, 20, 30, 40}, {10, 21, 30, 40}, {10, 20, 31, 40}, {10, 20, 30, 41}};
    for (const rgb_color& other : differing)
        EXPECT_FALSE(is_same_rgb_color(base, other));
}

} // namespace
