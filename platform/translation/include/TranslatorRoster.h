// The set of translators a program decodes with.
//
// AddTranslators() without a folder installs every built-in translator
// (JPEG, PNG, GIF, WebP, TIFF, BMP, HEIF/AVIF, JPEG XL). A roster is used by
// one thread; each thread that decodes makes its own. The translators keep no
// mutable state of their own, so any number of rosters decode at once.
//
// Identification looks at a source's content only: hints never make a
// translator claim what it would not claim without them.
#pragma once

#include <DataIO.h>
#include <TranslationDefs.h>

#include <vector>

class BMessage;

namespace BPrivate
{
class ImageTranslator;
}

class BTranslatorRoster
{
public:
    BTranslatorRoster();
    virtual ~BTranslatorRoster();
    BTranslatorRoster(const BTranslatorRoster&) = delete;
    BTranslatorRoster& operator=(const BTranslatorRoster&) = delete;

    // With no folder: the built-in translators (B_OK). Loading translators
    // from a folder is not supported (B_UNSUPPORTED).
    status_t AddTranslators(const char* folder = nullptr);

    // Finds the translator that knows the source best and fills info.
    // B_NO_TRANSLATOR when none claims it (also for unreadable sources, such
    // as a folder). hintType and hintMIME only break ties; wantType, when not
    // 0, leaves out translators that cannot produce that type. ioExtension is
    // not used. The source's position is left at its start.
    status_t Identify(BPositionIO* source, BMessage* ioExtension, translator_info* info,
                      uint32 hintType = 0, const char* hintMIME = nullptr, uint32 wantType = 0);

    // Decodes source into destination as the stream of wantOutType (only
    // B_TRANSLATOR_BITMAP, or 0 for it). info comes from Identify; a null info
    // identifies first. B_NO_TRANSLATOR when nothing claims the source,
    // B_ILLEGAL_DATA for a malformed or truncated source, B_PARTIAL_DATA for
    // a JPEG or PNG source cut short after some of its rows (the destination
    // then holds the whole picture, the missing rows grey), B_NO_MEMORY when the
    // picture is too large or cannot be allocated. Nothing is kept of a
    // failed translation but what the destination already received.
    status_t Translate(BPositionIO* source, const translator_info* info, BMessage* ioExtension,
                       BPositionIO* destination, uint32 wantOutType);

    // The colours of the screen the pictures are shown on, as the ICC
    // profile the desktop publishes for it: Translate gives pixels in these
    // colours, converting from the file's embedded profile, or from sRGB for
    // a file without one. Without a profile (null, or one that is no RGB
    // display profile, or sRGB itself) the pixels are sRGB. Copied.
    void SetScreenProfile(const void* profile, size_t size);

    // The installed translators: ids are 1 .. count. The caller deletes the
    // array with delete[].
    status_t GetAllTranslators(translator_id** outList, int32* outCount) const;
    status_t GetTranslatorInfo(translator_id id, const char** outName, const char** outInfo,
                               int32* outVersion) const;
    int32 CountTranslators() const { return fCount; }

private:
    const BPrivate::ImageTranslator* TranslatorFor(translator_id id) const;

    const BPrivate::ImageTranslator* const* fTranslators = nullptr;
    int32 fCount = 0;
    std::vector<uint8> fScreenProfile; // empty: sRGB
};
