// PNG through libspng: every colour type and depth (16-bit samples are
// reduced to 8), palettes, tRNS transparency and Adam7 interlacing; turned
// upright by the orientation of an eXIf chunk that precedes the image data.
// Of an animated PNG (acTL, fcTL and fdAT chunks, which libspng passes over)
// the default image is the picture; its frames are composed here, each one's
// data decoded by libspng as a PNG of its own.
#include "BitmapWriter.h"
#include "ColourProfile.h"
#include "ExifOrientation.h"
#include "FrameDecoder.h"
#include "ImageTranslator.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include <spng.h>
#include <zlib.h>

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
    // What the chunks before the image data say of an animation: its
    // frames (acTL), and whether the default image is its first (an fcTL
    // before the image data).
    uint32 animationFrames = 0;
    bool defaultImageIsFrame = false;
    bool sawImageData = false;
    uint8 buffer[kReadChunk];

    bool Animated() const
    {
        return animationFrames >= 2 || (animationFrames == 1 && !defaultImageIsFrame);
    }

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
            NoteAnimation(type, length);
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

    void NoteAnimation(const uint8* type, uint32 length)
    {
        if (sawImageData)
            return;
        if (memcmp(type, "IDAT", 4) == 0) {
            sawImageData = true;
        } else if (memcmp(type, "fcTL", 4) == 0) {
            defaultImageIsFrame = true;
        } else if (memcmp(type, "acTL", 4) == 0 && length == 8) {
            uint8 data[4];
            if (io->ReadAt(position + 8, data, 4) == 4)
                animationFrames = read_be32(data);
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

// One chunk of a PNG file as its header gives it.
struct ChunkHeader {
    off_t position = 0; // of the header
    uint32 length = 0;
    char type[4] = {};

    bool Is(const char* name) const { return memcmp(type, name, 4) == 0; }
    off_t Data() const { return position + 8; }
    off_t Next() const { return position + 12 + off_t(length); }
};

// Appends a chunk, with its checksum, to a PNG being made in memory.
void append_chunk(std::vector<uint8>* png, const char* type, const uint8* data, size_t length)
{
    const uint8 header[8] = {uint8(length >> 24), uint8(length >> 16), uint8(length >> 8),
                             uint8(length),       uint8(type[0]),      uint8(type[1]),
                             uint8(type[2]),      uint8(type[3])};
    png->insert(png->end(), header, header + 8);
    png->insert(png->end(), data, data + length);
    uLong crc = crc32(0, header + 4, 4);
    if (length > 0)
        crc = crc32(crc, data, uInt(length));
    const uint8 sum[4] = {uint8(crc >> 24), uint8(crc >> 16), uint8(crc >> 8), uint8(crc)};
    png->insert(png->end(), sum, sum + 4);
}

// The profile of an iCCP chunk's data (name, 0, method, deflated profile);
// empty when it cannot be read.
std::vector<uint8> inflate_profile(const std::vector<uint8>& chunk)
{
    std::vector<uint8> profile;
    const auto end = std::find(chunk.begin(), chunk.end(), uint8(0));
    if (end == chunk.end() || chunk.end() - end < 2 || end[1] != 0)
        return profile;
    z_stream stream = {};
    if (inflateInit(&stream) != Z_OK)
        return profile;
    const size_t start = size_t(end - chunk.begin()) + 2;
    stream.next_in = const_cast<Bytef*>(chunk.data() + start);
    stream.avail_in = uInt(chunk.size() - start);
    uint8 piece[16384];
    int result = Z_OK;
    while (result == Z_OK && profile.size() <= kMaxChunkBytes) {
        stream.next_out = piece;
        stream.avail_out = sizeof piece;
        result = inflate(&stream, Z_NO_FLUSH);
        profile.insert(profile.end(), piece, piece + (sizeof piece - stream.avail_out));
    }
    inflateEnd(&stream);
    if (result != Z_STREAM_END)
        profile.clear();
    return profile;
}

// APNG's frame control: where a frame lies on the canvas, how long it shows
// and how it is put on the canvas and taken off again.
enum : uint8 { kDisposeNone = 0, kDisposeBackground = 1, kDisposePrevious = 2 };
enum : uint8 { kBlendSource = 0, kBlendOver = 1 };

struct FrameControlChunk {
    uint32 width, height, x, y;
    uint16 delayNumerator, delayDenominator;
    uint8 dispose, blend;
};

// Puts src (R, G, B, A) over dst (B, G, R, A), both straight alpha.
inline void blend_over(uint8* dst, const uint8* src)
{
    const uint32 sa = src[3];
    if (sa == 255) {
        dst[0] = src[2];
        dst[1] = src[1];
        dst[2] = src[0];
        dst[3] = 255;
        return;
    }
    if (sa == 0)
        return;
    const uint32 da = dst[3] * (255 - sa) / 255;
    const uint32 a = sa + da;
    dst[0] = uint8((src[2] * sa + dst[0] * da + a / 2) / a);
    dst[1] = uint8((src[1] * sa + dst[1] * da + a / 2) / a);
    dst[2] = uint8((src[0] * sa + dst[2] * da + a / 2) / a);
    dst[3] = uint8(a);
}

// The frames of an animated PNG, read chunk by chunk from the file.
class PNGFrames final : public FrameDecoder
{
public:
    PNGFrames(BPositionIO* source, const std::vector<uint8>* screen) : fSource(source)
    {
        fStatus = Open(screen);
    }

    status_t InitCheck() const override { return fStatus; }
    uint32 PlayCount() const override { return fPlays; }
    bool StillIsFirstFrame() const override { return fDefaultImageIsFrame; }

    status_t Rewind() override
    {
        fPosition = fFirstChunk;
        fFramesDone = 0;
        fDispose = kDisposeNone;
        fCanvas.Clear();
        return B_OK;
    }

    status_t Compose(bigtime_t* duration) override
    {
        // What the frame before asked for once it had been shown.
        if (fDispose == kDisposeBackground)
            fCanvas.ClearRect(fFrame.x, fFrame.y, fFrame.width, fFrame.height);
        else if (fDispose == kDisposePrevious)
            fCanvas.Restore(fFrame.x, fFrame.y, fFrame.width, fFrame.height, fSaved);
        fDispose = kDisposeNone;
        if (fFramesDone >= fFrameCount)
            return kEndOfPlay;

        ChunkHeader chunk;
        for (;;) {
            if (!ReadHeader(fPosition, &chunk))
                return fFramesDone > 0 ? kEndOfPlay : B_ILLEGAL_DATA;
            if (chunk.Is("IEND"))
                return kEndOfPlay;
            fPosition = chunk.Next();
            if (chunk.Is("fcTL"))
                break;
        }
        const bool beforeImageData = chunk.position < fImageData;
        FrameControlChunk frame;
        if (status_t status = ReadFrameControl(chunk, &frame))
            return status;
        std::vector<uint8> data;
        if (status_t status = ReadFrameData(beforeImageData, &data))
            return status;
        std::vector<uint8> pixels;
        if (status_t status = DecodeFrame(frame, data, &pixels))
            return status;

        // A first frame cannot go back to what was before it.
        if (fFramesDone == 0 && frame.dispose == kDisposePrevious)
            frame.dispose = kDisposeBackground;
        if (frame.dispose == kDisposePrevious)
            fCanvas.Save(frame.x, frame.y, frame.width, frame.height, &fSaved);
        for (uint32 y = 0; y < frame.height; y++) {
            const uint8* src = pixels.data() + size_t(y) * frame.width * 4;
            uint8* dst = fCanvas.Row(frame.y + y) + size_t(frame.x) * 4;
            for (uint32 x = 0; x < frame.width; x++, src += 4, dst += 4) {
                if (frame.blend == kBlendOver) {
                    blend_over(dst, src);
                } else {
                    dst[0] = src[2];
                    dst[1] = src[1];
                    dst[2] = src[0];
                    dst[3] = src[3];
                }
            }
        }
        fFrame = frame;
        fDispose = frame.dispose;
        fFramesDone++;
        const bigtime_t denominator = frame.delayDenominator != 0 ? frame.delayDenominator : 100;
        *duration = bigtime_t(frame.delayNumerator) * 1000000 / denominator;
        return B_OK;
    }

    status_t WriteCanvas(BitmapWriter& out) const override
    {
        return fCanvas.Write(out, fOrientation, fProfile.get());
    }

private:
    bool ReadHeader(off_t position, ChunkHeader* chunk) const
    {
        uint8 header[8];
        if (!read_exactly(fSource, position, header, sizeof header))
            return false;
        chunk->position = position;
        chunk->length = read_be32(header);
        memcpy(chunk->type, header + 4, 4);
        return chunk->length <= 0x7fffffffu;
    }

    bool ReadData(const ChunkHeader& chunk, std::vector<uint8>* data, size_t skip = 0) const
    {
        if (chunk.length < skip)
            return false;
        const size_t start = data->size();
        data->resize(start + chunk.length - skip);
        return read_exactly(fSource, chunk.Data() + off_t(skip), data->data() + start,
                            chunk.length - skip);
    }

    // The chunks before the image data: the header, palette, transparency,
    // profile, orientation and the animation's control.
    status_t Open(const std::vector<uint8>* screen)
    {
        uint8 signature[8];
        if (!read_exactly(fSource, 0, signature, 8) || memcmp(signature, kSignature, 8) != 0)
            return B_ILLEGAL_DATA;
        ChunkHeader chunk;
        if (!ReadHeader(8, &chunk) || !chunk.Is("IHDR") || chunk.length != 13)
            return B_ILLEGAL_DATA;
        fHeader.clear();
        if (!ReadData(chunk, &fHeader))
            return B_ILLEGAL_DATA;
        fFirstChunk = chunk.Next();
        bool animation = false;
        std::vector<uint8> iccp;
        for (off_t position = fFirstChunk;; position = chunk.Next()) {
            if (!ReadHeader(position, &chunk) || chunk.Is("IEND"))
                return B_ILLEGAL_DATA;
            if (chunk.Is("IDAT")) {
                fImageData = chunk.position;
                break;
            }
            const bool small = chunk.length <= kMaxChunkBytes;
            if (chunk.Is("acTL") && chunk.length == 8) {
                std::vector<uint8> data;
                if (!ReadData(chunk, &data))
                    return B_ILLEGAL_DATA;
                fFrameCount = read_be32(data.data());
                fPlays = read_be32(data.data() + 4);
                animation = true;
            } else if (chunk.Is("fcTL")) {
                fDefaultImageIsFrame = true;
            } else if ((chunk.Is("PLTE") || chunk.Is("tRNS")) && small) {
                std::vector<uint8>& data = chunk.Is("PLTE") ? fPalette : fTransparency;
                data.clear();
                if (!ReadData(chunk, &data))
                    return B_ILLEGAL_DATA;
            } else if (chunk.Is("iCCP") && small) {
                if (!ReadData(chunk, &iccp))
                    iccp.clear();
            } else if (chunk.Is("eXIf") && small) {
                std::vector<uint8> exif;
                if (ReadData(chunk, &exif))
                    fOrientation = exif_orientation(exif.data(), exif.size());
            }
        }
        if (!animation || fFrameCount == 0 || (fFrameCount == 1 && fDefaultImageIsFrame))
            return B_NO_TRANSLATOR;
        const uint32 width = read_be32(fHeader.data());
        const uint32 height = read_be32(fHeader.data() + 4);
        if (status_t status = fCanvas.Allocate(width, height))
            return status;
        if (!iccp.empty()) {
            const std::vector<uint8> profile = inflate_profile(iccp);
            if (!profile.empty())
                fProfile = Canvas::ProfileFor(profile.data(), profile.size(), screen);
        }
        return Rewind();
    }

    status_t ReadFrameControl(const ChunkHeader& chunk, FrameControlChunk* frame) const
    {
        std::vector<uint8> data;
        if (chunk.length != 26 || !ReadData(chunk, &data))
            return B_ILLEGAL_DATA;
        const uint8* p = data.data();
        frame->width = read_be32(p + 4);
        frame->height = read_be32(p + 8);
        frame->x = read_be32(p + 12);
        frame->y = read_be32(p + 16);
        frame->delayNumerator = read_be16(p + 20);
        frame->delayDenominator = read_be16(p + 22);
        frame->dispose = p[24];
        frame->blend = p[25];
        if (frame->width == 0 || frame->height == 0 ||
            uint64(frame->x) + frame->width > fCanvas.width ||
            uint64(frame->y) + frame->height > fCanvas.height ||
            frame->dispose > kDisposePrevious || frame->blend > kBlendOver)
            return B_ILLEGAL_DATA;
        return B_OK;
    }

    // The compressed data of the frame whose control was just read: the
    // image data chunks when it came before them (the default image is the
    // frame), else the frame data chunks up to the next frame's control.
    status_t ReadFrameData(bool beforeImageData, std::vector<uint8>* data)
    {
        const char* wanted = beforeImageData ? "IDAT" : "fdAT";
        const size_t skip = beforeImageData ? 0 : 4; // fdAT's sequence number
        ChunkHeader chunk;
        bool seen = false;
        for (;;) {
            if (!ReadHeader(fPosition, &chunk))
                break;
            if (chunk.Is("fcTL") || chunk.Is("IEND") || (seen && !chunk.Is(wanted)))
                break;
            if (chunk.Is(wanted)) {
                if (data->size() + chunk.length > kMaxSourceBytes || !ReadData(chunk, data, skip))
                    return B_ILLEGAL_DATA;
                seen = true;
            }
            fPosition = chunk.Next();
        }
        return seen ? B_OK : B_ILLEGAL_DATA;
    }

    // Decodes the frame's data as a PNG of the frame's size: R, G, B, A.
    status_t DecodeFrame(const FrameControlChunk& frame, const std::vector<uint8>& data,
                         std::vector<uint8>* pixels) const
    {
        std::vector<uint8> png(kSignature, kSignature + 8);
        uint8 header[13];
        memcpy(header, fHeader.data(), 13);
        for (int i = 0; i < 4; i++) {
            header[i] = uint8(frame.width >> (24 - 8 * i));
            header[4 + i] = uint8(frame.height >> (24 - 8 * i));
        }
        append_chunk(&png, "IHDR", header, 13);
        if (!fPalette.empty())
            append_chunk(&png, "PLTE", fPalette.data(), fPalette.size());
        if (!fTransparency.empty())
            append_chunk(&png, "tRNS", fTransparency.data(), fTransparency.size());
        append_chunk(&png, "IDAT", data.data(), data.size());
        append_chunk(&png, "IEND", nullptr, 0);

        std::unique_ptr<spng_ctx, ContextDeleter> ctx(spng_ctx_new(0));
        if (ctx == nullptr)
            return B_NO_MEMORY;
        size_t size = 0;
        if (int e = spng_set_png_buffer(ctx.get(), png.data(), png.size()))
            return status_of(e);
        if (int e = spng_decoded_image_size(ctx.get(), SPNG_FMT_RGBA8, &size))
            return status_of(e);
        if (size != size_t(frame.width) * frame.height * 4)
            return B_ILLEGAL_DATA;
        pixels->resize(size);
        if (int e = spng_decode_image(ctx.get(), pixels->data(), size, SPNG_FMT_RGBA8,
                                      SPNG_DECODE_TRNS))
            return status_of(e);
        return B_OK;
    }

    BPositionIO* fSource;
    status_t fStatus = B_NO_INIT;
    std::vector<uint8> fHeader; // IHDR's data
    std::vector<uint8> fPalette;
    std::vector<uint8> fTransparency;
    std::unique_ptr<ProfileConversion> fProfile;
    int fOrientation = 1;
    off_t fFirstChunk = 0; // the chunk after IHDR
    off_t fImageData = 0;  // the first IDAT
    uint32 fFrameCount = 0;
    uint32 fPlays = 0;
    bool fDefaultImageIsFrame = false;
    Canvas fCanvas;
    // Where the next frame's control is looked for, how many frames this
    // play has shown, and the last one with what is done with it.
    off_t fPosition = 0;
    uint32 fFramesDone = 0;
    FrameControlChunk fFrame = {};
    uint8 fDispose = kDisposeNone;
    std::vector<uint8> fSaved;
};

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
        if (reader->Animated())
            out.SetAnimated();
        return B_OK;
    }

    std::unique_ptr<FrameDecoder> OpenFrames(BPositionIO* source,
                                             const std::vector<uint8>* screen) const override
    {
        return std::make_unique<PNGFrames>(source, screen);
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
