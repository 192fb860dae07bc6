// Colours described by an ICC profile embedded in an image, turned into
// sRGB: the colours a screen is taken to show when it publishes no profile
// of its own. Little CMS does the conversion.
#pragma once

#include <cstddef>

#include <SupportDefs.h>

namespace BPrivate
{

class ProfileConversion
{
public:
    // From the profile's bytes. Converts nothing when there are none, when
    // they are no RGB profile (a grey or CMYK one, or a damaged one) or when
    // they describe sRGB itself.
    ProfileConversion(const void* profile, size_t size);
    ~ProfileConversion();
    ProfileConversion(const ProfileConversion&) = delete;
    ProfileConversion& operator=(const ProfileConversion&) = delete;

    bool Converts() const { return fTransform != nullptr; }
    // count pixels of B, G, R, A bytes, in place; alpha is kept.
    void Convert(uint8* pixels, uint32 count) const;

private:
    void* fTransform = nullptr;
};

} // namespace BPrivate
