// Pre-loading: the two cache slots, the loader threads, waiting for a loader,
// the pre-load preference, deferred starts while a stepping key is held,
// stale key repeats after a slow load, and loaders outliving their viewer.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>

#include <sys/stat.h>

#include <AppDefs.h>
#include <EntryRef.h>
#include <MessageFilter.h>
#include <MessageQueue.h>
#include <SystemTimeControl.h>
#include <Window.h>

#include "ViewerTestSupport.h"
#include "tests/support/HeldOpen.h"
#include "app/Common.h"
#include "app/Image.h"

using namespace viewer_test;

namespace
{

// Counts the messages of one code that reach the window, and lets them on.
class CountingFilter : public BMessageFilter
{
public:
    CountingFilter(uint32 what, std::shared_ptr<std::atomic<int32>> count)
        : BMessageFilter(what), fCount(std::move(count))
    {
    }
    filter_result Filter(BMessage*, BHandler**) override
    {
        (*fCount)++;
        return B_DISPATCH_MESSAGE;
    }

private:
    std::shared_ptr<std::atomic<int32>> fCount;
};

class LoadingTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        fHost = std::make_unique<Host>();
        fHost->Locked([] {
            gPrefs.fEnablePreload = true;
            gPrefs.fDisplayOption = kDispOptDontFit;
        });
    }

    void TearDown() override
    {
        fHost.reset();
        set_system_time_offset(0);
    }

    void Images(std::initializer_list<const char*> names)
    {
        uint32 colour = 0x102030;
        for (const char* name : names) {
            write_png(fFolder / name, 120, 80, colour);
            colour += 0x203040;
        }
    }

    static std::string Leaf(const TImage* image)
    {
        if (image == nullptr)
            return "";
        std::string name = image->FileName();
        return name.substr(name.rfind('/') + 1);
    }

    // Leaf names of the current image and of the two slots.
    struct Cache {
        std::string current, slot0, slot1;
        TImage *currentImage, *slot0Image, *slot1Image;
    };
    Cache Look()
    {
        Cache cache = {};
        fHost->Locked([&] {
            TMorvalenView* viewer = fHost->Viewer();
            cache.currentImage = viewer->CurrentImage();
            cache.slot0Image = viewer->CacheSlot(0);
            cache.slot1Image = viewer->CacheSlot(1);
            cache.current = Leaf(cache.currentImage);
            cache.slot0 = Leaf(cache.slot0Image);
            cache.slot1 = Leaf(cache.slot1Image);
        });
        return cache;
    }

    void Advance(bigtime_t microseconds)
    {
        set_system_time_offset(system_time_offset() + microseconds);
    }

    // A PNG file cut after its header: identified, but without a row.
    void Broken(const char* name)
    {
        const std::filesystem::path path = fFolder / name;
        write_noise_png(path, 200, 200);
        std::filesystem::resize_file(path, 40);
    }

    std::string CommentText()
    {
        std::string text;
        fHost->Locked([&] {
            if (TImage* image = fHost->Viewer()->CurrentImage())
                text = image->Comment()->Text();
        });
        return text;
    }

    TempFolder fFolder;
    std::unique_ptr<Host> fHost;
};

// Whether the comment box says that the file cannot be read (in whatever
// language the catalogue gives): it names the file, and it is not the
// progress message.
bool says_cannot_read(const std::string& text, const std::string& leaf)
{
    return text.find(leaf) != std::string::npos && text != "Just a moment...";
}

} // namespace

TEST_F(LoadingTest, AFileThatCannotBeDecodedIsReportedAndSteppedOver)
{
    // b.png is cut short: it is identified, but no picture comes of it. The
    // previous picture stays, the comment box says which file cannot be
    // read, and the next move goes on past it.
    for (bool preload : {false, true}) {
        SCOPED_TRACE(preload ? "pre-loaded" : "decoded on the window's thread");
        fHost->Locked([&] { gPrefs.fEnablePreload = preload; });
        Images({"a.png"});
        Broken("b.png");
        Images({"c.png"});
        fHost->Open(fFolder / "a.png");
        fHost->Sync();
        ASSERT_TRUE(fHost->WaitFor([&] { return fHost->Viewer()->CountLoadThreads() == 0; }));
        fHost->Post(kMsgDisplayNextImage);
        fHost->Sync();
        ASSERT_TRUE(fHost->WaitFor([&] { return fHost->Viewer()->WaitingThread() == 0; }));
        fHost->Sync();
        EXPECT_EQ(Leaf(Look().currentImage), "a.png");
        EXPECT_EQ(fHost->Title(), "a.png - Morvalen");
        EXPECT_TRUE(says_cannot_read(CommentText(), "b.png")) << CommentText();

        fHost->Post(kMsgDisplayNextImage);
        fHost->Sync();
        ASSERT_TRUE(fHost->WaitFor([&] { return fHost->Viewer()->WaitingThread() == 0; }));
        fHost->Sync();
        EXPECT_EQ(Leaf(Look().currentImage), "c.png");
        EXPECT_EQ(CommentText(), "");
    }
}

TEST_F(LoadingTest, APictureCutShortShowsWhatWasDecoded)
{
    Images({"a.png"});
    const std::filesystem::path b = fFolder / "b.png";
    write_png(b, 200, 200, 0x00ff00);
    write_noise_png(fFolder / "c.png", 300, 300);
    std::filesystem::resize_file(fFolder / "c.png",
                                 std::filesystem::file_size(fFolder / "c.png") / 2);
    fHost->Open(fFolder / "c.png");
    fHost->Sync();
    EXPECT_EQ(fHost->Title(), "c.png - Morvalen");
    EXPECT_EQ(fHost->StatusTexts()[2], "300 x 300");
    EXPECT_EQ(CommentText(), "");
}

TEST_F(LoadingTest, AWaitForALoaderThatFailsKeepsThePicture)
{
    // The loader is still at b.png when Next asks for it; the file is
    // damaged near its end, so that it fails late.
    write_png(fFolder / "a.png", 120, 80, 0x102030);
    const std::filesystem::path b = fFolder / "b.png";
    write_noise_png(b, 1600, 1600);
    {
        std::fstream file(b, std::ios::in | std::ios::out | std::ios::binary);
        file.seekp(static_cast<std::streamoff>(std::filesystem::file_size(b) - 200));
        file.put('\x5a');
    }
    Images({"c.png"});
    // The loader's reading of b.png is held at its opening until the checks
    // below are done: on a busy machine it could otherwise finish first.
    test_support::HeldOpen held(fFolder / "b.png");
    ASSERT_TRUE(held.IsHeld());
    const BMessage open = RefsMessage(fFolder / "a.png");
    fHost->Locked([&] {
        fHost->Post(open);
        fHost->Post(kMsgDisplayNextImage);
    });
    fHost->PauseAfterQueued();
    const bool waited = fHost->Viewer()->WaitingThread() != 0;
    held.Release();
    fHost->Resume();
    ASSERT_TRUE(waited) << "the decoding of b had already ended";
    ASSERT_TRUE(fHost->WaitFor([&] { return fHost->Viewer()->WaitingThread() == 0; }));
    fHost->Sync();
    EXPECT_EQ(Leaf(Look().currentImage), "a.png") << "the view is not emptied";
    EXPECT_TRUE(says_cannot_read(CommentText(), "b.png")) << CommentText();
    fHost->Post(kMsgDisplayNextImage);
    fHost->Sync();
    ASSERT_TRUE(fHost->WaitFor([&] { return Leaf(Look().currentImage) == "c.png"; }));
}

TEST_F(LoadingTest, NextNextPreviousAreServedFromTheSlots)
{
    Images({"a.png", "b.png", "c.png", "d.png"});
    fHost->Open(fFolder / "a.png");
    ASSERT_TRUE(fHost->WaitForLoaders());
    Cache start = Look();
    EXPECT_EQ(start.current, "a.png");
    ASSERT_EQ(start.slot1, "b.png") << "the successor is pre-loaded";
    EXPECT_EQ(start.slot1Image->PrevImageFileName(), fFolder / "a.png");

    fHost->Press(kKeySpace);
    fHost->Sync();
    Cache first = Look();
    EXPECT_EQ(first.currentImage, start.slot1Image) << "taken from slot 1, not decoded again";
    EXPECT_EQ(first.slot0Image, start.currentImage) << "the image left goes to slot 0";
    EXPECT_EQ(fHost->Title(), "b.png - Morvalen");
    ASSERT_TRUE(fHost->WaitForLoaders());
    Cache loaded = Look();
    ASSERT_EQ(loaded.slot1, "c.png");

    fHost->Press(kKeySpace);
    fHost->Sync();
    Cache second = Look();
    EXPECT_EQ(second.currentImage, loaded.slot1Image);
    EXPECT_EQ(second.slot0Image, first.currentImage);
    ASSERT_TRUE(fHost->WaitForLoaders());

    fHost->Press(kKeyBackspace);
    fHost->Sync();
    Cache back = Look();
    EXPECT_EQ(back.currentImage, first.currentImage) << "b comes back from slot 0";
    EXPECT_EQ(fHost->Title(), "b.png - Morvalen");
    EXPECT_EQ(fHost->StatusTexts()[0], "2/4");
    ASSERT_TRUE(fHost->WaitForLoaders());
    EXPECT_EQ(Look().slot0, "a.png") << "the backward loader fetched the predecessor";
}

TEST_F(LoadingTest, NextWhileTheLoaderRunsWaitsWithTheProgressText)
{
    write_png(fFolder / "a.png", 120, 80, 0x102030);
    write_noise_png(fFolder / "b.png", 1600, 1600);
    Images({"c.png"});
    // The loader's reading of b.png is held at its opening until the checks
    // below are done: on a busy machine it could otherwise finish and end
    // before the test looks at it.
    test_support::HeldOpen held(fFolder / "b.png");
    ASSERT_TRUE(held.IsHeld());
    const BMessage open = RefsMessage(fFolder / "a.png");
    // Queued together: the second Next comes while the viewer waits.
    fHost->Locked([&] {
        fHost->Post(open);
        fHost->Post(kMsgDisplayNextImage);
        fHost->Post(kMsgDisplayNextImage);
    });
    fHost->PauseAfterQueued();
    TMorvalenView* viewer = fHost->Viewer();
    const thread_id waiting = viewer->WaitingThread();
    ASSERT_NE(waiting, 0) << "the decoding of b had already ended";
    EXPECT_EQ(Leaf(viewer->CurrentImage()), "a.png") << "a stays shown meanwhile";
    EXPECT_EQ(viewer->CurrentImage()->Comment()->Text(), "Just a moment...");
    EXPECT_NE(viewer->CurrentImage()->Comment()->Image(), nullptr);
    thread_info info = {};
    ASSERT_EQ(get_thread_info(waiting, &info), B_OK);
    EXPECT_EQ(info.priority, kAwaitedLoaderPriority);
    // The loader names itself after the file as it starts; it decodes long
    // after that, and cannot report before the window goes on.
    std::string name;
    test_support::WaitUntil([&] {
        if (get_thread_info(waiting, &info) == B_OK)
            name = info.name;
        return name == "LoadThread_b.png";
    });
    EXPECT_EQ(name, "LoadThread_b.png");
    held.Release();
    fHost->Resume();

    ASSERT_TRUE(fHost->WaitFor([&] { return fHost->Viewer()->WaitingThread() == 0; }));
    fHost->Sync();
    Cache cache = Look();
    EXPECT_EQ(cache.current, "b.png") << "the second Next was ignored";
    EXPECT_EQ(cache.slot0, "a.png");
    EXPECT_EQ(fHost->Title(), "b.png - Morvalen");
    EXPECT_EQ(fHost->StatusTexts()[2], "1600 x 1600");
}

// A loader starts below the window's thread; once the window has done what
// was queued with its start, it decodes at the window's own priority.
TEST_F(LoadingTest, ALoaderRisesOnceTheWindowHasNothingElseToDo)
{
    write_png(fFolder / "a.png", 120, 80, 0x102030);
    write_noise_png(fFolder / "b.png", 1600, 1600);
    Images({"c.png"});
    const BMessage open = RefsMessage(fFolder / "a.png");
    fHost->Locked([&] { fHost->Post(open); });
    fHost->PauseAfterQueued();
    TMorvalenView* viewer = fHost->Viewer();
    ASSERT_EQ(viewer->CountLoadThreads(), 1) << "the decoding of b had already ended";
    const thread_id loader = viewer->LoadThreadID(0);
    thread_info info = {};
    ASSERT_EQ(get_thread_info(loader, &info), B_OK);
    EXPECT_EQ(info.priority, kLoaderPriority);
    fHost->Resume();
    fHost->Sync();
    bool running = false;
    fHost->Locked([&] { running = viewer->CountLoadThreads() == 1; });
    ASSERT_TRUE(running) << "the decoding of b had already ended";
    ASSERT_EQ(get_thread_info(loader, &info), B_OK);
    EXPECT_EQ(info.priority, kIdleWindowLoaderPriority);
    ASSERT_TRUE(fHost->WaitForLoaders());
    EXPECT_EQ(Look().slot1, "b.png");
}

TEST_F(LoadingTest, DecodingOnTheWindowsThreadLowersTheNewestLoader)
{
    write_png(fFolder / "a.png", 120, 80, 0x102030);
    write_noise_png(fFolder / "b.png", 1600, 1600);
    Images({"c.png"});
    // The loader's reading of b.png is held at its opening until the checks
    // below are done: on a busy machine it could otherwise finish first.
    test_support::HeldOpen held(fFolder / "b.png");
    ASSERT_TRUE(held.IsHeld());
    const BMessage open = RefsMessage(fFolder / "a.png");
    fHost->Locked([&] {
        fHost->Post(open);                 // starts the loader of b
        fHost->Post(kMsgDisplayLastImage); // decodes c itself
    });
    fHost->PauseAfterQueued();
    TMorvalenView* viewer = fHost->Viewer();
    ASSERT_EQ(viewer->CountLoadThreads(), 1) << "the decoding of b had already ended";
    thread_info info = {};
    ASSERT_EQ(get_thread_info(viewer->LoadThreadID(0), &info), B_OK);
    EXPECT_EQ(info.priority, kSuspendedLoaderPriority);
    EXPECT_EQ(Leaf(viewer->CurrentImage()), "c.png");
    held.Release();
    fHost->Resume();
    ASSERT_TRUE(fHost->WaitForLoaders());
    EXPECT_EQ(Look().current, "c.png") << "b, arriving late, does not become current";
}

TEST_F(LoadingTest, WithPreloadOffNothingIsLoadedAhead)
{
    fHost->Locked([] { gPrefs.fEnablePreload = false; });
    Images({"a.png", "b.png", "c.png"});
    fHost->Open(fFolder / "a.png");
    for (int i = 0; i < 2; i++) {
        EXPECT_EQ(fHost->Viewer()->CountLoadThreads(), 0);
        fHost->Press(kKeySpace);
        fHost->Sync();
    }
    fHost->Press(kKeyBackspace);
    fHost->Sync();
    Cache cache = Look();
    // b was found in slot 0 (kept by the synchronous load of c); c, the
    // image left, went into the other slot.
    EXPECT_EQ(cache.current, "b.png");
    EXPECT_EQ(cache.slot0, "");
    EXPECT_EQ(cache.slot1, "c.png");
    EXPECT_EQ(fHost->Viewer()->CountLoadThreads(), 0);
}

TEST_F(LoadingTest, SwitchingPreloadOffEmptiesTheSlotsAndOnStartsALoader)
{
    Images({"a.png", "b.png", "c.png"});
    fHost->Open(fFolder / "b.png");
    ASSERT_TRUE(fHost->WaitForLoaders());
    fHost->Press(kKeySpace);
    fHost->Sync();
    ASSERT_TRUE(fHost->WaitForLoaders());
    EXPECT_EQ(Look().slot0, "b.png");
    fHost->Locked([] { gPrefs.fEnablePreload = false; });
    fHost->Post(kMsgPrefEnablePreloadChanged);
    fHost->Sync();
    Cache off = Look();
    EXPECT_EQ(off.slot0, "");
    EXPECT_EQ(off.slot1, "");
    EXPECT_EQ(off.current, "c.png");

    // On again at the last image: the forward start fails, the backward one runs.
    fHost->Locked([] { gPrefs.fEnablePreload = true; });
    fHost->Post(kMsgPrefEnablePreloadChanged);
    ASSERT_TRUE(fHost->WaitForLoaders());
    Cache on = Look();
    EXPECT_EQ(on.slot0, "b.png");
    EXPECT_EQ(on.slot0Image->NextImageFileName(), fFolder / "c.png");
}

TEST_F(LoadingTest, LoaderStepsOverASubFolderIntoSlotOne)
{
    Images({"a.png", "c.png"});
    mkdir((fFolder / "b-sub").c_str(), 0700);
    fHost->Open(fFolder / "a.png");
    ASSERT_TRUE(fHost->WaitForLoaders());
    Cache cache = Look();
    ASSERT_EQ(cache.slot1, "c.png");
    fHost->Press(kKeySpace);
    fHost->Sync();
    EXPECT_EQ(Look().currentImage, cache.slot1Image);
    EXPECT_EQ(fHost->StatusTexts()[0], "3/3");
}

TEST_F(LoadingTest, OpeningTheLastImageStartsTheBackwardLoader)
{
    Images({"a.png", "b.png", "c.png"});
    fHost->Open(fFolder / "c.png");
    ASSERT_TRUE(fHost->WaitForLoaders());
    Cache cache = Look();
    EXPECT_EQ(cache.slot0, "b.png");
    EXPECT_EQ(cache.slot1, "");
}

TEST_F(LoadingTest, LoadsWaitWhileASteppingKeyIsHeld)
{
    Images({"a.png", "b.png", "c.png"});
    auto launches = std::make_shared<std::atomic<int32>>(0);
    fHost->Locked([&] {
        fHost->Window()->AddCommonFilter(new CountingFilter(kMsgLaunchLoadThread, launches));
    });
    fHost->Screen().Hold(kKeySpace);
    fHost->Open(fFolder / "a.png");
    EXPECT_EQ(fHost->Viewer()->CountLoadThreads(), 0);
    EXPECT_EQ(launches->load(), 0);

    // 0.1 s later the key is still down: the start waits again.
    Advance(150000);
    ASSERT_TRUE(fHost->WaitFor([&] { return launches->load() >= 1; }));
    fHost->Sync();
    EXPECT_EQ(Look().slot1, "");
    EXPECT_EQ(fHost->Viewer()->CountLoadThreads(), 0);

    // Released: the next retry starts the loader.
    fHost->Screen().Release(kKeySpace);
    Advance(150000);
    ASSERT_TRUE(fHost->WaitFor([&] { return launches->load() >= 2; }));
    ASSERT_TRUE(fHost->WaitForLoaders());
    EXPECT_EQ(Look().slot1, "b.png");
}

TEST_F(LoadingTest, RepeatsQueuedDuringASlowLoadAreDropped)
{
    fHost->Locked([] { gPrefs.fEnablePreload = false; });
    Images({"a.png", "b.png", "c.png", "d.png", "e.png"});
    fHost->Open(fFolder / "a.png");
    // Space with its repeats and a wheel turn, all generated before the first
    // press has been handled: the load of b ends after all of them.
    fHost->Locked([&] {
        fHost->KeyDown(kKeySpace);
        for (int32 repeat = 1; repeat <= 3; repeat++)
            fHost->KeyDown(kKeySpace, repeat);
        fHost->Wheel(1);
    });
    fHost->KeyUp(kKeySpace);
    fHost->Sync();
    EXPECT_EQ(Look().current, "b.png");
    // A press made after the image is shown is not stale.
    fHost->Press(kKeySpace);
    fHost->Sync();
    EXPECT_EQ(Look().current, "c.png");
}

TEST_F(LoadingTest, LoadersRunningWhenTheViewerGoesDeliverNothing)
{
    write_png(fFolder / "a.png", 120, 80, 0x102030);
    write_noise_png(fFolder / "b.png", 1200, 1200);
    fHost->Open(fFolder / "a.png");
    EXPECT_EQ(fHost->Viewer()->CountLoadThreads(), 1);
    // The window and its viewer go while b is decoded; the loader is waited
    // for, and its image is freed: the sanitizer runs check.
    fHost.reset();
}

TEST_F(LoadingTest, TheWindowEndsWithoutWaitingForALoaderToFinishItsPicture)
{
    write_png(fFolder / "a.png", 120, 80, 0x102030);
    write_noise_png(fFolder / "b.png", 300, 300);
    // The loader's reading of b.png is held at its opening until the test
    // lets it go: the window surely ends while the loader is still at it.
    test_support::HeldOpen held(fFolder / "b.png");
    ASSERT_TRUE(held.IsHeld());
    fHost->Open(fFolder / "a.png");
    ASSERT_EQ(fHost->Viewer()->CountLoadThreads(), 1);
    const thread_id loader = fHost->Viewer()->LoadThreadID(0);
    ASSERT_TRUE(test_support::WaitUntil([&] { return held.Waiting() > 0; }));
    // The loader names itself after the file as it starts reading it: the
    // one waiting is the loader.
    thread_info info = {};
    ASSERT_EQ(get_thread_info(loader, &info), B_OK);
    EXPECT_EQ(std::string(info.name), "LoadThread_b.png");
    fHost.reset();
    EXPECT_EQ(get_thread_info(loader, &info), B_OK)
        << "the window waited until the picture was decoded";
    // Let go, it decodes the picture and ends on its own, freeing what it
    // made (the sanitizers check).
    held.Release();
    EXPECT_TRUE(test_support::WaitUntil([&] { return get_thread_info(loader, &info) != B_OK; }));
}

TEST_F(LoadingTest, ReportQueuedWhenTheViewerLeavesIsFreed)
{
    write_png(fFolder / "a.png", 120, 80, 0x102030);
    write_png(fFolder / "b.png", 120, 80, 0x405060);
    const BMessage open = RefsMessage(fFolder / "a.png");
    fHost->Post(open);
    // On the window's thread, after the opening: wait until the loader has
    // sent its image (it lies in the queue behind this), then take the
    // viewer out of the window and delete it. The report must not be left
    // to be dropped with the image in it.
    fHost->RunOnWindowThread([&] {
        TMorvalenView* viewer = fHost->Viewer();
        ASSERT_EQ(viewer->CountLoadThreads(), 1);
        test_support::WaitUntil([&] {
            return fHost->Window()->MessageQueue()->FindMessage(kMsgImageLoaded) != nullptr;
        });
        ASSERT_NE(fHost->Window()->MessageQueue()->FindMessage(kMsgImageLoaded), nullptr);
        fHost->Window()->RemoveChild(viewer);
        delete viewer;
        EXPECT_EQ(fHost->Window()->MessageQueue()->FindMessage(kMsgImageLoaded), nullptr);
    });
    fHost.reset();
}

TEST_F(LoadingTest, ReportQueuedWhenTheWindowQuitsIsFreed)
{
    write_png(fFolder / "a.png", 120, 80, 0x102030);
    write_noise_png(fFolder / "b.png", 1200, 1200);
    fHost->Open(fFolder / "a.png");
    // Held here, the window cannot take the loader's report: it is still
    // queued when the window quits (from this thread, as a program's end
    // quits its windows), and its image must not go with the queue. The
    // sanitizer runs check.
    ASSERT_TRUE(fHost->Window()->Lock());
    EXPECT_TRUE(test_support::WaitUntil(
        [&] { return fHost->Window()->MessageQueue()->FindMessage(kMsgImageLoaded) != nullptr; }));
    fHost.reset();
}

TEST_F(LoadingTest, OpeningAFolderWhileWaitingEndsTheWait)
{
    write_png(fFolder / "a.png", 120, 80, 0x102030);
    write_noise_png(fFolder / "b.png", 1600, 1600);
    TempFolder other;
    write_png(other / "x.png", 120, 80, 0x405060);
    entry_ref first, second;
    ASSERT_EQ(get_ref_for_path((fFolder / "a.png").c_str(), &first), B_OK);
    ASSERT_EQ(get_ref_for_path((other / "x.png").c_str(), &second), B_OK);
    BMessage openFirst(B_REFS_RECEIVED), openSecond(B_REFS_RECEIVED);
    openFirst.AddRef("refs", &first);
    openSecond.AddRef("refs", &second);
    fHost->Locked([&] {
        fHost->Post(openFirst);
        fHost->Post(kMsgDisplayNextImage); // waits for b
        fHost->Post(openSecond);
    });
    ASSERT_TRUE(fHost->WaitForLoaders());
    // b arrives for a list that is gone: it must not become current with its
    // old position in the new list.
    EXPECT_EQ(Look().current, "x.png");
    EXPECT_EQ(fHost->Title(), "x.png - Morvalen");
    EXPECT_EQ(fHost->StatusTexts()[0], "1/1");
    fHost->Press(kKeySpace);
    fHost->Sync();
    EXPECT_EQ(Look().current, "x.png");
}

TEST_F(LoadingTest, SlotTakenAfterTheFolderChangedShowsItsOwnPosition)
{
    Images({"a.png", "c.png", "d.png"});
    fHost->Open(fFolder / "a.png");
    ASSERT_TRUE(fHost->WaitForLoaders());
    ASSERT_EQ(Look().slot1, "c.png");
    // An entry appears before c; the folder is opened again on a.
    write_text(fFolder / "b.txt", "notes");
    fHost->Open(fFolder / "a.png");
    ASSERT_TRUE(fHost->WaitForLoaders());
    fHost->Press(kKeySpace);
    fHost->Sync();
    EXPECT_EQ(Look().current, "c.png");
    EXPECT_EQ(fHost->Title(), "c.png - Morvalen");
    EXPECT_EQ(fHost->StatusTexts()[0], "3/4");
}

// A loader reads the neighbour's comment with its picture, with the comment
// settings of the moment; showing the image uses that text unless the
// settings changed since.
TEST_F(LoadingTest, APreloadedImageComesWithItsCommentAndNewSettingsReadItAgain)
{
    Images({"a.png", "b.png", "c.png"});
    write_text(fFolder / "b.txt", "caption of b");
    write_text(fFolder / "c.txt", "caption of c");
    // The current image's comment text, and whether its box is drawn.
    auto shown = [&] {
        std::pair<std::string, bool> comment;
        fHost->Locked([&] {
            TComment* current = fHost->Viewer()->CurrentImage()->Comment();
            comment = {current->Text(), current->Image() != nullptr};
        });
        return comment;
    };
    fHost->Open(fFolder / "a.png");
    ASSERT_TRUE(fHost->WaitForLoaders());
    ASSERT_EQ(Look().slot1, "b.png");
    std::filesystem::remove(fFolder / "b.txt"); // read already
    fHost->Press(kKeySpace);
    fHost->Sync();
    ASSERT_EQ(Look().current, "b.png");
    EXPECT_EQ(shown(), std::make_pair(std::string("caption of b"), true));

    ASSERT_TRUE(fHost->WaitForLoaders());
    ASSERT_EQ(Look().slot1, "c.png");
    fHost->Locked([&] { gPrefs.fEnableComment = false; });
    fHost->Post(kMsgPrefEnableCommentChanged);
    fHost->Press(kKeySpace);
    fHost->Sync();
    ASSERT_EQ(Look().current, "c.png");
    EXPECT_EQ(shown(), std::make_pair(std::string(), false));
}

// The question's answers: Enter presses the last button ("Yes"); the
// buttons also answer to their accelerator letters N and Y.
struct ForgetAnswer {
    const char* name;
    uint8 key;
    bool forgets;
};

class ForgetQuestionTest : public LoadingTest, public ::testing::WithParamInterface<ForgetAnswer>
{
};

TEST_P(ForgetQuestionTest, ControlHeldOnARecentFileAsksToForgetItInstead)
{
    Images({"a.png"});
    const BMessage open = RefsMessage(fFolder / "a.png");
    fHost->Screen().HoldModifiers(B_CONTROL_KEY);
    fHost->Post(open);
    display::WindowId alert = display::kNoWindow;
    test_support::WaitUntil([&] {
        alert = fHost->Screen().FindWindow("* Morvalen *");
        return alert != display::kNoWindow && fHost->Screen().State(alert).shown;
    });
    if (!fHost->Screen().State(alert).shown)
        alert = display::kNoWindow;
    ASSERT_NE(alert, display::kNoWindow) << "no question was asked";
    fHost->Screen().ReleaseModifiers(B_CONTROL_KEY);
    const uint8 key = GetParam().key;
    fHost->Screen().KeyDown(alert, key, system_time(), 0, 0);
    fHost->Screen().KeyUp(alert, key, system_time(), 0);
    ASSERT_TRUE(test_support::WaitUntil([&] { return !fHost->Screen().State(alert).shown; }));
    fHost->Sync();
    EXPECT_EQ(Look().current, "") << "nothing is opened";
    fHost->Locked([&] {
        if (GetParam().forgets) {
            ASSERT_EQ(fHost->Window()->fHistory.size(), 1u);
            EXPECT_EQ(fHost->Window()->fHistory[0].what, kMsgRemoveHistory);
        } else {
            EXPECT_TRUE(fHost->Window()->fHistory.empty());
        }
    });
}

INSTANTIATE_TEST_SUITE_P(Answers, ForgetQuestionTest,
                         ::testing::Values(ForgetAnswer{"Enter", kKeyEnter, true},
                                           ForgetAnswer{"LetterY", kKeyY, true},
                                           ForgetAnswer{"LetterN", kKeyN, false}),
                         [](const auto& testCase) { return std::string(testCase.param.name); });
