// The comment of an image: finding its file, reading and decoding it, laying
// it out and rendering the half-transparent box.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

#include <Bitmap.h>
#include <Font.h>
#include <TextView.h>
#include <View.h>
#include <headless/HeadlessDisplay.h>

#include "app/Comment.h"
#include "app/Common.h"
#include "tests/support/TempFolder.h"

namespace fs = std::filesystem;

namespace
{

// Hiragana "konnichiwa" ("こんにちは") in UTF-8, and the same text as the
// files of other encodings hold it.
const std::string kKonnichiwa = "\xe3\x81\x93\xe3\x82\x93\xe3\x81\xab\xe3\x81\xa1\xe3\x81\xaf";
const std::string kKonnichiwaSJIS = "\x82\xb1\x82\xf1\x82\xc9\x82\xbf\x82\xcd";
const std::string kKonnichiwaJIS = "\x1b$B$3$s$K$A$O\x1b(B";
// Half-width katakana "a" (U+FF71): one byte in Shift-JIS, three in UTF-8.
const std::string kHalfWidthA = "\xef\xbd\xb1";

std::string repeat(const std::string& s, int times)
{
    std::string out;
    for (int i = 0; i < times; i++)
        out += s;
    return out;
}

class CommentTest : public testing::Test
{
protected:
    void SetUp() override
    {
        fScreen = &display::headless::Install();
        fScreen->SetScreenSize(1920, 1080);
        gPrefs = TPrefs();
        fFolder.emplace();
        ASSERT_FALSE(fFolder->Path().empty());
        fDir = fFolder->Path();
    }

    void TearDown() override
    {
        gPrefs = TPrefs();
        fFolder.reset();
    }

    std::string Path(const std::string& name) const { return (fDir / name).string(); }

    void Write(const std::string& name, const std::string& contents)
    {
        FILE* file = fopen(Path(name).c_str(), "wb");
        ASSERT_NE(file, nullptr);
        ASSERT_EQ(fwrite(contents.data(), 1, contents.size(), file), contents.size());
        fclose(file);
    }

    // The comment font as the comment takes it from the preferences.
    static BFont PrefsFont()
    {
        BFont font;
        font.SetFamilyAndStyle(gPrefs.fCommentFontFamily.c_str(), nullptr);
        font.SetSize(gPrefs.fCommentFontSize);
        return font;
    }

    static float LineHeight(const BFont& font)
    {
        font_height h;
        font.GetHeight(&h);
        return h.ascent + h.descent + h.leading;
    }

    // Load, Resize and SetFont, as the viewer does when an image becomes current.
    status_t Show(TComment* comment, const std::string& image, float width)
    {
        const status_t status = comment->Load(Path(image));
        comment->Resize(width);
        comment->SetFont();
        return status;
    }

    display::headless::HeadlessBackend* fScreen = nullptr;
    std::optional<TempFolder> fFolder;
    fs::path fDir;
};

// --- Finding the file ---

struct LookupCase {
    const char* what;
    std::vector<std::string> exts;
    std::vector<std::string> files; // each holds its own name
    std::string image;
    status_t status;
    std::string found; // the file whose text is shown, "" for none
};

TEST_F(CommentTest, LooksForEachExtensionAsStoredThenInUpperCase)
{
    const std::vector<std::string> byDefault = {"doc", "hed", "txt"};
    const LookupCase cases[] = {
        {"only the last candidate", byDefault, {"a.TXT"}, "a.jpg", B_OK, "a.TXT"},
        {"an extension's upper case before the next extension",
         byDefault,
         {"a.DOC", "a.txt"},
         "a.jpg",
         B_OK,
         "a.DOC"},
        {"as stored before upper case", byDefault, {"a.doc", "a.DOC"}, "a.jpg", B_OK, "a.doc"},
        {"the middle extension", byDefault, {"a.HED", "a.txt"}, "a.jpg", B_OK, "a.HED"},
        {"mixed case is never tried", byDefault, {"a.Txt", "a.tXT"}, "a.jpg", B_ERROR, ""},
        {"another base name", byDefault, {"b.txt", "a.jpg.txt"}, "a.jpg", B_ERROR, ""},
        {"stored as Txt: not the lower case", {"Txt"}, {"a.txt"}, "a.jpg", B_ERROR, ""},
        {"stored as Txt: as stored", {"Txt"}, {"a.Txt"}, "a.jpg", B_OK, "a.Txt"},
        {"stored as Txt: upper case", {"Txt"}, {"a.TXT"}, "a.jpg", B_OK, "a.TXT"},
        {"no extensions at all", {}, {"a.txt"}, "a.jpg", B_ERROR, ""},
        {"the image is its own comment file", byDefault, {"a.txt"}, "a.txt", B_OK, "a.txt"},
        {"an image without extension", byDefault, {"a.hed"}, "a", B_OK, "a.hed"},
    };
    for (const LookupCase& c : cases) {
        fs::remove_all(fDir);
        fs::create_directory(fDir);
        for (const std::string& file : c.files)
            Write(file, file);
        gPrefs.fCommentFileExts = c.exts;

        TComment comment;
        EXPECT_EQ(Show(&comment, c.image, 400), c.status) << c.what;
        EXPECT_EQ(comment.Text(), c.found) << c.what;
        EXPECT_EQ(comment.Image() != nullptr, !c.found.empty()) << c.what;
    }
}

TEST_F(CommentTest, GetTextFileNameReportsTheUpperCaseAttempt)
{
    TComment comment;
    std::string path;
    EXPECT_EQ(comment.GetTextFileName(Path("a.jpg"), "txt", &path), B_ERROR);
    EXPECT_EQ(path, Path("a.TXT"));
    Write("a.txt", "x");
    EXPECT_EQ(comment.GetTextFileName(Path("a.jpg"), "txt", &path), B_OK);
    EXPECT_EQ(path, Path("a.txt"));
}

// An entry that is found stops the search even when it cannot be read: the
// image then has no comment, and Load still succeeds. Links are not followed
// to decide whether an entry exists.
TEST_F(CommentTest, EntriesThatAreNotReadableFilesShowNothing)
{
    struct Case {
        const char* what;
        void (*make)(const std::string& path);
    };
    const Case cases[] = {
        {"a link to nothing",
         [](const std::string& path) { ASSERT_EQ(symlink("missing.txt", path.c_str()), 0); }},
        {"a folder", [](const std::string& path) { ASSERT_TRUE(fs::create_directory(path)); }},
        {"a FIFO (reading it must not wait for a writer)",
         [](const std::string& path) { ASSERT_EQ(mkfifo(path.c_str(), 0600), 0); }},
        {"a file without read permission",
         [](const std::string& path) {
             FILE* file = fopen(path.c_str(), "w");
             ASSERT_NE(file, nullptr);
             fputs("secret", file);
             fclose(file);
             ASSERT_EQ(chmod(path.c_str(), 0), 0);
         }},
    };
    for (const Case& c : cases) {
        fs::remove_all(fDir);
        fs::create_directory(fDir);
        c.make(Path("a.doc"));
        Write("a.txt", "the later candidate");
        if (std::string(c.what).find("permission") != std::string::npos && geteuid() == 0)
            continue; // root reads it anyway

        TComment comment;
        EXPECT_EQ(Show(&comment, "a.jpg", 400), B_OK) << c.what;
        EXPECT_EQ(comment.Text(), "") << c.what;
        EXPECT_EQ(comment.Image(), nullptr) << c.what;
    }
}

// Loading again, as the viewer does when a comment preference changes,
// lays the new text out for the width the comment was given.
TEST_F(CommentTest, ReloadKeepsTheWidth)
{
    Write("a.txt", "short");
    TComment comment;
    ASSERT_EQ(Show(&comment, "a.jpg", 120), B_OK);
    Write("a.txt", "a much longer caption that has to wrap in a narrow box");
    ASSERT_EQ(comment.Load(Path("a.jpg")), B_OK);
    ASSERT_NE(comment.Image(), nullptr);
    EXPECT_LE(comment.Image()->Bounds().Width(), 120);
    const float oneLine = LineHeight(PrefsFont()) + 2 * gPrefs.fCommentPadding;
    EXPECT_GT(comment.Image()->Bounds().Height(), 2 * LineHeight(PrefsFont()));
    EXPECT_GT(comment.Image()->Bounds().Height(), oneLine);
}

TEST_F(CommentTest, DisabledCommentsAreNotLoaded)
{
    Write("a.txt", "caption");
    TComment comment;
    ASSERT_EQ(Show(&comment, "a.jpg", 400), B_OK);
    ASSERT_NE(comment.Image(), nullptr);

    gPrefs.fEnableComment = false;
    EXPECT_EQ(comment.Load(Path("a.jpg")), B_OK);
    EXPECT_EQ(comment.Image(), nullptr);
    EXPECT_EQ(comment.Text(), "");

    gPrefs.fEnableComment = true;
    fs::remove(Path("a.txt"));
    EXPECT_EQ(comment.Load(Path("a.jpg")), B_ERROR);
    EXPECT_EQ(comment.Image(), nullptr);
}

// A loader reads the comment with its picture; the first Load of that image
// takes the text read ahead, unless the comment settings changed since.
TEST_F(CommentTest, AReadAheadServesTheNextLoadOfTheImageWithTheSameSettings)
{
    gPrefs.fCommentFileExts = {"txt", "doc"};
    Write("a.txt", "read ahead");
    Write("a.doc", "from the doc");
    Write("b.txt", "of b");
    const TCommentSettings settings = TCommentSettings::FromPrefs();

    TComment comment;
    comment.ReadAhead(Path("a.jpg"), settings);
    fs::remove(Path("a.txt"));
    ASSERT_EQ(Show(&comment, "a.jpg", 400), B_OK);
    EXPECT_EQ(comment.Text(), "read ahead");
    EXPECT_NE(comment.Image(), nullptr);
    // Only once: a later Load reads the files as they are.
    EXPECT_EQ(comment.Load(Path("a.jpg")), B_OK);
    EXPECT_EQ(comment.Text(), "from the doc");

    // Settings changed since the read ahead: read again with the new ones.
    Write("a.txt", "read ahead");
    comment.ReadAhead(Path("a.jpg"), settings);
    gPrefs.fCommentFileExts = {"doc"};
    EXPECT_EQ(comment.Load(Path("a.jpg")), B_OK);
    EXPECT_EQ(comment.Text(), "from the doc");
    gPrefs.fCommentFileExts = {"txt", "doc"};
    comment.ReadAhead(Path("a.jpg"), settings);
    gPrefs.fEnableComment = false;
    EXPECT_EQ(comment.Load(Path("a.jpg")), B_OK);
    EXPECT_EQ(comment.Text(), "");
    gPrefs.fEnableComment = true;

    // Read ahead for another image, or with comments off: not used.
    comment.ReadAhead(Path("a.jpg"), settings);
    EXPECT_EQ(comment.Load(Path("b.jpg")), B_OK);
    EXPECT_EQ(comment.Text(), "of b");
    TCommentSettings off = settings;
    off.enabled = false;
    comment.ReadAhead(Path("b.jpg"), off);
    EXPECT_EQ(comment.Load(Path("b.jpg")), B_OK);
    EXPECT_EQ(comment.Text(), "of b");
}

// --- Reading and decoding ---

struct TextCase {
    const char* what;
    int32 encoding;
    std::string contents;
    std::string text; // "" means no comment and no box
};

TEST_F(CommentTest, TrailingLineEndsAreCutAndEncodingsDecoded)
{
    const TextCase cases[] = {
        // Line ends: only trailing ones are cut, inner ones stay as they are.
        {"CR LF at the end", kCmtEncUTF8, "caption\r\n", "caption"},
        {"mixed line ends at the end", kCmtEncUTF8, "caption\n\n\r\r\n", "caption"},
        {"only CR LF pairs", kCmtEncUTF8, "\r\n\r\n\r\n", ""},
        {"empty file", kCmtEncUTF8, "", ""},
        {"inner line ends kept", kCmtEncUTF8, "one\r\ntwo\rthree\n", "one\r\ntwo\rthree"},
        {"leading line ends kept", kCmtEncUTF8, "\n\nlast", "\n\nlast"},
        {"trailing blank kept", kCmtEncUTF8, "word \n", "word "},
        {"up to the first NUL", kCmtEncUTF8, std::string("ab\0cd", 5), "ab"},
        // Each encoding.
        {"UTF-8", kCmtEncUTF8, kKonnichiwa, kKonnichiwa},
        {"Shift-JIS", kCmtEncShiftJIS, kKonnichiwaSJIS + "\r\n", kKonnichiwa},
        {"JIS", kCmtEncJIS, kKonnichiwaJIS, kKonnichiwa},
        {"the separator value copies", kCmtEncSeparator, kKonnichiwaSJIS, kKonnichiwaSJIS},
        {"unknown values copy", 99, kKonnichiwaSJIS, kKonnichiwaSJIS},
        {"Shift-JIS ASCII is ASCII", kCmtEncShiftJIS, "plain", "plain"},
        // Auto Detect.
        {"auto: ASCII", kCmtEncAutoDetect, "plain text", "plain text"},
        {"auto: UTF-8", kCmtEncAutoDetect, kKonnichiwa, kKonnichiwa},
        {"auto: Shift-JIS", kCmtEncAutoDetect, kKonnichiwaSJIS, kKonnichiwa},
        {"auto: 0x82 0xA0 is Shift-JIS", kCmtEncAutoDetect, "\x82\xa0",
         std::string("\xe3\x81\x82")}, // hiragana "a" (U+3042)
        {"auto: JIS", kCmtEncAutoDetect, kKonnichiwaJIS, kKonnichiwa},
    };
    for (const TextCase& c : cases) {
        gPrefs.fCommentEncoding = c.encoding;
        Write("a.txt", c.contents);
        TComment comment;
        EXPECT_EQ(Show(&comment, "a.jpg", 400), B_OK) << c.what;
        EXPECT_EQ(comment.Text(), c.text) << c.what;
        EXPECT_EQ(comment.Image() != nullptr, !c.text.empty()) << c.what;
    }
}

// Auto Detect decodes exactly as the encoding it detects would.
TEST_F(CommentTest, AutoDetectDecodesAsTheDetectedEncoding)
{
    const struct {
        const char* what;
        std::string contents;
        int32 detected;
    } cases[] = {
        {"an escape wins over UTF-8", kKonnichiwaJIS + kKonnichiwa, kCmtEncJIS},
        {"an escape wins over Shift-JIS", "\x1b" + kKonnichiwaSJIS, kCmtEncJIS},
        // A byte after a lead byte is taken as its continuation, even an ESC.
        {"an escape after a lead byte is no escape", "\xcd\x1b" + kKonnichiwaSJIS, kCmtEncShiftJIS},
        {"Shift-JIS among UTF-8", kKonnichiwa + "\x82\xa0", kCmtEncShiftJIS},
        {"valid UTF-8 unchanged", kKonnichiwa + "\xf0\x9f\x98\x80", kCmtEncUTF8},
    };
    for (const auto& c : cases) {
        Write("a.txt", c.contents);
        TComment detected;
        gPrefs.fCommentEncoding = kCmtEncAutoDetect;
        ASSERT_EQ(detected.Load(Path("a.jpg")), B_OK) << c.what;
        TComment forced;
        gPrefs.fCommentEncoding = c.detected;
        ASSERT_EQ(forced.Load(Path("a.jpg")), B_OK) << c.what;
        EXPECT_FALSE(forced.Text().empty()) << c.what;
        EXPECT_EQ(detected.Text(), forced.Text()) << c.what;
    }
}

// Half-width katakana grow from one byte to three: the whole text is
// decoded, not the first two thirds of it.
TEST_F(CommentTest, TextThatGrowsThreefoldIsNotCut)
{
    const int kCount = 1000;
    const TextCase cases[] = {
        {"Shift-JIS", kCmtEncShiftJIS, repeat("\xb1", kCount), repeat(kHalfWidthA, kCount)},
        {"auto-detected Shift-JIS", kCmtEncAutoDetect, repeat("\xb1", kCount),
         repeat(kHalfWidthA, kCount)},
        {"JIS shifted by SO and SI", kCmtEncJIS, "\x0e" + repeat("\x31", kCount) + "\x0f",
         repeat(kHalfWidthA, kCount)},
        {"JIS designated by ESC ( I", kCmtEncJIS, "\x1b(I" + repeat("\x31", kCount) + "\x1b(B",
         repeat(kHalfWidthA, kCount)},
    };
    for (const TextCase& c : cases) {
        gPrefs.fCommentEncoding = c.encoding;
        Write("a.txt", c.contents);
        TComment comment;
        EXPECT_EQ(comment.Load(Path("a.jpg")), B_OK) << c.what;
        EXPECT_EQ(comment.Text().size(), c.text.size()) << c.what;
        EXPECT_EQ(comment.Text(), c.text) << c.what;
    }
}

TEST_F(CommentTest, ConvertToUTF8CutsOnlyWhatDoesNotFit)
{
    gPrefs.fCommentEncoding = kCmtEncShiftJIS;
    TComment comment;
    const std::string source = repeat("\xb1", 4);
    char out[32];
    std::memset(out, 'x', sizeof out);
    comment.ConvertToUTF8(source.data(), 4, out, 7); // room for two characters
    EXPECT_EQ(std::string(out), repeat(kHalfWidthA, 2));

    gPrefs.fCommentEncoding = kCmtEncUTF8;
    comment.ConvertToUTF8("abcdef", 6, out, 4);
    EXPECT_EQ(std::string(out), "abcd");
    comment.ConvertToUTF8("abcdef", 0, out, 4);
    EXPECT_EQ(std::string(out), "");
}

// Of a file larger than a caption can be, only the beginning is read, and
// a character that the cut splits is left out: stepping is not held up by
// laying out a whole book, and the rest could not be seen anyway.
TEST_F(CommentTest, LongFilesShowTheirBeginning)
{
    const size_t bound = static_cast<size_t>(kMaxCommentFileSize);
    const struct {
        const char* what;
        int32 encoding;
        std::string unit; // repeated past the bound
        std::string decodedUnit;
    } cases[] = {
        {"ASCII", kCmtEncUTF8, "caption ", "caption "},
        {"UTF-8 cut inside a character", kCmtEncUTF8, kKonnichiwa, kKonnichiwa},
        {"auto-detected UTF-8 stays UTF-8", kCmtEncAutoDetect, kKonnichiwa, kKonnichiwa},
        {"Shift-JIS", kCmtEncShiftJIS, "a" + kKonnichiwaSJIS, "a" + kKonnichiwa},
        {"auto-detected Shift-JIS", kCmtEncAutoDetect, "a" + kKonnichiwaSJIS, "a" + kKonnichiwa},
    };
    for (const auto& c : cases) {
        gPrefs.fCommentEncoding = c.encoding;
        const int units = static_cast<int>(bound / c.unit.size()) + 10;
        Write("a.txt", repeat(c.unit, units));
        TComment comment;
        EXPECT_EQ(Show(&comment, "a.jpg", 400), B_OK) << c.what;
        EXPECT_NE(comment.Image(), nullptr) << c.what;

        // The text is the decoded beginning, short of one unit at most.
        const std::string whole = repeat(c.decodedUnit, units);
        const std::string& text = comment.Text();
        EXPECT_EQ(whole.compare(0, text.size(), text), 0) << c.what;
        const size_t units_read = text.size() / c.decodedUnit.size();
        EXPECT_GE(units_read + 1, bound / c.unit.size()) << c.what;
        EXPECT_LE(units_read, bound / c.unit.size()) << c.what;
    }
}

// The UTF-8 character cut by the bound is left out whole.
TEST_F(CommentTest, CutCharacterIsLeftOut)
{
    const size_t bound = static_cast<size_t>(kMaxCommentFileSize);
    for (size_t ascii : {bound - 1, bound - 2, bound - 3}) {
        gPrefs.fCommentEncoding = kCmtEncAutoDetect;
        const std::string head(ascii, 'a');
        Write("a.txt", head + kKonnichiwa);
        TComment comment;
        ASSERT_EQ(comment.Load(Path("a.jpg")), B_OK);
        const size_t kept = (bound - ascii) / 3 * 3;
        EXPECT_EQ(comment.Text(), head + kKonnichiwa.substr(0, kept)) << ascii;
    }
}

// Text that is not valid UTF-8 (a Shift-JIS file read as UTF-8) reaches the
// layout as its raw bytes; it is shown somehow and breaks nothing.
TEST_F(CommentTest, InvalidUTF8IsLaidOutWithoutHarm)
{
    gPrefs.fCommentEncoding = kCmtEncUTF8;
    Write("a.txt", kKonnichiwaSJIS + "\nabc\xff\xfe\n\xe3\x81");
    TComment comment;
    EXPECT_EQ(Show(&comment, "a.jpg", 60), B_OK);
    EXPECT_EQ(comment.Text(), kKonnichiwaSJIS + "\nabc\xff\xfe\n\xe3\x81");
    ASSERT_NE(comment.Image(), nullptr);
    comment.Draw();
}

// --- Layout ---

TEST_F(CommentTest, BoxFitsTheWidestLineAndOneLineHeightPerLine)
{
    Write("a.txt", "Hello\nA wider second line");
    TComment comment;
    ASSERT_EQ(Show(&comment, "a.jpg", 400), B_OK);
    ASSERT_NE(comment.Image(), nullptr);

    const BFont font = PrefsFont();
    const float padding = gPrefs.fCommentPadding;
    const float width = 2 * padding + font.StringWidth("A wider second line");
    const float height = 2 * LineHeight(font) + 2 * padding;
    EXPECT_EQ(comment.Image()->Bounds(), BRect(0, 0, std::floor(width), std::floor(height)));
    EXPECT_EQ(comment.Image()->ColorSpace(), B_RGBA32);

    // Padding and font size take effect when the viewer lays out again.
    gPrefs.fCommentPadding = 12;
    comment.Resize(400);
    EXPECT_EQ(comment.Image()->Bounds(),
              BRect(0, 0, std::floor(24 + font.StringWidth("A wider second line")),
                    std::floor(2 * LineHeight(font) + 24)));
    gPrefs.fCommentFontSize = 24;
    comment.SetFont();
    const BFont big = PrefsFont();
    EXPECT_EQ(comment.Image()->Bounds(),
              BRect(0, 0, std::floor(24 + big.StringWidth("A wider second line")),
                    std::floor(2 * LineHeight(big) + 24)));
}

TEST_F(CommentTest, LongLinesWrapAtTheWidthLessThePadding)
{
    const struct {
        const char* what;
        std::string text;
    } cases[] = {
        {"Latin words", "The quick brown fox jumps over the lazy dog again and again"},
        {"Japanese without blanks",
         "\xe5\x90\xbe\xe8\xbc\xa9\xe3\x81\xaf\xe7\x8c\xab\xe3\x81\xa7\xe3\x81\x82\xe3\x82\x8b"
         "\xe3\x80\x82\xe5\x90\x8d\xe5\x89\x8d\xe3\x81\xaf\xe3\x81\xbe\xe3\x81\xa0\xe7\x84\xa1"
         "\xe3\x81\x84\xe3\x80\x82\xe3\x81\xa9\xe3\x81\x93\xe3\x81\xa7\xe7\x94\x9f\xe3\x82\x8c"
         "\xe3\x81\x9f\xe3\x81\x8b\xe3\x81\xa8\xe3\x82\x93\xe3\x81\xa8\xe8\xa6\x8b\xe5\xbd\x93"
         "\xe3\x81\x8c\xe3\x81\xa4\xe3\x81\x8b\xe3\x81\xac\xe3\x80\x82"},
    };
    const float kWidth = 150;
    for (const auto& c : cases) {
        Write("a.txt", c.text);
        TComment comment;
        ASSERT_EQ(Show(&comment, "a.jpg", kWidth), B_OK) << c.what;
        ASSERT_NE(comment.Image(), nullptr) << c.what;

        const BFont font = PrefsFont();
        const BRect box = comment.Image()->Bounds();
        const float lines = (box.Height() + 1 - 2 * gPrefs.fCommentPadding) / LineHeight(font);
        EXPECT_LE(box.Width(), kWidth) << c.what;
        EXPECT_GT(box.Width(), kWidth / 2) << c.what;
        EXPECT_GE(lines, 3) << c.what << ": " << font.StringWidth(c.text.c_str()) << " px";
        EXPECT_LT(lines, 3 * font.StringWidth(c.text.c_str()) / (kWidth - 10)) << c.what;
    }
}

// With padding 5 the narrowest box is 11 pixels: the text wraps at a width
// of 1, however narrow a width the viewer asks for.
TEST_F(CommentTest, WidthIsRaisedToTwicePaddingPlusOne)
{
    Write("a.txt", "ab cd");
    BFont font = PrefsFont();
    BTextView reference(BRect(0, 0, -1, -1), "reference", BRect(0, 0, 1, 10000), 0, 0);
    reference.SetFontAndColor(&font, B_FONT_ALL);
    reference.SetText("ab cd");
    ASSERT_GT(reference.CountLines(), 2);

    for (float width : {11.0f, 3.0f, 0.0f, -50.0f}) {
        TComment comment;
        ASSERT_EQ(Show(&comment, "a.jpg", width), B_OK);
        ASSERT_NE(comment.Image(), nullptr);
        EXPECT_EQ(comment.Image()->Bounds().Height(),
                  std::floor(reference.CountLines() * LineHeight(font) + 10))
            << "width " << width;
    }
}

// CR, LF and CR LF inside the text each end a line; a CR LF pair is one
// line end, not two.
TEST_F(CommentTest, EachKindOfLineEndBreaksTheLine)
{
    const struct {
        std::string text;
        int lines;
    } cases[] = {
        {"a\rb", 2}, {"a\nb", 2}, {"a\r\nb", 2}, {"a\n\rb", 3}, {"a\n\nb", 3}, {"a\r\rb", 3},
    };
    for (const auto& c : cases) {
        Write("a.txt", c.text);
        TComment comment;
        ASSERT_EQ(Show(&comment, "a.jpg", 400), B_OK);
        ASSERT_NE(comment.Image(), nullptr);
        EXPECT_EQ(comment.Image()->Bounds().Height(),
                  std::floor(c.lines * LineHeight(PrefsFont()) + 2 * gPrefs.fCommentPadding))
            << testing::PrintToString(c.text);
    }
}

// The box never grows past the screen's height, however many lines the
// comment has: the lines below are not rendered.
TEST_F(CommentTest, BoxIsNoTallerThanTheScreen)
{
    fScreen->SetScreenSize(640, 480);
    const float lineHeight = LineHeight(PrefsFont());
    for (const std::string lineEnd : {"\n", "\r\n", "\r"}) {
        Write("a.txt", repeat("line" + lineEnd, 5000) + "last");
        TComment comment;
        ASSERT_EQ(Show(&comment, "a.jpg", 600), B_OK);
        ASSERT_NE(comment.Image(), nullptr);
        const float height = comment.Image()->Bounds().Height() + 1;
        EXPECT_LE(height, 480) << testing::PrintToString(lineEnd);
        EXPECT_GT(height, 480 - lineHeight - 1) << testing::PrintToString(lineEnd);
    }
}

// Whatever the shape of a comment (one endless word, a character between
// spaces, Japanese without a break, bytes that are not text) and however
// narrow the box, it is laid out at once: only what the box can show is
// laid out, and long words are broken. The bound is a watchdog, far above
// the few milliseconds a case takes and far below the minutes that a
// layout growing with the square of the text took.
TEST_F(CommentTest, AnyTextIsLaidOutInBoundedTime)
{
    const struct {
        const char* what;
        std::string text; // written past the bound of what is read
    } cases[] = {
        {"one long word", std::string(100000, 'w')},
        {"one character between spaces", repeat("a ", 50000)},
        {"Japanese without a break", repeat(kKonnichiwa, 8000)},
        {"bytes that are not text", std::string(100000, '\x80')},
    };
    gPrefs.fCommentEncoding = kCmtEncUTF8;
    const auto start = std::chrono::steady_clock::now();
    for (const auto& c : cases) {
        Write("a.txt", c.text);
        for (float width : {11.0f, 40.0f, 300.0f, 1900.0f}) {
            TComment comment;
            ASSERT_EQ(Show(&comment, "a.jpg", width), B_OK) << c.what;
            ASSERT_NE(comment.Image(), nullptr) << c.what;
            EXPECT_LE(comment.Image()->Bounds().Height() + 1, 1080) << c.what << " " << width;
        }
    }
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20));
}

// Padding and font size outside the ranges the preferences dialog allows
// can only come from a damaged settings file; the box is made as for the
// nearest allowed value instead of growing without bound.
TEST_F(CommentTest, DamagedPaddingAndFontSizeAreHeldToTheirRanges)
{
    const float nan = std::nanf("");
    const struct {
        float padding, size;         // as a damaged file holds them
        float usedPadding, usedSize; // as the box is made
    } cases[] = {
        {-50, 12, 0, 12}, {1e9f, 12, 100, 12}, {nan, 12, 0, 12},        {5, 0, 5, 5},
        {5, 1e9f, 5, 50}, {5, nan, 5, 12},     {1e30f, -1e30f, 100, 5},
    };
    Write("a.txt", "Two\nlines");
    for (const auto& c : cases) {
        gPrefs.fCommentPadding = c.usedPadding;
        gPrefs.fCommentFontSize = c.usedSize;
        TComment sound;
        ASSERT_EQ(Show(&sound, "a.jpg", 400), B_OK);
        ASSERT_NE(sound.Image(), nullptr);

        gPrefs.fCommentPadding = c.padding;
        gPrefs.fCommentFontSize = c.size;
        TComment damaged;
        ASSERT_EQ(Show(&damaged, "a.jpg", 400), B_OK);
        ASSERT_NE(damaged.Image(), nullptr) << c.padding << " " << c.size;
        EXPECT_EQ(damaged.Image()->Bounds(), sound.Image()->Bounds()) << c.padding << " " << c.size;
    }
}

// --- Rendering ---

// B_RGBA32 pixels are B, G, R, A in memory.
struct Pixel {
    uint8 b, g, r, a;
};

Pixel pixel_at(const BBitmap* bitmap, int32 x, int32 y)
{
    const uint8* p = static_cast<const uint8*>(bitmap->Bits()) + y * bitmap->BytesPerRow() + x * 4;
    return {p[0], p[1], p[2], p[3]};
}

// The lowest row of a band that holds bright (text) pixels, or -1.
int32 lowest_ink_row(const BBitmap* bitmap, int32 top, int32 bottom)
{
    for (int32 y = bottom; y >= top; y--) {
        for (int32 x = 0; x < bitmap->PixelWidth(); x++) {
            if (pixel_at(bitmap, x, y).r > 160)
                return y;
        }
    }
    return -1;
}

TEST_F(CommentTest, TextSitsOnItsBaseLines)
{
    Write("a.txt", "HHH\nHHH\nHHH");
    TComment comment;
    ASSERT_EQ(Show(&comment, "a.jpg", 400), B_OK);
    const BBitmap* box = comment.Image();
    ASSERT_NE(box, nullptr);

    const BFont font = PrefsFont();
    font_height h;
    font.GetHeight(&h);
    const float lineHeight = h.ascent + h.descent + h.leading;
    const float padding = gPrefs.fCommentPadding;
    for (int line = 0; line < 3; line++) {
        const float baseLine = padding + h.ascent + line * lineHeight;
        const int32 top = static_cast<int32>(padding + line * lineHeight);
        const int32 bottom = static_cast<int32>(padding + (line + 1) * lineHeight) - 1;
        const int32 ink = lowest_ink_row(box, top, bottom);
        // Capitals end on the base line: their last row lies just above it.
        EXPECT_NEAR(ink + 1, baseLine, 1.5) << "line " << line;
    }
}

TEST_F(CommentTest, BoxKeepsItsAlphaAndTheTextIsBlendedOnIt)
{
    gPrefs.fColors[kColTargetComment] = {255, 255, 0, 255};         // opaque yellow
    gPrefs.fColors[kColTargetCommentBackground] = {0, 0, 255, 127}; // half-transparent blue
    Write("a.txt", "HHHH");
    TComment comment;
    ASSERT_EQ(Show(&comment, "a.jpg", 400), B_OK);
    BBitmap* box = comment.Image();
    ASSERT_NE(box, nullptr);

    // The padding shows the box colour with its own alpha.
    const Pixel corner = pixel_at(box, 1, 1);
    EXPECT_EQ(corner.b, 255);
    EXPECT_EQ(corner.g, 0);
    EXPECT_EQ(corner.r, 0);
    EXPECT_EQ(corner.a, 127);

    // The text is blended onto the box in its colour; every pixel keeps
    // the box's alpha, so that the image shows through the text as well.
    int32 brightest = 0;
    for (int32 y = 0; y < box->PixelHeight(); y++) {
        for (int32 x = 0; x < box->PixelWidth(); x++) {
            const Pixel p = pixel_at(box, x, y);
            ASSERT_EQ(p.a, 127) << x << "," << y;
            if (std::min(p.r, p.g) > brightest) {
                brightest = std::min(p.r, p.g);
                EXPECT_LT(p.b, 255 - brightest + 20) << "yellow over blue";
            }
        }
    }
    EXPECT_GT(brightest, 200) << "no text drawn";

    // A colour change is drawn into the same box.
    gPrefs.fColors[kColTargetCommentBackground] = {0, 255, 0, 200};
    comment.Draw();
    EXPECT_EQ(comment.Image(), box);
    const Pixel redrawn = pixel_at(box, 1, 1);
    EXPECT_EQ(redrawn.g, 255);
    EXPECT_EQ(redrawn.b, 0);
    EXPECT_EQ(redrawn.a, 200);
}

// Drawn with alpha blending over an image, as the viewer draws it, the
// default box darkens the image by half and the text stays light.
TEST_F(CommentTest, DefaultBoxShowsTheImageThroughByHalf)
{
    Write("a.txt", "HHHH");
    TComment comment;
    ASSERT_EQ(Show(&comment, "a.jpg", 400), B_OK);
    const BBitmap* box = comment.Image();
    ASSERT_NE(box, nullptr);

    BBitmap image(BRect(0, 0, 199, 99), B_RGBA32, true);
    BView* view = new BView(image.Bounds(), "image", 0, 0);
    image.AddChild(view);
    ASSERT_TRUE(image.Lock());
    view->SetHighColor(255, 255, 255);
    view->FillRect(view->Bounds());
    view->SetDrawingMode(B_OP_ALPHA);
    view->DrawBitmap(box, BPoint(0, 0));
    view->Sync();
    image.Unlock();

    const Pixel through = pixel_at(&image, 1, 1);
    EXPECT_NEAR(through.r, 128, 2);
    EXPECT_NEAR(through.g, 128, 2);
    EXPECT_NEAR(through.b, 128, 2);
    EXPECT_EQ(pixel_at(&image, box->PixelWidth() + 2, 1).r, 255) << "beside the box";
    int32 brightest = 0;
    for (int32 y = 0; y < box->PixelHeight(); y++) {
        for (int32 x = 0; x < box->PixelWidth(); x++)
            brightest = std::max<int32>(brightest, pixel_at(&image, x, y).b);
    }
    EXPECT_GT(brightest, 230) << "the text over the image";
}

TEST_F(CommentTest, ProgressMessageTakesThePlaceOfTheComment)
{
    Write("a.txt", "A long caption\nwith two lines");
    TComment comment;
    ASSERT_EQ(Show(&comment, "a.jpg", 400), B_OK);
    ASSERT_NE(comment.Image(), nullptr);

    EXPECT_EQ(comment.SetProgressMessage("Just a moment..."), B_OK);
    EXPECT_EQ(comment.Text(), "Just a moment...");
    ASSERT_NE(comment.Image(), nullptr);
    const BFont font = PrefsFont();
    EXPECT_EQ(comment.Image()->Bounds(),
              BRect(0, 0, std::floor(10 + font.StringWidth("Just a moment...")),
                    std::floor(LineHeight(font) + 10)));
    // In the comment's style: the box colour around the text.
    const Pixel corner = pixel_at(comment.Image(), 1, 1);
    EXPECT_EQ(corner.a, 127);
    EXPECT_GE(lowest_ink_row(comment.Image(), 0, comment.Image()->PixelHeight() - 1), 0);

    // An image without a comment shows the message too.
    fs::remove(Path("a.txt"));
    TComment empty;
    EXPECT_EQ(Show(&empty, "a.jpg", 400), B_ERROR);
    EXPECT_EQ(empty.Image(), nullptr);
    empty.SetProgressMessage("Just a moment...");
    ASSERT_NE(empty.Image(), nullptr);
    EXPECT_EQ(empty.Image()->Bounds(), comment.Image()->Bounds());

    comment.Clear();
    EXPECT_EQ(comment.Image(), nullptr);
    EXPECT_EQ(comment.Text(), "");
}

} // namespace
