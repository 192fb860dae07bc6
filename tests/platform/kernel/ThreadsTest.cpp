/*
 * Checks the life of kernel threads, from the suspended start through resume, suspend, kill and
 * exit to the wait for the exit value, and then names, priorities and the movable system clock.
 * Thread bodies report through variables on the test's stack, so a test has to wait for or kill
 * its thread before it returns. The kill test runs once for each kind of blocking call: the body
 * announces itself, blocks, and stores what the call returned after the kill. State is polled
 * before a test acts on a blocked thread, because acting too early would miss the case under test.
 */
#include <OS.h>
#include <SystemTimeControl.h>

#include "tests/support/Watchdog.h"

#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

namespace
{

// Records a failure if the thread is already gone, so it is meant for threads that cannot have
// ended yet.
thread_state state_of(thread_id thread)
{
    thread_info info;
    EXPECT_EQ(get_thread_info(thread, &info), B_OK);
    return info.state;
}

// The number travels inside the pointer itself, so there is no memory to keep alive: -7 passed as
// data comes back as exit value -7.
int32 return_argument(void* data)
{
    return int32(reinterpret_cast<intptr_t>(data));
}

} // namespace

TEST(Threads, StartSuspendedAndRunOnlyAfterResume)
{
    Watchdog watchdog("spawn/resume");
    std::atomic<bool> ran{false};
    thread_id thread = spawn_thread(
        [](void* data) -> int32 {
            static_cast<std::atomic<bool>*>(data)->store(true);
            return 42;
        },
        "starter", B_NORMAL_PRIORITY, &ran);
    ASSERT_GT(thread, 0);
    EXPECT_EQ(state_of(thread), B_THREAD_SUSPENDED);
    // Nothing to wait for: the thread must not run, so the test gives it time
    // to show that it does not.
    snooze(20000);
    EXPECT_FALSE(ran);

    EXPECT_EQ(resume_thread(thread), B_OK);
    status_t exitValue = 0;
    EXPECT_EQ(wait_for_thread(thread, &exitValue), B_OK);
    EXPECT_TRUE(ran);
    EXPECT_EQ(exitValue, 42);
    // The ended thread is gone for everything but a wait.
    thread_info info;
    EXPECT_EQ(get_thread_info(thread, &info), B_BAD_THREAD_ID);
    EXPECT_EQ(resume_thread(thread), B_BAD_THREAD_ID);
    // Cleared so that the second wait has to deliver 42 anew. The exit value stays available after
    // it has been fetched once.
    exitValue = 0;
    EXPECT_EQ(wait_for_thread(thread, &exitValue), B_OK);
    EXPECT_EQ(exitValue, 42);
}

TEST(Threads, WaitStartsAThreadThatWasNeverResumed)
{
    Watchdog watchdog("wait without resume");
    thread_id thread = spawn_thread(return_argument, "waited", B_LOW_PRIORITY,
                                    reinterpret_cast<void*>(intptr_t(-7)));
    status_t exitValue = 0;
    // Nobody resumed the thread, so the wait has to start it itself or it would never return.
    EXPECT_EQ(wait_for_thread(thread, &exitValue), B_OK);
    EXPECT_EQ(exitValue, -7);
    // A further wait on the ended thread works as well, and the exit value may be left out.
    EXPECT_EQ(wait_for_thread(thread, nullptr), B_OK);
}

TEST(Threads, CallsOnUnknownThreadsAndOnThemselvesAreRefused)
{
    // Positive, so it cannot be refused merely for being negative: the calls have to look it up
    // and find nothing.
    thread_id unknown = 0x7ffffff0;
    thread_info info;
    status_t exitValue;
    EXPECT_EQ(resume_thread(unknown), B_BAD_THREAD_ID);
    EXPECT_EQ(suspend_thread(unknown), B_BAD_THREAD_ID);
    EXPECT_EQ(kill_thread(unknown), B_BAD_THREAD_ID);
    EXPECT_EQ(wait_for_thread(unknown, &exitValue), B_BAD_THREAD_ID);
    EXPECT_EQ(rename_thread(unknown, "x"), B_BAD_THREAD_ID);
    EXPECT_EQ(set_thread_priority(unknown, 10), B_BAD_THREAD_ID);
    EXPECT_EQ(get_thread_info(unknown, &info), B_BAD_THREAD_ID);
    // find_thread(nullptr) is the calling thread. Waiting for itself could never end, so the call
    // is refused with an error of its own.
    EXPECT_EQ(wait_for_thread(find_thread(nullptr), &exitValue), B_NOT_ALLOWED);
    EXPECT_EQ(spawn_thread(nullptr, "no function", 10, nullptr), B_BAD_VALUE);
}

TEST(Threads, ResumingARunningThreadChangesNothing)
{
    Watchdog watchdog("resume running");
    std::atomic<bool> release{false};
    thread_id thread = spawn_thread(
        [](void* data) -> int32 {
            // Keeps the thread alive until the test sets release. Without it the thread might have
            // ended before the second resume, which would then give B_BAD_THREAD_ID.
            EXPECT_TRUE(test_support::WaitUntil(
                [&] { return static_cast<std::atomic<bool>*>(data)->load(); }));
            return 1;
        },
        "runner", B_NORMAL_PRIORITY, &release);
    ASSERT_EQ(resume_thread(thread), B_OK);
    EXPECT_EQ(resume_thread(thread), B_BAD_THREAD_STATE);
    release = true;
    status_t exitValue = 0;
    EXPECT_EQ(wait_for_thread(thread, &exitValue), B_OK);
    EXPECT_EQ(exitValue, 1);
}

// One way of blocking. The body gets a pointer to a KillProbe as its data, and the name serves as
// test name, thread name and watchdog label.
struct KillCase {
    const char* name;
    int32 (*body)(void*);
};

// What a body reports to the test. It lives on the test's stack and stays valid because
// kill_thread returns only after the thread has ended.
struct KillProbe {
    std::atomic<bool> entered{false};
    // Starts at 1, which is neither B_OK nor an error code, so a body that never got past its
    // blocking call can be told apart.
    std::atomic<status_t> blockResult{1};
    std::atomic<int> hookRuns{0};
};

class KillOfBlockedThread : public testing::TestWithParam<KillCase>
{
};

TEST_P(KillOfBlockedThread, WakesTheCallWithInterruptedAndRunsExitHooks)
{
    Watchdog watchdog(GetParam().name);
    KillProbe probe;
    thread_id thread = spawn_thread(GetParam().body, GetParam().name, B_NORMAL_PRIORITY, &probe);
    ASSERT_EQ(resume_thread(thread), B_OK);
    // The flag is set just before the blocking call, so it alone does not prove that the thread
    // blocks. The state has to leave B_THREAD_RUNNING too.
    EXPECT_TRUE(test_support::WaitUntil(
        [&] { return probe.entered.load() && state_of(thread) != B_THREAD_RUNNING; }));

    EXPECT_EQ(kill_thread(thread), B_OK);
    // kill_thread returns once the thread has ended.
    EXPECT_EQ(probe.blockResult, B_INTERRUPTED);
    // Exactly one run: the hook was registered once and must be neither skipped nor repeated by
    // the kill.
    EXPECT_EQ(probe.hookRuns, 1);
    thread_info info;
    EXPECT_EQ(get_thread_info(thread, &info), B_BAD_THREAD_ID);
    EXPECT_EQ(kill_thread(thread), B_BAD_THREAD_ID);
}

namespace
{

void count_hook(void* data)
{
    static_cast<KillProbe*>(data)->hookRuns++;
}

int32 snoozing_body(void* data)
{
    auto* probe = static_cast<KillProbe*>(data);
    // Registered before entered is set, since the test may kill the thread as soon as it sees the
    // flag. The other bodies keep the same order.
    on_exit_thread(count_hook, probe);
    probe->entered = true;
    probe->blockResult = snooze(B_INFINITE_TIMEOUT);
    // From the kill on, blocking calls return at once.
    if (snooze(10 * 1000000) != B_INTERRUPTED)
        probe->blockResult = B_ERROR;
    return 0;
}

int32 snooze_until_body(void* data)
{
    auto* probe = static_cast<KillProbe*>(data);
    on_exit_thread(count_hook, probe);
    probe->entered = true;
    // A deadline one minute ahead, so that the kill and not the clock is what ends the sleep.
    probe->blockResult = snooze_until(system_time() + 60 * 1000000, B_SYSTEM_TIMEBASE);
    return 0;
}

int32 waiting_body(void* data)
{
    auto* probe = static_cast<KillProbe*>(data);
    on_exit_thread(count_hook, probe);
    // Left suspended on purpose: waiting for it starts it, and as it then sleeps without end, the
    // wait blocks until the kill.
    thread_id never = spawn_thread(
        [](void*) -> int32 {
            snooze(B_INFINITE_TIMEOUT);
            return 0;
        },
        "sleeper", B_NORMAL_PRIORITY, nullptr);
    probe->entered = true;
    probe->blockResult = wait_for_thread(never, nullptr);
    // The sleeper would never end by itself, so it is removed here, after the interrupted wait.
    kill_thread(never);
    return 0;
}

int32 reading_body(void* data)
{
    auto* probe = static_cast<KillProbe*>(data);
    on_exit_thread(count_hook, probe);
    port_id port = create_port(1, nullptr);
    probe->entered = true;
    int32 code;
    char buffer[4];
    // The port is new and nobody writes to it, so this read can end only through the kill.
    probe->blockResult = status_t(read_port(port, &code, buffer, sizeof buffer));
    delete_port(port);
    return 0;
}

int32 writing_body(void* data)
{
    auto* probe = static_cast<KillProbe*>(data);
    on_exit_thread(count_hook, probe);
    port_id port = create_port(1, nullptr);
    // Takes the only place in the port, which makes the next write block.
    write_port(port, 0, "full", 4);
    probe->entered = true;
    probe->blockResult = write_port(port, 1, "waits", 5);
    delete_port(port);
    return 0;
}

int32 self_suspended_body(void* data)
{
    auto* probe = static_cast<KillProbe*>(data);
    on_exit_thread(count_hook, probe);
    probe->entered = true;
    // The call returns to its caller only after a resume or a kill. The test never resumes, so the
    // result comes from the kill.
    probe->blockResult = suspend_thread(find_thread(nullptr));
    return 0;
}

} // namespace

// The last argument turns the case name into the test name. GoogleTest accepts only letters,
// digits and underscores there, so a new case needs a name of that form.
INSTANTIATE_TEST_SUITE_P(Threads, KillOfBlockedThread,
                         testing::Values(KillCase{"snooze", snoozing_body},
                                         KillCase{"snooze_until", snooze_until_body},
                                         KillCase{"wait_for_thread", waiting_body},
                                         KillCase{"read_port", reading_body},
                                         KillCase{"write_port", writing_body},
                                         KillCase{"self_suspended", self_suspended_body}),
                         [](const auto& testCase) { return std::string(testCase.param.name); });

TEST(Threads, KillOfANeverStartedThreadEndsItWithoutRunningIt)
{
    Watchdog watchdog("kill unstarted");
    std::atomic<bool> ran{false};
    thread_id thread = spawn_thread(
        [](void* data) -> int32 {
            static_cast<std::atomic<bool>*>(data)->store(true);
            return 0;
        },
        "never", B_NORMAL_PRIORITY, &ran);
    EXPECT_EQ(kill_thread(thread), B_OK);
    EXPECT_FALSE(ran);
    status_t exitValue = 0;
    EXPECT_EQ(wait_for_thread(thread, &exitValue), B_OK);
    // The function never ran and so gave no value of its own. The kill supplies B_INTERRUPTED as
    // the exit value.
    EXPECT_EQ(exitValue, B_INTERRUPTED);
}

namespace
{

// The hooks are lambdas without captures, registered with null data, so they reach the test
// through these globals. The pointer refers to a local vector of the test. No lock is needed, as
// the hooks run on one thread and the test reads after waiting for it.
std::vector<int>* gHookOrder;
std::atomic<thread_id> gHookThread;

// Its destructor sets the flag, which shows that leaving through exit_thread still destroys the
// locals of the thread function.
struct Unwound {
    std::atomic<bool>* flag;
    ~Unwound() { flag->store(true); }
};

} // namespace

TEST(Threads, ExitThreadUnwindsThenRunsHooksInReverseOrderOnTheThread)
{
    Watchdog watchdog("exit_thread");
    std::vector<int> order;
    gHookOrder = &order;
    std::atomic<bool> unwound{false};
    thread_id thread = spawn_thread(
        [](void* data) -> int32 {
            on_exit_thread([](void*) { gHookOrder->push_back(1); }, nullptr);
            on_exit_thread(
                [](void*) {
                    gHookOrder->push_back(2);
                    gHookThread = find_thread(nullptr);
                },
                nullptr);
            Unwound guard{static_cast<std::atomic<bool>*>(data)};
            // Does not return, which is why the function needs no return statement. The value
            // becomes the exit value, as if it had been returned.
            exit_thread(-5);
        },
        "exiting", B_NORMAL_PRIORITY, &unwound);
    resume_thread(thread);
    status_t exitValue = 0;
    ASSERT_EQ(wait_for_thread(thread, &exitValue), B_OK);
    EXPECT_EQ(exitValue, -5);
    EXPECT_TRUE(unwound);
    // Hook 1 was registered first and hook 2 second, so the later one runs first.
    EXPECT_EQ(order, (std::vector<int>{2, 1}));
    EXPECT_EQ(gHookThread, thread);
}

TEST(Threads, PrioritiesAreRecordedAndLowOnesApplied)
{
    Watchdog watchdog("priorities");
    struct Case {
        int32 spawnAt, setTo, recorded;
    };
    const Case cases[] = {
        {B_LOW_PRIORITY, B_URGENT_DISPLAY_PRIORITY, B_URGENT_DISPLAY_PRIORITY},
        {B_NORMAL_PRIORITY, B_LOWEST_ACTIVE_PRIORITY, B_LOWEST_ACTIVE_PRIORITY},
        {B_DISPLAY_PRIORITY, B_REAL_TIME_PRIORITY, B_REAL_TIME_PRIORITY},
        {B_URGENT_PRIORITY, B_IDLE_PRIORITY, B_IDLE_PRIORITY},
    };
    for (const Case& c : cases) {
        thread_id thread = spawn_thread(return_argument, "prio", c.spawnAt, nullptr);
        thread_info info;
        ASSERT_EQ(get_thread_info(thread, &info), B_OK);
        EXPECT_EQ(info.priority, c.spawnAt);
        // A successful change returns the previous priority, not B_OK: the first row gives back
        // B_LOW_PRIORITY.
        EXPECT_EQ(set_thread_priority(thread, c.setTo), c.spawnAt);
        EXPECT_EQ(set_thread_priority(thread, -1), B_BAD_VALUE);
        // 121 lies just above B_REAL_TIME_PRIORITY, which is 120. The check after it shows that
        // refused values leave the recorded priority alone.
        EXPECT_EQ(set_thread_priority(thread, 121), B_BAD_VALUE);
        ASSERT_EQ(get_thread_info(thread, &info), B_OK);
        EXPECT_EQ(info.priority, c.recorded);
        // The thread was never resumed, so killing it is what gets rid of it.
        kill_thread(thread);
    }

    // A low priority becomes a higher nice value of that very thread.
    struct Nices {
        int own = 0;
        std::atomic<bool> measured{false};
    } nices;
    thread_id low = spawn_thread(
        [](void* data) -> int32 {
            auto* n = static_cast<Nices*>(data);
            // Linux keeps the nice value per thread, so the thread asks with its own kernel thread
            // id.
            n->own = getpriority(PRIO_PROCESS, pid_t(syscall(SYS_gettid)));
            n->measured = true;
            return 0;
        },
        "low", B_LOW_PRIORITY, &nices);
    resume_thread(low);
    wait_for_thread(low, nullptr);
    ASSERT_TRUE(nices.measured);
    int mainNice = getpriority(PRIO_PROCESS, 0);
    // 19 is the highest nice value. If the test already runs at it, no thread can show a higher
    // one and the comparison is left out.
    if (mainNice < 19) {
        EXPECT_GT(nices.own, mainNice);
    }
}

TEST(Threads, NamesAreKeptCutAtACharacterAndFound)
{
    Watchdog watchdog("names");
    // Left suspended, so it cannot end while it is being renamed.
    thread_id thread = spawn_thread(return_argument, nullptr, B_NORMAL_PRIORITY, nullptr);
    thread_info info;
    ASSERT_EQ(get_thread_info(thread, &info), B_OK);
    EXPECT_STREQ(info.name, "");

    struct Case {
        std::string given, kept;
    };
    const std::string thirty(30, 'a');
    // At most 31 bytes are kept, and a UTF-8 character that does not fit whole is dropped whole.
    // 30 letters and a two-byte character make 32 bytes, so 30 remain. 29 letters and a three-byte
    // character also make 32, and 29 remain.
    const Case cases[] = {
        {"LoadThread_cat.png", "LoadThread_cat.png"},
        {thirty + "b", thirty + "b"},                                  // 31 bytes fit
        {thirty + "bc", thirty + "b"},                                 // 32 do not
        {thirty + "\xC3\xA9", thirty},                                 // é would be cut in two
        {std::string(29, 'a') + "\xE6\x97\xA5", std::string(29, 'a')}, // 日 likewise
    };
    for (const Case& c : cases) {
        ASSERT_EQ(rename_thread(thread, c.given.c_str()), B_OK);
        ASSERT_EQ(get_thread_info(thread, &info), B_OK);
        EXPECT_EQ(std::string(info.name), c.kept);
    }
    rename_thread(thread, "kernel-test-unique-name");
    EXPECT_EQ(find_thread("kernel-test-unique-name"), thread);
    EXPECT_EQ(find_thread("kernel-test-no-such-name"), B_NAME_NOT_FOUND);
    kill_thread(thread);
    EXPECT_EQ(find_thread("kernel-test-unique-name"), B_NAME_NOT_FOUND);
}

TEST(Threads, ThreadsNotSpawnedHereGetIdsToo)
{
    Watchdog watchdog("adopted threads");
    // This thread was not made by spawn_thread, yet it gets an id when it asks, and the same one
    // each time.
    thread_id self = find_thread(nullptr);
    EXPECT_GT(self, 0);
    EXPECT_EQ(find_thread(nullptr), self);
    thread_info info;
    ASSERT_EQ(get_thread_info(self, &info), B_OK);
    EXPECT_EQ(info.thread, self);
    EXPECT_EQ(info.state, B_THREAD_RUNNING);

    thread_id other = 0;
    // The join comes before other is read, so a plain variable is enough here.
    std::thread([&] { other = find_thread(nullptr); }).join();
    EXPECT_GT(other, 0);
    EXPECT_NE(other, self);
    // Its record went with it.
    EXPECT_EQ(get_thread_info(other, &info), B_BAD_THREAD_ID);
}

TEST(Threads, SuspendHoldsABlockedThreadUntilResumed)
{
    Watchdog watchdog("suspend");
    struct Shared {
        port_id port;
        std::atomic<int32> got{0};
    } shared;
    shared.port = create_port(4, nullptr);
    thread_id thread = spawn_thread(
        [](void* data) -> int32 {
            auto* s = static_cast<Shared*>(data);
            int32 code = 0;
            // The message has no bytes, so a result of 0 is the success case and only the code
            // tells that it arrived.
            if (read_port(s->port, &code, nullptr, 0) == 0)
                s->got = code;
            return 0;
        },
        "reader", B_NORMAL_PRIORITY, &shared);
    resume_thread(thread);
    // The thread must already be waiting in the read, since the test is about suspending a blocked
    // thread, not a running one.
    EXPECT_TRUE(test_support::WaitUntil([&] { return state_of(thread) == B_THREAD_RECEIVING; }));
    ASSERT_EQ(suspend_thread(thread), B_OK);
    EXPECT_TRUE(test_support::WaitUntil([&] { return state_of(thread) == B_THREAD_SUSPENDED; }));
    // A message arrives, but the suspended thread does not take it.
    ASSERT_EQ(write_port(shared.port, 77, nullptr, 0), B_OK);
    // Nothing to wait for: the message must stay, so the test gives the
    // thread time to show that it does not take it.
    snooze(20000);
    EXPECT_EQ(shared.got, 0);
    // The message is still queued, so the thread has not taken it out while suspended.
    EXPECT_EQ(port_count(shared.port), 1);

    ASSERT_EQ(resume_thread(thread), B_OK);
    ASSERT_EQ(wait_for_thread(thread, nullptr), B_OK);
    EXPECT_EQ(shared.got, 77);
    delete_port(shared.port);
}

TEST(Clock, SystemTimeIsMonotonicMicrosecondsThatTestsCanMove)
{
    Watchdog watchdog("clock");
    bigtime_t a = system_time();
    snooze(2000); // the sleep is what is measured
    bigtime_t b = system_time();
    // The lower bound is strict, as a sleep must not end early. The upper one of 10 seconds is
    // wide enough for a busy machine but would still catch a wrong unit.
    EXPECT_GE(b - a, 2000);
    EXPECT_LT(b - a, 10 * 1000000);

    // One hour is 3600000000 microseconds, more than a 32-bit int can hold, hence the LL.
    set_system_time_offset(3600LL * 1000000);
    bigtime_t moved = system_time();
    EXPECT_GE(moved - b, 3600LL * 1000000);
    // The offset applies to the system clock that other tests use too, so it has to go back to 0.
    set_system_time_offset(0);
    EXPECT_LT(system_time() - b, 3600LL * 1000000);
}

TEST(Clock, MovingTheClockWakesASleeperWhoseTimeHasCome)
{
    Watchdog watchdog("moved clock");
    struct Shared {
        bigtime_t until;
        std::atomic<status_t> result{1};
    } shared;
    shared.until = system_time() + 3600LL * 1000000;
    thread_id thread = spawn_thread(
        [](void* data) -> int32 {
            auto* s = static_cast<Shared*>(data);
            s->result = snooze_until(s->until, B_SYSTEM_TIMEBASE);
            return 0;
        },
        "sleeper", B_NORMAL_PRIORITY, &shared);
    resume_thread(thread);
    // The sleeper must be asleep before the clock moves. Otherwise it could find its deadline
    // already past, and no wake-up would be tested.
    EXPECT_TRUE(test_support::WaitUntil([&] { return state_of(thread) == B_THREAD_ASLEEP; }));
    // Moves the clock 3601 seconds ahead, one more than the sleeper asked for, so that its
    // deadline has passed.
    set_system_time_offset(3601LL * 1000000);
    EXPECT_EQ(wait_for_thread(thread, nullptr), B_OK);
    set_system_time_offset(0);
    // Reaching the deadline is the normal end of snooze_until, so the result is B_OK and not an
    // error.
    EXPECT_EQ(shared.result, B_OK);
}
