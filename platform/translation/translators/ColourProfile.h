// Colours described by an ICC profile embedded in an image, turned into the
// colours of the screen: the screen's own profile when the desktop publishes
// one (the writer's ScreenProfile), sRGB otherwise. Little CMS does the
// conversion.
#pragma once

#include <cstddef>
#include <vector>

#include <SupportDefs.h>

namespace BPrivate
{

class BitmapWriter;

class ProfileConversion
{
public:
    // From the profile's bytes to the screen's colours of `out`. Converts
    // nothing when there are none, when they are no RGB profile (a grey or
    // CMYK one, or a damaged one) or when they describe the screen's colours
    // themselves. When it converts, it tells `out` that its pixels are the
    // screen's colours.
    ProfileConversion(const void* profile, size_t size, BitmapWriter& out);
    // From sRGB (the colours of a picture without a profile) to `screen`
    // (a profile of the kind screen_profile_of keeps).
    explicit ProfileConversion(const std::vector<uint8>& screen);
    ~ProfileConversion();
    ProfileConversion(const ProfileConversion&) = delete;
    ProfileConversion& operator=(const ProfileConversion&) = delete;

    bool Converts() const { return fTransform != nullptr; }
    // count pixels of B, G, R, A bytes, in place; alpha is kept. Any number
    // of threads convert with one conversion at once.
    void Convert(uint8* pixels, uint32 count) const;
    // Every row of the picture in `out`, a large one in parts on several
    // threads.
    void ConvertPicture(BitmapWriter& out) const;

private:
    void* fTransform = nullptr;
};

// The screen profile to convert to, from the bytes the desktop publishes:
// empty (sRGB) when there are none, when they are no RGB display profile
// Little CMS can convert to, or when they describe sRGB itself.
std::vector<uint8> screen_profile_of(const void* profile, size_t size);

} // namespace BPrivate
