// Identify, then decode, one input with one translator (FUZZ_TRANSLATOR names
// it), the way the roster does: into a bitmap stream, then finished. Then,
// when the translator reads animations, compose its frames for a few plays.
#include <Bitmap.h>
#include <BitmapStream.h>
#include <DataIO.h>

#include <translators/BitmapWriter.h>
#include <translators/FrameDecoder.h>
#include <translators/ImageTranslator.h>

#include <algorithm>
#include <cstring>
#include <memory>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace BPrivate;
    const ImageTranslator& translator = FUZZ_TRANSLATOR();
    BMemoryIO source(static_cast<const void*>(data), size);
    SourceHead head{data, std::min(size, SourceHead::kHeadLength)};
    translator_info info = {};
    if (translator.Identify(head, &source, &info) != B_OK)
        return 0;
    BBitmapStream stream;
    BitmapWriter writer(&stream);
    if (translator.Decode(&source, info, writer) == B_OK && writer.Finish() == B_OK) {
        BBitmap* bitmap = nullptr;
        if (stream.DetachBitmap(&bitmap) == B_OK) {
            // Touch every byte, so that a bitmap shorter than it claims shows.
            const auto* bits = static_cast<const uint8*>(bitmap->Bits());
            volatile uint8 sum = 0;
            for (size_t i = 0; i < bitmap->BitsLength64(); i += 4096)
                sum = uint8(sum + bits[i]);
            delete bitmap;
        }
    }
    const std::vector<uint8> sRGB;
    std::unique_ptr<FrameDecoder> frames = translator.OpenFrames(&source, &sRGB);
    if (frames == nullptr || frames->InitCheck() != B_OK)
        return 0;
    for (int i = 0; i < 64; i++) {
        bigtime_t duration = 0;
        const status_t status = frames->Compose(&duration);
        if (status == kEndOfPlay) {
            if (frames->Rewind() != B_OK)
                break;
            continue;
        }
        if (status != B_OK)
            break;
        BBitmapStream canvas;
        BitmapWriter out(&canvas);
        if (frames->WriteCanvas(out) == B_OK)
            out.Finish();
    }
    return 0;
}
