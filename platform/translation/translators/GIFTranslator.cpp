// GIF through giflib: the first frame of the file (of an animation too), with
// its transparent colour, placed on the logical screen. What the first frame
// does not cover is transparent.
#include "BitmapWriter.h"
#include "ImageTranslator.h"

#include <cstring>
#include <memory>
#include <vector>

#include <gif_lib.h>

namespace BPrivate
{

namespace
{

struct Reader {
    BPositionIO* io;
    off_t position;
};

int read_source(GifFileType* gif, GifByteType* buffer, int length)
{
    auto* reader = static_cast<Reader*>(gif->UserData);
    if (length <= 0)
        return 0;
    size_t have = 0;
    while (have < size_t(length)) {
        ssize_t n = reader->io->ReadAt(reader->position, buffer + have, size_t(length) - have);
        if (n <= 0)
            break;
        reader->position += n;
        have += size_t(n);
    }
    return int(have);
}

struct GifCloser {
    void operator()(GifFileType* gif) const
    {
        int error;
        DGifCloseFile(gif, &error);
    }
};

class GIFTranslator final : public ImageTranslator
{
public:
    const char* Name() const override { return "GIF images"; }
    const char* Info() const override { return "GIF images (first frame), decoded by giflib"; }

    status_t Identify(const SourceHead& head, BPositionIO*, translator_info* info) const override
    {
        if (head.length < 6 ||
            (memcmp(head.bytes, "GIF87a", 6) != 0 && memcmp(head.bytes, "GIF89a", 6) != 0))
            return B_NO_TRANSLATOR;
        fill_info(info, 'GIF ', "GIF image", "image/gif", 0.8f, 0.8f);
        return B_OK;
    }

    status_t Decode(BPositionIO* source, const translator_info&, BitmapWriter& out) const override
    {
        Reader reader{source, 0};
        int error = 0;
        std::unique_ptr<GifFileType, GifCloser> gif(DGifOpen(&reader, read_source, &error));
        if (gif == nullptr)
            return error == D_GIF_ERR_NOT_ENOUGH_MEM ? B_NO_MEMORY : B_ILLEGAL_DATA;

        int transparent = NO_TRANSPARENT_COLOR;
        for (;;) {
            GifRecordType type;
            if (DGifGetRecordType(gif.get(), &type) == GIF_ERROR)
                return B_ILLEGAL_DATA;
            if (type == TERMINATE_RECORD_TYPE)
                return B_ILLEGAL_DATA; // no image at all
            if (type == EXTENSION_RECORD_TYPE) {
                int code;
                GifByteType* block;
                if (DGifGetExtension(gif.get(), &code, &block) == GIF_ERROR)
                    return B_ILLEGAL_DATA;
                if (code == GRAPHICS_EXT_FUNC_CODE && block != nullptr) {
                    GraphicsControlBlock gcb;
                    if (DGifExtensionToGCB(block[0], block + 1, &gcb) == GIF_OK)
                        transparent = gcb.TransparentColor;
                }
                while (block != nullptr) {
                    if (DGifGetExtensionNext(gif.get(), &block) == GIF_ERROR)
                        return B_ILLEGAL_DATA;
                }
                continue;
            }
            if (type == IMAGE_DESC_RECORD_TYPE)
                break;
        }
        if (DGifGetImageDesc(gif.get()) == GIF_ERROR)
            return B_ILLEGAL_DATA;
        return DecodeFrame(gif.get(), transparent, out);
    }

private:
    static status_t DecodeFrame(GifFileType* gif, int transparent, BitmapWriter& out)
    {
        const GifImageDesc& frame = gif->Image;
        if (frame.Width <= 0 || frame.Height <= 0 || frame.Left < 0 || frame.Top < 0)
            return B_ILLEGAL_DATA;
        const ColorMapObject* map = frame.ColorMap != nullptr ? frame.ColorMap : gif->SColorMap;
        if (map == nullptr || map->Colors == nullptr)
            return B_ILLEGAL_DATA;
        uint32 right = uint32(frame.Left) + uint32(frame.Width);
        uint32 bottom = uint32(frame.Top) + uint32(frame.Height);
        uint32 width = uint32(gif->SWidth) > right ? uint32(gif->SWidth) : right;
        uint32 height = uint32(gif->SHeight) > bottom ? uint32(gif->SHeight) : bottom;
        bool covers = frame.Left == 0 && frame.Top == 0 && right == width && bottom == height;
        bool alpha = !covers || (transparent >= 0 && transparent < map->ColorCount);

        status_t status = out.Begin(width, height, alpha ? Alpha::kTransparent : Alpha::kOpaque);
        if (status != B_OK)
            return status;

        // A colour for each of the 256 possible indices: those past the end of
        // the map are black.
        uint8 colors[256][4] = {};
        for (int i = 0; i < 256; i++) {
            colors[i][3] = 255;
            if (i < map->ColorCount) {
                colors[i][0] = map->Colors[i].Blue;
                colors[i][1] = map->Colors[i].Green;
                colors[i][2] = map->Colors[i].Red;
            }
        }
        if (transparent >= 0 && transparent < 256)
            memset(colors[transparent], 0, 4);

        std::vector<GifPixelType> line(size_t(frame.Width));
        auto put_row = [&](uint32 y) -> bool {
            if (DGifGetLine(gif, line.data(), frame.Width) == GIF_ERROR)
                return false;
            uint8* row = out.Row(uint32(frame.Top) + y) + size_t(frame.Left) * 4;
            for (int x = 0; x < frame.Width; x++)
                memcpy(row + size_t(x) * 4, colors[line[size_t(x)]], 4);
            return true;
        };
        if (frame.Interlace) {
            static constexpr uint32 kStart[4] = {0, 4, 2, 1};
            static constexpr uint32 kStep[4] = {8, 8, 4, 2};
            for (int pass = 0; pass < 4; pass++) {
                for (uint32 y = kStart[pass]; y < uint32(frame.Height); y += kStep[pass]) {
                    if (!put_row(y))
                        return B_ILLEGAL_DATA;
                }
            }
        } else {
            for (uint32 y = 0; y < uint32(frame.Height); y++) {
                if (!put_row(y))
                    return B_ILLEGAL_DATA;
            }
        }
        return B_OK;
    }
};

} // namespace

const ImageTranslator& gif_translator()
{
    // Never destroyed: a loader may still be decoding while the process ends.
    static const GIFTranslator& kTranslator = *new GIFTranslator;
    return kTranslator;
}

} // namespace BPrivate
