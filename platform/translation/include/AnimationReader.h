// The frames of an animated picture (GIF, WebP, APNG), one after another.
//
// BTranslatorRoster::Translate gives the still picture of such a source: its
// first frame (and says so in the extension message, see
// B_TRANSLATOR_EXT_ANIMATED). A reader gives every frame, each composed on the
// picture's canvas as it is to be seen at its turn (the earlier frames, their
// disposal and transparency applied), in the form Translate gives the still
// picture: the same size, turned upright the same way, colours converted the
// same way, as B_RGBA32 with straight alpha. After the last frame of a play
// the first comes again. Only the canvas and the frame being composed are
// held, never a list of frames.
//
// A reader is used by one thread; the source must outlive it and is read by
// it alone meanwhile.
#pragma once

#include <DataIO.h>
#include <TranslationDefs.h>

class BBitmap;
class BTranslatorRoster;

#include <memory>
#include <vector>

namespace BPrivate
{
class FrameDecoder;
class ProfileConversion;
} // namespace BPrivate

class BAnimationReader
{
public:
    // info is the source's identification by that roster. The frames'
    // colours are the screen's the roster was told of (SetScreenProfile),
    // as the still picture's are; the roster must outlive the reader.
    BAnimationReader(BTranslatorRoster* roster, BPositionIO* source, const translator_info& info);
    ~BAnimationReader();
    BAnimationReader(const BAnimationReader&) = delete;
    BAnimationReader& operator=(const BAnimationReader&) = delete;

    // B_OK for an animation; B_NO_TRANSLATOR for a source that has no frames
    // to play (a still picture, a format without animation); B_ILLEGAL_DATA
    // or B_NO_MEMORY for one that cannot be read.
    status_t InitCheck() const { return fStatus; }

    // How many times the frames are to be played; 0 for without end. It may
    // change while the first play is read (a GIF may say it late).
    uint32 PlayCount() const;
    // Whether the still picture is the first frame (false for a PNG whose
    // default image is not part of its animation).
    bool StillIsFirstFrame() const;
    // The frames of one play, once a whole play has been read; else -1.
    int32 CountFrames() const { return fFrameCount; }

    // Composes the next frame. outFrame, when not null, receives it as a new
    // bitmap that the caller owns; with a null outFrame the frame is only
    // composed (as the next ones need it). outDuration: how long it is shown,
    // in microseconds; frames of 10 ms or less are shown for 100 ms, as web
    // browsers show them. outIndex: its position in the play, 0 for the
    // first. A frame that cannot be read ends the play there (the next call
    // gives the first frame); B_ILLEGAL_DATA when not even the first one can
    // be, or when it was the only one.
    status_t NextFrame(BBitmap** outFrame, bigtime_t* outDuration, int32* outIndex = nullptr);

private:
    BPrivate::FrameDecoder* fDecoder = nullptr;
    const std::vector<uint8>* fScreenProfile = nullptr; // the roster's
    std::unique_ptr<BPrivate::ProfileConversion> fFromSRGB;
    status_t fStatus = B_NO_INIT;
    int32 fIndex = 0; // of the next frame in its play
    int32 fFrameCount = -1;
};
