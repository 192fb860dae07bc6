#include "toolkit/Thread.h"

TThread::TThread(const char* name, int32 priority)
{
    fThreadID = spawn_thread(SpawnThread, name, priority, this);
}

TThread::~TThread()
{
    // Reached through delete, the body has already ended (operator delete
    // below). An object destroyed otherwise still never leaves its thread
    // running on it.
    StopBody();
}

void TThread::operator delete(TThread* thread, std::destroying_delete_t)
{
    // The subclass's members are still alive here: end the body first.
    thread->StopBody();
    void* block = dynamic_cast<void*>(thread);
    thread->~TThread();
    ::operator delete(block);
}

void* TThread::operator new(size_t size)
{
    return ::operator new(size);
}

void TThread::operator delete(void* memory)
{
    ::operator delete(memory);
}

void TThread::StopBody()
{
    if (fThreadID < 0 || fFinished || find_thread(nullptr) == fThreadID)
        return;
    fAutoDelete = false; // the deleting owner frees the object, not the hook
    fTerminateRequested = true;
    kill_thread(fThreadID); // returns once the thread has ended
}

status_t TThread::Terminate()
{
    fTerminateRequested = true;
    return B_OK;
}

void TThread::Resume() const
{
    resume_thread(fThreadID);
}

void TThread::Suspend() const
{
    suspend_thread(fThreadID);
}

void TThread::Wait(int32* status) const
{
    status_t exitValue = B_OK;
    if (wait_for_thread(fThreadID, &exitValue) == B_OK && status != nullptr)
        *status = exitValue;
}

void TThread::SetPriority(int32 priority) const
{
    set_thread_priority(fThreadID, priority);
}

void TThread::SetName(const char* name) const
{
    rename_thread(fThreadID, name);
}

status_t TThread::SetAutoDelete(bool autoDelete)
{
    fAutoDelete = autoDelete;
    return B_OK;
}

void TThread::Abandon()
{
    fTerminateRequested = true;
    // Deleting waits until the thread has left its exit hook.
    if (IsSuspended() || fOwnership.exchange(kAbandoned) == kExited)
        delete this;
}

bool TThread::IsSuspended() const
{
    thread_info info;
    return get_thread_info(fThreadID, &info) == B_OK && info.state == B_THREAD_SUSPENDED;
}

int32 TThread::SpawnThread(void* data)
{
    on_exit_thread(ExitThread, data);
    return static_cast<TThread*>(data)->Execute();
}

void TThread::ExitThread(void* data)
{
    if (data == nullptr)
        return;
    auto* thread = static_cast<TThread*>(data);
    // Once finished is set the owner may delete the object at any moment:
    // read auto delete before, and touch nothing after.
    if (thread->fAutoDelete.exchange(false) || thread->fOwnership.exchange(kExited) == kAbandoned) {
        thread->fFinished = true;
        delete thread;
    } else {
        thread->fFinished = true;
    }
}
