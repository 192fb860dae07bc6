// The built-in translators. Each one is a stateless object (one per format
// file of this folder) shared by every roster; nothing in it changes after
// construction, so rosters on different threads use it at once.
#pragma once

#include <DataIO.h>
#include <TranslationDefs.h>

#include <memory>

#include "FrameDecoder.h"

namespace BPrivate
{

class BitmapWriter;

// The first bytes of a source, read once by the roster for every translator.
struct SourceHead {
    const uint8* bytes;
    size_t length; // less than kHeadLength only for a shorter source
    static constexpr size_t kHeadLength = 4096;
};

class ImageTranslator
{
public:
    virtual ~ImageTranslator() = default;

    virtual const char* Name() const = 0; // the translator, e.g. "JPEG images"
    virtual const char* Info() const = 0;
    virtual int32 Version() const { return 100; }

    // Claims the source by its content: B_OK with type, group, quality,
    // capability, name and MIME of info filled, or B_NO_TRANSLATOR. Most look
    // at head only; those that need more read the source.
    virtual status_t Identify(const SourceHead& head, BPositionIO* source,
                              translator_info* info) const = 0;

    // Decodes the source (positioned anywhere) into out: Begin, then every
    // row; the roster finishes the writer after B_OK. The source was
    // identified by this translator with info. Errors: B_ILLEGAL_DATA for a
    // malformed or truncated source, B_NO_MEMORY for a picture too large,
    // whatever the destination's writes report.
    virtual status_t Decode(BPositionIO* source, const translator_info& info,
                            BitmapWriter& out) const = 0;

    // The frames of an animation, for a source this translator identified;
    // null for a format without them. screenProfile (see
    // BitmapWriter::SetScreenProfile) stays valid while the decoder lives.
    virtual std::unique_ptr<FrameDecoder> OpenFrames(BPositionIO*, const std::vector<uint8>*) const
    {
        return nullptr;
    }
};

// Fills the name, MIME, group and type part of an identification record.
void fill_info(translator_info* info, uint32 type, const char* name, const char* mime,
               float quality, float capability);

// The built-in translators, in the order the roster asks them.
const ImageTranslator& jpeg_translator();
const ImageTranslator& png_translator();
const ImageTranslator& gif_translator();
const ImageTranslator& webp_translator();
const ImageTranslator& tiff_translator();
const ImageTranslator& bmp_translator();
const ImageTranslator& heif_translator();
const ImageTranslator& jxl_translator();

// Reads the whole source into memory (for libraries that decode from a
// buffer). B_ILLEGAL_DATA for an empty source, B_NO_MEMORY for one larger
// than maxSize or that cannot be held.
status_t read_whole_source(BPositionIO* source, size_t maxSize, uint8** outData, size_t* outLength);

inline constexpr size_t kMaxSourceBytes = size_t(1) << 30;

// Reads exactly size bytes at position; false when the source ends before.
bool read_exactly(BPositionIO* source, off_t position, void* buffer, size_t size);

inline uint16 read_le16(const uint8* p)
{
    return uint16(p[0] | p[1] << 8);
}
inline uint32 read_le32(const uint8* p)
{
    return uint32(p[0]) | uint32(p[1]) << 8 | uint32(p[2]) << 16 | uint32(p[3]) << 24;
}
inline uint16 read_be16(const uint8* p)
{
    return uint16(p[0] << 8 | p[1]);
}
inline uint32 read_be32(const uint8* p)
{
    return uint32(p[0]) << 24 | uint32(p[1]) << 16 | uint32(p[2]) << 8 | uint32(p[3]);
}

} // namespace BPrivate
