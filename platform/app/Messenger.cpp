/*
 * Turns a looper, a handler or an application signature into three numbers (team, looper token,
 * handler token) and delivers messages to what they name. The tokens are resolved again on each
 * use, so a target that has gone shows up as a failed lookup rather than a dangling pointer. A
 * send to this process copies the message, stamps it with target and return tokens and posts it to
 * the looper's port; a send to another team goes through the roster link.
 */
#include <Messenger.h>

#include <unistd.h>

#include <AppPrivate.h>
#include <Application.h>
#include <Handler.h>
#include <Looper.h>
#include <Message.h>

using app_private::current_thread_id;

namespace
{

team_id ownTeam()
{
    return static_cast<team_id>(getpid());
}

} // namespace

// On failure the three fields keep their -1 defaults, so the result is an invalid messenger
// whether or not the caller passes result.
BMessenger::BMessenger(const BHandler* handler, const BLooper* looper, status_t* result)
{
    status_t status = B_OK;
    if (handler == nullptr && looper == nullptr) {
        status = B_BAD_VALUE;
    } else if (handler != nullptr) {
        const BLooper* own = handler->Looper();
        if (own == nullptr || (looper != nullptr && looper != own)) {
            status = B_MISMATCHED_VALUES;
        } else {
            fLooperToken = own->Token();
            fHandlerToken = handler->Token();
            fTeam = ownTeam();
        }
    } else {
        fLooperToken = looper->Token();
        fHandlerToken = -1;
        fTeam = ownTeam();
    }
    if (result != nullptr)
        *result = status;
}

BMessenger::BMessenger(const char* signature, team_id team, status_t* result)
{
    status_t status = B_BAD_VALUE;
    if (signature != nullptr) {
        // A signature that names this process becomes an ordinary local messenger for be_app, so
        // its messages are posted directly instead of passing through the socket.
        if (be_app != nullptr && (team < 0 || team == ownTeam()) &&
            std::string(be_app->Signature()) == signature) {
            *this = BMessenger(nullptr, be_app);
            status = B_OK;
        } else {
            const team_id found = app_private::team_for_signature(signature, team);
            if (found >= 0) {
                // The looper token stays -1 for another team, which makes IsTargetLocal false and
                // sends SendMessage down the roster path.
                fTeam = found;
                status = B_OK;
            }
        }
    }
    if (result != nullptr)
        *result = status;
}

BMessenger BMessenger::FromTokens(int32 looperToken, int32 handlerToken)
{
    BMessenger messenger;
    if (looperToken >= 0) {
        messenger.fLooperToken = looperToken;
        messenger.fHandlerToken = handlerToken;
        messenger.fTeam = ownTeam();
    }
    return messenger;
}

status_t BMessenger::SendMessage(uint32 command, BHandler* replyTo) const
{
    BMessage message(command);
    return SendMessage(&message, replyTo);
}

status_t BMessenger::SendMessage(BMessage* message, BHandler* replyTo, bigtime_t timeout) const
{
    BMessenger replyAddress;
    // A handler outside a looper has no address to reply to, so it is treated like a null replyTo:
    // replies go to the application, or nowhere if there is none.
    if (replyTo != nullptr && replyTo->Looper() != nullptr)
        replyAddress = BMessenger(replyTo);
    else if (be_app != nullptr)
        replyAddress = be_app_messenger;
    return SendMessage(message, replyAddress, timeout);
}

status_t BMessenger::SendMessage(BMessage* message, BMessenger replyTo, bigtime_t timeout) const
{
    if (message == nullptr)
        return B_BAD_VALUE;
    if (fTeam < 0)
        return B_BAD_PORT_ID;
    if (fTeam != ownTeam())
        return app_private::send_to_team(fTeam, message, timeout);

    // The shared pointer keeps the port object alive through Post even if the looper ends in the
    // meantime.
    std::shared_ptr<app_private::LooperPort> port = app_private::port_for(fLooperToken);
    if (port == nullptr)
        return B_BAD_PORT_ID;
    BMessage* copy = new BMessage(*message);
    copy->fIsReply = message->fIsReply;
    copy->fRemote = message->fRemote;
    copy->fDropped = message->fDropped;
    copy->fDropPoint = message->fDropPoint;
    copy->fDropOffset = message->fDropOffset;
    // A token of -1 passes through unchanged and stands for the preferred handler.
    copy->fTargetToken = fHandlerToken;
    // Return addresses are looper and handler tokens, which mean something only inside this
    // process, so a replyTo in another team is not recorded.
    if (replyTo.IsTargetLocal()) {
        copy->fReplyLooper = replyTo.fLooperToken;
        copy->fReplyHandler = replyTo.fHandlerToken;
    }
    copy->fDelivered = true;
    // Tells the port whether the calling thread runs the target looper; such a thread cannot empty
    // its own queue while it waits here for room.
    const bool toSelf = app_private::looper_token_for_thread(current_thread_id()) == fLooperToken;
    return port->Post(copy, timeout, toSelf);
}

bool BMessenger::IsValid() const
{
    if (fTeam < 0)
        return false;
    if (fTeam != ownTeam())
        return app_private::team_is_running(fTeam);
    std::shared_ptr<app_private::LooperPort> port = app_private::port_for(fLooperToken);
    return port != nullptr && !port->IsClosed();
}

bool BMessenger::IsTargetLocal() const
{
    return fTeam >= 0 && fTeam == ownTeam() && fLooperToken >= 0;
}

BHandler* BMessenger::Target(BLooper** looper) const
{
    BLooper* found = nullptr;
    // A null port means the looper is gone, so whatever the lookup left in found is discarded.
    if (IsTargetLocal() && app_private::port_for(fLooperToken, &found) == nullptr)
        found = nullptr;
    if (looper != nullptr)
        *looper = found;
    if (found == nullptr || fHandlerToken < 0)
        return nullptr;
    return app_private::handler_for(fHandlerToken);
}

bool BMessenger::LockTarget() const
{
    return LockTargetWithTimeout(B_INFINITE_TIMEOUT) == B_OK;
}

// On B_OK the port stays locked and the caller has to unlock it; every other result leaves it
// unlocked. The time limit covers the wait for the lock.
status_t BMessenger::LockTargetWithTimeout(bigtime_t timeout) const
{
    if (!IsTargetLocal())
        return B_BAD_VALUE;
    std::shared_ptr<app_private::LooperPort> port = app_private::port_for(fLooperToken);
    if (port == nullptr)
        return B_BAD_VALUE;
    const status_t status = port->Lock(timeout);
    if (status != B_OK)
        return status;
    if (port->IsClosed()) { // the looper ended while we waited
        port->Unlock();
        return B_BAD_VALUE;
    }
    return B_OK;
}

bool BMessenger::operator==(const BMessenger& other) const
{
    return fTeam == other.fTeam && fLooperToken == other.fLooperToken &&
           fHandlerToken == other.fHandlerToken;
}

// Compares team, then looper, then handler, so team 5 with looper 9 comes before team 6 with
// looper 1. It looks at the same three fields as ==, which keeps the two consistent when
// messengers are used as keys in sorted containers.
bool BMessenger::operator<(const BMessenger& other) const
{
    if (fTeam != other.fTeam)
        return fTeam < other.fTeam;
    if (fLooperToken != other.fLooperToken)
        return fLooperToken < other.fLooperToken;
    return fHandlerToken < other.fHandlerToken;
}
