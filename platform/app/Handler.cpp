/*
 * Ties a named message receiver to at most one looper and to a process-wide token under which it
 * is registered from construction to destruction. The looper sets the back pointer through
 * SetLooper, which also resets the next handler and tells the filters. Messages that a subclass
 * does not handle travel along the next-handler chain.
 */
#include <Handler.h>

#include <algorithm>

#include <AppPrivate.h>
#include <Looper.h>
#include <Message.h>
#include <MessageFilter.h>

BHandler::BHandler(const char* name) : fToken(app_private::new_token())
{
    SetName(name);
    app_private::register_handler(this);
}

BHandler::BHandler(BMessage* archive) : BArchivable(archive), fToken(app_private::new_token())
{
    const char* name = nullptr;
    if (archive != nullptr && archive->FindString("_name", &name) == B_OK)
        SetName(name);
    app_private::register_handler(this);
}

BHandler::~BHandler()
{
    // A handler deleted while still in its looper leaves it first, so that
    // the looper never dispatches to freed memory.
    if (fLooper != nullptr && fLooper != this)
        fLooper->RemoveHandler(this);
    app_private::unregister_handler(this);
    for (BMessageFilter* filter : fFilters)
        delete filter;
}

BArchivable* BHandler::Instantiate(BMessage* archive)
{
    if (!validate_instantiation(archive, "BHandler"))
        return nullptr;
    return new BHandler(archive);
}

status_t BHandler::Archive(BMessage* into, bool deep) const
{
    status_t status = BArchivable::Archive(into, deep);
    // Written only when a name was set, so an unnamed handler comes back with a null name and not
    // an empty one.
    if (status == B_OK && fHasName)
        status = into->AddString("_name", fName);
    return status;
}

void BHandler::MessageReceived(BMessage* message)
{
    // A looper is its own next handler after SetLooper(this); without the second test it would
    // call itself without end.
    if (fNextHandler != nullptr && fNextHandler != this)
        fNextHandler->MessageReceived(message);
}

void BHandler::SetName(const char* name)
{
    fHasName = name != nullptr;
    fName = name != nullptr ? name : "";
}

const char* BHandler::Name() const
{
    return fHasName ? fName.c_str() : nullptr;
}

void BHandler::SetNextHandler(BHandler* handler)
{
    fNextHandler = handler;
}

void BHandler::AddFilter(BMessageFilter* filter)
{
    if (filter == nullptr)
        return;
    filter->SetLooper(fLooper);
    fFilters.push_back(filter);
}

bool BHandler::RemoveFilter(BMessageFilter* filter)
{
    const auto it = std::find(fFilters.begin(), fFilters.end(), filter);
    if (it == fFilters.end())
        return false;
    // Only the list entry goes; the filter stays alive and belongs to the caller again.
    fFilters.erase(it);
    filter->SetLooper(nullptr);
    return true;
}

bool BHandler::LockLooper()
{
    BLooper* looper = fLooper;
    if (looper == nullptr || !looper->Lock())
        return false;
    // The looper was read without its lock, so it is compared again once the lock is held.
    if (fLooper != looper) { // moved to another looper meanwhile
        looper->Unlock();
        return false;
    }
    return true;
}

status_t BHandler::LockLooperWithTimeout(bigtime_t timeout)
{
    BLooper* looper = fLooper;
    if (looper == nullptr)
        return B_BAD_VALUE;
    const status_t status = looper->LockWithTimeout(timeout);
    if (status != B_OK)
        return status;
    if (fLooper != looper) {
        looper->Unlock();
        return B_MISMATCHED_VALUES;
    }
    return B_OK;
}

void BHandler::UnlockLooper()
{
    // Releases the looper the handler has now, so the handler must not change loopers between
    // locking and unlocking.
    if (fLooper != nullptr)
        fLooper->Unlock();
}

void BHandler::SetLooper(BLooper* looper)
{
    fLooper = looper;
    // Overwrites whatever SetNextHandler chose before; a custom chain has to be set after the
    // handler joins its looper.
    fNextHandler = looper;
    for (BMessageFilter* filter : fFilters)
        filter->SetLooper(looper);
}

MORVALEN_REGISTER_ARCHIVABLE(BHandler)
