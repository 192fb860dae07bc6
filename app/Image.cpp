/*
 * Decodes a picture file into one bitmap and keeps a second one scaled for the window. The
 * constructor fills the decoded one; Resize then picks a size from the display option and either
 * shares the decoded bitmap or has ResizeImageParts build a new one and Draw scale into it. Since
 * both pointers may name one bitmap, fImage is deleted only where it differs from fOrgImage.
 */
#include "app/Image.h"

#include <Bitmap.h>
#include <BitmapStream.h>
#include <Display.h>
#include <File.h>
#include <TranslatorRoster.h>
#include <View.h>

#include "app/Common.h"

void use_screen_colours(BTranslatorRoster* roster)
{
    const auto screen = display::Get().ScreenProfile();
    if (screen != nullptr)
        roster->SetScreenProfile(screen->data(), screen->size());
    else
        roster->SetScreenProfile(nullptr, 0);
}

bool screen_has_profile()
{
    return display::Get().ScreenProfile() != nullptr;
}

TImage::TImage(const std::string& fileName, BTranslatorRoster* roster, const translator_info& info)
{
    BFile file;
    file.SetTo(fileName.c_str(), B_READ_ONLY);
    BBitmapStream stream;
    fStatus = roster->Translate(&file, &info, nullptr, &stream, B_TRANSLATOR_BITMAP);
    // A picture cut short is shown with what could be decoded of it.
    if (fStatus == B_PARTIAL_DATA)
        fStatus = B_OK;
    if (fStatus != B_OK)
        return;
    BBitmap* bitmap = nullptr;
    fStatus = stream.DetachBitmap(&bitmap);
    if (fStatus != B_OK || bitmap == nullptr) {
        // A stream that reports success without a bitmap must not pass InitCheck, because Resize
        // uses fOrgImage untested.
        if (fStatus == B_OK)
            fStatus = B_ERROR;
        return;
    }
    fOrgImage = bitmap;
    fFileName = fileName;
    fKind = info.name;
}

TImage::~TImage()
{
    if (fImage != fOrgImage)
        delete fImage; // deletes fImageView with it
    delete fOrgImage;
}

bool TImage::HasAlpha() const
{
    return fOrgImage != nullptr && fOrgImage->ColorSpace() == B_RGBA32;
}

void TImage::Resize(float width, float height)
{
    Resize(width, height, gPrefs.fDisplayOption);
}

void TImage::Resize(float width, float height, int32 displayOption, float pixelScale)
{
    const float barThickness = kScrollBarThickness * pixelScale;
    // The size last applied, as computed: the bitmap's own bounds are whole
    // pixels and would never equal a fractional size again.
    const float currentWidth = fImage != nullptr ? fDisplayWidth : -1;
    const float currentHeight = fImage != nullptr ? fDisplayHeight : -1;
    const float w = fOrgImage->Bounds().Width();
    const float h = fOrgImage->Bounds().Height();
    const float sx = width / w;
    const float sy = height / h;

    float newWidth = 0;
    float newHeight = 0;
    switch (displayOption) {
    case kDispOptDontFit:
    case kDispOptFitWindowToImage:
        newWidth = w;
        newHeight = h;
        break;
    case kDispOptFitImageToWindow:
        newWidth = width;
        newHeight = height;
        break;
    case kDispOptScaleImageToWindow: {
        // The smaller ratio fits both ways: 400 by 300 in an area of 800 by 500 gives ratios 2 and
        // 1.67, so the result is about 667 by 500.
        const float s = sx <= sy ? sx : sy;
        newWidth = w * s;
        newHeight = h * s;
        break;
    }
    case kDispOptScaleImageToWidth: {
        float s = sx;
        // A picture taller than the area leaves room for a scroll bar at the side. For 400 by 300
        // in 800 by 500 at pixelScale 1, ratio 2 gives height 600, so the ratio becomes (800 - 14)
        // / 400 = 1.965 and the size 786 by 589.5.
        if (h * s > height)
            s = (width - barThickness) / w;
        newWidth = w * s;
        newHeight = h * s;
        break;
    }
    case kDispOptScaleImageToHeight: {
        float s = sy;
        if (w * s > width)
            s = (height - barThickness) / h;
        newWidth = w * s;
        newHeight = h * s;
        break;
    }
    default:
        break;
    }

    // Without a display bitmap the current size is -1, which a computed extent of 0 or more never
    // equals, so the first call goes on.
    if (newWidth == currentWidth && newHeight == currentHeight)
        return;
    const color_space space = fOrgImage->ColorSpace();
    if (newWidth == w && newHeight == h && (space == B_RGB32 || space == B_RGBA32)) {
        // Unscaled: the decoded pixels are shown as they are.
        if (fImage != fOrgImage)
            delete fImage;
        fImage = fOrgImage;
        fImageView = nullptr;
        fDisplayWidth = w;
        fDisplayHeight = h;
        return;
    }
    ResizeImageParts(newWidth, newHeight);
    Draw();
}

void TImage::ResizeImageParts(float width, float height)
{
    if (fImage != fOrgImage)
        delete fImage;
    fImage = nullptr;
    fImageView = nullptr;
    fDisplayWidth = width;
    fDisplayHeight = height;
    BRect bounds(0, 0, width, height);
    fImage = new BBitmap(bounds, B_RGBA32, true, false);
    fImageView = new BView(bounds, "ImageView", 0, 0);
    fImage->AddChild(fImageView);
}

void TImage::Draw()
{
    // A shared bitmap has no view to draw through and already holds the right pixels.
    if (fImage == nullptr || fOrgImage == nullptr || fImage == fOrgImage || !fImage->IsValid())
        return;
    fImage->Lock();
    fImageView->DrawBitmap(fOrgImage, fImageView->Bounds());
    // Waits until the drawing is done, so the pixels are complete when the lock is released.
    fImageView->Sync();
    fImage->Unlock();
}
