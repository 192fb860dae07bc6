/*
 * Defines the two global records, gPrefs and gExitStates, which start with defaults and are stored
 * in settings files as archives of keyed fields. Both go through the same load and save helpers,
 * so the reset chord works alike for them. A table ties each notice code to a comparison of two
 * TPrefs, from which the list of changed preferences is computed. Nothing here sends a notice;
 * that is left to the caller, after the field is written.
 */
#include "app/Common.h"

#include <Entry.h>
#include <InterfaceDefs.h>
#include <Message.h>
#include <TypeConstants.h>

#include "toolkit/MiscUtils.h"
#include "toolkit/VELTRAUtils.h"

#ifndef MORVALEN_VERSION
#error "MORVALEN_VERSION is set by the build"
#endif

const char gAppVer[] = MORVALEN_VERSION;

// Indexed by the kDispOpt values, as is ACC_KEY_DO below, so both tables must be reordered
// together with that enum.
const char LKK_MITEM_DO[kDispOptCount][128] = {
    "Don't Fit Anything",    "Fit Window to Image",         "Fit Image to Window",
    "Scale Image to Window", "Scale Image to Window Width", "Scale Image to Window Height",
};
const char ACC_KEY_DO[kDispOptCount][2] = {"D", "W", "I", "S", "X", "Y"};

const char LKK_MITEM_ENCODING[kCmtEncCount][32] = {
    "UTF-8 (BeOS)", "Shift-JIS", "JIS", "-", "Auto Detect",
};

const char LKK_POPMITEM_COL_TARGET[kColTargetCount][32] = {
    "Backgrounds",
    "Comment",
    "Comment Backgrounds",
};
// Indexed like TPrefs::fColors. Changing a key leaves a colour stored under the old one unread.
const char ARCNAME_COLS[kColTargetCount][5] = {"ClBG", "ClCF", "ClCB"};

TPrefs gPrefs;
TExitStates gExitStates;

namespace
{

// Archive keys.
constexpr char kKeyEnableComment[] = "ECmt";
constexpr char kKeyEnablePreload[] = "EPrl";
constexpr char kKeyCommentAlign[] = "CmAl";
constexpr char kKeyCommentEncoding[] = "CmEc";
constexpr char kKeyDisplayOption[] = "DsOp";
constexpr char kKeyCommentFontSize[] = "CmFS";
constexpr char kKeyCommentMargin[] = "CmMg";
constexpr char kKeyCommentPadding[] = "CmPd";
constexpr char kKeyCommentFontFamily[] = "CmFF";
constexpr char kKeyCommentFileExts[] = "CmFE";
constexpr char kKeyVersion[] = "_Ver";
constexpr char kKeyWindowFrame[] = "_WFr";

// Any failure makes the whole result fail.
void combine(status_t* result, status_t status)
{
    // Keeps the first failure; a later error does not replace it. The status is an argument, so
    // the call that yields it has run whatever the result was before, and one bad field does not
    // stop those after it.
    if (*result == B_OK && status != B_OK)
        *result = status;
}

bool reset_chord_held()
{
    // The mask drops other bits, such as caps lock, and the comparison demands all four keys;
    // three of them are not enough.
    return (modifiers() & kResetSettingsModifiers) == kResetSettingsModifiers;
}

// Loads record from fileName, or deletes that file when the reset chord is held.
status_t load_record(TArchivable* record, const char* fileName)
{
    BEntry entry;
    if (get_settings_entry(kSettingsFolderName, fileName, &entry) != B_OK)
        return B_ERROR;
    // Tested after the entry is found, since Remove needs it, and before Load, so the record keeps
    // the values it had.
    if (reset_chord_held()) {
        entry.Remove();
        return B_ERROR; // nothing was read
    }
    return record->Load(entry);
}

status_t save_record(TArchivable* record, const char* fileName)
{
    BEntry entry;
    if (get_settings_entry(kSettingsFolderName, fileName, &entry) != B_OK)
        return B_ERROR;
    // Refuses before Save, so a file deleted at the start is not written again while the chord is
    // held.
    if (reset_chord_held())
        return B_ERROR;
    return record->Save(entry);
}

} // namespace

// These values stay in force when load_record returns before Load. The colours follow the
// kColTarget order: opaque black around the image, white text, and a black comment box at alpha
// 127, about half opaque.
TPrefs::TPrefs()
    : fEnableComment(true), fEnablePreload(true), fCommentAlign(kCmtAlignBottom),
      fCommentEncoding(kCmtEncAutoDetect), fDisplayOption(kDispOptFitWindowToImage),
      fCommentFontSize(12.0f), fCommentMargin(20.0f),
      fCommentPadding(5.0f), fColors{{0, 0, 0, 255}, {255, 255, 255, 255}, {0, 0, 0, 127}},
      fCommentFontFamily("Swis721 BT"), fCommentFileExts{"doc", "hed", "txt"}
{
}

status_t TPrefs::Archive(BMessage* archive)
{
    status_t result = TArchivable::Archive(archive);
    combine(&result, archive->AddBool(kKeyEnableComment, fEnableComment));
    combine(&result, archive->AddBool(kKeyEnablePreload, fEnablePreload));
    combine(&result, archive->AddInt32(kKeyCommentAlign, fCommentAlign));
    combine(&result, archive->AddInt32(kKeyCommentEncoding, fCommentEncoding));
    combine(&result, archive->AddInt32(kKeyDisplayOption, fDisplayOption));
    combine(&result, archive->AddFloat(kKeyCommentFontSize, fCommentFontSize));
    combine(&result, archive->AddFloat(kKeyCommentMargin, fCommentMargin));
    combine(&result, archive->AddFloat(kKeyCommentPadding, fCommentPadding));
    for (int32 i = 0; i < kColTargetCount; i++)
        combine(&result, AddRGBColor(archive, ARCNAME_COLS[i], fColors[i]));
    combine(&result, archive->AddString(kKeyCommentFontFamily, fCommentFontFamily));
    for (const std::string& ext : fCommentFileExts)
        combine(&result, archive->AddString(kKeyCommentFileExts, ext));
    return result;
}

// Reads back with the keys Archive writes. An error in the result does not mean that nothing was
// taken over: fields that were found are already set.
status_t TPrefs::Unarchive(const BMessage& archive)
{
    status_t result = TArchivable::Unarchive(archive);
    combine(&result, FindBool(archive, kKeyEnableComment, &fEnableComment));
    combine(&result, FindBool(archive, kKeyEnablePreload, &fEnablePreload));
    combine(&result, FindInt32(archive, kKeyCommentAlign, &fCommentAlign));
    combine(&result, FindInt32(archive, kKeyCommentEncoding, &fCommentEncoding));
    combine(&result, FindInt32(archive, kKeyDisplayOption, &fDisplayOption));
    combine(&result, FindFloat(archive, kKeyCommentFontSize, &fCommentFontSize));
    combine(&result, FindFloat(archive, kKeyCommentMargin, &fCommentMargin));
    combine(&result, FindFloat(archive, kKeyCommentPadding, &fCommentPadding));
    for (int32 i = 0; i < kColTargetCount; i++)
        combine(&result, FindRGBColor(archive, ARCNAME_COLS[i], &fColors[i]));
    combine(&result, FindString(archive, kKeyCommentFontFamily, &fCommentFontFamily));
    // The list is what the file holds, also when that is nothing; it does not
    // count towards the result.
    fCommentFileExts.clear();
    std::string ext;
    // Stops at the first index that is not found: with three stored names, indices 0 to 2 are read
    // and 3 ends the loop.
    for (int32 i = 0; FindString(archive, kKeyCommentFileExts, i, &ext) == B_OK; i++)
        fCommentFileExts.push_back(ext);
    return result;
}

status_t TPrefs::SaveToFile()
{
    return save_record(this, kPrefsFileName);
}

status_t TPrefs::LoadFromFile()
{
    return load_record(this, kPrefsFileName);
}

// The rectangle is left, top, right, bottom, so this frame has extents of 300 by 250.
TExitStates::TExitStates() : fWindowFrame(50, 50, 350, 300) {}

status_t TExitStates::Archive(BMessage* archive)
{
    status_t result = TArchivable::Archive(archive);
    combine(&result, archive->AddString(kKeyVersion, gAppVer));
    combine(&result, archive->AddRect(kKeyWindowFrame, fWindowFrame));
    return result;
}

// fVersion becomes that of the writing program and is not written back, since Archive stores
// gAppVer instead.
status_t TExitStates::Unarchive(const BMessage& archive)
{
    status_t result = TArchivable::Unarchive(archive);
    combine(&result, FindString(archive, kKeyVersion, &fVersion));
    combine(&result, FindRect(archive, kKeyWindowFrame, &fWindowFrame));
    return result;
}

status_t TExitStates::SaveToFile()
{
    return save_record(this, kExitStatesFileName);
}

status_t TExitStates::LoadFromFile()
{
    return load_record(this, kExitStatesFileName);
}

status_t set_display_option(BMessage* message)
{
    int32 option;
    if (message == nullptr || message->FindInt32(kFieldDispOpt, &option) != B_OK)
        return B_ERROR;
    // Writes the field only; telling others with kMsgPrefDisplayOptionChanged is left to the
    // caller.
    gPrefs.fDisplayOption = option;
    return B_OK;
}

BMessage* create_display_option_message(uint32 what, int32 option)
{
    BMessage* message = new BMessage(what);
    message->AddInt32(kFieldDispOpt, option);
    return message;
}

// #pragma mark - the notices

namespace
{

bool colors_differ(const TPrefs& a, const TPrefs& b)
{
    for (int32 i = 0; i < kColTargetCount; i++) {
        // One differing target is enough, because the three colours share one notice code.
        if (!is_same_rgb_color(a.fColors[i], b.fColors[i]))
            return true;
    }
    return false;
}

// Turns a member pointer into a plain function that fits pref_notice::differs. It relies on the
// member's own !=, so for fCommentFileExts a new order of the same names counts as a difference.
template <auto Field> bool field_differs(const TPrefs& a, const TPrefs& b)
{
    return a.*Field != b.*Field;
}

constexpr uint32 kMainOnly = kPrefReachMainWindow;
constexpr uint32 kMainAndDialog = kPrefReachMainWindow | kPrefReachPrefsDialog;

} // namespace

// Each code must appear in one row only, as find_pref_notice stops at the first match.
const pref_notice PREF_NOTICES[] = {
    {kMsgPrefEnableCommentChanged, kMainAndDialog, field_differs<&TPrefs::fEnableComment>},
    {kMsgPrefCommentAlignChanged, kMainOnly, field_differs<&TPrefs::fCommentAlign>},
    {kMsgPrefCommentFontFamilyChanged, kMainOnly, field_differs<&TPrefs::fCommentFontFamily>},
    {kMsgPrefCommentFileExtsChanged, kMainOnly, field_differs<&TPrefs::fCommentFileExts>},
    {kMsgPrefCommentEncodingChanged, kMainOnly, field_differs<&TPrefs::fCommentEncoding>},
    {kMsgPrefColChanged, kMainOnly, colors_differ},
    {kMsgPrefDisplayOptionChanged, kMainAndDialog, field_differs<&TPrefs::fDisplayOption>},
    {kMsgPrefEnablePreloadChanged, kMainOnly, field_differs<&TPrefs::fEnablePreload>},
    // The three numbers come last: their text fields announce them as they
    // are typed, so a comparison finds them changed only after a return to
    // other values (Cancel, Defaults).
    {kMsgPrefCommentMarginChanged, kMainOnly, field_differs<&TPrefs::fCommentMargin>},
    {kMsgPrefCommentPaddingChanged, kMainOnly, field_differs<&TPrefs::fCommentPadding>},
    {kMsgPrefCommentFontSizeChanged, kMainOnly, field_differs<&TPrefs::fCommentFontSize>},
};

const int32 kPrefNoticeCount = sizeof PREF_NOTICES / sizeof PREF_NOTICES[0];

const pref_notice* find_pref_notice(uint32 what)
{
    for (const pref_notice& notice : PREF_NOTICES) {
        if (notice.code == what)
            return &notice;
    }
    return nullptr;
}

std::vector<uint32> pref_differences(const TPrefs& before, const TPrefs& after)
{
    std::vector<uint32> codes;
    // If the margin went from 20 to 30 and the display option from 1 to 3, the result holds
    // kMsgPrefDisplayOptionChanged and then kMsgPrefCommentMarginChanged.
    for (const pref_notice& notice : PREF_NOTICES) {
        if (notice.differs(before, after))
            codes.push_back(notice.code);
    }
    return codes;
}
