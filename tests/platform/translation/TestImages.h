// Helpers of the translation tests: reference pictures, the libraries'
// encoders (so that every fixture is made by the test), and decoding through
// the kit exactly as the viewer does.
#pragma once

#include <Bitmap.h>
#include <TranslationDefs.h>

#include <memory>
#include <string>
#include <vector>

namespace test
{

typedef std::vector<uint8> Bytes;

// A picture as R, G, B, A bytes, rows packed.
struct Image {
    uint32 width = 0;
    uint32 height = 0;
    std::vector<uint8> rgba;

    const uint8* At(uint32 x, uint32 y) const { return &rgba[(size_t(y) * width + x) * 4]; }
    uint8* At(uint32 x, uint32 y) { return &rgba[(size_t(y) * width + x) * 4]; }
};

// Smooth colour ramps (easy on lossy codecs), with alpha falling from 255 on
// the left to 0 on the right when withAlpha. No two columns or rows alike.
Image make_picture(uint32 width, uint32 height, bool withAlpha);
// Pseudo-random pixels: data that compresses badly, so that most of a file
// is image data.
Image make_noise(uint32 width, uint32 height, uint32 seed);
// The picture as the stored pixels of a file whose EXIF orientation is
// orientation: decoding and turning them upright gives picture back.
Image stored_for_orientation(const Image& picture, int orientation);

// The decoded bitmap as R, G, B, A bytes (B_RGB32 counts as opaque).
Image image_of(const BBitmap& bitmap);
// Largest and mean absolute difference of two pictures of the same size
// over every channel; colours of fully transparent pixels do not count.
struct Difference {
    int largest;
    double mean;
};
Difference compare(const Image& a, const Image& b);

struct Decoded {
    status_t identified = B_ERROR;
    status_t translated = B_ERROR;
    translator_info info = {};
    std::unique_ptr<BBitmap> bitmap;
};
// Identify without hints, then Translate into a BBitmapStream and detach
// (also what a source cut short gave), with a roster of the default
// translators.
Decoded decode(const Bytes& bytes);
// Decoded for a screen with that ICC profile (BTranslatorRoster::SetScreenProfile).
Decoded decode_for_screen(const Bytes& bytes, const Bytes& screenProfile);
Decoded decode_path(const std::string& path); // through a BFile

Bytes read_file(const std::string& path);
void write_file(const std::string& path, const Bytes& bytes);
// A fresh folder for the test's files, removed with its content at exit.
std::string temporary_folder();

// The EXIF structure (TIFF, no "Exif" prefix) holding one Orientation tag.
Bytes make_exif(int orientation, bool bigEndian);

enum class JpegKind { kBaseline, kProgressive, kArithmetic, kGrey, kCMYK, kYCCK };
Bytes encode_jpeg(const Image& image, JpegKind kind, int quality = 95, const Bytes& exif = {});

enum class PngKind { kRGBA8, kRGB8, kGrey16, kPalette, kInterlaced };
Bytes encode_png(const Image& image, PngKind kind, const Bytes& exif = {});

// Colours of image must be few (at most 255 besides the transparent one);
// fully transparent pixels take the transparent index.
Bytes encode_gif(const Image& image, bool interlaced = false);

Bytes encode_webp(const Image& image, bool lossless);

enum class TiffKind { kRGB, kRGBA, kGrey, kPalette, kCMYK };
Bytes encode_tiff(const Image& image, TiffKind kind, int orientation = 1);

enum class HeifKind { kHEVC, kAV1 };
// With a profile, the ICC profile the file carries.
Bytes encode_heif(const Image& image, HeifKind kind, const Bytes& profile = {});

// With an ICC profile when one is given, sRGB otherwise.
Bytes encode_jxl_lossless(const Image& image, const Bytes& profile = {});
// Lossy, in libjxl's own colour space, with the ICC profile of the original.
Bytes encode_jxl_lossy(const Image& image, const Bytes& profile);

} // namespace test
