#include "ColourProfile.h"

#include <lcms2.h>

#include <cmath>

namespace BPrivate
{

namespace
{

// True when the profile's colorants and tone curves are sRGB's (as in the
// "sRGB IEC61966-2.1" profile most cameras and editors embed): its colours
// are shown as they are, at no cost.
bool same_as_srgb(cmsHPROFILE profile, cmsHPROFILE srgb)
{
    const cmsTagSignature colorants[] = {cmsSigRedColorantTag, cmsSigGreenColorantTag,
                                         cmsSigBlueColorantTag};
    const cmsTagSignature curves[] = {cmsSigRedTRCTag, cmsSigGreenTRCTag, cmsSigBlueTRCTag};
    // Tables, when there are some, are what Little CMS would use instead.
    if (cmsIsTag(profile, cmsSigAToB0Tag) || cmsIsTag(profile, cmsSigAToB1Tag))
        return false;
    for (int i = 0; i < 3; i++) {
        const auto* a = static_cast<const cmsCIEXYZ*>(cmsReadTag(profile, colorants[i]));
        const auto* b = static_cast<const cmsCIEXYZ*>(cmsReadTag(srgb, colorants[i]));
        if (a == nullptr || b == nullptr || std::fabs(a->X - b->X) > 0.002 ||
            std::fabs(a->Y - b->Y) > 0.002 || std::fabs(a->Z - b->Z) > 0.002)
            return false;
        const auto* ca = static_cast<const cmsToneCurve*>(cmsReadTag(profile, curves[i]));
        const auto* cb = static_cast<const cmsToneCurve*>(cmsReadTag(srgb, curves[i]));
        if (ca == nullptr || cb == nullptr)
            return false;
        for (int step = 0; step <= 32; step++) {
            const float v = static_cast<float>(step) / 32;
            // Half a level of 8 bits.
            if (std::fabs(cmsEvalToneCurveFloat(ca, v) - cmsEvalToneCurveFloat(cb, v)) > 0.002f)
                return false;
        }
    }
    return true;
}

} // namespace

ProfileConversion::ProfileConversion(const void* profile, size_t size)
{
    if (profile == nullptr || size < 132 || size > 0xffffffffu)
        return;
    cmsHPROFILE in = cmsOpenProfileFromMem(profile, static_cast<cmsUInt32Number>(size));
    if (in == nullptr)
        return;
    if (cmsGetColorSpace(in) == cmsSigRgbData) {
        cmsHPROFILE srgb = cmsCreate_sRGBProfile();
        if (srgb != nullptr && !same_as_srgb(in, srgb)) {
            fTransform = cmsCreateTransform(in, TYPE_BGRA_8, srgb, TYPE_BGRA_8, INTENT_PERCEPTUAL,
                                            cmsFLAGS_COPY_ALPHA);
        }
        if (srgb != nullptr)
            cmsCloseProfile(srgb);
    }
    cmsCloseProfile(in);
}

ProfileConversion::~ProfileConversion()
{
    if (fTransform != nullptr)
        cmsDeleteTransform(static_cast<cmsHTRANSFORM>(fTransform));
}

void ProfileConversion::Convert(uint8* pixels, uint32 count) const
{
    if (fTransform != nullptr && count > 0)
        cmsDoTransform(static_cast<cmsHTRANSFORM>(fTransform), pixels, pixels, count);
}

} // namespace BPrivate
