// The conformance corpus: every file the table calls "ok" is identified and
// decodes to the size it lists (exchanged where an EXIF orientation turns the
// picture), every "invalid" one is refused, and the "unsure" ones may go
// either way but must come back.
#include "TestImages.h"

#include <cstdio>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>

#include <gtest/gtest.h>

namespace
{

// A table of corpus files, read once from expected.tsv, drives one parameterized test per
// top-level folder. Each test picks the lines whose path begins with its folder, decodes those
// files and compares the outcome with the expected word, the size and the note of the line.
// General checks on identification and bitmap size apply to every file, also to those whose
// outcome is left open.
struct Line {
    std::string path, expected, note;
    int width = 0, height = 0;
};

std::vector<Line> read_table()
{
    std::vector<Line> lines;
    std::ifstream in(std::string(MORVALEN_CORPUS_DIR) + "/expected.tsv");
    std::string text;
    std::getline(in, text); // column names
    while (std::getline(in, text)) {
        std::vector<std::string> fields;
        std::stringstream s(text);
        std::string field;
        while (std::getline(s, field, '\t'))
            fields.push_back(field);
        // getline yields no field after a trailing tab, so a line with an empty note comes out
        // short. Padding to five keeps the indexing below in range.
        fields.resize(5);
        Line line{fields[0], fields[1], fields[4]};
        // An empty size becomes 0, but any other text that does not start with a number makes stoi
        // throw.
        line.width = fields[2].empty() ? 0 : std::stoi(fields[2]);
        line.height = fields[3].empty() ? 0 : std::stoi(fields[3]);
        lines.push_back(line);
    }
    return lines;
}

const std::vector<Line>& table()
{
    // The static local is filled on the first call, so all the parameterized tests share one
    // reading of the table.
    static const std::vector<Line> kLines = read_table();
    return kLines;
}

const std::set<std::string> kFormatNames = {"JPEG image", "PNG image",  "GIF image",
                                            "WebP image", "TIFF image", "BMP image",
                                            "HEIF image", "AVIF image", "JPEG XL image"};

class Corpus : public testing::TestWithParam<const char*>
{
};

TEST_P(Corpus, DecodesOkFilesAndRefusesInvalidOnes)
{
    std::string set = GetParam();
    // Orientations 5 to 8 exchange the axes, while 1 to 4 keep width and height.
    const std::regex turning("EXIF Orientation=([5-8])");
    int seen = 0;
    for (const Line& line : table()) {
        // The slash is part of the comparison, so a set does not also pick up a folder whose name
        // merely begins the same way.
        if (line.path.compare(0, set.size() + 1, set + "/") != 0)
            continue;
        seen++;
        SCOPED_TRACE(line.path);
        test::Decoded d = test::decode_path(std::string(MORVALEN_CORPUS_DIR) + "/" + line.path);
        bool decoded = d.identified == B_OK && d.translated == B_OK;
        if (d.identified == B_OK) {
            EXPECT_EQ(d.info.group, uint32(B_TRANSLATOR_BITMAP));
            EXPECT_EQ(kFormatNames.count(d.info.name), 1u) << d.info.name;
        }
        if (decoded) {
            // Whatever is decoded is a whole bitmap of the size it claims.
            ASSERT_NE(d.bitmap, nullptr);
            // The buffer has to be exactly rows x height, with the row length the bitmap itself
            // reports, padding included.
            EXPECT_EQ(d.bitmap->BitsLength64(),
                      size_t(d.bitmap->BytesPerRow()) * size_t(d.bitmap->PixelHeight()));
        }
        // This comes after the general checks on purpose: an unsure file may fail, but if it
        // decodes, its bitmap has to be whole.
        if (line.note.find("unsure") != std::string::npos)
            continue;
        if (line.expected == "ok") {
            // This has to be an ASSERT, since the bitmap is dereferenced below.
            ASSERT_TRUE(decoded) << "identify " << d.identified << " translate " << d.translated;
            int w = line.width, h = line.height;
            if (std::regex_search(line.note, turning))
                std::swap(w, h);
            // A file listed as 6 x 4 with orientation 6 must decode to 4 x 6.
            EXPECT_EQ(d.bitmap->PixelWidth(), w);
            EXPECT_EQ(d.bitmap->PixelHeight(), h);
        } else {
            EXPECT_FALSE(decoded) << "an invalid file gave a bitmap";
        }
    }
    // Without this count a misspelt set name or an empty table would pass with nothing tested.
    EXPECT_GT(seen, 0) << "no file of " << set << " in the table";
}

INSTANTIATE_TEST_SUITE_P(Sets, Corpus,
                         testing::Values("pngsuite", "libpng-testpngs", "libjpeg-turbo",
                                         "jpeg-decoder", "exif-orientation", "libwebp-test-data",
                                         "libtiff", "giflib", "libavif", "libheif",
                                         "jxl-conformance"),
                         [](const testing::TestParamInfo<const char*>& testCase) {
                             // GoogleTest allows only letters, digits and underscores in these
                             // names, so "jpeg-decoder" becomes "jpeg_decoder".
                             std::string name = testCase.param;
                             for (char& c : name)
                                 if (c == '-')
                                     c = '_';
                             return name;
                         });

// A file named .jpg that holds PNG data is shown by its content.
TEST(Corpus, PngDataNamedJpgIsAPng)
{
    test::Decoded d = test::decode_path(std::string(MORVALEN_CORPUS_DIR) +
                                        "/jpeg-decoder/reftest/mozilla/jpg-size-6x6.jpg");
    ASSERT_EQ(d.identified, B_OK);
    EXPECT_STREQ(d.info.name, "PNG image");
    ASSERT_EQ(d.translated, B_OK);
    EXPECT_EQ(d.bitmap->PixelWidth(), 6);
}

} // namespace
