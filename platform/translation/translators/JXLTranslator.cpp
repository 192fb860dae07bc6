// JPEG XL through libjxl: the first frame, upright (libjxl applies the
// orientation of the file), alpha unpremultiplied, in the screen's colours.
#include "BitmapWriter.h"
#include "ColourProfile.h"
#include "ImageTranslator.h"

#include <cstdlib>
#include <memory>
#include <vector>

#include <jxl/decode.h>

namespace BPrivate
{

namespace
{

// A colour profile is a few kilobytes; one of more than this is no profile.
constexpr size_t kMaxProfileBytes = size_t(64) << 20;

// Recognizes JPEG XL data by its signature and decodes it into the caller's BitmapWriter. Decode
// loads the whole source into memory, sets up a decoder and then answers its events in a loop: the
// basic info gives the size, the buffer request starts the bitmap, and the full image ends the
// work. The decoder writes straight into the bitmap's rows, where red and blue are then swapped in
// place. The two deleters free the source bytes and the decoder on every return.
struct FreeDeleter {
    void operator()(uint8* p) const { free(p); }
};
struct DecoderDeleter {
    void operator()(JxlDecoder* d) const { JxlDecoderDestroy(d); }
};

class JXLTranslator final : public ImageTranslator
{
public:
    const char* Name() const override { return "JPEG XL images"; }
    const char* Info() const override { return "JPEG XL images, decoded by libjxl"; }

    status_t Identify(const SourceHead& head, BPositionIO*, translator_info* info) const override
    {
        // A head too short to decide gives neither of the two accepted signatures, so it is
        // refused like foreign data.
        JxlSignature signature = JxlSignatureCheck(head.bytes, head.length);
        if (signature != JXL_SIG_CODESTREAM && signature != JXL_SIG_CONTAINER)
            return B_NO_TRANSLATOR;
        fill_info(info, 'JXL ', "JPEG XL image", "image/jxl", 0.8f, 0.8f);
        return B_OK;
    }

    status_t Decode(BPositionIO* source, const translator_info&, BitmapWriter& out) const override
    {
        uint8* bytes = nullptr;
        size_t length = 0;
        if (status_t status = read_whole_source(source, kMaxSourceBytes, &bytes, &length))
            return status;
        std::unique_ptr<uint8, FreeDeleter> owner(bytes);

        std::unique_ptr<JxlDecoder, DecoderDeleter> decoder(JxlDecoderCreate(nullptr));
        if (decoder == nullptr)
            return B_NO_MEMORY;
        JxlDecoder* dec = decoder.get();
        if (JxlDecoderSubscribeEvents(dec, JXL_DEC_BASIC_INFO | JXL_DEC_COLOR_ENCODING |
                                               JXL_DEC_FULL_IMAGE) != JXL_DEC_SUCCESS ||
            JxlDecoderSetUnpremultiplyAlpha(dec, JXL_TRUE) != JXL_DEC_SUCCESS ||
            JxlDecoderSetInput(dec, bytes, length) != JXL_DEC_SUCCESS)
            return B_ERROR;
        JxlDecoderCloseInput(dec);

        JxlBasicInfo info = {};
        bool begun = false;
        std::unique_ptr<ProfileConversion> profile;
        const JxlPixelFormat format = {4, JXL_TYPE_UINT8, JXL_NATIVE_ENDIAN, 0};
        for (;;) {
            switch (JxlDecoderProcessInput(dec)) {
            case JXL_DEC_BASIC_INFO:
                if (JxlDecoderGetBasicInfo(dec, &info) != JXL_DEC_SUCCESS)
                    return B_ILLEGAL_DATA;
                if (info.xsize == 0 || info.ysize == 0)
                    return B_ILLEGAL_DATA;
                if (uint64(info.xsize) * info.ysize > kMaxTranslatorPixels)
                    return B_NO_MEMORY;
                break;
            case JXL_DEC_COLOR_ENCODING: {
                // A picture kept in libjxl's own colour space (lossy) is
                // asked for in sRGB: without a preference libjxl gives the
                // pixels of a picture with an ICC profile in linear sRGB,
                // whose 8 bits lose most shades near black.
                if (!info.uses_original_profile) {
                    JxlColorEncoding srgb = {};
                    srgb.color_space =
                        info.num_color_channels == 1 ? JXL_COLOR_SPACE_GRAY : JXL_COLOR_SPACE_RGB;
                    srgb.white_point = JXL_WHITE_POINT_D65;
                    srgb.primaries = JXL_PRIMARIES_SRGB;
                    srgb.transfer_function = JXL_TRANSFER_FUNCTION_SRGB;
                    srgb.rendering_intent = JXL_RENDERING_INTENT_PERCEPTUAL;
                    JxlDecoderSetPreferredColorProfile(dec, &srgb);
                }
                // The profile of the pixels libjxl gives: the file's own for
                // a lossless picture, the one asked for or one libjxl
                // describes for the others.
                size_t size = 0;
                if (JxlDecoderGetICCProfileSize(dec, nullptr, JXL_COLOR_PROFILE_TARGET_DATA,
                                                &size) == JXL_DEC_SUCCESS &&
                    size > 0 && size <= kMaxProfileBytes) {
                    std::vector<uint8> icc(size);
                    if (JxlDecoderGetColorAsICCProfile(dec, nullptr, JXL_COLOR_PROFILE_TARGET_DATA,
                                                       icc.data(), size) == JXL_DEC_SUCCESS)
                        profile = std::make_unique<ProfileConversion>(icc.data(), size, out);
                }
                break;
            }
            case JXL_DEC_NEED_IMAGE_OUT_BUFFER: {
                if (begun)
                    return B_ILLEGAL_DATA;
                bool turned = info.orientation >= JXL_ORIENT_TRANSPOSE;
                uint32 width = turned ? info.ysize : info.xsize;
                uint32 height = turned ? info.xsize : info.ysize;
                size_t size = 0;
                if (JxlDecoderImageOutBufferSize(dec, &format, &size) != JXL_DEC_SUCCESS ||
                    size != size_t(width) * height * 4)
                    return B_ILLEGAL_DATA;
                status_t status = out.Begin(
                    width, height, info.alpha_bits > 0 ? Alpha::kTransparent : Alpha::kOpaque);
                if (status != B_OK)
                    return status;
                begun = true;
                if (JxlDecoderSetImageOutBuffer(dec, &format, out.Row(0), size) != JXL_DEC_SUCCESS)
                    return B_ILLEGAL_DATA;
                break;
            }
            case JXL_DEC_FULL_IMAGE:
                if (!begun)
                    return B_ILLEGAL_DATA;
                swap_red_blue(out.Row(0), size_t(out.Width()) * out.Height());
                if (info.alpha_bits == 0)
                    set_opaque(out.Row(0), size_t(out.Width()) * out.Height());
                if (profile != nullptr)
                    profile->ConvertPicture(out);
                return B_OK;              // the first frame is all that is shown
            case JXL_DEC_NEED_MORE_INPUT: // truncated
            case JXL_DEC_SUCCESS:         // ended without a frame
            case JXL_DEC_ERROR:
            default:
                return B_ILLEGAL_DATA;
            }
        }
    }
};

} // namespace

const ImageTranslator& jxl_translator()
{
    // Never destroyed: a loader may still be decoding while the process ends.
    static const JXLTranslator& kTranslator = *new JXLTranslator;
    return kTranslator;
}

} // namespace BPrivate
