/*
 * Plays an animated picture one frame at a time. The translator that identified the source opens a
 * FrameDecoder, which composes each frame, and NextFrame passes the result through a BitmapWriter
 * into a stream whose bitmap goes to the caller. Canvas holds four-byte pixels; its rectangle
 * calls clip to its edges first, so a frame may reach past them. When a play ends, NextFrame
 * rewinds the decoder and gives the first frame in the same call.
 */
#include <AnimationReader.h>

#include <Bitmap.h>
#include <BitmapStream.h>
#include <TranslatorRoster.h>

#include <algorithm>
#include <cstring>
#include <new>

#include "translators/BitmapWriter.h"
#include "translators/ColourProfile.h"
#include "translators/FrameDecoder.h"
#include "translators/ImageTranslator.h"

namespace BPrivate
{

status_t Canvas::Allocate(uint32 w, uint32 h)
{
    if (w == 0 || h == 0)
        return B_ILLEGAL_DATA;
    // Multiplied in 64 bits, since 65536 by 65536 would wrap to 0 in 32 bits and pass. A refused
    // size leaves the canvas as it was.
    if (uint64(w) * h > kMaxTranslatorPixels)
        return B_NO_MEMORY;
    width = w;
    height = h;
    pixels.assign(size_t(w) * h * 4, 0);
    return B_OK;
}

void Canvas::Clear()
{
    std::fill(pixels.begin(), pixels.end(), 0);
}

namespace
{

// The rectangle clipped to the canvas; false when nothing of it is left.
bool clip(const Canvas& canvas, uint32* x, uint32* y, uint32* w, uint32* h)
{
    // The corner is tested first because the subtractions below are unsigned and would wrap for a
    // corner outside. On a canvas 100 wide, x = 90 and w = 20 give w = 10.
    if (*x >= canvas.width || *y >= canvas.height)
        return false;
    *w = std::min(*w, canvas.width - *x);
    *h = std::min(*h, canvas.height - *y);
    return *w > 0 && *h > 0;
}

} // namespace

void Canvas::ClearRect(uint32 x, uint32 y, uint32 w, uint32 h)
{
    if (!clip(*this, &x, &y, &w, &h))
        return;
    for (uint32 r = 0; r < h; r++)
        memset(Row(y + r) + size_t(x) * 4, 0, size_t(w) * 4);
}

void Canvas::Save(uint32 x, uint32 y, uint32 w, uint32 h, std::vector<uint8>* saved) const
{
    // Cleared before clipping, so a rectangle wholly outside leaves an empty buffer and not an
    // earlier frame's pixels.
    saved->clear();
    if (!clip(*this, &x, &y, &w, &h))
        return;
    saved->resize(size_t(w) * h * 4);
    for (uint32 r = 0; r < h; r++)
        memcpy(saved->data() + size_t(r) * w * 4, Row(y + r) + size_t(x) * 4, size_t(w) * 4);
}

// Takes the same unclipped rectangle that Save was given: both clip it alike, so the packed rows
// line up again.
void Canvas::Restore(uint32 x, uint32 y, uint32 w, uint32 h, const std::vector<uint8>& saved)
{
    // The buffer must hold exactly the clipped area. A rectangle clipped to 10 by 5 needs 200
    // bytes; any other size, an empty buffer included, changes nothing.
    if (!clip(*this, &x, &y, &w, &h) || saved.size() != size_t(w) * h * 4)
        return;
    for (uint32 r = 0; r < h; r++)
        memcpy(Row(y + r) + size_t(x) * 4, saved.data() + size_t(r) * w * 4, size_t(w) * 4);
}

status_t Canvas::Write(BitmapWriter& out, int orientation, const ProfileConversion* profile) const
{
    if (status_t status = out.Begin(width, height, Alpha::kTransparent, orientation))
        return status;
    for (uint32 y = 0; y < height; y++)
        memcpy(out.Row(y), Row(y), size_t(width) * 4);
    if (profile != nullptr && profile->Converts()) {
        // Converts the writer's copy, so the canvas keeps the picture's own colours for the frames
        // still to be composed on it. The mark set next keeps NextFrame from converting the
        // picture a second time as sRGB.
        profile->ConvertPicture(out);
        out.SetInScreenColours();
    }
    return B_OK;
}

// Gives null when the profile calls for no conversion; Write accepts that null and copies the
// pixels unchanged.
std::unique_ptr<ProfileConversion> Canvas::ProfileFor(const void* profile, size_t size,
                                                      const std::vector<uint8>* screenProfile)
{
    // The conversion reads the screen's profile from a writer.
    BitmapWriter probe(nullptr);
    probe.SetScreenProfile(screenProfile);
    auto conversion = std::make_unique<ProfileConversion>(profile, size, probe);
    if (!conversion->Converts())
        conversion.reset();
    return conversion;
}

bigtime_t shown_duration(bigtime_t stored)
{
    constexpr bigtime_t kShortest = 10000;
    constexpr bigtime_t kInstead = 100000;
    // The limit itself is replaced too: 10000 becomes 100000, while 10001 stays.
    return stored <= kShortest ? kInstead : stored;
}

} // namespace BPrivate

using BPrivate::FrameDecoder;

BAnimationReader::BAnimationReader(BTranslatorRoster* roster, BPositionIO* source,
                                   const translator_info& info)
{
    // The answer for each early return below, including a translator that opens no frames.
    fStatus = B_NO_TRANSLATOR;
    if (roster == nullptr || source == nullptr)
        return;
    const BPrivate::ImageTranslator* translator = roster->TranslatorFor(info.translator);
    if (translator == nullptr)
        return;
    try {
        fScreenProfile = &roster->fScreenProfile;
        std::unique_ptr<FrameDecoder> decoder = translator->OpenFrames(source, fScreenProfile);
        if (decoder == nullptr)
            return;
        fStatus = decoder->InitCheck();
        // Released only after a good check, so fDecoder is set exactly when fStatus is B_OK; a
        // decoder that fails the check is deleted here.
        if (fStatus == B_OK)
            fDecoder = decoder.release();
    } catch (const std::bad_alloc&) {
        fStatus = B_NO_MEMORY;
    } catch (...) {
        fStatus = B_ERROR;
    }
}

BAnimationReader::~BAnimationReader()
{
    delete fDecoder;
}

uint32 BAnimationReader::PlayCount() const
{
    // Without a decoder this is 0, which otherwise means endless play, so InitCheck has to be
    // asked first.
    return fDecoder != nullptr ? fDecoder->PlayCount() : 0;
}

bool BAnimationReader::StillIsFirstFrame() const
{
    return fDecoder == nullptr || fDecoder->StillIsFirstFrame();
}

status_t BAnimationReader::NextFrame(BBitmap** outFrame, bigtime_t* outDuration, int32* outIndex)
{
    if (fDecoder == nullptr)
        return fStatus != B_OK ? fStatus : B_NO_INIT;
    try {
        bigtime_t duration = 0;
        status_t status = fDecoder->Compose(&duration);
        // With fIndex above 0 this play has already given a frame, so any failure counts as its
        // end. After frames 0, 1 and 2, a failing Compose sets the count to 3. A later play that
        // stops sooner lowers the count; it never grows.
        if (status != B_OK && fIndex > 0) {
            // The play ends after its last frame, or before one that cannot
            // be read: the first comes again.
            if (fFrameCount < 0 || fIndex < fFrameCount)
                fFrameCount = fIndex;
            fIndex = 0;
            if (fFrameCount < 2)
                return B_ILLEGAL_DATA;
            // fIndex is 0 by now, so a failure here or in the Compose after it is returned below
            // and not tried again.
            status = fDecoder->Rewind();
            if (status == B_OK)
                status = fDecoder->Compose(&duration);
        }
        // kEndOfPlay stays internal: here it means that the play ended before giving a first
        // frame.
        if (status != B_OK)
            return status == BPrivate::kEndOfPlay ? B_ILLEGAL_DATA : status;
        if (outFrame != nullptr) {
            // The stream owns the bitmap until DetachBitmap, so an early return or an exception
            // frees it.
            BBitmapStream stream;
            BPrivate::BitmapWriter writer(&stream);
            writer.SetScreenProfile(fScreenProfile);
            status = fDecoder->WriteCanvas(writer);
            if (status == B_OK && !fScreenProfile->empty() && !writer.InScreenColours()) {
                // A picture without a profile of its own is sRGB, as the
                // still picture is.
                if (fFromSRGB == nullptr)
                    fFromSRGB = std::make_unique<BPrivate::ProfileConversion>(*fScreenProfile);
                // Has to come after WriteCanvas, which supplies the pixels, and before Finish. The
                // converter is built once and kept for later frames.
                fFromSRGB->ConvertPicture(writer);
            }
            if (status == B_OK)
                status = writer.Finish();
            if (status == B_OK)
                status = stream.DetachBitmap(outFrame);
            if (status != B_OK)
                return status;
        }
        if (outDuration != nullptr)
            *outDuration = BPrivate::shown_duration(duration);
        if (outIndex != nullptr)
            *outIndex = fIndex;
        fIndex++;
        return B_OK;
    } catch (const std::bad_alloc&) {
        return B_NO_MEMORY;
    } catch (...) {
        return B_ERROR;
    }
}
