// TThread: a kernel thread whose body is the virtual Execute().
//
// The thread is spawned, suspended, by the constructor and runs once Resume()
// is called. When Execute() returns, the thread's exit hook marks the object
// finished and, with auto delete set, deletes it (on the exiting thread).
//
// Objects are made with new. Deleting one whose thread has not finished asks
// the body to end (Terminate(), then kill_thread: the body's blocking kernel
// calls return B_INTERRUPTED) and waits until it has returned, before any part
// of the object, the subclass's members included, is destroyed. So a body never
// runs on freed memory; an owner that deletes a busy thread waits for it.
// Owners that want a clean end call Terminate() and Wait() themselves first.
//
// An object with auto delete set belongs to its thread once the thread runs:
// nobody else deletes it, and nobody calls it after its body may have
// returned.
//
// The flags are atomic: terminate requested is written by the owner and read
// by the body, finished is written by the exiting thread and read by the
// owner.
#pragma once

#include <OS.h>

#include <atomic>
#include <new>

class TThread
{
public:
    TThread(const char* name, int32 priority);
    virtual ~TThread();

    // Sets terminate requested; the body decides when to look. Always B_OK.
    virtual status_t Terminate();

    // The body, on the thread; its result is the thread's exit status.
    virtual int32 Execute() = 0;

    // Starts the thread, or continues it when suspended.
    void Resume() const;
    void Suspend() const;
    // Waits until the thread has ended; its exit status goes to status
    // unless status is null.
    void Wait(int32* status) const;
    void SetPriority(int32 priority) const;
    void SetName(const char* name) const;
    // Always B_OK.
    status_t SetAutoDelete(bool autoDelete);
    // Asks the body to end and lets go of the object without waiting: the
    // thread deletes it when the body returns (or it is deleted now if the
    // body has returned already). The caller must not touch it afterwards.
    void Abandon();

    thread_id ThreadID() const { return fThreadID; }
    // True once the body has returned (not when termination was only asked).
    bool IsTerminated() const { return fFinished; }
    // True while the kernel reports the thread as suspended (also before the
    // first Resume).
    bool IsSuspended() const;

    // The thread's entry function and its exit hook; data is the object.
    static int32 SpawnThread(void* data);
    static void ExitThread(void* data);

    // `delete` ends a running body before the destructors run (see above).
    void operator delete(TThread* thread, std::destroying_delete_t);
    // The ordinary allocation, declared here to pair with the operator
    // delete above; the plain operator delete only frees memory when a
    // constructor fails.
    static void* operator new(size_t size);
    static void operator delete(void* memory);

protected:
    // Read by bodies that loop, to know when to stop.
    std::atomic<bool> fTerminateRequested{false};

private:
    // Asks a running body to end and waits until it has.
    void StopBody();

    // Who deletes an abandoned object: the exit hook and Abandon() each
    // swap in their state; whoever comes second deletes.
    enum Ownership : int32 { kOwned, kAbandoned, kExited };

    thread_id fThreadID;
    std::atomic<bool> fAutoDelete{false};
    std::atomic<int32> fOwnership{kOwned};
    std::atomic<bool> fFinished{false};
};
