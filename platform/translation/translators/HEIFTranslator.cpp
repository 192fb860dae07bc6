// HEIF and AVIF through libheif: the primary image, with the transformations
// (rotation, mirroring, clean aperture) that libheif applies. Files are told
// apart by their brands: AVIF for the AV1 brands, HEIF for the others.
#include "BitmapWriter.h"
#include "ColourProfile.h"
#include "ImageTranslator.h"

#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include <libheif/heif.h>

namespace BPrivate
{

namespace
{

// Recognises HEIF and AVIF files from their first bytes and decodes the primary image into B, G,
// R, A rows. Identify relies on kind_of alone and does not call libheif. Decode reads the whole
// source into memory, takes a context, an image handle, options and a decoded image in turn, and
// checks the size before and after decoding. It then copies row by row into the BitmapWriter,
// converting colours when an ICC profile was read. Each object sits in a unique_ptr, so an early
// return frees what was taken so far.
enum class Kind { kNone, kHEIF, kAVIF };

bool is_brand(const uint8* p, const char* brand)
{
    return memcmp(p, brand, 4) == 0;
}

bool heif_brand(const uint8* p)
{
    // mif1, msf1, mif2 and miaf do not name a codec, and AVIF files carry them too, so a match
    // here does not rule out AVIF.
    static const char* const kBrands[] = {"heic", "heix", "hevc", "hevx", "heim", "heis",
                                          "hevm", "hevs", "mif1", "msf1", "mif2", "miaf"};
    for (const char* b : kBrands) {
        if (is_brand(p, b))
            return true;
    }
    return false;
}

Kind kind_of(const uint8* b, size_t length)
{
    // Sixteen bytes cover the box size, its type, the major brand at 8 and the minor version at
    // 12.
    if (length < 16 || !is_brand(b + 4, "ftyp"))
        return Kind::kNone;
    uint32 box = read_be32(b);
    // The whole box must lie within the bytes at hand, which keeps the loop below in range.
    if (box < 16 || box > length || box % 4 != 0)
        return Kind::kNone;
    const uint8* major = b + 8;
    if (is_brand(major, "avif") || is_brand(major, "avis"))
        return Kind::kAVIF;
    bool avif = false, heif = heif_brand(major);
    // Compatible brands start at 16: a box of 24 bytes has two, at 16 and 20.
    for (uint32 at = 16; at + 4 <= box; at += 4) {
        avif = avif || is_brand(b + at, "avif") || is_brand(b + at, "avis");
        heif = heif || heif_brand(b + at);
    }
    // An AV1 brand among the compatible ones outweighs a major brand such as mif1, but not heic or
    // heix: mif1 with avif listed gives kAVIF, heic with avif listed gives kHEIF.
    if (avif && !is_brand(major, "heic") && !is_brand(major, "heix"))
        return Kind::kAVIF;
    return heif ? Kind::kHEIF : Kind::kNone;
}

void ensure_library()
{
    // The initialiser of a local static runs once, even when several threads decode at the same
    // time. The result of heif_init is dropped: without the library, Decode stops at the null
    // context.
    static const bool kReady = [] {
        heif_init(nullptr);
        return true;
    }();
    (void)kReady;
}

struct FreeDeleter {
    void operator()(uint8* p) const { free(p); }
};
struct ContextDeleter {
    void operator()(heif_context* c) const { heif_context_free(c); }
};
struct HandleDeleter {
    void operator()(heif_image_handle* h) const { heif_image_handle_release(h); }
};
struct ImageDeleter {
    void operator()(heif_image* i) const { heif_image_release(i); }
};
struct OptionsDeleter {
    void operator()(heif_decoding_options* o) const { heif_decoding_options_free(o); }
};

status_t status_of(const heif_error& error)
{
    // Only for an error that has been tested: heif_error_Ok would come out as B_ILLEGAL_DATA.
    return error.code == heif_error_Memory_allocation_error ? B_NO_MEMORY : B_ILLEGAL_DATA;
}

class HEIFTranslator final : public ImageTranslator
{
public:
    const char* Name() const override { return "HEIF images"; }
    const char* Info() const override { return "HEIF and AVIF images, decoded by libheif"; }

    status_t Identify(const SourceHead& head, BPositionIO*, translator_info* info) const override
    {
        switch (kind_of(head.bytes, head.length)) {
        case Kind::kAVIF:
            fill_info(info, 'AVIF', "AVIF image", "image/avif", 0.8f, 0.8f);
            return B_OK;
        case Kind::kHEIF:
            fill_info(info, 'HEIF', "HEIF image", "image/heif", 0.8f, 0.8f);
            return B_OK;
        case Kind::kNone:
            break;
        }
        return B_NO_TRANSLATOR;
    }

    status_t Decode(BPositionIO* source, const translator_info&, BitmapWriter& out) const override
    {
        ensure_library();
        uint8* bytes = nullptr;
        size_t length = 0;
        if (status_t status = read_whole_source(source, kMaxSourceBytes, &bytes, &length))
            return status;
        // Declared before the context and so destroyed after it, because the context goes on using
        // these bytes without a copy.
        std::unique_ptr<uint8, FreeDeleter> owner(bytes);

        std::unique_ptr<heif_context, ContextDeleter> context(heif_context_alloc());
        if (context == nullptr)
            return B_NO_MEMORY;
        heif_context_set_maximum_image_size_limit(context.get(), 1 << 16);
        heif_error error =
            heif_context_read_from_memory_without_copy(context.get(), bytes, length, nullptr);
        if (error.code != heif_error_Ok)
            return status_of(error);
        heif_image_handle* rawHandle = nullptr;
        error = heif_context_get_primary_image_handle(context.get(), &rawHandle);
        if (error.code != heif_error_Ok)
            return status_of(error);
        std::unique_ptr<heif_image_handle, HandleDeleter> handle(rawHandle);
        int width = heif_image_handle_get_width(handle.get());
        int height = heif_image_handle_get_height(handle.get());
        if (width <= 0 || height <= 0)
            return B_ILLEGAL_DATA;
        // Multiplied in 64 bits, as 65536 by 65536 would wrap to 0 in 32. Testing before the
        // decode avoids decoding a picture that would be refused anyway.
        if (uint64(width) * uint64(height) > kMaxTranslatorPixels)
            return B_NO_MEMORY;
        bool alpha = heif_image_handle_has_alpha_channel(handle.get());

        std::unique_ptr<heif_decoding_options, OptionsDeleter> options(
            heif_decoding_options_alloc());
        if (options == nullptr)
            return B_NO_MEMORY;
        // The row copy below takes four bytes a pixel, so deeper channels must come out as 8 bits.
        options->convert_hdr_to_8bit = 1;
        heif_image* rawImage = nullptr;
        error = heif_decode_image(handle.get(), &rawImage, heif_colorspace_RGB,
                                  heif_chroma_interleaved_RGBA, options.get());
        if (error.code != heif_error_Ok)
            return status_of(error);
        std::unique_ptr<heif_image, ImageDeleter> image(rawImage);
        int stride = 0;
        const uint8_t* plane =
            heif_image_get_plane_readonly(image.get(), heif_channel_interleaved, &stride);
        int w = heif_image_get_width(image.get(), heif_channel_interleaved);
        int h = heif_image_get_height(image.get(), heif_channel_interleaved);
        // Rows may be padded: for w = 3 a stride of 12 or 16 passes, while 8 is refused because
        // copying 12 bytes would run past the row.
        if (plane == nullptr || w <= 0 || h <= 0 || stride < w * 4 ||
            uint64(w) * uint64(h) > kMaxTranslatorPixels)
            return B_ILLEGAL_DATA;
        status_t status =
            out.Begin(uint32(w), uint32(h), alpha ? Alpha::kTransparent : Alpha::kOpaque);
        if (status != B_OK)
            return status;
        // Colours of an embedded ICC profile are shown as the screen's.
        std::unique_ptr<ProfileConversion> profile;
        const heif_color_profile_type type = heif_image_handle_get_color_profile_type(handle.get());
        // Other kinds, such as nclx, carry no ICC bytes; profile then stays null and the rows are
        // not converted.
        if (type == heif_color_profile_type_prof || type == heif_color_profile_type_rICC) {
            std::vector<uint8> icc(heif_image_handle_get_raw_color_profile_size(handle.get()));
            if (!icc.empty() &&
                heif_image_handle_get_raw_color_profile(handle.get(), icc.data()).code ==
                    heif_error_Ok)
                profile = std::make_unique<ProfileConversion>(icc.data(), icc.size(), out);
        }
        for (int y = 0; y < h; y++) {
            uint8* row = out.Row(uint32(y));
            memcpy(row, plane + size_t(y) * size_t(stride), size_t(w) * 4);
            // libheif delivers R, G, B, A and Convert expects B, G, R, A, so the swap comes first.
            swap_red_blue(row, size_t(w));
            if (!alpha)
                set_opaque(row, size_t(w));
            if (profile != nullptr)
                profile->Convert(row, uint32(w));
        }
        return B_OK;
    }
};

} // namespace

// The single instance has no fields of its own, and Decode keeps its working state in locals.
const ImageTranslator& heif_translator()
{
    // Never destroyed: a loader may still be decoding while the process ends.
    static const HEIFTranslator& kTranslator = *new HEIFTranslator;
    return kTranslator;
}

} // namespace BPrivate
