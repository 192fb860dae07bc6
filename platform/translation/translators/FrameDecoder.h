// What a translator gives BAnimationReader: the frames of one animation,
// composed in order on a canvas of straight-alpha B, G, R, A pixels that
// starts fully transparent.
#pragma once

#include <DataIO.h>
#include <TranslationDefs.h>

#include <memory>
#include <vector>

namespace BPrivate
{

class BitmapWriter;
class ProfileConversion;

// What Compose answers once the play has no more frames.
inline constexpr status_t kEndOfPlay = 1;

class FrameDecoder
{
public:
    virtual ~FrameDecoder() = default;

    // B_OK when the source is an animation that can be played.
    virtual status_t InitCheck() const = 0;
    virtual uint32 PlayCount() const = 0;
    virtual bool StillIsFirstFrame() const { return true; }

    // Composes the next frame of the play on the canvas: B_OK with its
    // duration as stored (microseconds), kEndOfPlay after the last frame,
    // an error for a frame that cannot be read.
    virtual status_t Compose(bigtime_t* duration) = 0;
    // Back to before the first frame, with a transparent canvas.
    virtual status_t Rewind() = 0;
    // Writes the canvas out as a picture (Begin, rows; the caller finishes).
    virtual status_t WriteCanvas(BitmapWriter& out) const = 0;
};

// The canvas of a decoder, and how it is written out.
struct Canvas {
    uint32 width = 0;
    uint32 height = 0;
    std::vector<uint8> pixels; // B, G, R, A; width * 4 bytes a row

    // B_NO_MEMORY for a size over the translators' limit.
    status_t Allocate(uint32 w, uint32 h);
    void Clear();
    uint8* Row(uint32 y) { return pixels.data() + size_t(y) * width * 4; }
    const uint8* Row(uint32 y) const { return pixels.data() + size_t(y) * width * 4; }
    // Clears the rectangle (clipped to the canvas) to transparent.
    void ClearRect(uint32 x, uint32 y, uint32 w, uint32 h);
    // The rectangle's pixels (clipped), to be put back by Restore.
    void Save(uint32 x, uint32 y, uint32 w, uint32 h, std::vector<uint8>* saved) const;
    void Restore(uint32 x, uint32 y, uint32 w, uint32 h, const std::vector<uint8>& saved);
    // Begin with the orientation, every row, colours through profile when
    // it converts (the pixels are then the screen's colours).
    status_t Write(BitmapWriter& out, int orientation, const ProfileConversion* profile) const;
    // The conversion of an embedded profile to the screen's colours, made
    // once for all frames; null when it converts nothing.
    static std::unique_ptr<ProfileConversion> ProfileFor(const void* profile, size_t size,
                                                         const std::vector<uint8>* screenProfile);
};

// How long a frame stored with that duration is shown: browsers show frames
// of 10 ms or less (a GIF's 0 and 1) for 100 ms, and so does this kit.
bigtime_t shown_duration(bigtime_t stored);

} // namespace BPrivate
