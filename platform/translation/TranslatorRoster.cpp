/*
 * Finds the built-in translator that is surest of a source and has it decode the picture into the
 * bitmap format. AddTranslators sets the table the other calls work on, and a translator's id is
 * its place in that table plus one. Identify stores the id in the translator_info, from which
 * Translate gets back to the translator. The screen profile kept here decides whether decoded
 * colours are converted.
 */
#include <TranslatorRoster.h>

#include "translators/BitmapWriter.h"
#include "translators/ColourProfile.h"
#include "translators/ImageTranslator.h"

#include <cstring>
#include <new>

using BPrivate::ImageTranslator;
using BPrivate::SourceHead;

namespace
{

// Asked in this order; the first of equally sure answers wins.
const ImageTranslator* const* builtin_translators(int32* count)
{
    // The order also fixes the ids, so moving an entry changes the id of each one it passes. The
    // table is static, so a roster can keep the pointer without owning it.
    static const ImageTranslator* const kTable[] = {
        &BPrivate::jpeg_translator(), &BPrivate::png_translator(),  &BPrivate::gif_translator(),
        &BPrivate::webp_translator(), &BPrivate::tiff_translator(), &BPrivate::bmp_translator(),
        &BPrivate::heif_translator(), &BPrivate::jxl_translator(),
    };
    *count = int32(sizeof kTable / sizeof kTable[0]);
    return kTable;
}

// Reads up to SourceHead::kHeadLength bytes from the start; false when the
// source cannot be read at all (a folder, a closed file) or is empty.
bool read_head(BPositionIO* source, uint8* buffer, size_t* length)
{
    size_t have = 0;
    // ReadAt may return fewer bytes than asked, so it is repeated until the head is full or the
    // source ends. A source shorter than the head is fine: length tells how much there is.
    while (have < SourceHead::kHeadLength) {
        ssize_t n = source->ReadAt(off_t(have), buffer + have, SourceHead::kHeadLength - have);
        if (n < 0)
            return false;
        if (n == 0)
            break;
        have += size_t(n);
    }
    *length = have;
    return have > 0;
}

} // namespace

BTranslatorRoster::BTranslatorRoster() = default;

BTranslatorRoster::~BTranslatorRoster() = default;

status_t BTranslatorRoster::AddTranslators(const char* folder)
{
    if (folder != nullptr)
        return B_UNSUPPORTED;
    fTranslators = builtin_translators(&fCount);
    return B_OK;
}

const ImageTranslator* BTranslatorRoster::TranslatorFor(translator_id id) const
{
    // Ids run from 1 to fCount: id 1 is entry 0, and 0 is never valid.
    if (id < 1 || id > fCount)
        return nullptr;
    return fTranslators[id - 1];
}

// The want type excludes candidates, while the hints only decide between equal scores. On failure
// info is left untouched.
status_t BTranslatorRoster::Identify(BPositionIO* source, BMessage*, translator_info* info,
                                     uint32 hintType, const char* hintMIME, uint32 wantType)
{
    if (source == nullptr || info == nullptr)
        return B_BAD_VALUE;
    uint8 buffer[SourceHead::kHeadLength];
    size_t length = 0;
    if (fCount == 0 || !read_head(source, buffer, &length)) {
        source->Seek(0, B_SEEK_SET);
        return B_NO_TRANSLATOR;
    }
    // Only points to the buffer on the stack, so it is good for this call alone. Sharing it spares
    // each translator from reading the start again.
    SourceHead head{buffer, length};

    bool found = false;
    float bestScore = 0;
    bool bestHinted = false;
    translator_info best = {};
    for (int32 i = 0; i < fCount; i++) {
        translator_info candidate = {};
        status_t status;
        try {
            status = fTranslators[i]->Identify(head, source, &candidate);
        } catch (...) {
            // A translator that throws counts as not knowing the source, and the others are still
            // asked.
            status = B_NO_TRANSLATOR;
        }
        if (status != B_OK)
            continue;
        // Asking for the bitmap format lets every candidate through, as Translate can turn each
        // into it; any other type must be the source's own.
        if (wantType != 0 && wantType != B_TRANSLATOR_BITMAP && wantType != candidate.type)
            continue;
        candidate.translator = i + 1;
        float score = candidate.quality * candidate.capability;
        bool hinted = (hintType != 0 && hintType == candidate.type) ||
                      (hintMIME != nullptr && strcmp(hintMIME, candidate.MIME) == 0);
        // The first candidate is taken even with a score of 0. After that, 0.5 * 0.75 = 0.375
        // beats 0.5 * 0.5 = 0.25 even if the latter is hinted. On a tie a hinted candidate
        // replaces one that is not, otherwise the earlier one stays.
        if (!found || score > bestScore || (score == bestScore && hinted && !bestHinted)) {
            best = candidate;
            bestScore = score;
            bestHinted = hinted;
            found = true;
        }
    }
    // Translators are handed the source itself and may have moved its position, so it is put back
    // to the start whether or not one was found.
    source->Seek(0, B_SEEK_SET);
    if (!found)
        return B_NO_TRANSLATOR;
    *info = best;
    return B_OK;
}

status_t BTranslatorRoster::Translate(BPositionIO* source, const translator_info* info,
                                      BMessage* ioExtension, BPositionIO* destination,
                                      uint32 wantOutType)
{
    if (source == nullptr || destination == nullptr)
        return B_BAD_VALUE;
    if (wantOutType != 0 && wantOutType != B_TRANSLATOR_BITMAP)
        return B_NO_TRANSLATOR;
    // Declared out here because info may point to it until Decode has run.
    translator_info identified;
    if (info == nullptr) {
        status_t status = Identify(source, ioExtension, &identified);
        if (status != B_OK)
            return status;
        info = &identified;
    }
    // A caller's own info is used without identifying again, so its id must come from a roster
    // with the same table.
    const ImageTranslator* translator = TranslatorFor(info->translator);
    if (translator == nullptr)
        return B_NO_TRANSLATOR;
    status_t status;
    try {
        BPrivate::BitmapWriter writer(destination);
        writer.SetScreenProfile(&fScreenProfile);
        status = translator->Decode(source, *info, writer);
        // Partial data still carries a picture, so it is converted and finished like a whole one.
        // Pixels already in screen colours are skipped, as a second conversion would distort them.
        if ((status == B_OK || status == B_PARTIAL_DATA) && !fScreenProfile.empty() &&
            !writer.InScreenColours()) {
            // A picture without a profile of its own is sRGB.
            BPrivate::ProfileConversion(fScreenProfile).ConvertPicture(writer);
        }
        if (status == B_OK || status == B_PARTIAL_DATA) {
            // Only a failure replaces the status, so a successful Finish does not hide
            // B_PARTIAL_DATA from the caller.
            const status_t finished = writer.Finish();
            if (finished != B_OK)
                status = finished;
        }
    } catch (const std::bad_alloc&) {
        status = B_NO_MEMORY;
    } catch (...) {
        status = B_ERROR;
    }
    return status;
}

void BTranslatorRoster::SetScreenProfile(const void* profile, size_t size)
{
    // The same profile again (each picture asks) is kept without a check.
    if (size > 0 && size == fScreenProfile.size() &&
        memcmp(profile, fScreenProfile.data(), size) == 0)
        return;
    // Assigned in place, so an animation reader's pointer to this vector stays valid. An empty
    // result turns off the sRGB conversion in Translate.
    fScreenProfile = BPrivate::screen_profile_of(profile, size);
}

// The list is made with new[] and belongs to the caller. It has room for at least one id, so an
// empty roster also gives a real array, with a count of 0.
status_t BTranslatorRoster::GetAllTranslators(translator_id** outList, int32* outCount) const
{
    if (outList == nullptr || outCount == nullptr)
        return B_BAD_VALUE;
    *outList = new (std::nothrow) translator_id[fCount > 0 ? fCount : 1];
    if (*outList == nullptr)
        return B_NO_MEMORY;
    for (int32 i = 0; i < fCount; i++)
        (*outList)[i] = i + 1;
    *outCount = fCount;
    return B_OK;
}

status_t BTranslatorRoster::GetTranslatorInfo(translator_id id, const char** outName,
                                              const char** outInfo, int32* outVersion) const
{
    const ImageTranslator* translator = TranslatorFor(id);
    if (translator == nullptr)
        return B_NO_TRANSLATOR;
    // Each output may be null when the caller does not want it.
    if (outName != nullptr)
        *outName = translator->Name();
    if (outInfo != nullptr)
        *outInfo = translator->Info();
    if (outVersion != nullptr)
        *outVersion = translator->Version();
    return B_OK;
}
