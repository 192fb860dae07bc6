#include "toolkit/Thread.h"

#include "tests/support/Watchdog.h"

#include <atomic>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace
{

// What a test learns of a thread object after it may be gone.
struct Trace {
    std::atomic<bool> ran{false};
    std::atomic<bool> bodyReturned{false};
    std::atomic<bool> destroyed{false};
    std::atomic<bool> destroyedAfterBody{false};
    std::atomic<status_t> blockResult{1};
};

enum class Body {
    kReturnValue,    // returns 42 at once
    kLoopUntilAsked, // loops on the terminate flag, growing a member
    kSnoozeForever,  // blocks in snooze, then uses its member
    kReadPort,       // blocks on an empty port, then uses its member
    kSuspendItself,  // suspends itself, then returns 7
};

class TestThread : public TThread
{
public:
    TestThread(Trace& trace, Body body, const char* name = "test thread",
               int32 priority = B_NORMAL_PRIORITY)
        : TThread(name, priority), fTrace(trace), fBody(body)
    {
    }

    ~TestThread() override
    {
        fTrace.destroyedAfterBody = fTrace.bodyReturned || !fTrace.ran;
        fTrace.destroyed = true;
        fSamples.clear();
    }

    int32 Execute() override
    {
        fTrace.ran = true;
        int32 result = 0;
        switch (fBody) {
        case Body::kReturnValue:
            result = 42;
            break;
        case Body::kLoopUntilAsked:
            while (!fTerminateRequested) {
                fSamples.push_back(system_time());
                snooze(500); // the body's own pace, not a wait for another thread
            }
            break;
        case Body::kSnoozeForever:
            fTrace.blockResult = snooze(B_INFINITE_TIMEOUT);
            break;
        case Body::kReadPort: {
            port_id port = create_port(1, nullptr);
            int32 code;
            fTrace.blockResult = status_t(read_port(port, &code, nullptr, 0));
            delete_port(port);
            break;
        }
        case Body::kSuspendItself:
            Suspend();
            result = 7;
            break;
        }
        // Whatever woke the body, it still uses its object afterwards.
        fSamples.assign(1000, 1);
        fTrace.bodyReturned = true;
        return result;
    }

private:
    Trace& fTrace;
    Body fBody;
    std::vector<bigtime_t> fSamples;
};

thread_state state_of(thread_id thread)
{
    thread_info info;
    return get_thread_info(thread, &info) == B_OK ? info.state : thread_state(0);
}

} // namespace

TEST(TThread, StartsSuspendedAndRunsOnlyAfterResume)
{
    Watchdog watchdog("resume");
    Trace trace;
    auto* thread = new TestThread(trace, Body::kReturnValue);
    EXPECT_GT(thread->ThreadID(), 0);
    EXPECT_TRUE(thread->IsSuspended());
    EXPECT_FALSE(thread->IsTerminated());
    // Nothing to wait for: the body must not run, so the test gives it time
    // to show that it does not.
    snooze(10000);
    EXPECT_FALSE(trace.ran);

    thread->Resume();
    int32 status = 0;
    thread->Wait(&status);
    EXPECT_EQ(status, 42);
    EXPECT_TRUE(trace.ran);
    EXPECT_TRUE(thread->IsTerminated());
    EXPECT_FALSE(thread->IsSuspended());
    delete thread;
    EXPECT_TRUE(trace.destroyed);
}

TEST(TThread, WaitWithoutAStatusWaitsAndDiscardsIt)
{
    Watchdog watchdog("wait null");
    Trace trace;
    auto* thread = new TestThread(trace, Body::kReturnValue);
    thread->Resume();
    thread->Wait(nullptr);
    EXPECT_TRUE(trace.bodyReturned);
    EXPECT_TRUE(thread->IsTerminated());
    delete thread;
}

TEST(TThread, TerminateOnlyAsksAndIsTerminatedWaitsForTheBody)
{
    Watchdog watchdog("terminate");
    Trace trace;
    auto* thread = new TestThread(trace, Body::kLoopUntilAsked);
    thread->Resume();
    EXPECT_TRUE(test_support::WaitUntil([&] { return trace.ran.load(); }));
    EXPECT_EQ(thread->Terminate(), B_OK);
    // The request alone does not make the thread finished.
    if (!trace.bodyReturned) {
        EXPECT_FALSE(thread->IsTerminated());
    }
    thread->Wait(nullptr);
    EXPECT_TRUE(thread->IsTerminated());
    delete thread;
}

TEST(TThread, AutoDeleteFreesTheObjectWhenTheBodyReturns)
{
    Watchdog watchdog("auto delete");
    Trace trace;
    auto* thread = new TestThread(trace, Body::kReturnValue);
    EXPECT_EQ(thread->SetAutoDelete(true), B_OK);
    thread_id id = thread->ThreadID();
    thread->Resume();
    // The object is not touched any more; the kernel still knows the thread.
    status_t status = 0;
    ASSERT_EQ(wait_for_thread(id, &status), B_OK);
    EXPECT_EQ(status, 42);
    EXPECT_TRUE(trace.destroyed);
    EXPECT_TRUE(trace.destroyedAfterBody);
}

TEST(TThread, AnAbandonedThreadIsAskedToEndAndFreesItself)
{
    struct Case {
        const char* what;
        Body body;
        bool finishFirst; // the body has returned before it is abandoned
    } cases[] = {
        {"running", Body::kLoopUntilAsked, false},
        {"already returned", Body::kReturnValue, true},
        {"never started", Body::kReturnValue, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Watchdog watchdog("abandon");
        Trace trace;
        auto* thread = new TestThread(trace, c.body);
        const thread_id id = thread->ThreadID();
        if (c.body == Body::kLoopUntilAsked) {
            thread->Resume();
            ASSERT_TRUE(test_support::WaitUntil([&] { return trace.ran.load(); }));
        }
        if (c.finishFirst) {
            thread->Resume();
            ASSERT_TRUE(test_support::WaitUntil([&] { return thread->IsTerminated(); }));
        }
        // Returns at once; the object is the thread's from here on.
        thread->Abandon();
        status_t status = 0;
        wait_for_thread(id, &status);
        EXPECT_TRUE(test_support::WaitUntil([&] { return trace.destroyed.load(); }));
        EXPECT_TRUE(trace.destroyedAfterBody);
    }
}

TEST(TThread, NameAndPriorityReachTheKernel)
{
    Watchdog watchdog("name and priority");
    Trace trace;
    auto* thread = new TestThread(trace, Body::kReturnValue, "IAPPortManager", B_NORMAL_PRIORITY);
    thread_info info;
    ASSERT_EQ(get_thread_info(thread->ThreadID(), &info), B_OK);
    EXPECT_STREQ(info.name, "IAPPortManager");
    EXPECT_EQ(info.priority, B_NORMAL_PRIORITY);

    thread->SetName("LoadThread_image.jpg");
    thread->SetPriority(B_URGENT_DISPLAY_PRIORITY);
    ASSERT_EQ(get_thread_info(thread->ThreadID(), &info), B_OK);
    EXPECT_STREQ(info.name, "LoadThread_image.jpg");
    EXPECT_EQ(info.priority, B_URGENT_DISPLAY_PRIORITY);
    delete thread;
}

TEST(TThread, SuspendedBodiesReportSuspendedUntilResumed)
{
    Watchdog watchdog("suspend");
    Trace trace;
    auto* thread = new TestThread(trace, Body::kSuspendItself);
    thread->Resume();
    EXPECT_TRUE(test_support::WaitUntil([&] { return thread->IsSuspended(); }));
    EXPECT_FALSE(trace.bodyReturned);
    thread->Resume();
    int32 status = 0;
    thread->Wait(&status);
    EXPECT_EQ(status, 7);

    // Suspending from outside holds a blocked body.
    Trace blocked;
    auto* sleeper = new TestThread(blocked, Body::kSnoozeForever);
    sleeper->Resume();
    EXPECT_TRUE(
        test_support::WaitUntil([&] { return state_of(sleeper->ThreadID()) == B_THREAD_ASLEEP; }));
    sleeper->Suspend();
    EXPECT_TRUE(test_support::WaitUntil([&] { return sleeper->IsSuspended(); }));
    sleeper->Resume();
    EXPECT_TRUE(
        test_support::WaitUntil([&] { return state_of(sleeper->ThreadID()) == B_THREAD_ASLEEP; }));
    EXPECT_FALSE(sleeper->IsSuspended());
    delete thread;
    delete sleeper;
    EXPECT_TRUE(blocked.destroyedAfterBody);
}

// Deleting a thread object whatever its body is doing: the body has returned
// before any destructor runs, and its blocking call was woken.
struct DeleteCase {
    const char* name;
    Body body;
    bool resume;
    status_t expectedBlockResult; // 1: the body did not block
};

class TThreadDeletion : public testing::TestWithParam<DeleteCase>
{
};

TEST_P(TThreadDeletion, EndsTheBodyBeforeTheObjectIsDestroyed)
{
    const DeleteCase& c = GetParam();
    Watchdog watchdog(c.name);
    Trace trace;
    auto* thread = new TestThread(trace, c.body);
    thread_id id = thread->ThreadID();
    if (c.resume) {
        thread->Resume();
        EXPECT_TRUE(test_support::WaitUntil([&] {
            thread_state s = state_of(id);
            return trace.ran && (c.expectedBlockResult == 1 || s != B_THREAD_RUNNING);
        }));
    }
    delete thread;
    EXPECT_TRUE(trace.destroyed);
    EXPECT_TRUE(trace.destroyedAfterBody);
    EXPECT_EQ(trace.ran.load(), c.resume);
    EXPECT_EQ(trace.blockResult, c.expectedBlockResult);
    thread_info info;
    EXPECT_EQ(get_thread_info(id, &info), B_BAD_THREAD_ID); // the thread is gone too
}

INSTANTIATE_TEST_SUITE_P(
    TThread, TThreadDeletion,
    testing::Values(DeleteCase{"never_resumed", Body::kReturnValue, false, 1},
                    DeleteCase{"looping_on_the_flag", Body::kLoopUntilAsked, true, 1},
                    DeleteCase{"blocked_in_snooze", Body::kSnoozeForever, true, B_INTERRUPTED},
                    DeleteCase{"blocked_on_a_port", Body::kReadPort, true, B_INTERRUPTED},
                    DeleteCase{"suspended_by_itself", Body::kSuspendItself, true, 1}),
    [](const auto& testCase) { return std::string(testCase.param.name); });

TEST(TThread, DeletingAFinishedThreadKillsNothing)
{
    Watchdog watchdog("finished");
    Trace trace;
    auto* thread = new TestThread(trace, Body::kReturnValue);
    thread->Resume();
    thread->Wait(nullptr);
    ASSERT_TRUE(thread->IsTerminated());
    thread_id id = thread->ThreadID();
    delete thread;
    status_t status = 0;
    EXPECT_EQ(wait_for_thread(id, &status), B_OK);
    EXPECT_EQ(status, 42); // it ended by itself, not killed
}
