/*
 * Decodes the built-in PNG to RGBA8 with libspng, swaps red and blue in place and hands the pixels
 * to the display as its icon.
 */
#include "app/ProgramIcon.h"

#include <vector>

#include <Display.h>
#include <spng.h>

// The 48 x 48 PNG of the installed icons, built in (ProgramIconData.cpp).
extern const unsigned char morvalen_icon_png[];
extern const unsigned long morvalen_icon_png_size;

void set_program_icon()
{
    spng_ctx* ctx = spng_ctx_new(0);
    if (ctx == nullptr)
        return;
    spng_ihdr header = {};
    size_t size = 0;
    std::vector<unsigned char> rgba;
    // Stops at the first failure, leaving rgba empty. The limit of 1024 a side keeps the buffer
    // within 1024 * 1024 * 4 bytes, 4 MiB.
    if (spng_set_png_buffer(ctx, morvalen_icon_png, morvalen_icon_png_size) == 0 &&
        spng_get_ihdr(ctx, &header) == 0 && header.width <= 1024 && header.height <= 1024 &&
        spng_decoded_image_size(ctx, SPNG_FMT_RGBA8, &size) == 0) {
        rgba.resize(size);
        // A failed decode leaves rgba sized but not validly filled; emptying it marks the failure
        // for the test below.
        if (spng_decode_image(ctx, rgba.data(), size, SPNG_FMT_RGBA8, 0) != 0)
            rgba.clear();
    }
    spng_ctx_free(ctx);
    if (rgba.empty())
        return;
    // R, G, B, A to B, G, R, A.
    for (size_t i = 0; i + 3 < rgba.size(); i += 4)
        std::swap(rgba[i], rgba[i + 2]);
    display::Surface icon;
    icon.bits = rgba.data();
    icon.width = static_cast<int32>(header.width);
    icon.height = static_cast<int32>(header.height);
    // Rows are packed without padding: 48 pixels take 192 bytes.
    icon.bytesPerRow = icon.width * 4;
    display::Get().SetIcon(icon);
}
