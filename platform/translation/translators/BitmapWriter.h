// Where a translator puts the picture it decodes.
//
// Begin takes the size as stored in the file and the EXIF orientation
// (1 to 8; any other value counts as 1) and writes the bitmap stream header
// of the upright picture. The translator then fills the stored picture row by
// row through Row(): 32-bit pixels B, G, R, A. Finish turns the picture
// upright and hands the pixels to the destination.
//
// When the destination is a BBitmapStream and no turn is needed, the rows are
// the bitmap's own memory, so the picture is decoded in place; otherwise they
// are a buffer of the writer's, written out by Finish.
#pragma once

#include <DataIO.h>
#include <TranslationDefs.h>

#include <vector>

namespace BPrivate
{

enum class Alpha { kOpaque, kTransparent };

class BitmapWriter
{
public:
    explicit BitmapWriter(BPositionIO* destination);
    ~BitmapWriter();
    BitmapWriter(const BitmapWriter&) = delete;
    BitmapWriter& operator=(const BitmapWriter&) = delete;

    // B_NO_MEMORY for more than kMaxTranslatorPixels or a picture that cannot
    // be allocated, B_ILLEGAL_DATA for an empty one. Nothing large is
    // allocated before the size is checked. Opaque pictures are B_RGB32 with
    // every fourth byte 255, others B_RGBA32 (straight alpha).
    status_t Begin(uint32 width, uint32 height, Alpha alpha, int orientation = 1);

    uint8* Row(uint32 y) { return fPixels + size_t(y) * fRowBytes; }
    size_t RowBytes() const { return fRowBytes; }
    uint32 Width() const { return fWidth; }
    uint32 Height() const { return fHeight; }

    status_t Finish();

    // The colours the picture is shown in: the screen's profile, or null or
    // empty for sRGB. Not owned.
    void SetScreenProfile(const std::vector<uint8>* profile) { fScreenProfile = profile; }
    const std::vector<uint8>* ScreenProfile() const { return fScreenProfile; }
    // Said by a translator whose pixels are already in the screen's colours
    // (converted from the file's profile); the pixels of the others are sRGB.
    void SetInScreenColours() { fInScreenColours = true; }
    bool InScreenColours() const { return fInScreenColours; }

private:
    BPositionIO* fDestination;
    uint8* fPixels = nullptr;
    uint8* fOwned = nullptr;
    off_t fDataStart = 0;
    size_t fRowBytes = 0;
    uint32 fWidth = 0;
    uint32 fHeight = 0;
    int fOrientation = 1;
    bool fBegun = false;
    const std::vector<uint8>* fScreenProfile = nullptr;
    bool fInScreenColours = false;
};

// Fills the rows from y on, which a source cut short did not give, with
// opaque grey.
void fill_missing_rows(BitmapWriter& out, uint32 y);
// Converts pixels in place: R, G, B, A bytes to B, G, R, A.
void swap_red_blue(uint8* pixels, size_t count);
// Sets every fourth byte (the alpha of B, G, R, A pixels) to 255.
void set_opaque(uint8* pixels, size_t count);

} // namespace BPrivate
