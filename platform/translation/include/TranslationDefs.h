// Constants and records of the translation kit.
//
// A translator turns a file of some format into the platform's bitmap stream
// (group B_TRANSLATOR_BITMAP): a TranslatorBitmap header followed by the rows
// of pixels, rowBytes apart. The header's fields are stored big-endian, the
// pixel bytes in the order their colour space gives (B_RGBA32: B, G, R, A).
#pragma once

#include <GraphicsDefs.h>
#include <Rect.h>
#include <SupportDefs.h>

typedef int32 translator_id;

enum {
    B_TRANSLATOR_BITMAP = 'bits',
    B_TRANSLATOR_PICTURE = 'pict',
    B_TRANSLATOR_TEXT = 'TEXT',
    B_TRANSLATOR_SOUND = 'nois',
    B_TRANSLATOR_MIDI = 'midi',
    B_TRANSLATOR_MEDIA = 'mhi!',
    B_TRANSLATOR_NONE = 'none',
    B_TRANSLATOR_ANY_TYPE = 0,
};

// The header of a B_TRANSLATOR_BITMAP stream, 32 bytes, every field
// big-endian in the stream. bounds are inclusive: (0, 0, width - 1, height - 1).
struct TranslatorBitmap {
    uint32 magic; // B_TRANSLATOR_BITMAP
    BRect bounds;
    uint32 rowBytes;
    color_space colors;
    uint32 dataSize; // rowBytes * rows
};

static_assert(sizeof(TranslatorBitmap) == 32, "the bitmap stream header is 32 bytes");

// What identification found out about a source, handed back unchanged to
// BTranslatorRoster::Translate. name and MIME are the format's, for people
// and for type tables.
struct translator_info {
    uint32 type;              // the format's own type code ('JPEG', 'PNG ' ...)
    translator_id translator; // which translator of the roster claimed it
    uint32 group;             // B_TRANSLATOR_BITMAP for images
    float quality;            // how well the translator knows the format, 0 to 1
    float capability;         // how sure it is that the source is of the format, 0 to 1
    char name[251];           // "JPEG image"
    char MIME[251];           // "image/jpeg"
};

// A field that BTranslatorRoster::Translate adds to the extension message it
// is given (bool, true) when the source is an animation whose still picture,
// the one translated, is followed by further frames (see AnimationReader.h).
inline constexpr char B_TRANSLATOR_EXT_ANIMATED[] = "animated";

// A header promising more pixels than this is refused before anything is
// allocated for the picture (2^28 pixels, 1 GiB of 32-bit pixels).
inline constexpr uint64 kMaxTranslatorPixels = uint64(1) << 28;

// Reads and writes the big-endian header of a bitmap stream.
void write_translator_bitmap_header(const TranslatorBitmap& header, uint8 bytes[32]);
void read_translator_bitmap_header(const uint8 bytes[32], TranslatorBitmap* header);
