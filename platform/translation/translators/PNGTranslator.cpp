// PNG through libspng: every colour type and depth (16-bit samples are
// reduced to 8), palettes, tRNS transparency and Adam7 interlacing; turned
// upright by the orientation of an eXIf chunk that precedes the image data.
#include "BitmapWriter.h"
#include "ExifOrientation.h"
#include "ImageTranslator.h"

#include <cstring>
#include <memory>

#include <spng.h>

namespace BPrivate
{

namespace
{

constexpr uint8 kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
// Ancillary chunks (text, profiles ...) larger than this are dropped; it
// bounds what a file can make the decoder allocate besides the picture.
constexpr size_t kMaxChunkBytes = 16 * 1024 * 1024;
constexpr size_t kReadChunk = 64 * 1024;

// Reads the source ahead in large pieces: libspng asks for a few bytes at a
// time.
struct Reader {
    BPositionIO* io;
    off_t position = 0;
    size_t start = 0;
    size_t end = 0;
    uint8 buffer[kReadChunk];
};

int read_source(spng_ctx*, void* user, void* destination, size_t length)
{
    auto* reader = static_cast<Reader*>(user);
    auto* out = static_cast<uint8*>(destination);
    while (length > 0) {
        if (reader->start == reader->end) {
            if (length >= kReadChunk) {
                ssize_t n = reader->io->ReadAt(reader->position, out, length);
                if (n < 0)
                    return SPNG_IO_ERROR;
                if (n == 0)
                    return SPNG_IO_EOF;
                reader->position += n;
                out += n;
                length -= size_t(n);
                continue;
            }
            ssize_t n = reader->io->ReadAt(reader->position, reader->buffer, kReadChunk);
            if (n < 0)
                return SPNG_IO_ERROR;
            if (n == 0)
                return SPNG_IO_EOF;
            reader->position += n;
            reader->start = 0;
            reader->end = size_t(n);
        }
        size_t take = reader->end - reader->start < length ? reader->end - reader->start : length;
        memcpy(out, reader->buffer + reader->start, take);
        reader->start += take;
        out += take;
        length -= take;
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

        status_t status = out.Begin(ihdr.width, ihdr.height,
                                    alpha ? Alpha::kTransparent : Alpha::kOpaque, orientation);
        if (status != B_OK)
            return status;
        if (int e = spng_decode_image(ctx.get(), nullptr, 0, SPNG_FMT_RGBA8,
                                      SPNG_DECODE_TRNS | SPNG_DECODE_PROGRESSIVE))
            return status_of(e);
        bool interlaced = ihdr.interlace_method != 0;
        for (;;) {
            spng_row_info row;
            int e = spng_get_row_info(ctx.get(), &row);
            if (e == SPNG_EOI)
                break;
            if (e != 0)
                return status_of(e);
            if (row.row_num >= ihdr.height)
                return B_ILLEGAL_DATA;
            uint8* pixels = out.Row(row.row_num);
            e = spng_decode_row(ctx.get(), pixels, out.RowBytes());
            if (e != 0 && e != SPNG_EOI)
                return status_of(e);
            if (!interlaced)
                swap_red_blue(pixels, ihdr.width);
            if (e == SPNG_EOI)
                break;
        }
        if (interlaced) {
            for (uint32 y = 0; y < ihdr.height; y++)
                swap_red_blue(out.Row(y), ihdr.width);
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
    static const PNGTranslator kTranslator;
    return kTranslator;
}

} // namespace BPrivate
