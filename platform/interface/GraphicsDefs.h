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
        red = r; green = g; blue = b; alpha = a;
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
    case B_CMAP8: return 1;
    case B_RGB15:
    case B_RGB16:
    case B_RGBA15: return 2;
    case B_RGB24: return 3;
    case B_RGB32:
    case B_RGBA32: return 4;
    default: return 0;
    }
}
