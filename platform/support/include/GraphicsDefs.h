// Colours and colour spaces.
#pragma once

#include <SupportDefs.h>

struct rgb_color {
    uint8 red;
    uint8 green;
    uint8 blue;
    uint8 alpha;

    rgb_color& set_to(uint8 r, uint8 g, uint8 b, uint8 a = 255)
    {
        red = r;
        green = g;
        blue = b;
        alpha = a;
        return *this;
    }
    bool operator==(const rgb_color& c) const
    {
        return red == c.red && green == c.green && blue == c.blue && alpha == c.alpha;
    }
    bool operator!=(const rgb_color& c) const { return !(*this == c); }
};

inline rgb_color make_color(uint8 r, uint8 g, uint8 b, uint8 a = 255)
{
    return rgb_color{r, g, b, a};
}

// The colour that marks a view whose background is never erased.
inline constexpr rgb_color B_TRANSPARENT_COLOR = {0x77, 0x74, 0x77, 0x00};
inline constexpr rgb_color B_TRANSPARENT_32_BIT = B_TRANSPARENT_COLOR;

// Memory layouts of bitmaps. 32-bit spaces are B, G, R, (A) bytes in memory.
enum color_space {
    B_NO_COLOR_SPACE = 0x0000,
    B_GRAY1 = 0x0001,
    B_GRAY8 = 0x0002,
    B_CMAP8 = 0x0004,
    B_RGB15 = 0x0010,
    B_RGB16 = 0x0005,
    B_RGB24 = 0x0003,
    B_RGB32 = 0x0008,
    B_RGBA15 = 0x2010,
    B_RGBA32 = 0x2008,
};

// Bytes per pixel of a colour space, 0 for spaces of less than a byte or unknown.
inline size_t bytes_per_pixel(color_space space)
{
    switch (space) {
    case B_GRAY8:
    case B_CMAP8:
        return 1;
    case B_RGB15:
    case B_RGB16:
    case B_RGBA15:
        return 2;
    case B_RGB24:
        return 3;
    case B_RGB32:
    case B_RGBA32:
        return 4;
    default:
        return 0;
    }
}

// How drawing combines the source with what is there.
enum drawing_mode {
    B_OP_COPY = 0,   // the source replaces the target, alpha included
    B_OP_OVER = 1,   // like copy, but fully transparent bitmap pixels are skipped
    B_OP_ERASE = 2,  // the low colour is drawn where the high colour would be
    B_OP_INVERT = 3, // the target's colour is inverted
    B_OP_ADD = 4,
    B_OP_SUBTRACT = 5,
    B_OP_BLEND = 6, // the average of source and target
    B_OP_MIN = 7,
    B_OP_MAX = 8,
    B_OP_SELECT = 9,
    B_OP_ALPHA = 10, // the source is blended by its alpha (see SetBlendingMode)
};

// Where B_OP_ALPHA takes the alpha from: each pixel's own, or the high colour's.
enum source_alpha {
    B_PIXEL_ALPHA = 0,
    B_CONSTANT_ALPHA = 1,
};

// What B_OP_ALPHA does to the target's alpha: overlay keeps it, composite
// combines it with the source's.
enum alpha_function {
    B_ALPHA_OVERLAY = 0,
    B_ALPHA_COMPOSITE = 1,
};

// An 8 x 8 pattern: set bits take the high colour, clear bits the low one.
struct pattern {
    uint8 data[8];
    bool operator==(const pattern& other) const
    {
        for (int i = 0; i < 8; i++) {
            if (data[i] != other.data[i])
                return false;
        }
        return true;
    }
};

inline constexpr pattern B_SOLID_HIGH = {{0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff}};
inline constexpr pattern B_SOLID_LOW = {{0, 0, 0, 0, 0, 0, 0, 0}};
inline constexpr pattern B_MIXED_COLORS = {{0xaa, 0x55, 0xaa, 0x55, 0xaa, 0x55, 0xaa, 0x55}};

// The pixel value of a B_RGBA32 bitmap that B_OP_OVER treats as transparent.
inline constexpr uint32 B_TRANSPARENT_MAGIC_RGBA32 = 0x00777477;
inline constexpr uint8 B_TRANSPARENT_MAGIC_CMAP8 = 0xff;
