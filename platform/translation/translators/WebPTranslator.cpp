// WebP through libwebp: lossy, lossless and alpha; of an animation the first
// frame as shown on its canvas. Turned upright by the orientation of an EXIF
// chunk.
#include "BitmapWriter.h"
#include "ColourProfile.h"
#include "ExifOrientation.h"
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

struct FreeDeleter {
    void operator()(uint8* p) const { free(p); }
};

int orientation_of(const WebPData& data)
{
    WebPDemuxer* demux = WebPDemux(&data);
    if (demux == nullptr)
        return 1;
    int orientation = 1;
    WebPChunkIterator chunk;
    if (WebPDemuxGetChunk(demux, "EXIF", 1, &chunk)) {
        orientation = exif_orientation(chunk.chunk.bytes, chunk.chunk.size);
        WebPDemuxReleaseChunkIterator(&chunk);
    }
    WebPDemuxDelete(demux);
    return orientation;
}

// The colour profile of the file (its ICCP chunk), if it has one.
std::unique_ptr<ProfileConversion> profile_of(const WebPData& data, BitmapWriter& out)
{
    WebPDemuxer* demux = WebPDemux(&data);
    if (demux == nullptr)
        return nullptr;
    std::unique_ptr<ProfileConversion> profile;
    WebPChunkIterator chunk;
    if (WebPDemuxGetChunk(demux, "ICCP", 1, &chunk)) {
        profile = std::make_unique<ProfileConversion>(chunk.chunk.bytes, chunk.chunk.size, out);
        WebPDemuxReleaseChunkIterator(&chunk);
    }
    WebPDemuxDelete(demux);
    return profile;
}

// Colours of an embedded profile are shown as the screen's.
void convert_profile(const WebPData& data, BitmapWriter& out)
{
    std::unique_ptr<ProfileConversion> profile = profile_of(data, out);
    if (profile == nullptr || !profile->Converts())
        return;
    profile->ConvertPicture(out);
}

status_t status_of(VP8StatusCode code)
{
    return code == VP8_STATUS_OUT_OF_MEMORY ? B_NO_MEMORY : B_ILLEGAL_DATA;
}

status_t decode_animation(const WebPData& data, int orientation, BitmapWriter& out)
{
    WebPAnimDecoderOptions options;
    if (!WebPAnimDecoderOptionsInit(&options))
        return B_ERROR;
    options.color_mode = MODE_BGRA;
    options.use_threads = 0;
    // The canvas size is checked before the decoder allocates its canvas.
    WebPDemuxer* demux = WebPDemux(&data);
    if (demux == nullptr)
        return B_ILLEGAL_DATA;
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
    if (status == B_OK && !WebPAnimDecoderGetNext(decoder, &canvas, &timestamp))
        status = B_ILLEGAL_DATA;
    if (status == B_OK) {
        size_t rowBytes = size_t(info.canvas_width) * 4;
        for (uint32 y = 0; y < info.canvas_height; y++)
            memcpy(out.Row(y), canvas + y * rowBytes, rowBytes);
        convert_profile(data, out);
    }
    WebPAnimDecoderDelete(decoder);
    return status;
}

class WebPTranslator final : public ImageTranslator
{
public:
    const char* Name() const override { return "WebP images"; }
    const char* Info() const override { return "WebP images, decoded by libwebp"; }

    status_t Identify(const SourceHead& head, BPositionIO*, translator_info* info) const override
    {
        const uint8* b = head.bytes;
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
        config.output.is_external_memory = 1;
        config.output.u.RGBA.rgba = out.Row(0);
        config.output.u.RGBA.stride = int(out.RowBytes());
        config.output.u.RGBA.size = out.RowBytes() * out.Height();
        code = WebPDecode(bytes, length, &config);
        WebPFreeDecBuffer(&config.output);
        if (code != VP8_STATUS_OK)
            return status_of(code);
        convert_profile(data, out);
        return B_OK;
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
