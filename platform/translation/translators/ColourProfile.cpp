#include "ColourProfile.h"

#include "BitmapWriter.h"

#include <lcms2.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <system_error>
#include <thread>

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

cmsHPROFILE open_profile(const void* bytes, size_t size)
{
    if (bytes == nullptr || size < 132 || size > 0xffffffffu)
        return nullptr;
    return cmsOpenProfileFromMem(bytes, static_cast<cmsUInt32Number>(size));
}

// Without the cache of the last pixel, a transform may be used by several
// threads at once.
void* make_transform(cmsHPROFILE in, cmsHPROFILE out)
{
    return cmsCreateTransform(in, TYPE_BGRA_8, out, TYPE_BGRA_8, INTENT_PERCEPTUAL,
                              cmsFLAGS_COPY_ALPHA | cmsFLAGS_NOCACHE);
}

// Pictures of fewer pixels are converted on the decoding thread alone.
constexpr uint64 kPixelsForThreads = 1 << 20;
constexpr unsigned kMaxThreads = 8;

} // namespace

ProfileConversion::ProfileConversion(const void* profile, size_t size, BitmapWriter& out)
{
    cmsHPROFILE in = open_profile(profile, size);
    if (in == nullptr)
        return;
    if (cmsGetColorSpace(in) == cmsSigRgbData) {
        const std::vector<uint8>* screen = out.ScreenProfile();
        if (screen == nullptr || screen->empty()) {
            cmsHPROFILE srgb = cmsCreate_sRGBProfile();
            if (srgb != nullptr && !same_as_srgb(in, srgb))
                fTransform = make_transform(in, srgb);
            if (srgb != nullptr)
                cmsCloseProfile(srgb);
        } else if (screen->size() != size || memcmp(screen->data(), profile, size) != 0) {
            cmsHPROFILE target = open_profile(screen->data(), screen->size());
            if (target != nullptr) {
                fTransform = make_transform(in, target);
                cmsCloseProfile(target);
            }
        }
        // The pixels are the screen's colours now, or were already.
        if (fTransform != nullptr || (screen != nullptr && !screen->empty()))
            out.SetInScreenColours();
    }
    cmsCloseProfile(in);
}

ProfileConversion::ProfileConversion(const std::vector<uint8>& screen)
{
    cmsHPROFILE target = open_profile(screen.data(), screen.size());
    if (target == nullptr)
        return;
    cmsHPROFILE srgb = cmsCreate_sRGBProfile();
    if (srgb != nullptr) {
        fTransform = make_transform(srgb, target);
        cmsCloseProfile(srgb);
    }
    cmsCloseProfile(target);
}

void ProfileConversion::ConvertPicture(BitmapWriter& out) const
{
    if (fTransform == nullptr || out.Width() == 0 || out.Height() == 0)
        return;
    const uint32 width = out.Width();
    const uint32 height = out.Height();
    auto rows = [&](uint32 first, uint32 end) {
        for (uint32 y = first; y < end; y++)
            Convert(out.Row(y), width);
    };
    unsigned parts = 1;
    if (uint64(width) * height >= kPixelsForThreads)
        parts = std::clamp(std::thread::hardware_concurrency(), 1u, kMaxThreads);
    parts = std::min<unsigned>(parts, height);
    const uint32 step = (height + parts - 1) / parts;
    // Rows [0, step) are this thread's; the others go to helpers.
    std::vector<std::thread> helpers;
    uint32 handed = std::min(height, step);
    try {
        while (handed < height) {
            const uint32 end = std::min(height, handed + step);
            helpers.emplace_back(rows, handed, end);
            handed = end;
        }
    } catch (const std::system_error&) {
        // No more threads: this one converts the rest too.
    }
    rows(0, std::min(height, step));
    rows(handed, height);
    for (std::thread& helper : helpers)
        helper.join();
}

std::vector<uint8> screen_profile_of(const void* profile, size_t size)
{
    std::vector<uint8> kept;
    cmsHPROFILE screen = open_profile(profile, size);
    if (screen == nullptr)
        return kept;
    if (cmsGetColorSpace(screen) == cmsSigRgbData &&
        cmsIsIntentSupported(screen, INTENT_PERCEPTUAL, LCMS_USED_AS_OUTPUT)) {
        cmsHPROFILE srgb = cmsCreate_sRGBProfile();
        if (srgb != nullptr && !same_as_srgb(screen, srgb)) {
            // Only a profile Little CMS can convert to is kept.
            void* transform = make_transform(srgb, screen);
            if (transform != nullptr) {
                cmsDeleteTransform(static_cast<cmsHTRANSFORM>(transform));
                const uint8* bytes = static_cast<const uint8*>(profile);
                kept.assign(bytes, bytes + size);
            }
        }
        if (srgb != nullptr)
            cmsCloseProfile(srgb);
    }
    cmsCloseProfile(screen);
    return kept;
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
