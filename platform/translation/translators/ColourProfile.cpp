#include "ColourProfile.h"

#include <lcms2.h>

namespace BPrivate
{

ProfileConversion::ProfileConversion(const void* profile, size_t size)
{
    if (profile == nullptr || size < 132 || size > 0xffffffffu)
        return;
    cmsHPROFILE in = cmsOpenProfileFromMem(profile, static_cast<cmsUInt32Number>(size));
    if (in == nullptr)
        return;
    if (cmsGetColorSpace(in) == cmsSigRgbData) {
        cmsHPROFILE srgb = cmsCreate_sRGBProfile();
        if (srgb != nullptr) {
            fTransform = cmsCreateTransform(in, TYPE_BGRA_8, srgb, TYPE_BGRA_8, INTENT_PERCEPTUAL,
                                            cmsFLAGS_COPY_ALPHA);
            cmsCloseProfile(srgb);
        }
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
