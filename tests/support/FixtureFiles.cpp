/*
 * Writes PNG and JPEG files from callbacks that give the colour of each pixel, builds RGB ICC
 * profiles with Little CMS, and gets reference colour conversions from the transicc command. The
 * profiles are returned as bytes, which transicc_colours takes for either side of a conversion.
 * The picture writers report failure as false, transicc_colours as an empty vector.
 */
#include "tests/support/FixtureFiles.h"

#include <cstdio>
#include <cstdlib>
#include <vector>

#include <unistd.h>

#include <cairo.h>
#include <jpeglib.h>
#include <lcms2.h>

namespace fixture
{

bool write_rgb_png(const std::string& path, int width, int height, const RGBValue& pixel)
{
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
    // cairo requires a flush before its pixels are touched directly and cairo_surface_mark_dirty
    // afterwards, so that it sees the change.
    cairo_surface_flush(surface);
    uint8* data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    // If the surface could not be made, data is null and the loop is skipped; writing the PNG then
    // fails and the function returns false.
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
        // The callback writes R, G and B to the three bytes it is pointed at.
        for (int x = 0; x < width; x++)
            pixel(x, y, &row[static_cast<size_t>(x) * 3]);
        JSAMPROW rows[1] = {row.data()};
        jpeg_write_scanlines(&cinfo, rows, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    // Closing writes out what is still buffered, so its result counts as part of the writing.
    return fclose(file) == 0;
}

namespace
{

// All three channels share one curve, which the profile copies, so it is freed at once. The white
// point is D65.
std::vector<uint8> rgb_profile(const cmsCIExyYTRIPLE& primaries, double gammaValue)
{
    cmsCIExyY white = {0.3127, 0.3290, 1};
    cmsToneCurve* gamma = cmsBuildGamma(nullptr, gammaValue);
    cmsToneCurve* curves[3] = {gamma, gamma, gamma};
    cmsHPROFILE profile = cmsCreateRGBProfile(&white, &primaries, curves);
    cmsFreeToneCurve(gamma);
    cmsUInt32Number size = 0;
    // The first call, without a buffer, only asks for the size; the second one writes the bytes.
    cmsSaveProfileToMem(profile, nullptr, &size);
    std::vector<uint8> bytes(size);
    cmsSaveProfileToMem(profile, bytes.data(), &size);
    cmsCloseProfile(profile);
    return bytes;
}

} // namespace

std::vector<uint8> wide_gamut_profile()
{
    // Red and blue are those of sRGB; only the green primary lies further out. The gamma is 563 /
    // 256.
    return rgb_profile({{0.64, 0.33, 1}, {0.21, 0.71, 1}, {0.15, 0.06, 1}}, 2.19921875);
}

std::vector<uint8> monitor_profile()
{
    // Differs from the profile above in red, green and gamma, so a conversion between the two
    // changes both.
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
    // fclose stands first so that the file is closed even after a short write.
    return fclose(f) == 0 && written;
}

} // namespace

std::vector<std::array<double, 3>>
transicc_colours(const std::vector<uint8>& from, const std::vector<uint8>& to,
                 const std::vector<std::array<uint8, 3>>& colours)
{
    std::vector<std::array<double, 3>> values;
    // An empty TMPDIR counts as not set.
    const char* tmp = getenv("TMPDIR");
    std::string folder =
        std::string(tmp != nullptr && *tmp != 0 ? tmp : "/tmp") + "/transicc-XXXXXX";
    // Replaces the X characters in folder itself, so the paths below must be built after it.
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
    // An empty profile stands for the built-in sRGB, whose name is quoted to keep the shell from
    // expanding the asterisk.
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
    // Also runs when a step failed; removing a file that was not written does nothing, and rmdir
    // needs the folder empty.
    unlink(in.c_str());
    unlink(out.c_str());
    unlink(text.c_str());
    rmdir(folder.c_str());
    // All or nothing: if transicc is not installed or stops early, the counts differ and the
    // caller gets an empty vector, so values[i] always belongs to colours[i].
    if (values.size() != colours.size())
        values.clear();
    return values;
}

} // namespace fixture
