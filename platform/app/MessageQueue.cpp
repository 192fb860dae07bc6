/*
 * Keeps pointers to waiting messages in a deque under one recursive mutex: they are appended at
 * the back and taken from the front, so they leave in arrival order. Ownership moves with the
 * pointer, and what is still queued at destruction is deleted. The operations lock for themselves;
 * a thread already holding the queue through Lock can still call them because the mutex is
 * recursive.
 */
#include <MessageQueue.h>

#include <algorithm>

#include <Message.h>

BMessageQueue::BMessageQueue() = default;

BMessageQueue::~BMessageQueue()
{
    for (BMessage* message : fMessages)
        delete message;
}

void BMessageQueue::AddMessage(BMessage* message)
{
    if (message == nullptr)
        return;
    std::lock_guard<std::recursive_mutex> guard(fLock);
    fMessages.push_back(message);
}

void BMessageQueue::RemoveMessage(BMessage* message)
{
    std::lock_guard<std::recursive_mutex> guard(fLock);
    const auto it = std::find(fMessages.begin(), fMessages.end(), message);
    if (it != fMessages.end())
        fMessages.erase(it);
}

BMessage* BMessageQueue::NextMessage()
{
    std::lock_guard<std::recursive_mutex> guard(fLock);
    if (fMessages.empty())
        return nullptr;
    BMessage* message = fMessages.front();
    fMessages.pop_front();
    return message;
}

BMessage* BMessageQueue::FindMessage(int32 index) const
{
    std::lock_guard<std::recursive_mutex> guard(fLock);
    if (index < 0 || static_cast<size_t>(index) >= fMessages.size())
        return nullptr;
    return fMessages[static_cast<size_t>(index)];
}

BMessage* BMessageQueue::FindMessage(uint32 what, int32 index) const
{
    std::lock_guard<std::recursive_mutex> guard(fLock);
    for (BMessage* message : fMessages) {
        // index-- runs only when the code matches, so the index counts matching messages alone.
        // With codes A, B, A and index 1, the first A lowers it to 0 and the second A is returned.
        if (message->what == what && index-- == 0)
            return message;
    }
    return nullptr;
}

int32 BMessageQueue::RemoveMessages(uint32 what)
{
    std::lock_guard<std::recursive_mutex> guard(fLock);
    int32 removed = 0;
    for (auto it = fMessages.begin(); it != fMessages.end();) {
        if ((*it)->what == what) {
            delete *it;
            // erase invalidates the old iterator and returns the one after the removed element.
            it = fMessages.erase(it);
            removed++;
        } else {
            ++it;
        }
    }
    return removed;
}

int32 BMessageQueue::CountMessages() const
{
    std::lock_guard<std::recursive_mutex> guard(fLock);
    return static_cast<int32>(fMessages.size());
}

bool BMessageQueue::IsEmpty() const
{
    return CountMessages() == 0;
}

bool BMessageQueue::Lock()
{
    fLock.lock();
    return true;
}

void BMessageQueue::Unlock()
{
    fLock.unlock();
}
