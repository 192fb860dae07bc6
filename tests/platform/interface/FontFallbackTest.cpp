// A font family that is not installed (the comment font of the settings,
// named after another system's fonts) falls back to the desktop's sans for
// Latin text and to a proportional Japanese face for Japanese, whatever the
// locale: under a Japanese one fontconfig would otherwise give Latin text a
// fixed-pitch Japanese face.
#include <gtest/gtest.h>

#include <cstdlib>

#include <Font.h>

namespace
{

// Before fontconfig first reads the environment.
const bool kJapaneseLocale = [] {
    setenv("LC_ALL", "ja_JP.UTF-8", 1);
    setenv("LANG", "ja_JP.UTF-8", 1);
    return true;
}();

float Width(const char* family, const char* text)
{
    BFont font;
    font.SetFamilyAndStyle(family, nullptr);
    font.SetSize(20);
    return font.StringWidth(text);
}

} // namespace

TEST(FontFallback, AMissingFamilyDrawsLatinInTheDesktopSansAndJapaneseProportionally)
{
    ASSERT_TRUE(kJapaneseLocale);
    const char* missing = "Swis721 BT";
    ASSERT_EQ(count_font_styles(missing), 0) << "the test needs a family that is not installed";
    // Proportional: narrow letters are narrower than wide ones.
    EXPECT_LT(Width(missing, "iiiiiiii"), Width(missing, "WWWWWWWW") * 0.6f);
    EXPECT_FLOAT_EQ(Width(missing, "Morvalen, a viewer"),
                    Width("DejaVu Sans", "Morvalen, a viewer"));
    // Japanese text is drawn (not as boxes of one fixed width per byte).
    const float japanese = Width(missing, "日本語のテキスト");
    EXPECT_GT(japanese, 0);
    EXPECT_FLOAT_EQ(japanese, Width("Noto Sans CJK JP", "日本語のテキスト"));
}
