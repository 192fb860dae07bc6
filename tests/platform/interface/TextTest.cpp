// Fonts and the text view as a layout engine: lines, widths and offsets for
// Latin and Japanese text.
#include <gtest/gtest.h>

#include <glib.h>

#include <cmath>
#include <cstring>
#include <string>

#include <Bitmap.h>
#include <Font.h>
#include <TextView.h>

namespace
{

// The slice runs from this line's offset to the next one's, so it keeps the space or newline that
// ended the line. For the last line the end comes from OffsetAt(CountLines()), which
// ExpectLinesCoverText checks to be the text length.
std::string LineText(const BTextView& view, int32 line)
{
    int32 a = view.OffsetAt(line);
    int32 b = view.OffsetAt(line + 1);
    return std::string(view.Text() + a, b - a);
}

// Lays the text out wrapped at `width`, as the comment box does.
std::unique_ptr<BTextView> Layout(const char* text, float width, float size = 12)
{
    // The frame starts out with a right edge of -1, an invalid rectangle, so Layout sets the text
    // rectangle itself before there is any text.
    auto view = std::make_unique<BTextView>(BRect(0, 0, -1, -1), "OffscreenTextView",
                                            BRect(0, 0, -1, -1), B_FOLLOW_NONE, 0);
    BFont font;
    font.SetSize(size);
    view->SetFontAndColor(&font, B_FONT_ALL);
    // The text goes in under a very wide rectangle and gets its final wrapping from the next
    // SetTextRect. The tests therefore also depend on a changed rectangle laying the existing text
    // out again.
    view->SetTextRect(BRect(0, 0, 10000, 10000));
    view->SetText(text);
    view->SetTextRect(BRect(0, 0, width, 10000));
    return view;
}

// Checks that the lines partition the text: joined in order they give back the same bytes, none
// lost or repeated. The comparison reads Text() as a C string, so it suits texts without an
// embedded NUL.
void ExpectLinesCoverText(const BTextView& view)
{
    std::string joined;
    for (int32 i = 0; i < view.CountLines(); i++) {
        EXPECT_LE(view.OffsetAt(i), view.OffsetAt(i + 1));
        joined += LineText(view, i);
    }
    EXPECT_EQ(joined, view.Text());
    EXPECT_EQ(view.OffsetAt(view.CountLines()), view.TextLength());
    // A line number past the end is clamped to the text length instead of failing.
    EXPECT_EQ(view.OffsetAt(view.CountLines() + 5), view.TextLength());
}

TEST(FontTest, FamiliesComeFromFontconfig)
{
    int32 count = count_font_families();
    ASSERT_GT(count, 0);
    // The machine running the test needs DejaVu Sans and a family whose name starts with "IPA";
    // the other tests with Japanese text need a Japanese font as well.
    bool hasDejaVu = false;
    bool hasJapanese = false;
    for (int32 i = 0; i < count; i++) {
        font_family name;
        ASSERT_EQ(get_font_family(i, &name), B_OK);
        hasDejaVu |= strcmp(name, "DejaVu Sans") == 0;
        hasJapanese |= strncmp(name, "IPA", 3) == 0;
    }
    EXPECT_TRUE(hasDejaVu);
    EXPECT_TRUE(hasJapanese);
    font_family name;
    // Valid indexes run from 0 to count - 1, so count itself is the first one refused.
    EXPECT_EQ(get_font_family(count, &name), B_BAD_VALUE);
    EXPECT_EQ(get_font_family(-1, &name), B_BAD_VALUE);
    EXPECT_GT(count_font_styles("DejaVu Sans"), 0);
}

TEST(FontTest, MetricsScaleWithTheSize)
{
    BFont small(be_plain_font);
    BFont large(be_plain_font);
    small.SetSize(10);
    large.SetSize(20);
    font_height hs, hl;
    small.GetHeight(&hs);
    large.GetHeight(&hl);
    EXPECT_GT(hs.ascent, 5);
    EXPECT_GT(hs.descent, 1);
    EXPECT_GE(hs.leading, 0);
    // The slack allows for rounding at each size. An ascent of 9.3 rounded to 9 and its double
    // 18.6 rounded to 19 differ from the exact ratio by 1, which still passes.
    EXPECT_NEAR(hl.ascent, 2 * hs.ascent, 1);
    EXPECT_NEAR(large.StringWidth("Morvalen"), 2 * small.StringWidth("Morvalen"), 1.5);
    EXPECT_LT(small.StringWidth("iiii"), small.StringWidth("WWWW"));
}

TEST(FontTest, StringWidthTakesALengthInBytes)
{
    const BFont& f = *be_plain_font;
    EXPECT_FLOAT_EQ(f.StringWidth("abcdef", 3), f.StringWidth("abc"));
    EXPECT_FLOAT_EQ(f.StringWidth("ab", 100), f.StringWidth("ab")); // stops at the NUL
    EXPECT_EQ(f.StringWidth("", 0), 0);
    EXPECT_EQ(f.StringWidth(nullptr), 0);
    // Japanese falls back to an installed Japanese font: full-width glyphs.
    float w = f.StringWidth("日本語");
    // Three characters in nine bytes should measure about three times the font size: at size 12,
    // anything from 24 to 48 passes.
    EXPECT_NEAR(w, 3 * f.Size(), f.Size());
}

TEST(FontTest, AMissingFamilyStillMeasures)
{
    BFont f;
    // The font keeps the name it was asked for even though no such family is installed, and
    // measuring must still find glyphs somewhere.
    f.SetFamilyAndStyle("No Such Family Anywhere", "Regular");
    font_family family;
    f.GetFamilyAndStyle(&family, nullptr);
    EXPECT_STREQ(family, "No Such Family Anywhere");
    EXPECT_GT(f.StringWidth("text"), 0);
}

TEST(TextViewTest, WrapsLatinTextAtWordsWithinTheWidth)
{
    const char* text = "The quick brown fox jumps over the lazy dog near the river bank";
    float width = be_plain_font->StringWidth("The quick brown fox");
    auto view = Layout(text, width);
    ASSERT_GT(view->CountLines(), 2);
    ExpectLinesCoverText(*view);
    EXPECT_EQ(LineText(*view, 0), "The quick brown fox ");
    for (int32 i = 0; i < view->CountLines(); i++) {
        SCOPED_TRACE(i);
        EXPECT_LE(view->LineWidth(i), width + 0.5);
        EXPECT_GT(view->LineWidth(i), 0);
        if (i > 0) {
            // Each line after the first must follow a space, which shows that no word was split.
            EXPECT_EQ(view->Text()[view->OffsetAt(i) - 1], ' ');
        }
        // LineWidth leaves out the spaces a line ends with, so they are stripped before the same
        // text is measured with the font.
        std::string line = LineText(*view, i);
        while (!line.empty() && line.back() == ' ')
            line.pop_back();
        EXPECT_NEAR(view->LineWidth(i), be_plain_font->StringWidth(line.c_str()), 1.0);
    }
}

TEST(TextViewTest, BreaksAtLineEndsAndCountsTheLastEmptyLine)
{
    // A newline belongs to the line it ends: "one\n" fills offsets 0 to 3, "two\n" 4 to 7, and the
    // empty line is the single newline at 8, so "four" starts at 9.
    auto view = Layout("one\ntwo\n\nfour", 1000);
    ASSERT_EQ(view->CountLines(), 4);
    EXPECT_EQ(view->OffsetAt(0), 0);
    EXPECT_EQ(view->OffsetAt(1), 4);
    EXPECT_EQ(view->OffsetAt(2), 8);
    EXPECT_EQ(view->OffsetAt(3), 9);
    EXPECT_EQ(view->LineWidth(2), 0);
    ExpectLinesCoverText(*view);
}

TEST(TextViewTest, AnInvalidTextRectDoesNotWrap)
{
    BTextView view(BRect(0, 0, -1, -1), "t", BRect(0, 0, -1, -1), B_FOLLOW_NONE, 0);
    view.SetText("a long line of text that would wrap at any small width");
    EXPECT_EQ(view.CountLines(), 1);
    EXPECT_EQ(view.TextRect(), BRect(0, 0, -1, -1));
}

TEST(TextViewTest, WidthOneWrapsEveryCharacter)
{
    // Even a column narrower than any of these glyphs takes one character per line; a line of none
    // would leave the layout unable to advance.
    auto view = Layout("abc", 1);
    ASSERT_EQ(view->CountLines(), 3);
    EXPECT_EQ(view->OffsetAt(1), 1);
    EXPECT_EQ(view->OffsetAt(2), 2);
}

// A word too long for its line is broken after the longest run of
// characters a word may have, as if a space were there; offsets stay those
// of the text itself.
TEST(TextViewTest, AnOverLongWordBreaksAfterTheLimit)
{
    // The room for six more letters proves that the break comes from the limit and not from the
    // width. It also lets " end" fit behind the last run, which gives three lines.
    const int32 limit = BTextView::kMaxWordCharacters;
    const std::string run(limit, 'a');
    const std::string text = "ab " + run + run + run + " end";
    BFont font;
    font.SetSize(12);
    // Room for "ab ", one run and a little more, never for the whole word.
    const float width = font.StringWidth(("ab " + run + "aaaaaa").c_str());
    auto view = Layout(text.c_str(), width);
    ExpectLinesCoverText(*view);
    ASSERT_EQ(view->CountLines(), 3);
    EXPECT_EQ(LineText(*view, 0), "ab " + run);
    EXPECT_EQ(LineText(*view, 1), run);
    EXPECT_EQ(LineText(*view, 2), run + " end");
}

// However long a word, a column one pixel wide takes a character per line,
// Japanese included, and each line starts on a character.
TEST(TextViewTest, ALongWordInANarrowColumnTakesACharacterPerLine)
{
    const std::string kana = "\xe3\x81\x82"; // U+3042
    for (const std::string& character : {std::string("a"), kana}) {
        std::string word;
        for (int i = 0; i < 1000; i++)
            word += character;
        auto view = Layout(word.c_str(), 1);
        ExpectLinesCoverText(*view);
        ASSERT_EQ(view->CountLines(), 1000);
        for (int32 i = 0; i < 1000; i += 97) {
            EXPECT_EQ(LineText(*view, i), character) << i;
            EXPECT_FLOAT_EQ(view->TextHeight(0, i), (i + 1) * view->LineHeight(0)) << i;
        }
    }
}

TEST(TextViewTest, WrapsJapaneseBetweenCharacters)
{
    const char* text = "日本語の文章を狭い幅で折り返して表示します。";
    // The text has 22 characters and no spaces, so at about five a line it needs some five lines.
    // The lower bound of four leaves the layout room to shift a break.
    float width = be_plain_font->StringWidth("日本語の文");
    auto view = Layout(text, width);
    ASSERT_GE(view->CountLines(), 4);
    ExpectLinesCoverText(*view);
    for (int32 i = 0; i < view->CountLines(); i++) {
        SCOPED_TRACE(i);
        // Lines start on character boundaries (3-byte characters here).
        EXPECT_EQ(view->OffsetAt(i) % 3, 0);
        EXPECT_LE(view->LineWidth(i), width + 0.5);
        EXPECT_GT(view->LineWidth(i), 0);
    }
}

TEST(TextViewTest, LineHeightsFollowTheFont)
{
    auto view = Layout("a\nb", 100, 20);
    font_height h;
    BFont font;
    font.SetSize(20);
    font.GetHeight(&h);
    EXPECT_NEAR(view->LineHeight(0), h.ascent + h.descent + h.leading, 1.5);
    EXPECT_NEAR(view->TextHeight(0, 1), 2 * view->LineHeight(0), 0.01);
}

TEST(TextViewTest, TextIsDrawnInItsColourInsideTheTextRect)
{
    BBitmap bitmap(BRect(0, 0, 59, 19), B_RGBA32, true);
    rgb_color red = {255, 0, 0, 255};
    // The text rectangle leaves a margin on all four sides of the 60 by 20 bitmap, so ink outside
    // it would be seen.
    auto* view = new BTextView(bitmap.Bounds(), "t", BRect(5, 2, 54, 17), be_plain_font, &red,
                               B_FOLLOW_NONE, B_WILL_DRAW);
    bitmap.AddChild(view);
    bitmap.Lock();
    view->SetHighColor(255, 255, 255);
    view->FillRect(bitmap.Bounds());
    view->SetText("HH");
    view->Draw(view->Bounds());
    bitmap.Unlock();
    int32 reddish = 0;
    for (int32 y = 0; y < 20; y++) {
        for (int32 x = 0; x < 60; x++) {
            const uint8* p =
                static_cast<const uint8*>(bitmap.Bits()) + y * bitmap.BytesPerRow() + x * 4;
            // B_RGBA32 stores blue first and red third. White paper has blue at 255, so low blue
            // with high red picks the pixels that are at least about half covered by red ink.
            bool inked = p[0] < 128 && p[2] > 200;
            reddish += inked;
            if (inked) {
                EXPECT_GE(x, 5);
                EXPECT_LE(x, 54);
                EXPECT_GE(y, 2);
                EXPECT_LE(y, 17);
            }
        }
    }
    // Without this count, a view that drew nothing would pass the bounds checks above.
    EXPECT_GT(reddish, 10);
}

} // namespace

namespace
{

int gPangoWarnings = 0;

void CountWarning(const gchar*, GLogLevelFlags, const gchar*, gpointer)
{
    gPangoWarnings++;
}

TEST(TextViewTest, BytesThatAreNotUtf8KeepTheirOffsets)
{
    // Shift-JIS bytes shown raw, as a comment that could not be converted.
    const char text[] = "ab\x82\xa0"
                        "cd\n\x8a\xbf";
    // The handler is in place before the layout and removed after the drawing, so laying out,
    // measuring and drawing must all hand Pango valid text.
    guint handler = g_log_set_handler(
        "Pango", GLogLevelFlags(G_LOG_LEVEL_WARNING | G_LOG_LEVEL_CRITICAL), CountWarning, nullptr);
    auto view = Layout(text, 1000);
    EXPECT_EQ(view->TextLength(), 9);
    ASSERT_EQ(view->CountLines(), 2);
    EXPECT_EQ(view->OffsetAt(1), 7);
    EXPECT_GT(view->LineWidth(0), be_plain_font->StringWidth("abcd"));
    EXPECT_GT(be_plain_font->StringWidth(text), 0);
    BBitmap bitmap(BRect(0, 0, 39, 19), B_RGBA32, true);
    BView* v = new BView(bitmap.Bounds(), "v", B_FOLLOW_NONE, 0);
    bitmap.AddChild(v);
    bitmap.Lock();
    v->DrawString(text, BPoint(1, 12));
    bitmap.Unlock();
    g_log_remove_handler("Pango", handler);
    EXPECT_EQ(gPangoWarnings, 0);
}

} // namespace
