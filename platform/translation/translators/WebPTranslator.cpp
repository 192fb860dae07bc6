// WebP through libwebp: lossy, lossless and alpha; of an animation the first
// frame as shown on its canvas, and then its frames (libwebpdemux composes
// them). Turned upright by the orientation of an EXIF chunk.
#include "BitmapWriter.h"
#include "ColourProfile.h"
#include "ExifOrientation.h"
#include "FrameDecoder.h"
#include "ImageTranslator.h"

#include <cstdlib>
#include <cstring>
#include <memory>

#include <webp/decode.h>
#include <webp/demux.h>

namespace BPrivate
{

namespace
{

// The buffer that read_whole_source hands over is released with free(), so a unique_ptr that holds
// it needs this deleter instead of the default delete.
struct FreeDeleter {
    void operator()(uint8* p) const { free(p); }
};

// Gives 1, the orientation of a picture stored upright, when the data cannot be demuxed or has no
// EXIF chunk, so callers need no error path. The result is a plain number and outlives the
// demuxer.
int orientation_of(const WebPData& data)
{
    WebPDemuxer* demux = WebPDemux(&data);
    if (demux == nullptr)
        return 1;
    int orientation = 1;
    WebPChunkIterator chunk;
    // Chunks are counted from 1, so this asks for the first EXIF chunk. The iterator is released
    // before the demuxer it came from is deleted.
    if (WebPDemuxGetChunk(demux, "EXIF", 1, &chunk)) {
        orientation = exif_orientation(chunk.chunk.bytes, chunk.chunk.size);
        WebPDemuxReleaseChunkIterator(&chunk);
    }
    WebPDemuxDelete(demux);
    return orientation;
}

// The conversion made by make from the file's colour profile (its ICCP
// chunk), if it has one.
template <typename Make>
std::unique_ptr<ProfileConversion> conversion_of_iccp(const WebPData& data, Make make)
{
    WebPDemuxer* demux = WebPDemux(&data);
    if (demux == nullptr)
        return nullptr;
    std::unique_ptr<ProfileConversion> profile;
    WebPChunkIterator chunk;
    if (WebPDemuxGetChunk(demux, "ICCP", 1, &chunk)) {
        // make runs while the iterator still holds the chunk. What it returns outlives both the
        // iterator and the demuxer, so it must not depend on either.
        profile = make(chunk.chunk.bytes, chunk.chunk.size);
        WebPDemuxReleaseChunkIterator(&chunk);
    }
    WebPDemuxDelete(demux);
    return profile;
}

// The colour profile of the file, if it has one.
std::unique_ptr<ProfileConversion> profile_of(const WebPData& data, BitmapWriter& out)
{
    return conversion_of_iccp(data, [&](const uint8_t* bytes, size_t size) {
        return std::make_unique<ProfileConversion>(bytes, size, out);
    });
}

// The conversion of the file's profile for all frames of an animation.
std::unique_ptr<ProfileConversion> icc_of(const WebPData& data, const std::vector<uint8>* screen)
{
    // When an animation is opened there is no BitmapWriter yet, so the conversion is made for the
    // given screen profile and kept for each later WriteCanvas.
    return conversion_of_iccp(data, [&](const uint8_t* bytes, size_t size) {
        return Canvas::ProfileFor(bytes, size, screen);
    });
}

// Colours of an embedded profile are shown as the screen's.
void convert_profile(const WebPData& data, BitmapWriter& out)
{
    // Works on the pixels already in out, so it must come after they have been decoded or copied
    // there. A file without an ICCP chunk, or with a profile that needs no conversion, leaves them
    // as they are.
    std::unique_ptr<ProfileConversion> profile = profile_of(data, out);
    if (profile == nullptr || !profile->Converts())
        return;
    profile->ConvertPicture(out);
}

// Meant for failures only: VP8_STATUS_OK would come out as B_ILLEGAL_DATA too, so callers test for
// it first.
status_t status_of(VP8StatusCode code)
{
    return code == VP8_STATUS_OUT_OF_MEMORY ? B_NO_MEMORY : B_ILLEGAL_DATA;
}

// Decodes the first composed frame as a still picture. Once the decoder exists, errors are kept in
// status instead of returned, so that every path reaches the one WebPAnimDecoderDelete at the end.
status_t decode_animation(const WebPData& data, int orientation, BitmapWriter& out)
{
    WebPAnimDecoderOptions options;
    if (!WebPAnimDecoderOptionsInit(&options))
        return B_ERROR;
    // The same byte order as the bitmap's, so rows can be copied without swapping channels.
    options.color_mode = MODE_BGRA;
    options.use_threads = 0;
    // The canvas size is checked before the decoder allocates its canvas.
    WebPDemuxer* demux = WebPDemux(&data);
    if (demux == nullptr)
        return B_ILLEGAL_DATA;
    // The first factor is widened so that the product cannot wrap: 70000 by 70000 is 4900000000,
    // which 32 bits would turn into 605032704.
    uint64 pixels = uint64(WebPDemuxGetI(demux, WEBP_FF_CANVAS_WIDTH)) *
                    WebPDemuxGetI(demux, WEBP_FF_CANVAS_HEIGHT);
    WebPDemuxDelete(demux);
    if (pixels > kMaxTranslatorPixels)
        return B_NO_MEMORY;

    WebPAnimDecoder* decoder = WebPAnimDecoderNew(&data, &options);
    if (decoder == nullptr)
        return B_ILLEGAL_DATA;
    WebPAnimInfo info;
    uint8* canvas = nullptr;
    int timestamp = 0;
    status_t status = B_OK;
    if (!WebPAnimDecoderGetInfo(decoder, &info) || info.frame_count == 0)
        status = B_ILLEGAL_DATA;
    else
        status = out.Begin(info.canvas_width, info.canvas_height, Alpha::kTransparent, orientation);
    // The canvas returned here belongs to the decoder, so its rows are copied out before the
    // decoder is deleted.
    if (status == B_OK && !WebPAnimDecoderGetNext(decoder, &canvas, &timestamp))
        status = B_ILLEGAL_DATA;
    if (status == B_OK) {
        size_t rowBytes = size_t(info.canvas_width) * 4;
        for (uint32 y = 0; y < info.canvas_height; y++)
            memcpy(out.Row(y), canvas + y * rowBytes, rowBytes);
        convert_profile(data, out);
        // An animation of a single frame stays a still picture, which agrees with WebPFrames::Open
        // refusing fewer than two frames.
        if (info.frame_count > 1)
            out.SetAnimated();
    }
    WebPAnimDecoderDelete(decoder);
    return status;
}

// The frames of an animated WebP file, held in memory, composed by
// libwebpdemux's animation decoder.
class WebPFrames final : public FrameDecoder
{
public:
    WebPFrames(BPositionIO* source, const std::vector<uint8>* screen)
    {
        // A constructor cannot return a status, so the result of Open is kept for InitCheck. If
        // Open fails halfway, the destructor still releases what it had made.
        fStatus = Open(source, screen);
    }
    ~WebPFrames() override
    {
        // The decoder reads from fBytes, so it has to go here, before the members are destroyed.
        if (fDecoder != nullptr)
            WebPAnimDecoderDelete(fDecoder);
    }

    status_t InitCheck() const override { return fStatus; }
    // The loop count as the file gives it; in WebP, 0 means to repeat without end.
    uint32 PlayCount() const override { return fLoopCount; }

    status_t Rewind() override
    {
        WebPAnimDecoderReset(fDecoder);
        // The decoder's timestamps start again with the frames. If the old value stayed, a first
        // frame ending at 100 ms after a pass that ended at 300 ms would last -200 ms.
        fTimestamp = 0;
        return B_OK;
    }

    status_t Compose(bigtime_t* duration) override
    {
        // Reached after the last frame of one pass; Rewind makes the frames available again.
        if (!WebPAnimDecoderHasMoreFrames(fDecoder))
            return kEndOfPlay;
        uint8* canvas = nullptr;
        int timestamp = 0;
        if (!WebPAnimDecoderGetNext(fDecoder, &canvas, &timestamp))
            return B_ILLEGAL_DATA;
        // The decoder's timestamps are when each frame ends, in ms.
        *duration = bigtime_t(timestamp - fTimestamp) * 1000;
        // Kept for the next difference: frames ending at 100 and 250 ms last 100000 and 150000
        // microseconds.
        fTimestamp = timestamp;
        // The byte count is that of fCanvas, so this relies on Open having checked that the
        // decoder's canvas has the same width and height.
        memcpy(fCanvas.pixels.data(), canvas, fCanvas.pixels.size());
        return B_OK;
    }

    status_t WriteCanvas(BitmapWriter& out) const override
    {
        return fCanvas.Write(out, fOrientation, fProfile.get());
    }

private:
    // Each step returns at the first failure; what was made until then is held by members and
    // released with the object.
    status_t Open(BPositionIO* source, const std::vector<uint8>* screen)
    {
        uint8* bytes = nullptr;
        size_t length = 0;
        if (status_t status = read_whole_source(source, kMaxSourceBytes, &bytes, &length))
            return status;
        // Ownership is taken at once, so that no return below leaks the buffer. data only points
        // into it.
        fBytes.reset(bytes);
        const WebPData data{bytes, length};
        WebPDemuxer* demux = WebPDemux(&data);
        if (demux == nullptr)
            return B_ILLEGAL_DATA;
        const uint32 flags = WebPDemuxGetI(demux, WEBP_FF_FORMAT_FLAGS);
        const uint32 frames = WebPDemuxGetI(demux, WEBP_FF_FRAME_COUNT);
        const uint32 width = WebPDemuxGetI(demux, WEBP_FF_CANVAS_WIDTH);
        const uint32 height = WebPDemuxGetI(demux, WEBP_FF_CANVAS_HEIGHT);
        WebPDemuxDelete(demux);
        // A still picture or a single frame is not an error in the file, so it gets
        // B_NO_TRANSLATOR and not B_ILLEGAL_DATA.
        if ((flags & ANIMATION_FLAG) == 0 || frames < 2)
            return B_NO_TRANSLATOR;
        // Done before the decoder is created, so a size that is refused here never makes the
        // decoder allocate a canvas of its own.
        if (status_t status = fCanvas.Allocate(width, height))
            return status;
        fOrientation = orientation_of(data);
        fProfile = icc_of(data, screen);

        WebPAnimDecoderOptions options;
        if (!WebPAnimDecoderOptionsInit(&options))
            return B_ERROR;
        options.color_mode = MODE_BGRA;
        options.use_threads = 0;
        fDecoder = WebPAnimDecoderNew(&data, &options);
        if (fDecoder == nullptr)
            return B_ILLEGAL_DATA;
        WebPAnimInfo info;
        // Compose copies as many bytes as fCanvas holds; a decoder canvas of another size would
        // make it read past the end or shift the rows.
        if (!WebPAnimDecoderGetInfo(fDecoder, &info) || info.canvas_width != width ||
            info.canvas_height != height)
            return B_ILLEGAL_DATA;
        fLoopCount = info.loop_count;
        return B_OK;
    }

    std::unique_ptr<uint8, FreeDeleter> fBytes; // read by the decoder
    WebPAnimDecoder* fDecoder = nullptr;
    Canvas fCanvas;
    int fOrientation = 1;
    // Null when the file has no ICCP chunk.
    std::unique_ptr<ProfileConversion> fProfile;
    status_t fStatus = B_NO_INIT;
    uint32 fLoopCount = 0;
    // The end of the frame composed last, in ms; 0 at the start of a pass.
    int fTimestamp = 0;
};

class WebPTranslator final : public ImageTranslator
{
public:
    const char* Name() const override { return "WebP images"; }
    const char* Info() const override { return "WebP images, decoded by libwebp"; }

    status_t Identify(const SourceHead& head, BPositionIO*, translator_info* info) const override
    {
        const uint8* b = head.bytes;
        // Bytes 0 to 3 and 8 to 11 are the container's tags, 4 to 7 its length, which is not
        // looked at, and 12 to 15 the first chunk's tag: lossy, lossless or extended. The length
        // test comes first, so that no comparison reads past the 16 bytes needed.
        if (head.length < 16 || memcmp(b, "RIFF", 4) != 0 || memcmp(b + 8, "WEBP", 4) != 0 ||
            (memcmp(b + 12, "VP8 ", 4) != 0 && memcmp(b + 12, "VP8L", 4) != 0 &&
             memcmp(b + 12, "VP8X", 4) != 0))
            return B_NO_TRANSLATOR;
        fill_info(info, 'WEBP', "WebP image", "image/webp", 0.8f, 0.8f);
        return B_OK;
    }

    status_t Decode(BPositionIO* source, const translator_info&, BitmapWriter& out) const override
    {
        uint8* bytes = nullptr;
        size_t length = 0;
        if (status_t status = read_whole_source(source, kMaxSourceBytes, &bytes, &length))
            return status;
        std::unique_ptr<uint8, FreeDeleter> owner(bytes);

        WebPDecoderConfig config;
        if (!WebPInitDecoderConfig(&config))
            return B_ERROR;
        VP8StatusCode code = WebPGetFeatures(bytes, length, &config.input);
        if (code != VP8_STATUS_OK)
            return status_of(code);
        WebPData data{bytes, length};
        int orientation = orientation_of(data);
        // WebPDecode does not take animations, so these go through the animation decoder.
        if (config.input.has_animation)
            return decode_animation(data, orientation, out);

        const WebPBitstreamFeatures& features = config.input;
        if (features.width <= 0 || features.height <= 0)
            return B_ILLEGAL_DATA;
        status_t status =
            out.Begin(uint32(features.width), uint32(features.height),
                      features.has_alpha ? Alpha::kTransparent : Alpha::kOpaque, orientation);
        if (status != B_OK)
            return status;
        config.output.colorspace = MODE_BGRA;
        // libwebp writes straight into the rows of out, so Begin must have succeeded before Row(0)
        // is taken.
        config.output.is_external_memory = 1;
        config.output.u.RGBA.rgba = out.Row(0);
        config.output.u.RGBA.stride = int(out.RowBytes());
        config.output.u.RGBA.size = out.RowBytes() * out.Height();
        code = WebPDecode(bytes, length, &config);
        // Leaves the external pixels alone, and comes before the check of code so that failure
        // passes through it as well.
        WebPFreeDecBuffer(&config.output);
        if (code != VP8_STATUS_OK)
            return status_of(code);
        convert_profile(data, out);
        return B_OK;
    }

    // Never returns null: a source that cannot be played is reported by InitCheck of the object
    // returned.
    std::unique_ptr<FrameDecoder> OpenFrames(BPositionIO* source,
                                             const std::vector<uint8>* screen) const override
    {
        return std::make_unique<WebPFrames>(source, screen);
    }
};

} // namespace

const ImageTranslator& webp_translator()
{
    // Never destroyed: a loader may still be decoding while the process ends.
    static const WebPTranslator& kTranslator = *new WebPTranslator;
    return kTranslator;
}

} // namespace BPrivate
