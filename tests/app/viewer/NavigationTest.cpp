// Opening files and folders and stepping through them, as the user sees it:
// the window title, the status bar, the pixels, the recent-files requests.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>

#include <AppDefs.h>
#include <EntryRef.h>
#include <TranslatorRoster.h>

#include "ViewerTestSupport.h"
#include "app/Common.h"
#include "app/Image.h"
#include "app/OpeningAhead.h"
#include "tests/support/FixtureFiles.h"

using namespace viewer_test;

namespace
{

// A folder of images of distinct colours and a few entries that are not
// images, with the preference for pre-loading off so that every step is a
// synchronous load unless a test says otherwise.
class NavigationTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        fHost = std::make_unique<Host>();
        fHost->Locked([] {
            gPrefs.fEnablePreload = false;
            gPrefs.fDisplayOption = kDispOptDontFit;
        });
    }

    std::string CurrentName()
    {
        std::string name;
        fHost->Locked([&] {
            TImage* image = fHost->Viewer()->CurrentImage();
            name = image != nullptr ? image->FileName() : "";
        });
        return name.empty() ? name : name.substr(name.rfind('/') + 1);
    }

    // The middle of the image area, where every image of these tests lies.
    uint32 Centre()
    {
        float height = 0;
        fHost->Locked([&] { height = fHost->Viewer()->Bounds().Height(); });
        return fHost->ViewerPixel(200, static_cast<int32>((height - 14) / 2));
    }

    TempFolder fFolder;
    std::unique_ptr<Host> fHost;
};

} // namespace

TEST(ImageListTest, WhatIsAnImageIsDecidedByContentOnly)
{
    TempFolder folder;
    write_png(folder / "picture.txt", 4, 4, 0xff0000);
    write_text(folder / "text.png", "not an image");
    mkdir((folder / "sub.png").c_str(), 0700);
    BTranslatorRoster roster;
    roster.AddTranslators();
    translator_info info = {};
    EXPECT_TRUE(TImageList::IsImage(folder / "picture.txt", &roster, &info));
    EXPECT_EQ(info.group, static_cast<uint32>(B_TRANSLATOR_BITMAP));
    EXPECT_FALSE(TImageList::IsImage(folder / "text.png", &roster, &info));
    EXPECT_FALSE(TImageList::IsImage(folder / "sub.png", &roster, &info));
    EXPECT_FALSE(TImageList::IsImage(folder / "missing.png", &roster, &info));
}

// A list seen from the outside: the search goes in one direction, skips
// what is not an image and stops at the ends without wrapping.
class TestList : public TImageList
{
public:
    TestList(const std::vector<std::string>& names, uint32 index)
        : TImageList(TNameList(names), index)
    {
    }
};

TEST(ImageListTest, SearchSkipsNonImagesAndStopsAtTheEnds)
{
    TempFolder folder;
    write_png(folder / "a.png", 2, 2, 0);
    write_text(folder / "b.txt", "x");
    write_png(folder / "c.png", 2, 2, 0);
    const std::vector<std::string> names = {folder / "a.png", folder / "b.txt", folder / "c.png"};
    BTranslatorRoster roster;
    roster.AddTranslators();
    struct Case {
        uint32 from;
        long delta;
        status_t result;
        uint32 found;
    } cases[] = {
        {kNoIndex, +1, B_OK, 0},                      // forward from "none" starts at entry 0
        {0, +1, B_OK, 2},                             // over the text file
        {2, +1, B_ERROR, 0},                          // the end, no wrap
        {2, -1, B_OK, 0},        {0, -1, B_ERROR, 0}, // backward from entry 0
        {1, -1, B_OK, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "from " << c.from << " by " << c.delta);
        TestList list(names, c.from);
        uint32 found = 99;
        translator_info info = {};
        ASSERT_EQ(list.GetImageIndex(&found, &roster, &info, c.delta), c.result);
        if (c.result == B_OK) {
            EXPECT_EQ(found, c.found);
        }
    }
    TestList empty({}, kNoIndex);
    uint32 found = 0;
    translator_info info = {};
    EXPECT_EQ(empty.GetNextImageIndex(&found, &roster, &info), B_ERROR);
}

// Long runs of entries that are not images (empty files, text, folders):
// the search still finds the nearest image in its direction, never a later
// one, whichever part of the run it lies in.
TEST(ImageListTest, SearchOverLongRunsFindsTheNearestImage)
{
    TempFolder folder;
    std::vector<std::string> names;
    const std::vector<uint32> images = {5000, 5001, 7003, 11999};
    for (uint32 i = 0; i < 12000; i++) {
        char leaf[32];
        snprintf(leaf, sizeof leaf, "e%05u", i);
        const std::string path = folder / leaf;
        if (std::find(images.begin(), images.end(), i) != images.end())
            write_png(path, 2, 2, 0);
        else if (i % 997 == 0)
            mkdir(path.c_str(), 0700);
        else
            write_text(path, i % 101 == 0 ? "not an image" : "");
        names.push_back(path);
    }
    BTranslatorRoster roster;
    roster.AddTranslators();
    struct Case {
        uint32 from;
        long delta;
        status_t result;
        uint32 found;
    } cases[] = {
        {kNoIndex, +1, B_OK, 5000}, {5000, +1, B_OK, 5001},  {5001, +1, B_OK, 7003},
        {7003, +1, B_OK, 11999},    {11999, +1, B_ERROR, 0}, {11999, -1, B_OK, 7003},
        {7003, -1, B_OK, 5001},     {4999, -1, B_ERROR, 0},  {11000, -1, B_OK, 7003},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "from " << c.from << " by " << c.delta);
        TestList list(names, c.from);
        uint32 found = 99;
        translator_info info = {};
        ASSERT_EQ(list.GetImageIndex(&found, &roster, &info, c.delta), c.result);
        if (c.result == B_OK) {
            EXPECT_EQ(found, c.found);
            EXPECT_EQ(info.group, static_cast<uint32>(B_TRANSLATOR_BITMAP));
        }
    }
}

// A large folder is listed with what the listing learns of its entries on
// other threads: its names come out sorted byte-wise as one sort orders
// them (names alike in their first bytes, names that start others, bytes
// above 0x7f), and a search that passes over the entries known to be no
// images finds what the search alone finds.
TEST(ImageListTest, ListingOfALargeFolderKnowsWhatTheSearchWouldFind)
{
    TempFolder folder;
    std::vector<std::string> paths;
    auto add = [&](const std::string& leaf) {
        paths.push_back(folder / leaf);
        return paths.back();
    };
    const std::vector<uint32> images = {4000, 9001, 16998};
    for (uint32 i = 0; i < 17000; i++) {
        char leaf[32];
        snprintf(leaf, sizeof leaf, "e%05u", i);
        const std::string path = add(leaf);
        if (std::find(images.begin(), images.end(), i) != images.end())
            write_png(path, 2, 2, 0);
        else if (i % 997 == 0)
            mkdir(path.c_str(), 0700);
        else
            write_text(path, i % 101 == 0 ? "not an image" : "");
    }
    const std::string longName(16, 'e');
    for (const std::string& leaf :
         {longName, longName + "0", longName + "\x80", longName.substr(0, 15), longName + "e",
          std::string("e00001\xc3\xa9"), std::string("e0000"), std::string("E")})
        write_text(add(leaf), "");
    write_png(add(longName + "z"), 2, 2, 0);
    symlink((folder / "e04000").c_str(), add("e12000-link").c_str());
    symlink((folder / "e04001").c_str(), add("e12001-link").c_str());
    symlink((folder / "gone").c_str(), add("e12002-link").c_str());
    std::sort(paths.begin(), paths.end());

    entry_ref ref;
    ASSERT_EQ(get_ref_for_path(folder.Path().c_str(), &ref), B_OK);
    std::unique_ptr<TListingHints> hints;
    TNameList names = list_folder_entries(ref, &hints);
    ASSERT_EQ(names.Vector(), paths);
    ASSERT_NE(hints, nullptr);

    BTranslatorRoster roster;
    roster.AddTranslators();
    for (uint32 i = 0; i < paths.size(); i++) {
        translator_info info = {};
        if (hints->KnownNoImage(i)) {
            ASSERT_FALSE(TImageList::IsImage(paths[i], &roster, &info)) << paths[i];
        }
    }
    EXPECT_TRUE(hints->KnownNoImage(0));
    for (uint32 from : {kNoIndex, 0u, 4000u, 9001u, 12000u, 16998u, 17010u}) {
        for (long delta : {+1, -1}) {
            SCOPED_TRACE(testing::Message() << "from " << from << " by " << delta);
            TestList alone(paths, from), hinted(paths, from);
            uint32 found = 99, hintedFound = 98;
            translator_info info = {}, hintedInfo = {};
            const status_t result = alone.GetImageIndex(&found, &roster, &info, delta);
            ASSERT_EQ(hinted.GetImageIndex(&hintedFound, &roster, &hintedInfo, delta, hints.get()),
                      result);
            if (result == B_OK) {
                EXPECT_EQ(hintedFound, found);
                EXPECT_EQ(hintedInfo.type, info.type);
            }
        }
    }
}

TEST_F(NavigationTest, FolderIsSortedByteWiseAndOpensOnItsFirstImage)
{
    write_png(fFolder / "b10.png", 100, 60, 0x00ff00);
    write_png(fFolder / "B2.png", 100, 60, 0xff0000);
    write_png(fFolder / "b2.png", 100, 60, 0x0000ff);
    fHost->Open(fFolder.Path());
    std::vector<std::string> names;
    fHost->Locked([&] { names = fHost->Viewer()->Names(); });
    EXPECT_EQ(names, (std::vector<std::string>{fFolder / "B2.png", fFolder / "b10.png",
                                               fFolder / "b2.png"}));
    EXPECT_EQ(fHost->Title(), "B2.png - Morvalen");
    EXPECT_EQ(Centre(), 0xff0000u);
    fHost->Press(kKeySpace);
    fHost->Sync();
    EXPECT_EQ(fHost->Title(), "b10.png - Morvalen");
    EXPECT_EQ(Centre(), 0x00ff00u);
    EXPECT_EQ(fHost->StatusTexts()[0], "2/3");
}

// The first opening done ahead, while the window comes up, shows what the
// opening itself shows: the same list, image, title and position, also
// when the folder starts with entries that are not images. Work done for
// another entry is dropped and that entry opened as always.
TEST_F(NavigationTest, OpeningDoneAheadShowsWhatOpeningShows)
{
    write_text(fFolder / "0-empty.png", "");
    write_text(fFolder / "1-text.png", "not an image");
    write_png(fFolder / "2.png", 100, 60, 0xff0000);
    write_png(fFolder / "3.png", 100, 60, 0x00ff00);
    const std::vector<std::string> all = {fFolder / "0-empty.png", fFolder / "1-text.png",
                                          fFolder / "2.png", fFolder / "3.png"};
    struct Case {
        std::string ahead, opened, title, position;
        uint32 centre;
    } cases[] = {
        {fFolder.Path(), fFolder.Path(), "2.png - Morvalen", "3/4", 0xff0000},
        {fFolder / "3.png", fFolder / "3.png", "3.png - Morvalen", "4/4", 0x00ff00},
        {fFolder / "3.png", fFolder.Path(), "2.png - Morvalen", "3/4", 0xff0000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ahead + " ahead, " + c.opened + " opened");
        fHost->Locked([] { gPrefs.fEnablePreload = false; });
        TOpeningAhead::Start(c.ahead.c_str());
        fHost->Open(c.opened);
        entry_ref ref;
        get_ref_for_path(c.ahead.c_str(), &ref);
        EXPECT_EQ(TOpeningAhead::Take(ref), nullptr); // taken by the opening
        std::vector<std::string> names;
        fHost->Locked([&] { names = fHost->Viewer()->Names(); });
        EXPECT_EQ(names, all);
        EXPECT_EQ(fHost->Title(), c.title);
        EXPECT_EQ(Centre(), c.centre);
        EXPECT_EQ(fHost->StatusTexts()[0], c.position);
    }
}

// On a screen with a profile of its own, the first image (decoded ahead for
// sRGB, before the display could tell the screen's colours) and the next
// one (from a loader) are shown in the screen's colours.
TEST_F(NavigationTest, OnAScreenWithAProfileTheImagesOpenedAheadAndLoadedAreInItsColours)
{
    const std::vector<uint8> monitor = fixture::monitor_profile();
    const auto converted = fixture::transicc_colours({}, monitor, {{0x33, 0x66, 0x99}});
    ASSERT_EQ(converted.size(), 1u) << "transicc (liblcms2-utils) must be installed";
    write_png(fFolder / "1.png", 100, 60, 0x336699);
    write_png(fFolder / "2.png", 100, 60, 0x336699);
    fHost->Screen().SetScreenProfile(monitor);
    auto expect_converted = [&](uint32 rgb) {
        const int got[3] = {int(rgb >> 16), int(rgb >> 8 & 0xff), int(rgb & 0xff)};
        for (int channel = 0; channel < 3; channel++)
            EXPECT_NEAR(got[channel], converted[0][channel], 1.5) << "channel " << channel;
    };
    TOpeningAhead::Start(fFolder.Path().c_str());
    fHost->Open(fFolder.Path());
    EXPECT_EQ(fHost->Title(), "1.png - Morvalen");
    expect_converted(Centre());
    fHost->Press(kKeySpace);
    fHost->Sync();
    EXPECT_EQ(fHost->Title(), "2.png - Morvalen");
    expect_converted(Centre());
}

// The size of the first image, known ahead so that the window can come up
// at the frame it will have: the image the opening will show, also after
// entries that are not images; nothing for an entry without one.
TEST_F(NavigationTest, TheImageDecodedAheadTellsItsSize)
{
    write_text(fFolder / "0-text.png", "not an image");
    write_png(fFolder / "1.png", 120, 70, 0xff0000);
    write_png(fFolder / "2.png", 30, 40, 0x00ff00);
    TempFolder empty;
    write_text(empty / "only-text.png", "not an image");
    struct Case {
        std::string ahead;
        bool found;
        BRect bounds;
    } cases[] = {
        {fFolder.Path(), true, BRect(0, 0, 119, 69)},
        {fFolder / "2.png", true, BRect(0, 0, 29, 39)},
        {empty.Path(), false, BRect()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ahead);
        TOpeningAhead::Start(c.ahead.c_str());
        BRect bounds;
        // Long enough for any machine: the answer comes when the decoding ends.
        EXPECT_EQ(TOpeningAhead::FirstImageBounds(60000000, &bounds), c.found);
        if (c.found) {
            EXPECT_EQ(bounds, c.bounds);
        }
        TOpeningAhead::Discard();
    }
    BRect untouched(1, 2, 3, 4);
    EXPECT_FALSE(TOpeningAhead::FirstImageBounds(0, &untouched)); // nothing started
    EXPECT_EQ(untouched, BRect(1, 2, 3, 4));
}

TEST_F(NavigationTest, OpeningAFileShowsThatFile)
{
    write_png(fFolder / "a.png", 100, 60, 0xff0000);
    write_png(fFolder / "b.png", 100, 60, 0x00ff00);
    write_png(fFolder / "c.png", 100, 60, 0x0000ff);
    fHost->Open(fFolder / "b.png");
    EXPECT_EQ(fHost->Title(), "b.png - Morvalen");
    EXPECT_EQ(Centre(), 0x00ff00u);
    EXPECT_EQ(fHost->StatusTexts()[0], "2/3");
    // The file goes to the recent-files list, whatever the outcome.
    fHost->Locked([&] {
        ASSERT_EQ(fHost->Window()->fHistory.size(), 1u);
        entry_ref ref;
        EXPECT_EQ(fHost->Window()->fHistory[0].what, kMsgAddHistory);
        ASSERT_EQ(fHost->Window()->fHistory[0].FindRef("refs", &ref), B_OK);
        EXPECT_EQ(ref.name, "b.png");
    });
}

// A file whose name is not UTF-8 (Latin-1, Shift-JIS) is shown with its name
// in the title, each byte that is not UTF-8 as a replacement character.
TEST_F(NavigationTest, ANameThatIsNotUtf8IsTitledWithReplacementCharacters)
{
    const std::string replacement = "\xef\xbf\xbd";
    write_png(fFolder / "a.png", 100, 60, 0xff0000);
    write_png(fFolder / "caf\xe9.png", 100, 60, 0x00ff00);
    write_png(fFolder / "\x82\xa0.png", 100, 60, 0x0000ff);
    fHost->Open(fFolder / "a.png");
    EXPECT_EQ(fHost->Title(), "a.png - Morvalen");
    fHost->Open(fFolder / "caf\xe9.png");
    EXPECT_EQ(Centre(), 0x00ff00u);
    EXPECT_EQ(fHost->Title(), "caf" + replacement + ".png - Morvalen");
    fHost->Open(fFolder / "\x82\xa0.png");
    EXPECT_EQ(Centre(), 0x0000ffu);
    EXPECT_EQ(fHost->Title(), replacement + replacement + ".png - Morvalen");
}

TEST_F(NavigationTest, FolderWhoseFirstEntryIsASubFolderShowsItsFirstImage)
{
    mkdir((fFolder / "0-sub").c_str(), 0700);
    write_text(fFolder / "1-readme.txt", "hello");
    write_png(fFolder / "2.png", 100, 60, 0x00ff00);
    write_png(fFolder / "3.png", 100, 60, 0x0000ff);
    fHost->Open(fFolder.Path());
    EXPECT_EQ(CurrentName(), "2.png");
    EXPECT_EQ(fHost->StatusTexts()[0], "3/4");
    EXPECT_EQ(Centre(), 0x00ff00u);
}

TEST_F(NavigationTest, NonImageKeepsWhatIsShownAndNextSearchesOnFromIt)
{
    write_png(fFolder / "a.png", 100, 60, 0xff0000);
    write_text(fFolder / "b.txt", "not an image");
    write_png(fFolder / "c.png", 100, 60, 0x0000ff);
    fHost->Open(fFolder / "a.png");
    fHost->Open(fFolder / "b.txt");
    EXPECT_EQ(CurrentName(), "a.png") << "the previous image stays current";
    EXPECT_EQ(fHost->Title(), "a.png - Morvalen");
    uint32 index = 0;
    fHost->Locked([&] { index = fHost->Viewer()->Index(); });
    EXPECT_EQ(index, 1u) << "the position stays on the file that failed";
    fHost->Press(kKeySpace);
    fHost->Sync();
    EXPECT_EQ(CurrentName(), "c.png");
}

TEST_F(NavigationTest, EmptyFolderClearsTheViewer)
{
    write_png(fFolder / "a.png", 100, 60, 0xff0000);
    TempFolder empty;
    fHost->Open(fFolder / "a.png");
    fHost->Open(empty.Path());
    EXPECT_EQ(CurrentName(), "");
    EXPECT_EQ(fHost->Title(), "Morvalen");
    EXPECT_EQ(fHost->StatusTexts(), (std::vector<std::string>{"", "", "", ""}));
    EXPECT_EQ(Centre(), 0x000000u) << "the background colour over the whole area";
    fHost->Press(kKeySpace);
    fHost->Press(kKeyEnd);
    fHost->Sync();
    EXPECT_EQ(CurrentName(), "");
}

TEST_F(NavigationTest, EndsAreHardStops)
{
    write_png(fFolder / "a.png", 100, 60, 0xff0000);
    write_png(fFolder / "b.png", 100, 60, 0x00ff00);
    mkdir((fFolder / "z-sub").c_str(), 0700);
    fHost->Open(fFolder / "a.png");
    fHost->Press(kKeyBackspace);
    fHost->Sync();
    EXPECT_EQ(CurrentName(), "a.png");
    // Last with a sub-folder sorted last shows the last image before it.
    fHost->Press(kKeyEnd);
    fHost->Sync();
    EXPECT_EQ(CurrentName(), "b.png");
    fHost->Press(kKeySpace);
    fHost->Sync();
    EXPECT_EQ(CurrentName(), "b.png");
    EXPECT_EQ(fHost->Title(), "b.png - Morvalen");
    fHost->Press(kKeyHome);
    fHost->Sync();
    EXPECT_EQ(CurrentName(), "a.png");
}

TEST_F(NavigationTest, MenuShortcutsAndMessagesMoveLikeTheKeys)
{
    write_png(fFolder / "a.png", 100, 60, 0xff0000);
    write_png(fFolder / "b.png", 100, 60, 0x00ff00);
    write_png(fFolder / "c.png", 100, 60, 0x0000ff);
    fHost->Open(fFolder / "b.png");
    struct Step {
        std::function<void()> act;
        const char* shown;
    } steps[] = {
        {[&] { fHost->Press(kKeyL, B_COMMAND_KEY); }, "c.png"},
        {[&] { fHost->Press(kKeyF, B_COMMAND_KEY); }, "a.png"},
        {[&] { fHost->Post(kMsgDisplayNextImage); }, "b.png"},
        {[&] { fHost->Post(kMsgDisplayLastImage); }, "c.png"},
        {[&] { fHost->Post(kMsgDisplayPrevImage); }, "b.png"},
        {[&] { fHost->Post(kMsgDisplayFirstImage); }, "a.png"},
    };
    for (const Step& step : steps) {
        step.act();
        fHost->Sync();
        EXPECT_EQ(CurrentName(), step.shown);
    }
}

TEST_F(NavigationTest, ReferenceWithoutRefsAndDroppedFiles)
{
    write_png(fFolder / "a.png", 100, 60, 0xff0000);
    write_png(fFolder / "b.png", 100, 60, 0x00ff00);
    fHost->Post(B_REFS_RECEIVED);
    fHost->Sync();
    EXPECT_EQ(CurrentName(), "");
    fHost->Screen().Drop(fHost->Id(), 50, 80, {fFolder / "b.png"}, system_time());
    fHost->Sync();
    EXPECT_EQ(CurrentName(), "b.png");
}

TEST_F(NavigationTest, StatusBarShowsPositionAmongAllEntries)
{
    // Twelve entries of which only some are images; the fifth is one.
    for (int i = 1; i <= 12; i++) {
        char name[16];
        snprintf(name, sizeof name, "%02d.%s", i, i % 2 == 1 ? "png" : "txt");
        if (i % 2 == 1)
            write_png(fFolder / name, 640, 480, 0x808080);
        else
            write_text(fFolder / name, "text");
    }
    fHost->Open(fFolder / "05.png");
    std::vector<std::string> texts = fHost->StatusTexts();
    EXPECT_EQ(texts[0], "5/12");
    EXPECT_FALSE(texts[1].empty()) << "the translator's name of the format";
    EXPECT_EQ(texts[2], "640 x 480");
    EXPECT_EQ(texts[3], "100% x 100%");
}
