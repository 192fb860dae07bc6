// GIF through giflib: the first frame of the file (of an animation too), with
// its transparent colour, placed on the logical screen. What the first frame
// does not cover is transparent. The frames of an animation are composed on
// that canvas with their delays, disposal methods and transparent colours.
#include "BitmapWriter.h"
#include "FrameDecoder.h"
#include "ImageTranslator.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include <gif_lib.h>

namespace BPrivate
{

namespace
{

// What read_source gets back from giflib through UserData. position is the offset of the next byte
// to deliver and moves only by what was really read.
struct Reader {
    BPositionIO* io;
    off_t position;
};

// Repeats short reads until length bytes are there. At the end of the source, or on an error, it
// returns the smaller count it has, which giflib takes for a failed read.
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
        // DGifCloseFile wants a place for its error code; a deleter cannot report one, so it is
        // dropped.
        int error;
        DGifCloseFile(gif, &error);
    }
};

// Whether the rows of the frame read in order go to rows 0, 8, 16 ... 4 ...
// (interlaced) or 0, 1, 2 ...: calls put(y) for each in the order stored.
template <typename Put> bool for_each_row(bool interlaced, uint32 height, Put put)
{
    if (!interlaced) {
        for (uint32 y = 0; y < height; y++) {
            if (!put(y))
                return false;
        }
        return true;
    }
    static constexpr uint32 kStart[4] = {0, 4, 2, 1};
    static constexpr uint32 kStep[4] = {8, 8, 4, 2};
    for (int pass = 0; pass < 4; pass++) {
        for (uint32 y = kStart[pass]; y < height; y += kStep[pass]) {
            if (!put(y))
                return false;
        }
    }
    return true;
}

// A colour (B, G, R, A) for each of the 256 possible indices: those past the
// end of the map are black, the transparent one is transparent.
void make_colours(const ColorMapObject* map, int transparent, uint8 colours[256][4])
{
    memset(colours, 0, 256 * 4);
    for (int i = 0; i < 256; i++) {
        colours[i][3] = 255;
        if (i < map->ColorCount) {
            colours[i][0] = map->Colors[i].Blue;
            colours[i][1] = map->Colors[i].Green;
            colours[i][2] = map->Colors[i].Red;
        }
    }
    if (transparent >= 0 && transparent < 256)
        memset(colours[transparent], 0, 4);
}

// giflib keeps a record of every image it has read until the file is closed;
// an animation of many frames would grow it without end, so it is let go
// after each frame.
void forget_saved_images(GifFileType* gif)
{
    GifFreeSavedImages(gif);
    gif->SavedImages = nullptr;
    gif->ImageCount = 0;
}

// Steps over the image data of the frame whose descriptor was just read.
bool skip_image_data(GifFileType* gif)
{
    int codeSize = 0;
    GifByteType* block = nullptr;
    if (DGifGetCode(gif, &codeSize, &block) == GIF_ERROR)
        return false;
    while (block != nullptr) {
        if (DGifGetCodeNext(gif, &block) == GIF_ERROR)
            return false;
    }
    return true;
}

// What the extensions before a frame say about it and about the animation.
struct FrameControl {
    int transparent = NO_TRANSPARENT_COLOR;
    int disposal = DISPOSAL_UNSPECIFIED;
    int delay = 0;  // 1/100 s
    int loops = -1; // of a looping extension; -1 when none was read
};

// Reads the records up to the next image descriptor (read too): B_OK,
// kEndOfPlay at the file's end, B_ILLEGAL_DATA.
status_t read_to_image(GifFileType* gif, FrameControl* control)
{
    for (;;) {
        GifRecordType type;
        if (DGifGetRecordType(gif, &type) == GIF_ERROR)
            return B_ILLEGAL_DATA;
        if (type == TERMINATE_RECORD_TYPE)
            return kEndOfPlay;
        if (type == IMAGE_DESC_RECORD_TYPE)
            return DGifGetImageDesc(gif) == GIF_ERROR ? B_ILLEGAL_DATA : B_OK;
        if (type != EXTENSION_RECORD_TYPE)
            continue;
        int code;
        GifByteType* block;
        if (DGifGetExtension(gif, &code, &block) == GIF_ERROR)
            return B_ILLEGAL_DATA;
        bool looping = false;
        if (code == GRAPHICS_EXT_FUNC_CODE && block != nullptr) {
            GraphicsControlBlock gcb;
            if (DGifExtensionToGCB(block[0], block + 1, &gcb) == GIF_OK) {
                control->transparent = gcb.TransparentColor;
                control->disposal = gcb.DisposalMode;
                control->delay = gcb.DelayTime;
            }
        } else if (code == APPLICATION_EXT_FUNC_CODE && block != nullptr && block[0] == 11) {
            looping = memcmp(block + 1, "NETSCAPE2.0", 11) == 0 ||
                      memcmp(block + 1, "ANIMEXTS1.0", 11) == 0;
        }
        for (;;) {
            if (DGifGetExtensionNext(gif, &block) == GIF_ERROR)
                return B_ILLEGAL_DATA;
            if (block == nullptr)
                break;
            if (looping && block[0] >= 3 && block[1] == 1)
                control->loops = block[2] | block[3] << 8;
        }
    }
}

// The frames of an animated GIF, read in order from the file and composed on
// a canvas of the size of the first frame's picture.
class GIFFrames final : public FrameDecoder
{
public:
    explicit GIFFrames(BPositionIO* source) : fReader{source, 0} { fStatus = Open(); }

    status_t InitCheck() const override { return fStatus; }
    uint32 PlayCount() const override { return fPlayCount; }

    status_t Rewind() override
    {
        int error = 0;
        fGif.reset();
        fReader.position = 0;
        fGif.reset(DGifOpen(&fReader, read_source, &error));
        if (fGif == nullptr)
            return error == D_GIF_ERR_NOT_ENOUGH_MEM ? B_NO_MEMORY : B_ILLEGAL_DATA;
        fCanvas.Clear();
        fDisposal = DISPOSAL_UNSPECIFIED;
        return B_OK;
    }

    status_t Compose(bigtime_t* duration) override
    {
        if (fGif == nullptr)
            return B_ILLEGAL_DATA;
        // What the frame before asked for once it had been shown.
        if (fDisposal == DISPOSE_BACKGROUND)
            fCanvas.ClearRect(fLeft, fTop, fWidth, fHeight);
        else if (fDisposal == DISPOSE_PREVIOUS)
            fCanvas.Restore(fLeft, fTop, fWidth, fHeight, fSaved);
        fDisposal = DISPOSAL_UNSPECIFIED;

        GifFileType* gif = fGif.get();
        FrameControl control;
        status_t status = read_to_image(gif, &control);
        if (control.loops >= 0)
            SetLoops(control.loops);
        if (status != B_OK)
            return status;
        const GifImageDesc& frame = gif->Image;
        const ColorMapObject* map = frame.ColorMap != nullptr ? frame.ColorMap : gif->SColorMap;
        if (frame.Width <= 0 || frame.Height <= 0 || frame.Left < 0 || frame.Top < 0 ||
            map == nullptr || map->Colors == nullptr)
            return B_ILLEGAL_DATA;
        uint8 colours[256][4];
        make_colours(map, control.transparent, colours);
        fLeft = uint32(frame.Left);
        fTop = uint32(frame.Top);
        fWidth = uint32(frame.Width);
        fHeight = uint32(frame.Height);
        if (control.disposal == DISPOSE_PREVIOUS)
            fCanvas.Save(fLeft, fTop, fWidth, fHeight, &fSaved);

        fLine.resize(fWidth);
        const bool ok = for_each_row(frame.Interlace, fHeight, [&](uint32 y) {
            if (DGifGetLine(gif, fLine.data(), frame.Width) == GIF_ERROR)
                return false;
            const uint32 row = fTop + y;
            if (row >= fCanvas.height || fLeft >= fCanvas.width)
                return true;
            uint8* out = fCanvas.Row(row) + size_t(fLeft) * 4;
            const uint32 count = std::min(fWidth, fCanvas.width - fLeft);
            for (uint32 x = 0; x < count; x++) {
                const GifPixelType index = fLine[x];
                if (int(index) != control.transparent)
                    memcpy(out + size_t(x) * 4, colours[index], 4);
            }
            return true;
        });
        forget_saved_images(gif);
        if (!ok)
            return B_ILLEGAL_DATA;
        fDisposal = control.disposal;
        *duration = bigtime_t(control.delay) * 10000;
        return B_OK;
    }

    status_t WriteCanvas(BitmapWriter& out) const override
    {
        return fCanvas.Write(out, 1, nullptr);
    }

private:
    // A file with more than one frame, its canvas and its loops.
    status_t Open()
    {
        if (status_t status = Rewind())
            return status;
        GifFileType* gif = fGif.get();
        FrameControl control;
        if (read_to_image(gif, &control) != B_OK)
            return B_ILLEGAL_DATA;
        const GifImageDesc& first = gif->Image;
        if (first.Width <= 0 || first.Height <= 0 || first.Left < 0 || first.Top < 0)
            return B_ILLEGAL_DATA;
        const uint32 right = uint32(first.Left) + uint32(first.Width);
        const uint32 bottom = uint32(first.Top) + uint32(first.Height);
        const uint32 width = std::max(uint32(std::max(gif->SWidth, 0)), right);
        const uint32 height = std::max(uint32(std::max(gif->SHeight, 0)), bottom);
        if (!skip_image_data(gif))
            return B_ILLEGAL_DATA;
        status_t second = read_to_image(gif, &control);
        if (control.loops >= 0)
            SetLoops(control.loops);
        if (second != B_OK)
            return B_NO_TRANSLATOR; // a single picture
        if (status_t status = fCanvas.Allocate(width, height))
            return status;
        return Rewind();
    }

    // A looping extension's count n repeats the play n more times; 0 loops
    // without end. Without one the frames play once.
    void SetLoops(int loops) { fPlayCount = loops == 0 ? 0 : uint32(loops) + 1; }

    Reader fReader;
    std::unique_ptr<GifFileType, GifCloser> fGif;
    Canvas fCanvas;
    status_t fStatus = B_NO_INIT;
    uint32 fPlayCount = 1;
    // The frame composed last: where it lies, and what is done with it
    // before the next.
    int fDisposal = DISPOSAL_UNSPECIFIED;
    uint32 fLeft = 0;
    uint32 fTop = 0;
    uint32 fWidth = 0;
    uint32 fHeight = 0;
    std::vector<uint8> fSaved;
    std::vector<GifPixelType> fLine;
};

class GIFTranslator final : public ImageTranslator
{
public:
    const char* Name() const override { return "GIF images"; }
    const char* Info() const override { return "GIF images and animations, decoded by giflib"; }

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
        status_t status = DecodeFrame(gif.get(), transparent, out);
        // A second frame after the first makes an animation. What follows
        // the first frame does not change the picture: an error there is
        // left to the frames' reader.
        FrameControl control;
        if (status == B_OK && read_to_image(gif.get(), &control) == B_OK)
            out.SetAnimated();
        return status;
    }

    std::unique_ptr<FrameDecoder> OpenFrames(BPositionIO* source,
                                             const std::vector<uint8>*) const override
    {
        return std::make_unique<GIFFrames>(source);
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

        uint8 colors[256][4];
        make_colours(map, transparent, colors);

        std::vector<GifPixelType> line(size_t(frame.Width));
        const bool ok = for_each_row(frame.Interlace, uint32(frame.Height), [&](uint32 y) {
            if (DGifGetLine(gif, line.data(), frame.Width) == GIF_ERROR)
                return false;
            uint8* row = out.Row(uint32(frame.Top) + y) + size_t(frame.Left) * 4;
            for (int x = 0; x < frame.Width; x++)
                memcpy(row + size_t(x) * 4, colors[line[size_t(x)]], 4);
            return true;
        });
        if (!ok)
            return B_ILLEGAL_DATA;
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
