// The language-changed notice of a window reaches each view that installed a
// TLanguageChangedFilter exactly once, and the window itself still gets it.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>

#include <AppDefs.h>
#include <Handler.h>
#include <Looper.h>
#include <Message.h>

#include "toolkit/LanguageChangedFilter.h"
#include "tests/support/Watchdog.h"

namespace
{

constexpr uint32 kMsgSentinel = 'sntl';
using test_support::kWatchdog;

// What each handler received, shared between the looper's thread and the test.
struct Journal {
    std::mutex lock;
    std::condition_variable changed;
    std::map<const BHandler*, int> notices; // B_LANGUAGE_CHANGED per handler
    std::map<const BHandler*, int> flagged; // of them, copies with the flag
    int sentinels = 0;

    void Record(const BHandler* handler, BMessage* message)
    {
        std::lock_guard<std::mutex> guard(lock);
        if (message->what == B_LANGUAGE_CHANGED) {
            notices[handler]++;
            bool flag = false;
            if (message->FindBool(kLanguageChangedSendFlag, &flag) == B_OK && flag)
                flagged[handler]++;
        } else if (message->what == kMsgSentinel) {
            sentinels++;
        }
        changed.notify_all();
    }

    template <typename Predicate> bool WaitFor(Predicate done)
    {
        std::unique_lock<std::mutex> guard(lock);
        return changed.wait_for(guard, kWatchdog, [&] { return done(*this); });
    }
};

class RecordingHandler : public BHandler
{
public:
    explicit RecordingHandler(Journal* journal) : fJournal(journal) {}
    void MessageReceived(BMessage* message) override { fJournal->Record(this, message); }

private:
    Journal* fJournal;
};

class RecordingLooper : public BLooper
{
public:
    explicit RecordingLooper(Journal* journal) : BLooper("window"), fJournal(journal) {}
    void MessageReceived(BMessage* message) override { fJournal->Record(this, message); }

private:
    Journal* fJournal;
};

class LanguageChangedFilterTest : public testing::Test
{
protected:
    void SetUp() override
    {
        fLooper = new RecordingLooper(&fJournal);
        fLooper->Lock();
    }

    void TearDown() override
    {
        if (!fLooper->IsLocked())
            fLooper->Lock();
        fLooper->Quit();
    }

    // A handler of the looper with a filter aimed at it, as a view installs.
    RecordingHandler* AddViewWithFilter()
    {
        RecordingHandler* handler = new RecordingHandler(&fJournal);
        fLooper->AddHandler(handler);
        fLooper->AddCommonFilter(new TLanguageChangedFilter(BMessenger(handler)));
        fHandlers.emplace_back(handler);
        return handler;
    }

    void Run()
    {
        fLooper->Run();
        fLooper->Unlock();
    }

    // Waits until the looper has handled everything posted so far.
    void Drain()
    {
        int before;
        {
            std::lock_guard<std::mutex> guard(fJournal.lock);
            before = fJournal.sentinels;
        }
        ASSERT_EQ(fLooper->PostMessage(kMsgSentinel), B_OK);
        ASSERT_TRUE(fJournal.WaitFor([&](Journal& j) { return j.sentinels > before; }));
    }

    Journal fJournal;
    RecordingLooper* fLooper = nullptr;
    std::vector<std::unique_ptr<RecordingHandler>> fHandlers;
};

TEST_F(LanguageChangedFilterTest, EachViewGetsOneFlaggedCopyPerNotice)
{
    RecordingHandler* first = AddViewWithFilter();
    RecordingHandler* second = AddViewWithFilter();
    Run();

    for (int notice = 1; notice <= 2; notice++) {
        ASSERT_EQ(fLooper->PostMessage(B_LANGUAGE_CHANGED), B_OK);
        ASSERT_TRUE(fJournal.WaitFor([&](Journal& j) {
            return j.notices[fLooper] == notice && j.notices[first] == notice &&
                   j.notices[second] == notice;
        })) << "notice "
            << notice << " did not arrive everywhere";
        // Any second forwarding would have been queued before the copies
        // were handled, so it would be handled before this sentinel.
        Drain();
        std::lock_guard<std::mutex> guard(fJournal.lock);
        EXPECT_EQ(fJournal.notices[fLooper], notice);
        EXPECT_EQ(fJournal.flagged[fLooper], 0) << "the window gets the notice itself";
        EXPECT_EQ(fJournal.notices[first], notice);
        EXPECT_EQ(fJournal.flagged[first], notice);
        EXPECT_EQ(fJournal.notices[second], notice);
        EXPECT_EQ(fJournal.flagged[second], notice);
    }
}

TEST_F(LanguageChangedFilterTest, OtherMessagesAreNotForwarded)
{
    RecordingHandler* view = AddViewWithFilter();
    Run();

    ASSERT_EQ(fLooper->PostMessage('abcd'), B_OK);
    ASSERT_EQ(fLooper->PostMessage(B_KEY_DOWN), B_OK);
    Drain();
    std::lock_guard<std::mutex> guard(fJournal.lock);
    EXPECT_EQ(fJournal.notices[view], 0);
}

// A notice that already carries the flag (a forwarded copy sent on to
// another window) is dispatched but not forwarded again.
TEST_F(LanguageChangedFilterTest, FlaggedNoticeIsNotForwarded)
{
    RecordingHandler* view = AddViewWithFilter();
    Run();

    BMessage copy(B_LANGUAGE_CHANGED);
    copy.AddBool(kLanguageChangedSendFlag, true);
    ASSERT_EQ(fLooper->PostMessage(&copy), B_OK);
    Drain();
    std::lock_guard<std::mutex> guard(fJournal.lock);
    EXPECT_EQ(fJournal.notices[fLooper], 1);
    EXPECT_EQ(fJournal.notices[view], 0);
}

// A view that has left its window leaves its filter behind; the notices it
// would get are dropped, and the other views still get theirs.
TEST_F(LanguageChangedFilterTest, NoticeForAViewThatIsGoneIsDropped)
{
    RecordingHandler* gone = AddViewWithFilter();
    RecordingHandler* staying = AddViewWithFilter();
    fLooper->RemoveHandler(gone);
    fHandlers.front().reset();
    Run();

    ASSERT_EQ(fLooper->PostMessage(B_LANGUAGE_CHANGED), B_OK);
    ASSERT_TRUE(fJournal.WaitFor([&](Journal& j) { return j.notices[staying] == 1; }));
    Drain();
    std::lock_guard<std::mutex> guard(fJournal.lock);
    EXPECT_EQ(fJournal.notices[fLooper], 1);
    EXPECT_EQ(fJournal.notices[staying], 1);
    EXPECT_EQ(fJournal.notices.count(gone), 0u);
}

} // namespace
