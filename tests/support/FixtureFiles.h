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

// --- Animations ---

// What is done with a frame's rectangle once the frame has been shown.
enum class Disposal { kNone, kBackground, kPrevious };

// One frame: a rectangle of the canvas, its pixels (0xAARRGGBB, straight
// alpha, rows packed), how long it shows in milliseconds (GIF keeps whole
// hundredths: 10 ms is its delay 1), what is done with it afterwards and, in
// an APNG, whether it is put over the canvas (else it replaces its
// rectangle).
struct AnimationFrame {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    std::vector<uint32> pixels;
    int delay = 100;
    Disposal disposal = Disposal::kNone;
    bool blendOver = false;
};

// A frame of one colour.
AnimationFrame solid_frame(int x, int y, int width, int height, uint32 argb, int delay,
                           Disposal disposal = Disposal::kNone);

// The canvas and its frames. loops is what the file stores: a GIF's looping
// extension count (-1 for no extension), an APNG's plays, a WebP loop count;
// 0 is without end in each.
struct Animation {
    int width = 0;
    int height = 0;
    std::vector<AnimationFrame> frames;
    int loops = 0;
};

// A GIF89a through giflib. All frames' colours share one palette (at most
// 255); a pixel of alpha 0 takes the transparent index, others are opaque.
std::vector<uint8> gif_animation(const Animation& animation);
// An APNG of RGBA samples, written chunk by chunk with zlib. With a default
// image, that picture (covering the canvas) is the still image and is not
// part of the animation; else the first frame is the still image.
std::vector<uint8> apng_animation(const Animation& animation,
                                  const AnimationFrame* defaultImage = nullptr);
// A lossless animated WebP through libwebpmux's animation encoder. Every
// frame covers the whole canvas (the encoder finds what changed).
std::vector<uint8> webp_animation(const Animation& animation);

bool write_file(const std::string& path, const std::vector<uint8>& bytes);

} // namespace fixture
