// The preferences and exit-state records, their files and the reset chord.
#include "app/Common.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include <DataIO.h>
#include <InterfaceDefs.h>
#include <Message.h>
#include <Resources.h>
#include <TypeConstants.h>
#include <headless/HeadlessDisplay.h>

#include "tests/toolkit/SettingsFixture.h"

namespace
{

// Compares colours first, then the remaining fields, floats with plain ==, so a value must come
// back from a file bit for bit. The load tests judge through this function: a field added to
// TPrefs but not here could be lost on the way without any of them failing.
bool same(const TPrefs& a, const TPrefs& b)
{
    for (int i = 0; i < kColTargetCount; i++) {
        if (a.fColors[i] != b.fColors[i])
            return false;
    }
    return a.fEnableComment == b.fEnableComment && a.fEnablePreload == b.fEnablePreload &&
           a.fCommentAlign == b.fCommentAlign && a.fCommentEncoding == b.fCommentEncoding &&
           a.fDisplayOption == b.fDisplayOption && a.fCommentFontSize == b.fCommentFontSize &&
           a.fCommentMargin == b.fCommentMargin && a.fCommentPadding == b.fCommentPadding &&
           a.fCommentFontFamily == b.fCommentFontFamily && a.fCommentFileExts == b.fCommentFileExts;
}

// Each value set here differs from its default, so a field that a load failed to apply shows up as
// the default it kept. The colour channels run from 1 to 12 without repeats, which also exposes
// swapped channels or swapped colours.
TPrefs changed_prefs()
{
    TPrefs p;
    p.fEnableComment = false;
    p.fEnablePreload = false;
    p.fCommentAlign = kCmtAlignTop;
    p.fCommentEncoding = kCmtEncShiftJIS;
    p.fDisplayOption = kDispOptScaleImageToHeight;
    p.fCommentFontSize = 18.5f;
    p.fCommentMargin = 3;
    // Zero is a valid padding and must not be read back as a missing value, which would give the
    // default of 5.
    p.fCommentPadding = 0;
    p.fColors[kColTargetBackground] = {1, 2, 3, 4};
    p.fColors[kColTargetComment] = {5, 6, 7, 8};
    p.fColors[kColTargetCommentBackground] = {9, 10, 11, 12};
    p.fCommentFontFamily = "IPAGothic";
    // Two entries against the default three, with "txt" in both: a load that appended to the
    // defaults instead of replacing them would end with five.
    p.fCommentFileExts = {"txt", "cmt"};
    return p;
}

class CommonTest : public SettingsFixture
{
protected:
    void SetUp() override
    {
        SettingsFixture::SetUp();
        fScreen = &display::headless::Install();
    }
    void TearDown() override
    {
        // Releases the keys before the base fixture is torn down, so a chord held by one test does
        // not outlast it.
        fScreen->ReleaseAll();
        SettingsFixture::TearDown();
    }

    std::string PrefsFile() const { return AppFile(kPrefsFileName); }
    std::string ExitStatesFile() const { return AppFile(kExitStatesFileName); }

    // The ASSERT leaves only this helper, not the test that called it; the test goes on with
    // whatever file was there before.
    static void WriteMessage(const std::string& path, const BMessage& message)
    {
        BMallocIO flat;
        ASSERT_EQ(message.Flatten(&flat), B_OK);
        // The length is passed explicitly because flattened data contains NUL bytes, at which a
        // plain C string would end.
        WriteFile(path, std::string(static_cast<const char*>(flat.Buffer()), flat.BufferLength()));
    }
    // Returns a value, so it can only use EXPECT: after a failed Unflatten the caller still gets a
    // message, and its own lookups then fail.
    static BMessage ReadMessage(const std::string& path)
    {
        std::string bytes = ReadFile(path);
        BMessage message;
        EXPECT_EQ(message.Unflatten(bytes.data(), bytes.size()), B_OK);
        return message;
    }

    display::headless::HeadlessBackend* fScreen = nullptr;
};

TEST_F(CommonTest, FirstRunGivesTheDefaults)
{
    TPrefs prefs;
    TExitStates states;
    EXPECT_EQ(prefs.LoadFromFile(), B_ERROR);
    EXPECT_EQ(states.LoadFromFile(), B_ERROR);
    // The folder has to be there even though neither load found a file in it.
    EXPECT_TRUE(std::filesystem::is_directory(AppFolder()));

    EXPECT_TRUE(prefs.fEnableComment);
    EXPECT_EQ(prefs.fCommentAlign, kCmtAlignBottom);
    EXPECT_EQ(prefs.fCommentEncoding, kCmtEncAutoDetect);
    EXPECT_EQ(prefs.fDisplayOption, kDispOptFitWindowToImage);
    EXPECT_TRUE(prefs.fEnablePreload);
    EXPECT_EQ(prefs.fCommentFontFamily, "Swis721 BT");
    EXPECT_EQ(prefs.fCommentFontSize, 12.0f);
    EXPECT_EQ(prefs.fCommentMargin, 20.0f);
    EXPECT_EQ(prefs.fCommentPadding, 5.0f);
    EXPECT_EQ(prefs.fColors[kColTargetBackground], (rgb_color{0, 0, 0, 255}));
    EXPECT_EQ(prefs.fColors[kColTargetComment], (rgb_color{255, 255, 255, 255}));
    EXPECT_EQ(prefs.fColors[kColTargetCommentBackground], (rgb_color{0, 0, 0, 127}));
    EXPECT_EQ(prefs.fCommentFileExts, (std::vector<std::string>{"doc", "hed", "txt"}));
    EXPECT_EQ(states.fWindowFrame, BRect(50, 50, 350, 300));
    // A fresh record has no version; the running one comes in only when the record is saved.
    EXPECT_EQ(states.fVersion, "");
    // The globals start the same way, before anything is loaded.
    EXPECT_TRUE(same(gPrefs, TPrefs()));
}

// The file's layout is what earlier versions wrote and later ones read.
TEST_F(CommonTest, PrefsArchiveHasItsKeysTypesAndOrder)
{
    TPrefs prefs;
    BMessage archive(0);
    ASSERT_EQ(prefs.Archive(&archive), B_OK);
    // The rows are matched by position, so their order is part of what is tested. "CmFE" counts 3
    // because the default list doc, hed, txt is stored as one string per entry under a single
    // name.
    struct Field {
        const char* name;
        type_code type;
        int32 count;
    } expected[] = {
        {"ECmt", B_BOOL_TYPE, 1},   {"EPrl", B_BOOL_TYPE, 1},  {"CmAl", B_INT32_TYPE, 1},
        {"CmEc", B_INT32_TYPE, 1},  {"DsOp", B_INT32_TYPE, 1}, {"CmFS", B_FLOAT_TYPE, 1},
        {"CmMg", B_FLOAT_TYPE, 1},  {"CmPd", B_FLOAT_TYPE, 1}, {"ClBG", B_RAW_TYPE, 1},
        {"ClCF", B_RAW_TYPE, 1},    {"ClCB", B_RAW_TYPE, 1},   {"CmFF", B_STRING_TYPE, 1},
        {"CmFE", B_STRING_TYPE, 3},
    };
    // Checked before the loop, so a surplus key fails here; the loop looks only at the positions
    // in the table and would miss it.
    ASSERT_EQ(archive.CountNames(B_ANY_TYPE), static_cast<int32>(std::size(expected)));
    for (int32 i = 0; i < static_cast<int32>(std::size(expected)); i++) {
        const char* name = nullptr;
        type_code type = 0;
        int32 count = 0;
        ASSERT_EQ(archive.GetInfo(B_ANY_TYPE, i, &name, &type, &count), B_OK);
        EXPECT_STREQ(name, expected[i].name);
        EXPECT_EQ(type, expected[i].type) << name;
        EXPECT_EQ(count, expected[i].count) << name;
    }
    const void* data;
    ssize_t size;
    ASSERT_EQ(archive.FindData("ClCB", B_RAW_TYPE, &data, &size), B_OK);
    // Must hold before the memcmp below, which reads four bytes. The default comment background is
    // {0, 0, 0, 127}, hence 00 00 00 7f.
    ASSERT_EQ(size, 4);
    EXPECT_EQ(memcmp(data, "\0\0\0\x7f", 4), 0); // red, green, blue, alpha
}

TEST_F(CommonTest, RoundTripThroughTheFiles)
{
    TPrefs saved = changed_prefs();
    ASSERT_EQ(saved.SaveToFile(), B_OK);
    TPrefs loaded;
    ASSERT_EQ(loaded.LoadFromFile(), B_OK);
    EXPECT_TRUE(same(loaded, saved));

    TExitStates states;
    states.fWindowFrame = BRect(10, 20, 810, 620);
    ASSERT_EQ(states.SaveToFile(), B_OK);
    TExitStates statesLoaded;
    ASSERT_EQ(statesLoaded.LoadFromFile(), B_OK);
    EXPECT_EQ(statesLoaded.fWindowFrame, BRect(10, 20, 810, 620));
    // The saved record's own fVersion was never set, so this value can only come from SaveToFile.
    EXPECT_EQ(statesLoaded.fVersion, gAppVer);
}

TEST_F(CommonTest, ExitStatesRecordTheRunningVersionWhateverWasRead)
{
    BMessage old(0);
    old.AddString("_Ver", "0.0.1-old");
    old.AddRect("_WFr", BRect(1, 2, 3, 4));
    WriteMessage(ExitStatesFile(), old);
    TExitStates states;
    ASSERT_EQ(states.LoadFromFile(), B_OK);
    // Loading keeps the file's string as it is; the save that follows writes gAppVer in its place.
    EXPECT_EQ(states.fVersion, "0.0.1-old");
    ASSERT_EQ(states.SaveToFile(), B_OK);
    const char* version = nullptr;
    // Kept in a variable because FindString hands out a pointer into the message, which has to
    // live as long as version is used.
    BMessage written = ReadMessage(ExitStatesFile());
    ASSERT_EQ(written.FindString("_Ver", &version), B_OK);
    EXPECT_STREQ(version, gAppVer);
    EXPECT_NE(std::string(gAppVer), "");
}

TEST_F(CommonTest, AMissingKeyKeepsItsDefaultAndTheOthersApply)
{
    TPrefs source = changed_prefs();
    BMessage full(0);
    ASSERT_EQ(source.Archive(&full), B_OK);
    for (const char* dropped : {"ECmt", "DsOp", "CmFS", "ClCF", "CmFF"}) {
        SCOPED_TRACE(dropped);
        // A new copy of the full archive each time, so exactly one key is missing per round.
        BMessage partial(full);
        partial.RemoveName(dropped);
        WriteMessage(PrefsFile(), partial);

        TPrefs loaded;
        // B_ERROR does not mean that nothing was loaded: the keys that were found have been
        // applied, as the comparison below shows.
        EXPECT_EQ(loaded.LoadFromFile(), B_ERROR); // a key was missing
        // Starts from the saved values and puts just the dropped field back to its default. The
        // last else stands for "CmFF", so another name in the list above needs a branch of its
        // own.
        TPrefs expected = source;
        TPrefs defaults;
        if (strcmp(dropped, "ECmt") == 0)
            expected.fEnableComment = defaults.fEnableComment;
        else if (strcmp(dropped, "DsOp") == 0)
            expected.fDisplayOption = defaults.fDisplayOption;
        else if (strcmp(dropped, "CmFS") == 0)
            expected.fCommentFontSize = defaults.fCommentFontSize;
        else if (strcmp(dropped, "ClCF") == 0)
            expected.fColors[kColTargetComment] = defaults.fColors[kColTargetComment];
        else
            expected.fCommentFontFamily = defaults.fCommentFontFamily;
        EXPECT_TRUE(same(loaded, expected));
    }
}

TEST_F(CommonTest, AnEmptyExtensionListStaysEmpty)
{
    TPrefs saved = changed_prefs();
    // With no entries there is no string to store, so on loading, an absent list has to mean an
    // empty one and not the default three.
    saved.fCommentFileExts.clear();
    ASSERT_EQ(saved.SaveToFile(), B_OK);
    TPrefs loaded;
    EXPECT_EQ(loaded.LoadFromFile(), B_OK); // the list does not count
    EXPECT_TRUE(loaded.fCommentFileExts.empty());

    BMessage withoutList(0);
    // A readable message with a single key. The list is emptied although its key is absent, unlike
    // the other fields, which keep their defaults when theirs are.
    withoutList.AddBool("ECmt", false);
    WriteMessage(PrefsFile(), withoutList);
    TPrefs other;
    other.LoadFromFile();
    EXPECT_TRUE(other.fCommentFileExts.empty());
    EXPECT_FALSE(other.fEnableComment);
}

TEST_F(CommonTest, ZeroLengthAndForeignFilesLeaveTheDefaults)
{
    for (const std::string& content :
         {std::string(), std::string("not a message at all"), std::string(1024, '\xff')}) {
        WriteFile(PrefsFile(), content);
        WriteFile(ExitStatesFile(), content);
        TPrefs prefs;
        TExitStates states;
        EXPECT_EQ(prefs.LoadFromFile(), B_ERROR);
        EXPECT_EQ(states.LoadFromFile(), B_ERROR);
        // Includes the extension list: when the file cannot be read as a message, doc, hed and txt
        // stay, whereas a readable message without the list empties it.
        EXPECT_TRUE(same(prefs, TPrefs()));
        EXPECT_EQ(states.fWindowFrame, BRect(50, 50, 350, 300));
    }
}

TEST_F(CommonTest, ShortColourFieldsKeepTheirDefaults)
{
    TPrefs source = changed_prefs();
    BMessage archive(0);
    ASSERT_EQ(source.Archive(&archive), B_OK);
    // Removed first because AddData under an existing name appends a second item, and the intact
    // four bytes would still be found as the first.
    archive.RemoveName("ClBG");
    archive.AddData("ClBG", B_RAW_TYPE, "\x01\x02", 2);
    WriteMessage(PrefsFile(), archive);
    TPrefs loaded;
    EXPECT_EQ(loaded.LoadFromFile(), B_ERROR);
    EXPECT_EQ(loaded.fColors[kColTargetBackground], TPrefs().fColors[kColTargetBackground]);
    // A bad field costs only itself: the other colour still comes from the file, though the load
    // as a whole reports B_ERROR.
    EXPECT_EQ(loaded.fColors[kColTargetComment], source.fColors[kColTargetComment]);
}

TEST_F(CommonTest, TheFourKeyChordDeletesBothFilesAndBlocksSaving)
{
    // Both files are written before the keys go down, so their absence later proves a deletion.
    ASSERT_EQ(changed_prefs().SaveToFile(), B_OK);
    TExitStates states;
    states.fWindowFrame = BRect(0, 0, 10, 10);
    ASSERT_EQ(states.SaveToFile(), B_OK);

    fScreen->HoldModifiers(B_SHIFT_KEY | B_COMMAND_KEY | B_CONTROL_KEY | B_OPTION_KEY);
    // Makes sure the simulated keys reach modifiers() and cover the whole mask; otherwise the
    // checks below would fail for an unrelated reason.
    ASSERT_EQ(modifiers() & kResetSettingsModifiers, kResetSettingsModifiers);
    TPrefs prefs;
    TExitStates loadedStates;
    prefs.LoadFromFile();
    loadedStates.LoadFromFile();
    EXPECT_FALSE(Exists(PrefsFile()));
    EXPECT_FALSE(Exists(ExitStatesFile()));
    EXPECT_TRUE(same(prefs, TPrefs()));
    EXPECT_EQ(loadedStates.fWindowFrame, BRect(50, 50, 350, 300));

    // The keys are still held here. If saving went through, the settings just deleted would be
    // written straight back.
    EXPECT_EQ(changed_prefs().SaveToFile(), B_ERROR);
    EXPECT_EQ(states.SaveToFile(), B_ERROR);
    EXPECT_FALSE(Exists(PrefsFile()));
    EXPECT_FALSE(Exists(ExitStatesFile()));
}

TEST_F(CommonTest, ThreeOfTheFourKeysAreNoReset)
{
    const uint32 all = B_SHIFT_KEY | B_COMMAND_KEY | B_CONTROL_KEY | B_OPTION_KEY;
    TPrefs saved = changed_prefs();
    ASSERT_EQ(saved.SaveToFile(), B_OK);
    for (uint32 missing : {B_SHIFT_KEY, B_COMMAND_KEY, B_CONTROL_KEY, B_OPTION_KEY}) {
        SCOPED_TRACE(missing);
        // Clears one bit and leaves three, for instance command, control and option without shift.
        // The reset must compare the whole mask; a test for any common bit would delete the files
        // here.
        fScreen->HoldModifiers(all & ~missing);
        TPrefs loaded;
        EXPECT_EQ(loaded.LoadFromFile(), B_OK);
        EXPECT_TRUE(same(loaded, saved));
        // Saving must work as well, and it writes the same values, so the next round starts from
        // the same file.
        EXPECT_EQ(saved.SaveToFile(), B_OK);
        fScreen->ReleaseAll();
    }
}

// set_display_option writes to the global gPrefs, so it is copied before each test and put back
// afterwards; otherwise the last option set would carry over into other tests of the same process.
class DisplayOptionMessage : public ::testing::Test
{
protected:
    void SetUp() override { fSaved = gPrefs; }
    void TearDown() override { gPrefs = fSaved; }
    TPrefs fSaved;
};

TEST_F(DisplayOptionMessage, CarriesTheOptionIntoThePreferences)
{
    for (int32 option : {0, 3, 5, 9, -1}) { // no range test: 9 and -1 are kept
        SCOPED_TRACE(option);
        BMessage* message = create_display_option_message('dspo', option);
        ASSERT_NE(message, nullptr);
        EXPECT_EQ(message->what, static_cast<uint32>('dspo'));
        EXPECT_EQ(set_display_option(message), B_OK);
        EXPECT_EQ(gPrefs.fDisplayOption, option);
        // The message belongs to the caller: set_display_option only reads it, and it is freed
        // here.
        delete message;
    }
    // The loop ended with -1, so a known option is set first; the three failing calls below must
    // leave it alone.
    gPrefs.fDisplayOption = kDispOptDontFit;
    BMessage empty('dspo');
    EXPECT_EQ(set_display_option(&empty), B_ERROR);
    BMessage mistyped('dspo');
    // The right name with the wrong type: the lookup goes by type too, so a float is not converted
    // to an option.
    mistyped.AddFloat("DispOpt", 3);
    EXPECT_EQ(set_display_option(&mistyped), B_ERROR);
    EXPECT_EQ(set_display_option(nullptr), B_ERROR);
    EXPECT_EQ(gPrefs.fDisplayOption, kDispOptDontFit);
}

} // namespace

// The signature compiled into the program is the one the code announces.
TEST(AppResources, CarryTheSignatureAndTheMultipleLaunchFlag)
{
    BResources resources;
    size_t size = 0;
    const void* signature = resources.LoadResource('MIMS', "BEOS:APP_SIG", &size);
    ASSERT_NE(signature, nullptr);
    // sizeof counts the terminating NUL only because gAppSignature is an array; if it became a
    // pointer, this would compare the size of a pointer.
    EXPECT_EQ(std::string(static_cast<const char*>(signature), size),
              std::string(gAppSignature, sizeof gAppSignature)); // NUL included
    const void* flags = resources.LoadResource('APPF', "BEOS:APP_FLAGS", &size);
    ASSERT_NE(flags, nullptr);
    // Guards the memcpy, which copies exactly four bytes; copying also avoids relying on the
    // alignment of the resource data.
    ASSERT_EQ(size, 4u);
    int32 value;
    memcpy(&value, flags, 4);
    EXPECT_EQ(value, 1); // several instances may run at once
}

TEST(AppResources, ListTheImageSupertypeAndFoldersAmongTheSupportedTypes)
{
    BResources resources;
    size_t size = 0;
    const void* data = resources.LoadResource('MSGG', "BEOS:FILE_TYPES", &size);
    ASSERT_NE(data, nullptr);
    BMessage types;
    ASSERT_EQ(types.Unflatten(static_cast<const char*>(data), size), B_OK);
    std::vector<std::string> listed;
    const char* type = nullptr;
    for (int32 i = 0; types.FindString("types", i, &type) == B_OK; i++)
        listed.push_back(type);
    // Only these four are required; further types in the list do not fail the test.
    for (const char* wanted :
         {"image", "image/jpeg", "image/png", "application/x-vnd.Be-directory"})
        EXPECT_NE(std::find(listed.begin(), listed.end(), wanted), listed.end()) << wanted;
}

// Each field of the record is announced by its own notice, and a comparison
// of two records lists the changed ones in the order the dialog sends them.
TEST(PrefNotices, EachFieldIsToldApartByItsOwnNotice)
{
    // A plain function pointer is enough because the lambdas below capture nothing.
    struct Case {
        void (*change)(TPrefs*);
        uint32 code;
    };
    // Each case moves one field off its default, often by the smallest step, such as alpha from
    // 127 to 128. The extension list has two cases, a longer list and a changed entry of the same
    // length, so comparing sizes alone would not pass.
    const Case cases[] = {
        {[](TPrefs* p) { p->fEnableComment = false; }, 'pecc'},
        {[](TPrefs* p) { p->fCommentAlign = kCmtAlignTop; }, 'pcac'},
        {[](TPrefs* p) { p->fCommentFontFamily = "DejaVu Sans"; }, 'pcfc'},
        {[](TPrefs* p) { p->fCommentFileExts.push_back("jpeg"); }, 'pcxc'},
        {[](TPrefs* p) { p->fCommentFileExts[1] = "hex"; }, 'pcxc'},
        {[](TPrefs* p) { p->fCommentEncoding = kCmtEncJIS; }, 'pcec'},
        {[](TPrefs* p) { p->fColors[kColTargetCommentBackground].alpha = 128; }, 'pclc'},
        {[](TPrefs* p) { p->fColors[kColTargetBackground].red = 1; }, 'pclc'},
        {[](TPrefs* p) { p->fDisplayOption = kDispOptDontFit; }, 'pdoc'},
        {[](TPrefs* p) { p->fEnablePreload = false; }, 'pepc'},
        {[](TPrefs* p) { p->fCommentMargin = 21; }, 'pcmc'},
        {[](TPrefs* p) { p->fCommentPadding = 6; }, 'pcpc'},
        {[](TPrefs* p) { p->fCommentFontSize = 12.5f; }, 'pcsc'},
    };
    for (const Case& c : cases) {
        TPrefs changed;
        c.change(&changed);
        // Exactly one code is expected, so a notice too many fails as well. The text on failure
        // shows the code's bytes in memory order: on a little-endian machine 'pecc' reads "ccep".
        EXPECT_EQ(pref_differences(TPrefs(), changed), std::vector<uint32>{c.code})
            << "notice " << std::string(reinterpret_cast<const char*>(&c.code), 4);
    }
    EXPECT_TRUE(pref_differences(TPrefs(), TPrefs()).empty());
}

TEST(PrefNotices, DifferencesComeInTheDialogsOrderWithOneColourNotice)
{
    TPrefs after;
    // The fields are set in a different order from the expected notices, so the result's order has
    // to come from pref_differences itself.
    after.fEnablePreload = false;
    after.fDisplayOption = kDispOptScaleImageToWindow;
    // Two colours change, but 'pclc' is expected once, since one notice covers the whole colour
    // array.
    after.fColors[0].green = 9;
    after.fColors[2].blue = 9;
    after.fCommentEncoding = kCmtEncUTF8;
    after.fCommentFileExts.clear();
    after.fCommentFontFamily = "x";
    after.fCommentAlign = kCmtAlignTop;
    after.fEnableComment = false;
    after.fCommentMargin = 0;
    // Nine of the eleven notices: padding and font size are untouched, so 'pcpc' and 'pcsc' must
    // not appear.
    const std::vector<uint32> expected = {'pecc', 'pcac', 'pcfc', 'pcxc', 'pcec',
                                          'pclc', 'pdoc', 'pepc', 'pcmc'};
    EXPECT_EQ(pref_differences(TPrefs(), after), expected);
}

TEST(PrefNotices, OnlyTheDisplayOptionAndTheCommentSwitchReachTheDialog)
{
    std::vector<uint32> toDialog;
    for (int32 i = 0; i < kPrefNoticeCount; i++) {
        // reach is a set of bits, so a notice can go to the main window and the dialog at once.
        EXPECT_TRUE(PREF_NOTICES[i].reach & kPrefReachMainWindow);
        EXPECT_TRUE(is_pref_notice(PREF_NOTICES[i].code));
        if (PREF_NOTICES[i].reach & kPrefReachPrefsDialog)
            toDialog.push_back(PREF_NOTICES[i].code);
    }
    EXPECT_EQ(kPrefNoticeCount, 11);
    // Collected in table order, so moving these two entries past each other in PREF_NOTICES fails
    // here.
    EXPECT_EQ(toDialog, (std::vector<uint32>{'pecc', 'pdoc'}));
    // 'dspo' carries a chosen option into the preferences; it must not be taken for a notice that
    // one has changed, which is 'pdoc'.
    EXPECT_FALSE(is_pref_notice('dspo'));
}
