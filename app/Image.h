// TImage: one decoded picture with everything the viewer needs to show it.
//
// The constructor decodes the file with the roster and identification record
// it is given, on the calling thread (the window's thread for a direct open, a
// loader thread for a pre-load). Afterwards the object is used by the window's
// thread only; it has no lock of its own.
//
// An image holds two bitmaps: the decoded one, exactly as the translator
// delivered it, and the display bitmap, a B_RGBA32 copy scaled for the current
// area and display option (made by the first Resize). When the display size is
// the decoded size and the decoded bitmap is 32 bits per pixel, the two are one
// bitmap: an unscaled copy would show the same pixels. Sizes are extents in the
// platform's rectangle convention: a bitmap 640 pixels wide has width 639.
// They are pixels of the picture and of the screen alike: on a scaled screen
// the viewer hands over its area in device pixels, so that a picture shown
// at full size keeps one of its pixels per device pixel.
#pragma once

#include <string>

#include <SupportDefs.h>
#include <TranslationDefs.h>

#include "app/Comment.h"

class BBitmap;
class BTranslatorRoster;
class BView;

// Makes the roster decode for the colours of the screen, as the display
// publishes its profile now (sRGB when it publishes none). The display is
// made if it is not yet: called where windows exist.
void use_screen_colours(BTranslatorRoster* roster);
// True when the display publishes a profile for the screen, so that a
// picture decoded for sRGB is not shown in the screen's colours.
bool screen_has_profile();

// The index of an image that has no list position yet.
inline constexpr uint32 kNoImageIndex = 0xFFFFFFFF;

// The thickness of a scroll bar that the scaling options make room for.
inline constexpr float kScrollBarThickness = 14;

class TImage
{
public:
    TImage(const std::string& fileName, BTranslatorRoster* roster, const translator_info& info);
    ~TImage();
    TImage(const TImage&) = delete;
    TImage& operator=(const TImage&) = delete;

    // B_OK when decoding succeeded, else the translator's error. A failed
    // image has no bitmaps, file name or kind.
    status_t InitCheck() const { return fStatus; }

    uint32 Index() const { return fIndex; }
    void SetIndex(uint32 index) { fIndex = index; }
    std::string FileName() const { return fFileName; }
    std::string Kind() const { return fKind; }
    std::string PrevImageFileName() const { return fPrevImageFileName; }
    void SetPrevImageFileName(const std::string& name) { fPrevImageFileName = name; }
    std::string NextImageFileName() const { return fNextImageFileName; }
    void SetNextImageFileName(const std::string& name) { fNextImageFileName = name; }

    // The display bitmap (null before the first Resize), owned by the image;
    // it may be the decoded bitmap itself.
    BBitmap* Image() const { return fImage; }
    // The decoded bitmap (null when decoding failed), owned by the image.
    BBitmap* OrgImage() const { return fOrgImage; }
    // Whether the decoded picture has an alpha channel (it is then
    // composited over the viewer's background colour).
    bool HasAlpha() const;
    TComment* Comment() { return &fComment; }

    // Makes the display bitmap fit the area of the given extents under the
    // display option of gPrefs. Rebuilds and redraws it only when the size it
    // computes differs from the current one. Needs a decoded image.
    void Resize(float width, float height);
    // The same for a display option given by the caller: a loader thread
    // scales for the option it was started with, without reading gPrefs.
    // pixelScale is the screen's device pixels per unit of the viewer's
    // coordinates, in which the room kept for a scroll bar is measured.
    void Resize(float width, float height, int32 displayOption, float pixelScale = 1);
    // Replaces the display bitmap and its view by new ones of the extents
    // (whole pixels: 773.9 makes 774 pixels, bounds (0, 0, 773, ...)); their
    // pixels are undefined until Resize or Draw draws into them.
    void ResizeImageParts(float width, float height);
    // Draws the decoded bitmap scaled into the whole display bitmap again
    // (nothing to do when they are one bitmap). Needs a display bitmap.
    void Draw();

private:
    uint32 fIndex = kNoImageIndex;
    status_t fStatus = B_NO_INIT;
    std::string fFileName;
    std::string fKind;
    std::string fNextImageFileName;
    std::string fPrevImageFileName;
    BBitmap* fImage = nullptr;    // display bitmap, with fImageView attached
    BBitmap* fOrgImage = nullptr; // decoded bitmap
    BView* fImageView = nullptr;  // owned by fImage
    // The extents the display bitmap was made for; the bitmap itself has
    // whole pixels (a fractional extent is cut to the pixel below).
    float fDisplayWidth = -1;
    float fDisplayHeight = -1;
    TComment fComment;
};
