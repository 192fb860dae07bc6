#include "tests/support/FixtureFiles.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <vector>

#include <unistd.h>

#include <cairo.h>
#include <gif_lib.h>
#include <jpeglib.h>
#include <lcms2.h>
#include <webp/encode.h>
#include <webp/mux.h>
#include <zlib.h>

namespace fixture
{

bool write_rgb_png(const std::string& path, int width, int height, const RGBValue& pixel)
{
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
    cairo_surface_flush(surface);
    uint8* data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    for (int y = 0; data != nullptr && y < height; y++) {
        uint32* row = reinterpret_cast<uint32*>(data + static_cast<size_t>(y) * stride);
        for (int x = 0; x < width; x++)
            row[x] = pixel(x, y);
    }
    cairo_surface_mark_dirty(surface);
    const bool written = cairo_surface_write_to_png(surface, path.c_str()) == CAIRO_STATUS_SUCCESS;
    cairo_surface_destroy(surface);
    return written;
}

bool write_rgb_jpeg(const std::string& path, int width, int height, const RGBPixel& pixel,
                    int quality)
{
    FILE* file = fopen(path.c_str(), "wb");
    if (file == nullptr)
        return false;
    jpeg_compress_struct cinfo;
    jpeg_error_mgr jerr;
    cinfo.err = jpeg_std_error(&jerr);
    jpeg_create_compress(&cinfo);
    jpeg_stdio_dest(&cinfo, file);
    cinfo.image_width = static_cast<JDIMENSION>(width);
    cinfo.image_height = static_cast<JDIMENSION>(height);
    cinfo.input_components = 3;
    cinfo.in_color_space = JCS_RGB;
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, quality, TRUE);
    jpeg_start_compress(&cinfo, TRUE);
    std::vector<uint8> row(static_cast<size_t>(width) * 3);
    while (cinfo.next_scanline < cinfo.image_height) {
        const int y = static_cast<int>(cinfo.next_scanline);
        for (int x = 0; x < width; x++)
            pixel(x, y, &row[static_cast<size_t>(x) * 3]);
        JSAMPROW rows[1] = {row.data()};
        jpeg_write_scanlines(&cinfo, rows, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    return fclose(file) == 0;
}

namespace
{

std::vector<uint8> rgb_profile(const cmsCIExyYTRIPLE& primaries, double gammaValue)
{
    cmsCIExyY white = {0.3127, 0.3290, 1};
    cmsToneCurve* gamma = cmsBuildGamma(nullptr, gammaValue);
    cmsToneCurve* curves[3] = {gamma, gamma, gamma};
    cmsHPROFILE profile = cmsCreateRGBProfile(&white, &primaries, curves);
    cmsFreeToneCurve(gamma);
    cmsUInt32Number size = 0;
    cmsSaveProfileToMem(profile, nullptr, &size);
    std::vector<uint8> bytes(size);
    cmsSaveProfileToMem(profile, bytes.data(), &size);
    cmsCloseProfile(profile);
    return bytes;
}

} // namespace

std::vector<uint8> wide_gamut_profile()
{
    return rgb_profile({{0.64, 0.33, 1}, {0.21, 0.71, 1}, {0.15, 0.06, 1}}, 2.19921875);
}

std::vector<uint8> monitor_profile()
{
    return rgb_profile({{0.68, 0.32, 1}, {0.265, 0.69, 1}, {0.15, 0.06, 1}}, 1.8);
}

namespace
{

bool write_bytes(const std::string& path, const void* bytes, size_t size)
{
    FILE* f = fopen(path.c_str(), "wb");
    if (f == nullptr)
        return false;
    const bool written = fwrite(bytes, 1, size, f) == size;
    return fclose(f) == 0 && written;
}

} // namespace

std::vector<std::array<double, 3>>
transicc_colours(const std::vector<uint8>& from, const std::vector<uint8>& to,
                 const std::vector<std::array<uint8, 3>>& colours)
{
    std::vector<std::array<double, 3>> values;
    const char* tmp = getenv("TMPDIR");
    std::string folder =
        std::string(tmp != nullptr && *tmp != 0 ? tmp : "/tmp") + "/transicc-XXXXXX";
    if (mkdtemp(folder.data()) == nullptr)
        return values;
    std::string input;
    for (const auto& c : colours)
        input +=
            std::to_string(c[0]) + " " + std::to_string(c[1]) + " " + std::to_string(c[2]) + "\n";
    const std::string in = folder + "/from.icc";
    const std::string out = folder + "/to.icc";
    const std::string text = folder + "/colours.txt";
    bool ready = write_bytes(text, input.data(), input.size());
    if (!from.empty())
        ready = ready && write_bytes(in, from.data(), from.size());
    if (!to.empty())
        ready = ready && write_bytes(out, to.data(), to.size());
    const std::string command = "transicc -n -s -t0 -i" + (from.empty() ? "'*sRGB'" : in) + " -o" +
                                (to.empty() ? "'*sRGB'" : out) + " < " + text + " 2>/dev/null";
    if (ready) {
        if (FILE* pipe = popen(command.c_str(), "r")) {
            std::array<double, 3> v;
            while (fscanf(pipe, "%lf %lf %lf", &v[0], &v[1], &v[2]) == 3)
                values.push_back(v);
            pclose(pipe);
        }
    }
    unlink(in.c_str());
    unlink(out.c_str());
    unlink(text.c_str());
    rmdir(folder.c_str());
    if (values.size() != colours.size())
        values.clear();
    return values;
}

} // namespace fixture

// --- Animations ---

namespace fixture
{

AnimationFrame solid_frame(int x, int y, int width, int height, uint32 argb, int delay,
                           Disposal disposal)
{
    AnimationFrame frame;
    frame.x = x;
    frame.y = y;
    frame.width = width;
    frame.height = height;
    frame.pixels.assign(static_cast<size_t>(width) * height, argb);
    frame.delay = delay;
    frame.disposal = disposal;
    return frame;
}

bool write_file(const std::string& path, const std::vector<uint8>& bytes)
{
    FILE* file = fopen(path.c_str(), "wb");
    if (file == nullptr)
        return false;
    const bool written = fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    return fclose(file) == 0 && written;
}

namespace
{

int write_to_vector(GifFileType* gif, const GifByteType* data, int length)
{
    auto* out = static_cast<std::vector<uint8>*>(gif->UserData);
    out->insert(out->end(), data, data + length);
    return length;
}

} // namespace

std::vector<uint8> gif_animation(const Animation& animation)
{
    // One palette for every frame; the last index is transparent.
    std::map<uint32, int> indices;
    for (const AnimationFrame& frame : animation.frames) {
        for (uint32 pixel : frame.pixels) {
            if ((pixel >> 24) != 0)
                indices.emplace(pixel & 0xFFFFFF, 0);
        }
    }
    constexpr int kTransparent = 255;
    ColorMapObject* map = GifMakeMapObject(256, nullptr);
    int next = 0;
    for (auto& [colour, index] : indices) {
        index = next++;
        map->Colors[index].Red = static_cast<GifByteType>(colour >> 16);
        map->Colors[index].Green = static_cast<GifByteType>(colour >> 8);
        map->Colors[index].Blue = static_cast<GifByteType>(colour);
    }

    std::vector<uint8> bytes;
    int error = 0;
    GifFileType* gif = EGifOpen(&bytes, write_to_vector, &error);
    EGifSetGifVersion(gif, true);
    EGifPutScreenDesc(gif, animation.width, animation.height, 8, 0, map);
    if (animation.loops >= 0) {
        EGifPutExtensionLeader(gif, APPLICATION_EXT_FUNC_CODE);
        EGifPutExtensionBlock(gif, 11, "NETSCAPE2.0");
        const uint8 loops[3] = {1, static_cast<uint8>(animation.loops & 0xFF),
                                static_cast<uint8>(animation.loops >> 8)};
        EGifPutExtensionBlock(gif, 3, loops);
        EGifPutExtensionTrailer(gif);
    }
    for (const AnimationFrame& frame : animation.frames) {
        GraphicsControlBlock control = {};
        control.DisposalMode = frame.disposal == Disposal::kNone         ? DISPOSE_DO_NOT
                               : frame.disposal == Disposal::kBackground ? DISPOSE_BACKGROUND
                                                                         : DISPOSE_PREVIOUS;
        control.DelayTime = frame.delay / 10;
        control.TransparentColor = kTransparent;
        GifByteType extension[4];
        EGifGCBToExtension(&control, extension);
        EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, 4, extension);
        EGifPutImageDesc(gif, frame.x, frame.y, frame.width, frame.height, false, nullptr);
        std::vector<GifPixelType> line(static_cast<size_t>(frame.width));
        for (int y = 0; y < frame.height; y++) {
            for (int x = 0; x < frame.width; x++) {
                const uint32 pixel = frame.pixels[static_cast<size_t>(y) * frame.width + x];
                line[static_cast<size_t>(x)] =
                    (pixel >> 24) == 0 ? kTransparent
                                       : static_cast<GifPixelType>(indices[pixel & 0xFFFFFF]);
            }
            EGifPutLine(gif, line.data(), frame.width);
        }
    }
    EGifCloseFile(gif, &error);
    GifFreeMapObject(map);
    return bytes;
}

namespace
{

void put_be32(std::vector<uint8>* out, uint32 value)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        out->push_back(static_cast<uint8>(value >> shift));
}

void put_chunk(std::vector<uint8>* png, const char* type, const std::vector<uint8>& data)
{
    put_be32(png, static_cast<uint32>(data.size()));
    const size_t start = png->size();
    png->insert(png->end(), type, type + 4);
    png->insert(png->end(), data.begin(), data.end());
    put_be32(png, static_cast<uint32>(
                      crc32(0, png->data() + start, static_cast<uInt>(png->size() - start))));
}

// The frame's rows, each after its filter byte (none), deflated.
std::vector<uint8> deflated_rows(const AnimationFrame& frame)
{
    std::vector<uint8> raw;
    for (int y = 0; y < frame.height; y++) {
        raw.push_back(0);
        for (int x = 0; x < frame.width; x++) {
            const uint32 p = frame.pixels[static_cast<size_t>(y) * frame.width + x];
            raw.push_back(static_cast<uint8>(p >> 16));
            raw.push_back(static_cast<uint8>(p >> 8));
            raw.push_back(static_cast<uint8>(p));
            raw.push_back(static_cast<uint8>(p >> 24));
        }
    }
    uLongf size = compressBound(static_cast<uLong>(raw.size()));
    std::vector<uint8> out(size);
    compress2(out.data(), &size, raw.data(), static_cast<uLong>(raw.size()), 9);
    out.resize(size);
    return out;
}

} // namespace

std::vector<uint8> apng_animation(const Animation& animation, const AnimationFrame* defaultImage)
{
    static const uint8 kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    std::vector<uint8> png(kSignature, kSignature + 8);
    std::vector<uint8> header;
    put_be32(&header, static_cast<uint32>(animation.width));
    put_be32(&header, static_cast<uint32>(animation.height));
    header.insert(header.end(), {8, 6, 0, 0, 0});
    put_chunk(&png, "IHDR", header);
    std::vector<uint8> control;
    put_be32(&control, static_cast<uint32>(animation.frames.size()));
    put_be32(&control, static_cast<uint32>(animation.loops));
    put_chunk(&png, "acTL", control);
    uint32 sequence = 0;
    if (defaultImage != nullptr)
        put_chunk(&png, "IDAT", deflated_rows(*defaultImage));
    for (size_t i = 0; i < animation.frames.size(); i++) {
        const AnimationFrame& frame = animation.frames[i];
        std::vector<uint8> fc;
        put_be32(&fc, sequence++);
        put_be32(&fc, static_cast<uint32>(frame.width));
        put_be32(&fc, static_cast<uint32>(frame.height));
        put_be32(&fc, static_cast<uint32>(frame.x));
        put_be32(&fc, static_cast<uint32>(frame.y));
        // In thousandths, or whole seconds when that does not fit.
        const bool seconds = frame.delay > 0xFFFF;
        const int numerator = seconds ? frame.delay / 1000 : frame.delay;
        const int denominator = seconds ? 1 : 1000;
        fc.insert(fc.end(),
                  {static_cast<uint8>(numerator >> 8), static_cast<uint8>(numerator),
                   static_cast<uint8>(denominator >> 8), static_cast<uint8>(denominator)});
        fc.push_back(frame.disposal == Disposal::kNone         ? 0
                     : frame.disposal == Disposal::kBackground ? 1
                                                               : 2);
        fc.push_back(frame.blendOver ? 1 : 0);
        put_chunk(&png, "fcTL", fc);
        if (i == 0 && defaultImage == nullptr) {
            put_chunk(&png, "IDAT", deflated_rows(frame));
        } else {
            std::vector<uint8> data;
            put_be32(&data, sequence++);
            const std::vector<uint8> rows = deflated_rows(frame);
            data.insert(data.end(), rows.begin(), rows.end());
            put_chunk(&png, "fdAT", data);
        }
    }
    put_chunk(&png, "IEND", {});
    return png;
}

std::vector<uint8> webp_animation(const Animation& animation)
{
    WebPAnimEncoderOptions options;
    WebPAnimEncoderOptionsInit(&options);
    options.anim_params.loop_count = animation.loops;
    WebPAnimEncoder* encoder = WebPAnimEncoderNew(animation.width, animation.height, &options);
    WebPConfig config;
    WebPConfigInit(&config);
    config.lossless = 1;
    config.exact = 1;
    int timestamp = 0;
    for (const AnimationFrame& frame : animation.frames) {
        WebPPicture picture;
        WebPPictureInit(&picture);
        picture.use_argb = 1;
        picture.width = animation.width;
        picture.height = animation.height;
        WebPPictureAlloc(&picture);
        for (int y = 0; y < frame.height; y++) {
            memcpy(picture.argb + static_cast<size_t>(y) * picture.argb_stride,
                   frame.pixels.data() + static_cast<size_t>(y) * frame.width,
                   static_cast<size_t>(frame.width) * 4);
        }
        WebPAnimEncoderAdd(encoder, &picture, timestamp, &config);
        WebPPictureFree(&picture);
        timestamp += frame.delay;
    }
    WebPAnimEncoderAdd(encoder, nullptr, timestamp, nullptr);
    WebPData data;
    WebPDataInit(&data);
    WebPAnimEncoderAssemble(encoder, &data);
    std::vector<uint8> bytes(data.bytes, data.bytes + data.size);
    WebPDataClear(&data);
    WebPAnimEncoderDelete(encoder);
    return bytes;
}

} // namespace fixture
