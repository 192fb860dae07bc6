// TAnimation: plays the frames of the current image when it is an
// animation (an animated GIF, WebP or PNG).
//
// The viewer makes one when an animated image becomes current and deletes it
// when the image stops being current; deleting it stops the animation and
// lets go of its frames. The image stays what it was: its decoded bitmap, its
// size and its display bitmap are those of the first frame, which shows
// first; the status bar and the information dialog speak of it.
//
// The later frames are decoded, composed and scaled to the image's display
// extents on a thread of the animation, at most kFramesAhead frames ahead of
// the one shown (one for very large frames), so that the memory held stays
// a few frames whatever the animation's length. The window's thread only puts a frame in place when
// it is due: a one-shot message runner sends kMsgAnimationFrameDue for that,
// and the thread sends kMsgAnimationFrameReady when the window waits for a
// frame it has not finished. A frame shows from the moment the one before
// it ended (or from its arrival, when it came late) for its duration; the
// plays end after the animation's play count (0: without end) on its last
// frame.
//
// Used on the window's thread, with the window locked.
#pragma once

#include <memory>

#include <OS.h>
#include <SupportDefs.h>

class BBitmap;
class BHandler;
class BMessage;
class BMessageRunner;
class TImage;

// The two messages of an animation to the viewer; both carry int32
// "Animation", which tells the animation they belong to.
inline constexpr uint32 kMsgAnimationFrameDue = 'anfd';
inline constexpr uint32 kMsgAnimationFrameReady = 'anfr';
inline constexpr char kFieldAnimation[] = "Animation";

// Frames decoded ahead of the one shown; one only for frames of more than
// kLargeFramePixels pixels, each of which holds a few hundred megabytes.
inline constexpr int32 kFramesAhead = 2;
inline constexpr uint64 kLargeFramePixels = uint64(1) << 24;

class TAnimation
{
public:
    // Starts decoding at once; the image's display bitmap shows as the
    // first frame from now on. The image must stay until the animation is
    // deleted; target receives the messages.
    TAnimation(TImage* image, BHandler* target);
    ~TAnimation();
    TAnimation(const TAnimation&) = delete;
    TAnimation& operator=(const TAnimation&) = delete;

    TImage* Image() const { return fImage; }

    // The bitmap to draw in place of the image's display bitmap, or null
    // while the image's own shows. It has the image's current display
    // extents: a frame made for others (the area changed since) is scaled
    // again here, and the frames still to come are made for the new ones.
    BBitmap* DisplayBitmap();

    // Handles the two messages; a message of another animation is not
    // this one's (false). True when another frame now shows (the viewer
    // draws it).
    bool MessageReceived(BMessage* message);

    // What shows: the frame's position in its play (0 for the first),
    // the plays begun since the first, and whether the plays are over.
    int32 FrameIndex() const;
    int32 Plays() const { return fPlays; }
    bool IsFinished() const { return fFinished; }
    // The decoding thread (it ends when the animation is deleted), and the
    // frames it has made that wait for their turn.
    thread_id DecoderThread() const { return fThread; }
    int32 FramesAhead() const;

    struct Frame;
    struct Shared;

private:
    // Puts the next frame in place when it is due; true when it did.
    bool Pulse();
    void ScheduleAt(bigtime_t when);

    TImage* fImage;
    BHandler* fTarget;
    int32 fSerial;
    std::shared_ptr<Shared> fShared;
    std::unique_ptr<Frame> fCurrent; // null while the image's own shows
    thread_id fThread = -1;
    BMessageRunner* fRunner = nullptr;
    // When the frame shown began to show and for how long (-1 until the
    // first frame's duration is known).
    bigtime_t fShownAt;
    bigtime_t fDuration = -1;
    // Whether the last pulse found no frame ready: the next shows from its
    // arrival.
    bool fLate = false;
    int32 fPlays = 0;
    bool fFinished = false;
};
