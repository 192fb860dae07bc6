// PNG through libspng: every colour type and depth (16-bit samples are
// reduced to 8), palettes, tRNS transparency and Adam7 interlacing; turned
// upright by the orientation of an eXIf chunk that precedes the image data.
#include "BitmapWriter.h"
#include "ColourProfile.h"
#include "ExifOrientation.h"
#include "ImageTranslator.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include <spng.h>

namespace BPrivate
{

namespace
{

constexpr uint8 kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
// Ancillary chunks (profiles, metadata ...) larger than this are left out;
// it bounds what a file can make the decoder allocate besides the picture.
constexpr size_t kMaxChunkBytes = 16 * 1024 * 1024;
constexpr size_t kReadChunk = 64 * 1024;

// Reads the source ahead in large pieces (libspng asks for a few bytes at a
// time) and leaves out the chunks the picture does not need: the text
// chunks, which are never shown, and any other ancillary chunk larger than
// kMaxChunkBytes (a profile or metadata of megabytes). libspng would
// refuse the whole file for a chunk over its limits; without them the
// picture still shows.
struct Reader {
    BPositionIO* io;
    off_t position = 0;      // of the next byte to hand on
    off_t bufferStart = 0;   // where buffer[0] lies in the source
    size_t bufferLength = 0; // bytes of the source in buffer
    uint64 chunkLeft = 0;    // bytes of the chunk handed on that are still to go
    uint8 buffer[kReadChunk];

    // Copies up to length bytes at position into out; the count, 0 at the
    // end, or -1 on an error.
    ssize_t Fill(uint8* out, size_t length)
    {
        if (position < bufferStart || position >= bufferStart + off_t(bufferLength)) {
            if (length >= kReadChunk)
                return io->ReadAt(position, out, length);
            ssize_t n = io->ReadAt(position, buffer, kReadChunk);
            if (n <= 0)
                return n;
            bufferStart = position;
            bufferLength = size_t(n);
        }
        const size_t offset = size_t(position - bufferStart);
        const size_t take = std::min(length, bufferLength - offset);
        memcpy(out, buffer + offset, take);
        return ssize_t(take);
    }

    // At the start of a chunk: steps over the chunks to be left out.
    // 0, or an spng error.
    int SkipUnwanted()
    {
        for (;;) {
            uint8 header[8];
            size_t got = 0;
            while (got < sizeof header) {
                ssize_t n = Fill(header + got, sizeof header - got);
                if (n < 0)
                    return SPNG_IO_ERROR;
                if (n == 0)
                    break;
                position += n;
                got += size_t(n);
            }
            position -= off_t(got); // the header is handed on or stepped over
            if (got < sizeof header) {
                chunkLeft = got; // a cut header: libspng says what it is
                return 0;
            }
            const uint32 length = uint32(header[0]) << 24 | uint32(header[1]) << 16 |
                                  uint32(header[2]) << 8 | header[3];
            const uint8* type = header + 4;
            const bool ancillary = (type[0] & 0x20) != 0;
            const bool text = memcmp(type, "tEXt", 4) == 0 || memcmp(type, "zTXt", 4) == 0 ||
                              memcmp(type, "iTXt", 4) == 0;
            const bool valid = length <= 0x7fffffffu;
            if (!valid || !ancillary || (!text && length <= kMaxChunkBytes)) {
                chunkLeft = uint64(length) + 12;
                return 0;
            }
            position += off_t(length) + 12;
        }
    }
};

int read_source(spng_ctx*, void* user, void* destination, size_t length)
{
    auto* reader = static_cast<Reader*>(user);
    auto* out = static_cast<uint8*>(destination);
    while (length > 0) {
        size_t want = length;
        if (reader->position >= off_t(sizeof kSignature)) {
            if (reader->chunkLeft == 0) {
                if (int e = reader->SkipUnwanted())
                    return e;
                if (reader->chunkLeft == 0)
                    return SPNG_IO_EOF;
            }
            want = size_t(std::min<uint64>(want, reader->chunkLeft));
        } else {
            want = std::min(want, sizeof kSignature - size_t(reader->position));
        }
        ssize_t n = reader->Fill(out, want);
        if (n < 0)
            return SPNG_IO_ERROR;
        if (n == 0)
            return SPNG_IO_EOF;
        if (reader->position >= off_t(sizeof kSignature))
            reader->chunkLeft -= uint64(n);
        reader->position += n;
        out += n;
        length -= size_t(n);
    }
    return 0;
}

struct ContextDeleter {
    void operator()(spng_ctx* ctx) const { spng_ctx_free(ctx); }
};

status_t status_of(int error)
{
    return error == SPNG_EMEM ? B_NO_MEMORY : B_ILLEGAL_DATA;
}

class PNGTranslator final : public ImageTranslator
{
public:
    const char* Name() const override { return "PNG images"; }
    const char* Info() const override { return "PNG images, decoded by libspng"; }

    status_t Identify(const SourceHead& head, BPositionIO*, translator_info* info) const override
    {
        if (head.length < 8 || memcmp(head.bytes, kSignature, 8) != 0)
            return B_NO_TRANSLATOR;
        fill_info(info, 'PNG ', "PNG image", "image/png", 0.8f, 0.8f);
        return B_OK;
    }

    status_t Decode(BPositionIO* source, const translator_info&, BitmapWriter& out) const override
    {
        std::unique_ptr<spng_ctx, ContextDeleter> ctx(spng_ctx_new(0));
        auto reader = std::make_unique<Reader>();
        reader->io = source;
        if (ctx == nullptr)
            return B_NO_MEMORY;
        spng_set_chunk_limits(ctx.get(), kMaxChunkBytes, kMaxChunkBytes);
        // Damaged image data is an error; a damaged text or profile chunk is
        // dropped.
        spng_set_crc_action(ctx.get(), SPNG_CRC_ERROR, SPNG_CRC_DISCARD);
        if (int e = spng_set_png_stream(ctx.get(), read_source, reader.get()))
            return status_of(e);

        spng_ihdr ihdr;
        if (int e = spng_get_ihdr(ctx.get(), &ihdr))
            return status_of(e);
        if (uint64(ihdr.width) * ihdr.height > kMaxTranslatorPixels)
            return B_NO_MEMORY;

        spng_trns trns;
        bool alpha = ihdr.color_type == SPNG_COLOR_TYPE_GRAYSCALE_ALPHA ||
                     ihdr.color_type == SPNG_COLOR_TYPE_TRUECOLOR_ALPHA ||
                     spng_get_trns(ctx.get(), &trns) == 0;
        int orientation = 1;
        spng_exif exif;
        if (spng_get_exif(ctx.get(), &exif) == 0)
            orientation = exif_orientation(reinterpret_cast<const uint8*>(exif.data), exif.length);

        // Colours of an embedded profile are shown as the screen's.
        std::unique_ptr<ProfileConversion> profile;
        spng_iccp iccp;
        if (spng_get_iccp(ctx.get(), &iccp) == 0)
            profile = std::make_unique<ProfileConversion>(iccp.profile, iccp.profile_len, out);
        const bool converts = profile != nullptr && profile->Converts();

        status_t status = out.Begin(ihdr.width, ihdr.height,
                                    alpha ? Alpha::kTransparent : Alpha::kOpaque, orientation);
        if (status != B_OK)
            return status;
        if (int e = spng_decode_image(ctx.get(), nullptr, 0, SPNG_FMT_RGBA8,
                                      SPNG_DECODE_TRNS | SPNG_DECODE_PROGRESSIVE))
            return status_of(e);
        bool interlaced = ihdr.interlace_method != 0;
        // Rows done in order; a file cut short after some of them keeps
        // them, and the rest is grey (an interlaced one has no such rows).
        uint32 done = 0;
        auto cut_short = [&](int error) -> status_t {
            if (error != SPNG_IO_EOF || interlaced || done == 0)
                return status_of(error);
            fill_missing_rows(out, done);
            return B_PARTIAL_DATA;
        };
        for (;;) {
            spng_row_info row;
            int e = spng_get_row_info(ctx.get(), &row);
            if (e == SPNG_EOI)
                break;
            if (e != 0)
                return cut_short(e);
            if (row.row_num >= ihdr.height)
                return B_ILLEGAL_DATA;
            uint8* pixels = out.Row(row.row_num);
            e = spng_decode_row(ctx.get(), pixels, out.RowBytes());
            if (e != 0 && e != SPNG_EOI)
                return cut_short(e);
            done = row.row_num + 1;
            if (!interlaced) {
                swap_red_blue(pixels, ihdr.width);
                if (converts)
                    profile->Convert(pixels, ihdr.width);
            }
            if (e == SPNG_EOI)
                break;
        }
        if (interlaced) {
            for (uint32 y = 0; y < ihdr.height; y++) {
                swap_red_blue(out.Row(y), ihdr.width);
                if (converts)
                    profile->Convert(out.Row(y), ihdr.width);
            }
        }
        // The checksum of the last image data chunk follows its last row. A
        // file that ends there (without its end chunk) still has every row.
        if (spng_decode_chunks(ctx.get()) == SPNG_ECHUNK_CRC)
            return B_ILLEGAL_DATA;
        return B_OK;
    }
};

} // namespace

const ImageTranslator& png_translator()
{
    // Never destroyed: a loader may still be decoding while the process ends.
    static const PNGTranslator& kTranslator = *new PNGTranslator;
    return kTranslator;
}

} // namespace BPrivate
