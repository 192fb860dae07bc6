/*
 * Checks loopers, handlers, filters, messengers and message runners by writing down what each of
 * them sees. The noting classes report to a Journal, which the test thread waits on, since the
 * messages are handled on the looper's thread. Messages are handled in the order they were queued,
 * so many tests post a last marker and, once it is noted, know that everything before it has been
 * dealt with. The journal must outlive its looper, whose destructor still writes to it.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <AppDefs.h>
#include <Handler.h>
#include <Looper.h>
#include <Message.h>
#include <MessageFilter.h>
#include <MessageQueue.h>
#include <MessageRunner.h>
#include <Messenger.h>
#include <OS.h>
#include "tests/support/Watchdog.h"

namespace
{

using test_support::kWatchdog;
using test_support::WaitUntil;

// What the handlers and filters saw: "who:code", and on which thread.
class Journal
{
public:
    void Note(const std::string& who, uint32 what)
    {
        std::lock_guard<std::mutex> guard(fLock);
        // Takes the code apart from its highest byte down, so 'msg1' noted by "looper" gives
        // "looper:msg1". A code of 0 gives an empty string, which is why the end of a looper reads
        // "deleted:".
        char code[5] = {char(what >> 24), char(what >> 16), char(what >> 8), char(what), 0};
        fEntries.push_back(who + ":" + code);
        // Kept in step with fEntries under the same lock: the thread at an index made the entry at
        // that index.
        fThreads.push_back(find_thread(nullptr));
        fChanged.notify_all();
    }
    // Waits until an entry equal to `entry` is there (or the watchdog bites).
    bool WaitFor(const std::string& entry)
    {
        std::unique_lock<std::mutex> lock(fLock);
        // The condition is tested before the first wait, so an entry made earlier is found at
        // once. The result is false only if the time runs out without it.
        return fChanged.wait_for(lock, kWatchdog, [&] {
            for (const std::string& e : fEntries) {
                if (e == entry)
                    return true;
            }
            return false;
        });
    }
    // Counts entries of every kind, so a test that uses it must know what else may be noted
    // meanwhile.
    bool WaitForCount(size_t count)
    {
        std::unique_lock<std::mutex> lock(fLock);
        return fChanged.wait_for(lock, kWatchdog, [&] { return fEntries.size() >= count; });
    }
    // Returns a copy made under the lock, which the caller can compare while the looper goes on
    // noting.
    std::vector<std::string> Entries()
    {
        std::lock_guard<std::mutex> guard(fLock);
        return fEntries;
    }
    std::vector<thread_id> Threads()
    {
        std::lock_guard<std::mutex> guard(fLock);
        return fThreads;
    }
    size_t Count(const std::string& entry)
    {
        std::lock_guard<std::mutex> guard(fLock);
        size_t n = 0;
        for (const std::string& e : fEntries)
            n += e == entry;
        return n;
    }

private:
    std::mutex fLock;
    std::condition_variable fChanged;
    std::vector<std::string> fEntries;
    std::vector<thread_id> fThreads;
};

class NotingHandler : public BHandler
{
public:
    NotingHandler(const char* name, Journal* journal) : BHandler(name), fJournal(journal) {}
    // Notes the message and does not pass it on to the inherited handler.
    void MessageReceived(BMessage* message) override { fJournal->Note(Name(), message->what); }

private:
    Journal* fJournal;
};

class NotingLooper : public BLooper
{
public:
    explicit NotingLooper(Journal* journal, bool agreeToQuit = true)
        : BLooper("noting looper"), fJournal(journal), fAgree(agreeToQuit)
    {
    }
    // The last thing a looper notes, from whichever thread deletes it.
    ~NotingLooper() override { fJournal->Note("deleted", 0); }
    void MessageReceived(BMessage* message) override { fJournal->Note("looper", message->what); }
    bool QuitRequested() override
    {
        fJournal->Note("asked", B_QUIT_REQUESTED);
        return fAgree;
    }

private:
    Journal* fJournal;
    bool fAgree;
};

// Only watches: it lets every message through, so its place among the filters shows which messages
// got that far. The delivery and source given to the base class decide which ones it is offered.
class NotingFilter : public BMessageFilter
{
public:
    NotingFilter(const char* name, Journal* journal, message_delivery delivery = B_ANY_DELIVERY,
                 message_source source = B_ANY_SOURCE)
        : BMessageFilter(delivery, source), fName(name), fJournal(journal)
    {
    }
    filter_result Filter(BMessage* message, BHandler**) override
    {
        fJournal->Note(fName, message->what);
        return B_DISPATCH_MESSAGE;
    }

private:
    std::string fName;
    Journal* fJournal;
};

// A looper that is started for the test and quit at its end.
struct RunningLooper {
    // Declared first, so it is built before the looper that gets its address and destroyed after
    // the destructor below has quit that looper.
    Journal journal;
    NotingLooper* looper;
    BMessenger messenger;

    explicit RunningLooper(bool agreeToQuit = true)
        : looper(new NotingLooper(&journal, agreeToQuit))
    {
        messenger = BMessenger(nullptr, looper);
    }
    // Separate from the constructor so that a test can add handlers and filters before any message
    // is handled.
    void Run() { EXPECT_GT(looper->Run(), 0); }
    ~RunningLooper()
    {
        // The looper may have quit and deleted itself, so the messenger is asked and not the
        // pointer. LockTarget also takes the lock that Quit needs.
        if (messenger.IsValid() && messenger.LockTarget())
            looper->Quit();
    }
};

TEST(Looper, FiltersAndHandlersSeeMessagesInOrderOnTheLoopersThread)
{
    RunningLooper r;
    auto* handler = new NotingHandler("handler", &r.journal);
    r.looper->AddHandler(handler);
    r.looper->AddCommonFilter(new NotingFilter("common", &r.journal));
    handler->AddFilter(new NotingFilter("own", &r.journal));
    r.Run();

    // Three ways in: posted to the looper, sent through a messenger for the handler, and posted to
    // the looper with the handler named. Common filters see all three, the handler's own filter
    // only the last two.
    ASSERT_EQ(r.looper->PostMessage('msg1'), B_OK);
    BMessage second('msg2');
    ASSERT_EQ(BMessenger(handler).SendMessage(&second), B_OK);
    ASSERT_EQ(r.looper->PostMessage('msg3', handler), B_OK);
    ASSERT_TRUE(r.journal.WaitFor("handler:msg3"));

    const std::vector<std::string> expected = {
        "common:msg1", "looper:msg1",                 // the looper has no filter of its own
        "common:msg2", "own:msg2",    "handler:msg2", //
        "common:msg3", "own:msg3",    "handler:msg3",
    };
    EXPECT_EQ(r.journal.Entries(), expected);
    for (thread_id thread : r.journal.Threads())
        EXPECT_EQ(thread, r.looper->Thread());

    // With the looper running, its handlers may be changed only under its lock. Once removed, the
    // handler is the test's to delete.
    EXPECT_TRUE(r.messenger.LockTarget());
    r.looper->RemoveHandler(handler);
    r.looper->Unlock();
    delete handler;
}

filter_result skipOdd(BMessage* message, BHandler**, BMessageFilter*)
{
    // For n = 1 the remainder is 1 and the message is skipped; for n = 2 it is 0 and the message
    // goes on. A message without n counts as 0 and passes.
    return message->GetInt32("n", 0) % 2 != 0 ? B_SKIP_MESSAGE : B_DISPATCH_MESSAGE;
}

TEST(Looper, FiltersChooseBySourceDeliveryAndCodeAndMaySkipOrRedirect)
{
    RunningLooper r;
    auto* other = new NotingHandler("other", &r.journal);
    r.looper->AddHandler(other);
    struct Redirect : BMessageFilter {
        BHandler* to;
        // Built with a code, so the base class offers it only 'redi' messages and the rest keep
        // their target.
        explicit Redirect(BHandler* target) : BMessageFilter('redi'), to(target) {}
        filter_result Filter(BMessage*, BHandler** target) override
        {
            *target = to;
            return B_DISPATCH_MESSAGE;
        }
    };
    // The order matters: the skipping filter comes before the noting ones, so a message it stops
    // leaves no trace in the journal.
    r.looper->AddCommonFilter(new BMessageFilter('odd?', &skipOdd));
    r.looper->AddCommonFilter(new Redirect(other));
    r.looper->AddCommonFilter(new NotingFilter("dropped", &r.journal, B_DROPPED_DELIVERY));
    r.looper->AddCommonFilter(new NotingFilter("programmed", &r.journal, B_PROGRAMMED_DELIVERY));
    // Everything below is posted from this process, so this filter must stay silent; a "remote:"
    // entry would make the comparison fail.
    r.looper->AddCommonFilter(
        new NotingFilter("remote", &r.journal, B_ANY_DELIVERY, B_REMOTE_SOURCE));
    r.Run();

    for (int32 n : {1, 2}) {
        BMessage m('odd?');
        m.AddInt32("n", n);
        r.looper->PostMessage(&m);
    }
    r.looper->PostMessage('redi');
    BMessage drop('drop');
    // Marks the message as delivered by drag and drop, so it passes the "dropped" filter and not
    // the "programmed" one.
    drop.MarkDropped(BPoint(5, 5));
    r.looper->PostMessage(&drop);
    r.looper->PostMessage('last');
    ASSERT_TRUE(r.journal.WaitFor("looper:last"));

    const std::vector<std::string> expected = {
        "programmed:odd?", "looper:odd?", // n = 1 was skipped before the others saw it
        "programmed:redi", "other:redi",  //
        "dropped:drop",    "looper:drop", //
        "programmed:last", "looper:last",
    };
    EXPECT_EQ(r.journal.Entries(), expected);
    EXPECT_TRUE(r.messenger.LockTarget());
    r.looper->RemoveHandler(other);
    r.looper->Unlock();
    delete other;
}

TEST(Looper, SendsFromOtherThreadsAllArrive)
{
    RunningLooper r;
    r.Run();
    constexpr int kThreads = 4;
    constexpr int kEach = 50;
    std::vector<std::thread> senders;
    for (int t = 0; t < kThreads; t++) {
        senders.emplace_back([&r] {
            for (int i = 0; i < kEach; i++)
                EXPECT_EQ(r.messenger.SendMessage('xthr'), B_OK);
        });
    }
    for (std::thread& t : senders)
        t.join();
    // 4 threads with 50 messages each make 200 entries. Counting the exact text afterwards shows
    // that all of them reached the looper itself.
    ASSERT_TRUE(r.journal.WaitForCount(kThreads * kEach));
    EXPECT_EQ(r.journal.Count("looper:xthr"), size_t(kThreads * kEach));
}

TEST(Looper, LockIsRecursiveAndKeepsOtherThreadsOut)
{
    RunningLooper r;
    r.Run();
    ASSERT_TRUE(r.looper->Lock());
    ASSERT_TRUE(r.looper->Lock());
    EXPECT_TRUE(r.looper->IsLocked());
    // Exactly 2, from the two calls above: Run has given up the lock that the looper held since
    // its construction.
    EXPECT_EQ(r.looper->CountLocks(), 2);
    EXPECT_EQ(r.looper->LockingThread(), find_thread(nullptr));
    // IsLocked answers for the calling thread, so it is false here although the looper is locked.
    // A limit of 0 fails at once, while 1000 microseconds are waited out first, and the two
    // results differ.
    std::thread([&] {
        EXPECT_FALSE(r.looper->IsLocked());
        EXPECT_EQ(r.looper->LockWithTimeout(0), B_WOULD_BLOCK);
        EXPECT_EQ(r.looper->LockWithTimeout(1000), B_TIMED_OUT);
    }).join();

    // Held by this thread, the looper handles nothing.
    r.looper->PostMessage('wait');
    // One unlock undoes one lock: the count goes from 2 to 1 and the looper stays held. Only the
    // second lets it handle 'wait'.
    r.looper->Unlock();
    EXPECT_TRUE(r.looper->IsLocked());
    r.looper->Unlock();
    EXPECT_EQ(r.looper->LockingThread(), -1);
    EXPECT_TRUE(r.journal.WaitFor("looper:wait"));
}

TEST(Looper, QueuedMessagesOfChosenCodesCanBeRemoved)
{
    RunningLooper r;
    r.Run();
    // Holding the lock keeps the looper from handling the messages, so they can be counted and
    // removed while still queued.
    ASSERT_TRUE(r.looper->Lock());
    for (uint32 code :
         {uint32(B_MOUSE_WHEEL_CHANGED), uint32(B_KEY_DOWN), uint32('keep'), uint32(B_KEY_DOWN)})
        r.looper->PostMessage(code);
    BMessageQueue* queue = r.looper->MessageQueue();
    EXPECT_EQ(queue->CountMessages(), 4);
    // The index counts matches from 0: with two key messages queued, index 1 is the second and
    // index 2 finds nothing.
    EXPECT_NE(queue->FindMessage(B_KEY_DOWN, 1), nullptr);
    EXPECT_EQ(queue->FindMessage(B_KEY_DOWN, 2), nullptr);
    EXPECT_EQ(queue->RemoveMessages(B_KEY_DOWN), 2);
    BMessage* wheel = queue->FindMessage(B_MOUSE_WHEEL_CHANGED);
    ASSERT_NE(wheel, nullptr);
    // Takes the message out of the queue without deleting it, so it has to be deleted here.
    queue->RemoveMessage(wheel);
    delete wheel;
    r.looper->PostMessage('last');
    r.looper->Unlock();
    ASSERT_TRUE(r.journal.WaitFor("looper:last"));
    EXPECT_EQ(r.journal.Entries(), (std::vector<std::string>{"looper:keep", "looper:last"}));
}

TEST(Looper, CurrentMessageCanBeDetached)
{
    struct Keeper : BLooper {
        BMessage* kept = nullptr;
        std::mutex lock;
        std::condition_variable done;
        void MessageReceived(BMessage* message) override
        {
            EXPECT_EQ(CurrentMessage(), message);
            std::lock_guard<std::mutex> guard(lock);
            // Once detached, the message is no longer deleted by the looper after handling;
            // whoever holds the pointer must do that.
            kept = DetachCurrentMessage();
            done.notify_all();
        }
    };
    auto* looper = new Keeper;
    looper->Run();
    BMessage m('kept');
    m.AddString("s", "still here");
    looper->PostMessage(&m);
    BMessage* kept = nullptr;
    {
        std::unique_lock<std::mutex> lock(looper->lock);
        ASSERT_TRUE(
            looper->done.wait_for(lock, kWatchdog, [&] { return looper->kept != nullptr; }));
        // Copied out while the looper exists, because Quit deletes the looper and its members with
        // it.
        kept = looper->kept;
    }
    looper->Lock();
    looper->Quit();
    ASSERT_NE(kept, nullptr);
    EXPECT_STREQ(kept->GetString("s"), "still here");
    delete kept;
}

TEST(Looper, MessengersToAQuitLooperFailQuietly)
{
    Journal journal;
    auto* looper = new NotingLooper(&journal);
    looper->Run();
    auto* handler = new NotingHandler("handler", &journal);
    looper->Lock();
    looper->AddHandler(handler);
    looper->Unlock();
    // Both are made while their targets exist; the test is about what they do once the targets are
    // gone.
    const BMessenger toLooper(looper);
    const BMessenger toHandler(handler);
    EXPECT_TRUE(toLooper.IsValid());

    looper->Lock();
    looper->RemoveHandler(handler);
    looper->Quit(); // from this thread: returns once the looper is gone
    EXPECT_TRUE(journal.WaitFor("deleted:"));
    delete handler;

    // A messenger that never had a target must behave just like one whose target is gone.
    for (const BMessenger& m : {toLooper, toHandler, BMessenger()}) {
        EXPECT_FALSE(m.IsValid());
        EXPECT_EQ(m.SendMessage('gone'), B_BAD_PORT_ID);
        EXPECT_FALSE(m.LockTarget());
        // Any value but null will do: it shows that Target clears the looper pointer and does not
        // leave it as it was.
        BLooper* target = reinterpret_cast<BLooper*>(1);
        EXPECT_EQ(m.Target(&target), nullptr);
        EXPECT_EQ(target, nullptr);
    }
}

TEST(Looper, QuitRequestedDecidesWhetherTheLooperEndsOnItsOwnThread)
{
    {
        RunningLooper refusing(false);
        refusing.Run();
        refusing.messenger.SendMessage(B_QUIT_REQUESTED);
        // Queued behind the quit request, so its arrival proves that the request was handled and
        // refused.
        refusing.messenger.SendMessage('more');
        ASSERT_TRUE(refusing.journal.WaitFor("looper:more"));
        EXPECT_TRUE(refusing.messenger.IsValid());
    }
    RunningLooper agreeing;
    agreeing.Run();
    agreeing.messenger.SendMessage(B_QUIT_REQUESTED);
    // The looper has deleted itself on its own thread. The destructor of RunningLooper finds the
    // messenger invalid and leaves the old pointer alone.
    ASSERT_TRUE(agreeing.journal.WaitFor("deleted:"));
    EXPECT_FALSE(agreeing.messenger.IsValid());
}

TEST(Looper, AMessageForARemovedOrDeletedHandlerIsDropped)
{
    RunningLooper r;
    auto* removed = new NotingHandler("removed", &r.journal);
    auto* deleted = new NotingHandler("deleted", &r.journal);
    r.looper->AddHandler(removed);
    r.looper->AddHandler(deleted);
    const BMessenger toRemoved(removed);
    const BMessenger toDeleted(deleted);
    r.looper->RemoveHandler(removed);
    delete removed;
    delete deleted; // still in the looper: it leaves on the way
    // The one left is the looper, which counts as a handler of its own.
    EXPECT_EQ(r.looper->CountHandlers(), 1);
    r.Run();
    // Sending succeeds because the message only has to reach the looper's queue. That its handler
    // is gone comes to light when the looper takes the message out, and it is dropped there.
    EXPECT_EQ(toRemoved.SendMessage('lost'), B_OK); // the looper still exists
    EXPECT_EQ(toDeleted.SendMessage('lost'), B_OK);
    r.looper->PostMessage('next');
    ASSERT_TRUE(r.journal.WaitFor("looper:next"));
    EXPECT_EQ(r.journal.Entries(), std::vector<std::string>{"looper:next"});
}

TEST(Looper, AFullQueueMakesTimedSendsFail)
{
    Journal journal;
    auto* looper = new NotingLooper(&journal); // never run: nothing drains its queue
    const BMessenger messenger(looper);
    BMessage m('fill');
    // Fills the queue to its last place. With a limit of 0, a send that found no room would fail
    // here instead of blocking the test.
    for (int i = 0; i < B_LOOPER_PORT_DEFAULT_CAPACITY; i++)
        ASSERT_EQ(messenger.SendMessage(&m, nullptr, 0), B_OK) << i;
    std::thread([&] {
        // The limit decides the error: with 0 the send does not wait and would block, with 1000
        // microseconds it waits and times out.
        EXPECT_EQ(messenger.SendMessage(&m, nullptr, 0), B_WOULD_BLOCK);
        EXPECT_EQ(messenger.SendMessage(&m, nullptr, 1000), B_TIMED_OUT);
    }).join();
    looper->Quit(); // locked since construction
}

// A thread blocked sending to a full queue without a time limit is killed by
// the thread that would have emptied it (a window deleting a loader): the
// send must give up, or the two wait for each other for ever.
TEST(Looper, AKilledSenderBlockedOnAFullQueueGivesUp)
{
    Journal journal;
    auto* looper = new NotingLooper(&journal); // never run: nothing drains its queue
    // Static, since the thread function below captures nothing and must reach it by name. It also
    // stays alive if a failing test returns while the sender is still blocked.
    static BMessenger messenger;
    messenger = BMessenger(looper);
    BMessage m('fill');
    for (int i = 0; i < B_LOOPER_PORT_DEFAULT_CAPACITY; i++)
        ASSERT_EQ(messenger.SendMessage(&m, nullptr, 0), B_OK) << i;
    // B_OK stands for "not finished yet": the test waits for any other value, so a send that
    // succeeded would also count as a failure.
    static std::atomic<status_t> result{B_OK};
    thread_id sender = spawn_thread(
        [](void*) -> status_t {
            BMessage more('more');
            result = messenger.SendMessage(&more);
            return 0;
        },
        "blocked sender", B_NORMAL_PRIORITY, nullptr);
    ASSERT_GT(sender, 0);
    ASSERT_EQ(resume_thread(sender), B_OK);
    // Blocked on the full queue: the platform shows it waiting.
    ASSERT_TRUE(WaitUntil([&] {
        thread_info info;
        return get_thread_info(sender, &info) == B_OK && info.state == B_THREAD_WAITING;
    }));
    // kill_thread waits for the thread to end, so it is called from a thread of its own. If the
    // sender never gave up, the test could still report it.
    std::thread killer([&] { kill_thread(sender); });
    if (!WaitUntil([&] { return result.load() != B_OK; })) {
        killer.detach(); // still waiting for the sender: fail instead of hanging
        FAIL() << "the killed sender kept waiting on the full queue";
    }
    killer.join();
    EXPECT_EQ(result.load(), B_INTERRUPTED);
    looper->Quit(); // locked since construction
}

TEST(MessageRunner, DelayedAndCountedMessagesArrive)
{
    RunningLooper r;
    r.Run();
    BMessage once('once');
    BMessageRunner oneShot(r.messenger, &once, 1000, 1);
    BMessage thrice('thri');
    // Takes the message itself where the runner above takes its address; both forms must work.
    BMessageRunner counted(r.messenger, thrice, 1000, 3);
    ASSERT_TRUE(r.journal.WaitFor("looper:once"));
    // One copy of 'once' and three of 'thri' make 4 entries.
    ASSERT_TRUE(r.journal.WaitForCount(4));
    EXPECT_EQ(r.journal.Count("looper:thri"), 3u);
    // Done once the last copy is sent (the timer notes that just after).
    EXPECT_TRUE(WaitUntil([&] { return oneShot.InitCheck() == B_ERROR; }));
    EXPECT_TRUE(WaitUntil([&] { return counted.InitCheck() == B_ERROR; }));

    // A count of 0 asks for nothing to be sent and is refused.
    BMessageRunner bad(r.messenger, &once, 1000, 0);
    EXPECT_EQ(bad.InitCheck(), B_BAD_VALUE);
}

TEST(MessageRunner, DeletingTheRunnerCancelsWhatIsToCome)
{
    RunningLooper r;
    r.Run();
    BMessage tick('tick');
    // Due in 60 seconds, long after the test is over, so it is deleted while its first message is
    // still to come.
    auto* pending = new BMessageRunner(r.messenger, &tick, 60 * 1000000LL, 1);
    // A count of -1 repeats without end, every 2000 microseconds, until the runner is deleted.
    auto* repeating = new BMessageRunner(r.messenger, &tick, 2000, -1);
    ASSERT_TRUE(r.journal.WaitFor("looper:tick"));
    delete repeating;
    delete pending;
    // Copies sent before the deletion are queued ahead of this marker; after
    // it, nothing more may come while a runner of the same interval made
    // afterwards sends ten copies (the timer served ten of its intervals).
    r.looper->PostMessage('mrk1');
    ASSERT_TRUE(r.journal.WaitFor("looper:mrk1"));
    // Taken after the marker, so copies already queued at the deletion are included. From here on
    // the number must not change.
    const size_t ticks = r.journal.Count("looper:tick");
    BMessage witness('wtns');
    BMessageRunner witnessRunner(r.messenger, &witness, 2000, 10);
    ASSERT_TRUE(WaitUntil([&] { return r.journal.Count("looper:wtns") == 10; }));
    r.looper->PostMessage('mrk2');
    ASSERT_TRUE(r.journal.WaitFor("looper:mrk2"));
    EXPECT_EQ(r.journal.Count("looper:tick"), ticks);
}

TEST(MessageRunner, ARunnerWhoseTargetQuitStopsByItself)
{
    Journal journal;
    auto* looper = new NotingLooper(&journal);
    looper->Run();
    BMessage tick('tick');
    BMessageRunner runner(BMessenger(looper), &tick, 1000, -1);
    ASSERT_TRUE(journal.WaitFor("looper:tick"));
    looper->Lock();
    looper->Quit();
    // The runner was to repeat without end and is not deleted here, so only the loss of its target
    // can have stopped it.
    EXPECT_TRUE(WaitUntil([&] { return runner.InitCheck() == B_ERROR; }));
}

} // namespace

namespace
{

TEST(Archivable, AnArchivedHandlerIsMadeAgainByItsClassName)
{
    BHandler original("named handler");
    BMessage archive;
    ASSERT_EQ(original.Archive(&archive), B_OK);
    EXPECT_STREQ(archive.GetString("class"), "BHandler");
    EXPECT_TRUE(validate_instantiation(&archive, "BHandler"));
    EXPECT_FALSE(validate_instantiation(&archive, "BLooper"));

    // The class is looked up by the name stored in the archive, and the result comes back as the
    // common base, hence the cast.
    BArchivable* made = instantiate_object(&archive);
    auto* handler = dynamic_cast<BHandler*>(made);
    ASSERT_NE(handler, nullptr);
    EXPECT_STREQ(handler->Name(), "named handler");
    // The name is carried over but the token is not: the copy is a handler of its own, which
    // messengers can tell from the original.
    EXPECT_NE(handler->Token(), original.Token());
    delete made;

    // A class name that nobody knows and an archive with no class name both give null, not a
    // half-made object.
    BMessage unknown;
    unknown.AddString("class", "NoSuchClass");
    EXPECT_EQ(instantiate_object(&unknown), nullptr);
    BMessage none;
    EXPECT_EQ(instantiate_object(&none), nullptr);
}

} // namespace
