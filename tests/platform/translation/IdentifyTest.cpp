// Identification looks at content only: names and hints decide nothing, and
// what no translator claims (a folder, text, sound, nothing) is not an image.
#include "TestImages.h"

#include <BitmapStream.h>
#include <File.h>
#include <TranslatorRoster.h>

#include <gtest/gtest.h>

namespace
{

using test::Bytes;

// These tests give a translator roster sources as files on disk or as memory buffers, and check
// which format it reports or that it answers B_NO_TRANSLATOR. Most go through two steps: Identify
// fills a translator_info, and Translate uses that record to decode into a BBitmapStream. The
// later tests tamper with what lies between the steps, by asking for another output type, changing
// the translator id or swapping the source. A roster has no translators until AddTranslators is
// called.
Bytes text(const char* s)
{
    return Bytes(s, s + strlen(s));
}

// A complete WAV header without samples. It starts with RIFF, as WebP files do, so a translator
// that looked at the first four bytes alone would claim it.
Bytes wave_header()
{
    Bytes b = text("RIFF");
    // The RIFF size is little-endian and leaves out its own 8-byte chunk header: 44 bytes in all -
    // 8 = 36.
    b.insert(b.end(), {36, 0, 0, 0});
    Bytes rest = text("WAVEfmt ");
    b.insert(b.end(), rest.begin(), rest.end());
    // A format chunk of 16 bytes: PCM, one channel, 44100 Hz (0xAC44), 88200 bytes a second, 2
    // bytes a frame, 16 bits a sample.
    b.insert(b.end(), {16, 0, 0, 0, 1, 0, 1, 0, 0x44, 0xAC, 0, 0, 0x88, 0x58, 1, 0, 2, 0, 16, 0});
    Bytes data = text("data");
    b.insert(b.end(), data.begin(), data.end());
    b.insert(b.end(), {0, 0, 0, 0});
    return b;
}

TEST(Identify, TheNameOfAFilePlaysNoPart)
{
    test::Image picture = test::make_picture(8, 8, false);
    std::string folder = test::temporary_folder();
    // The first three records pair the extension of one image format with the content of another;
    // the last two are text named as a picture and a picture without an extension.
    const struct {
        const char* name;
        Bytes bytes;
        const char* format; // null: not an image
    } files[] = {
        {"picture.jpg", test::encode_png(picture, test::PngKind::kRGB8), "PNG image"},
        {"photo.gif", test::encode_jpeg(picture, test::JpegKind::kBaseline), "JPEG image"},
        {"scan.webp", test::encode_tiff(picture, test::TiffKind::kRGB), "TIFF image"},
        {"notes.png", text("Shopping: bread, milk.\n"), nullptr},
        {"no-extension", test::encode_gif(test::make_picture(2, 2, false)), "GIF image"},
    };
    for (const auto& f : files) {
        SCOPED_TRACE(f.name);
        std::string path = folder + "/" + f.name;
        test::write_file(path, f.bytes);
        test::Decoded d = test::decode_path(path);
        if (f.format == nullptr) {
            EXPECT_EQ(d.identified, B_NO_TRANSLATOR);
        } else {
            ASSERT_EQ(d.identified, B_OK);
            EXPECT_STREQ(d.info.name, f.format);
            EXPECT_EQ(d.translated, B_OK);
        }
    }
}

TEST(Identify, WhatNoTranslatorClaimsIsNotAnImage)
{
    std::string folder = test::temporary_folder();
    // Two of the texts begin with the opening letters of a real signature, BM and GIF8, so
    // matching only those is not enough to claim a file.
    const struct {
        const char* label;
        Bytes bytes;
    } files[] = {
        {"empty", Bytes()},
        {"text", text("Hello, world.\nSecond line.\n")},
        {"text that starts like a bitmap", text("BM is not a bitmap header, just words.\n")},
        {"text that starts like a GIF", text("GIF8 is how GIF files begin.\n")},
        {"sound", wave_header()},
        {"zeros", Bytes(5000, 0)},
    };
    BTranslatorRoster roster;
    ASSERT_EQ(roster.AddTranslators(), B_OK);
    for (const auto& f : files) {
        SCOPED_TRACE(f.label);
        std::string path = folder + "/" + f.label;
        test::write_file(path, f.bytes);
        BFile file(path.c_str(), B_READ_ONLY);
        translator_info info;
        EXPECT_EQ(roster.Identify(&file, nullptr, &info), B_NO_TRANSLATOR);
        BBitmapStream stream;
        // The null info leaves the roster to identify the source itself, and that has to end in
        // the same error as the call above.
        EXPECT_EQ(roster.Translate(&file, nullptr, nullptr, &stream, B_TRANSLATOR_BITMAP),
                  B_NO_TRANSLATOR);
    }

    // A folder does not open as a file; the roster sees a source it cannot read.
    BFile dir(folder.c_str(), B_READ_ONLY);
    EXPECT_NE(dir.InitCheck(), B_OK);
    translator_info info;
    EXPECT_EQ(roster.Identify(&dir, nullptr, &info), B_NO_TRANSLATOR);
}

TEST(Identify, HintsNeverMakeATranslatorClaimASource)
{
    BTranslatorRoster roster;
    roster.AddTranslators();
    Bytes notes = text("plain text\n");
    Bytes png = test::encode_png(test::make_picture(4, 4, false), test::PngKind::kRGB8);
    translator_info info;

    // The cast to const void* picks the read-only constructor of BMemoryIO.
    BMemoryIO textSource(static_cast<const void*>(notes.data()), notes.size());
    // Both the type and the MIME hint say JPEG, yet the text must stay unclaimed.
    EXPECT_EQ(roster.Identify(&textSource, nullptr, &info, 'JPEG', "image/jpeg"), B_NO_TRANSLATOR);

    BMemoryIO pngSource(static_cast<const void*>(png.data()), png.size());
    ASSERT_EQ(roster.Identify(&pngSource, nullptr, &info, 'JPEG', "image/jpeg"), B_OK);
    EXPECT_STREQ(info.name, "PNG image");
    EXPECT_STREQ(info.MIME, "image/png");
    // Identify has to leave the position where it found it, because the same source is passed to
    // the calls that follow.
    EXPECT_EQ(pngSource.Position(), 0);

    // A wanted type the translators cannot give leaves nothing to claim it.
    EXPECT_EQ(roster.Identify(&pngSource, nullptr, &info, 0, nullptr, B_TRANSLATOR_TEXT),
              B_NO_TRANSLATOR);
    // The same source with a type that can be produced is accepted, so the refusal before it was
    // due to the wanted type alone.
    EXPECT_EQ(roster.Identify(&pngSource, nullptr, &info, 0, nullptr, B_TRANSLATOR_BITMAP), B_OK);
    BBitmapStream stream;
    // The record in info is valid here; it is the output type that cannot be met.
    EXPECT_EQ(roster.Translate(&pngSource, &info, nullptr, &stream, B_TRANSLATOR_TEXT),
              B_NO_TRANSLATOR);
}

TEST(Identify, RosterKnowsOnlyWhatWasInstalled)
{
    Bytes png = test::encode_png(test::make_picture(4, 4, false), test::PngKind::kRGB8);
    BMemoryIO source(static_cast<const void*>(png.data()), png.size());
    translator_info info;

    BTranslatorRoster empty;
    // The data is a good PNG, so only the lack of translators can cause this answer.
    EXPECT_EQ(empty.Identify(&source, nullptr, &info), B_NO_TRANSLATOR);
    EXPECT_EQ(empty.AddTranslators("/no/such/folder"), B_UNSUPPORTED);

    BTranslatorRoster roster;
    roster.AddTranslators();
    translator_id* ids = nullptr;
    int32 count = 0;
    ASSERT_EQ(roster.GetAllTranslators(&ids, &count), B_OK);
    // A lower bound rather than an exact count, so that adding a translator does not break the
    // test.
    EXPECT_GE(count, 8);
    for (int32 i = 0; i < count; i++) {
        const char* name = nullptr;
        EXPECT_EQ(roster.GetTranslatorInfo(ids[i], &name, nullptr, nullptr), B_OK);
        EXPECT_NE(name, nullptr);
    }
    // GetAllTranslators allocates the array with new[] and leaves it to the caller.
    delete[] ids;

    // A record naming no translator of this roster decodes nothing.
    ASSERT_EQ(roster.Identify(&source, nullptr, &info), B_OK);
    // The rest of the record stays as Identify filled it, so the unknown id alone must stop the
    // decoding.
    info.translator = 999;
    BBitmapStream stream;
    EXPECT_EQ(roster.Translate(&source, &info, nullptr, &stream, B_TRANSLATOR_BITMAP),
              B_NO_TRANSLATOR);
}

// A file identified as one format and then replaced by another (or by
// rubbish) before it is decoded gives an error, never a wrong picture.
TEST(Identify, SourceChangedAfterIdentificationFailsCleanly)
{
    test::Image picture = test::make_picture(16, 16, false);
    Bytes jpeg = test::encode_jpeg(picture, test::JpegKind::kBaseline);
    // The replacements are another image format, text that is no image, and no data at all.
    Bytes others[] = {test::encode_png(picture, test::PngKind::kRGB8), text("now text\n"), Bytes()};
    BTranslatorRoster roster;
    roster.AddTranslators();
    BMemoryIO jpegSource(static_cast<const void*>(jpeg.data()), jpeg.size());
    translator_info info;
    ASSERT_EQ(roster.Identify(&jpegSource, nullptr, &info), B_OK);
    // info still describes the JPEG in every round, so each replacement meets a record that no
    // longer fits it.
    for (const Bytes& other : others) {
        BMemoryIO source(static_cast<const void*>(other.data()), other.size());
        BBitmapStream stream;
        // Any error will do, since the kind may depend on what the JPEG translator finds in the
        // new data.
        EXPECT_NE(roster.Translate(&source, &info, nullptr, &stream, B_TRANSLATOR_BITMAP), B_OK);
    }
}

} // namespace
