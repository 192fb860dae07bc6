// Image files that tests and benchmarks make for themselves.
#pragma once

#include <array>
#include <functional>
#include <string>
#include <vector>

#include <SupportDefs.h>

namespace fixture
{

// The colour of pixel (x, y): writes red, green and blue into rgb.
using RGBPixel = std::function<void(int x, int y, uint8* rgb)>;

// The colour of pixel (x, y) as 0xRRGGBB.
using RGBValue = std::function<uint32(int x, int y)>;

// Writes an RGB PNG of width x height. False when the file cannot be made.
bool write_rgb_png(const std::string& path, int width, int height, const RGBValue& pixel);

// Writes a baseline RGB JPEG of width x height with libjpeg at the given
// quality. False when the file cannot be made.
bool write_rgb_jpeg(const std::string& path, int width, int height, const RGBPixel& pixel,
                    int quality = 90);

// An ICC profile of a wide-gamut RGB space (Adobe RGB-like primaries, D65
// white, gamma 2.2), as the bytes a file embeds.
std::vector<uint8> wide_gamut_profile();
// An ICC profile of a monitor that is not sRGB: Display P3-like primaries,
// D65 white, gamma 1.8 (so that greys change too), as a desktop publishes it.
std::vector<uint8> monitor_profile();

// What Little CMS's own calculator (transicc, of liblcms2-utils) makes of
// each 8-bit R, G, B colour, perceptually, from the profile `from` to the
// profile `to` (empty: sRGB), bounded to the target's cube: levels of 0 to
// 255 with their fractions. Empty when transicc cannot be run.
std::vector<std::array<double, 3>>
transicc_colours(const std::vector<uint8>& from, const std::vector<uint8>& to,
                 const std::vector<std::array<uint8, 3>>& colours);

} // namespace fixture
