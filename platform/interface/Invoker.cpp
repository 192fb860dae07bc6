/*
 * Keeps an owned message together with a messenger for its target and sends the message on
 * request; the constructors that take a target go through SetTarget, and Invoke sends through
 * whatever messenger that left behind.
 */
#include <Invoker.h>

#include <Handler.h>
#include <Looper.h>

BInvoker::BInvoker() = default;

BInvoker::BInvoker(BMessage* message, const BHandler* handler, const BLooper* looper)
    : fMessage(message)
{
    SetTarget(handler, looper);
}

BInvoker::BInvoker(BMessage* message, BMessenger target) : fMessage(message)
{
    SetTarget(target);
}

BInvoker::~BInvoker()
{
    delete fMessage;
}

status_t BInvoker::SetMessage(BMessage* message)
{
    // Setting the message already held must not reach the delete, which would leave fMessage
    // dangling.
    if (message == fMessage)
        return B_OK;
    delete fMessage;
    fMessage = message;
    return B_OK;
}

uint32 BInvoker::Command() const
{
    return fMessage != nullptr ? fMessage->what : 0;
}

status_t BInvoker::SetTarget(const BHandler* handler, const BLooper* looper)
{
    fTargetSet = handler != nullptr || looper != nullptr;
    // With neither handler nor looper the messenger is reset, so a former target receives nothing
    // more.
    if (!fTargetSet) {
        fMessenger = BMessenger();
        return B_OK;
    }
    status_t status = B_OK;
    fMessenger = BMessenger(handler, looper, &status);
    return status;
}

status_t BInvoker::SetTarget(BMessenger messenger)
{
    fTargetSet = messenger.IsValid();
    fMessenger = messenger;
    return B_OK;
}

bool BInvoker::IsTargetLocal() const
{
    return fMessenger.IsTargetLocal();
}

BHandler* BInvoker::Target(BLooper** looper) const
{
    return fMessenger.Target(looper);
}

status_t BInvoker::Invoke(BMessage* message)
{
    BMessage* what = message != nullptr ? message : fMessage;
    if (what == nullptr)
        return B_BAD_VALUE;
    return fMessenger.SendMessage(what, static_cast<BHandler*>(nullptr), fTimeout);
}
