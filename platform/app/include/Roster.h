// BRoster: the running applications of this platform and user, and the
// launching of documents.
//
// Every BApplication listens on a socket "app-<pid>" in the user's runtime
// folder and describes itself in "app-<pid>.info" beside it (a flattened
// message: "signature", "team", "thread", "flags", "path"). Messages sent to
// another application (Broadcast, a BMessenger for it) are flattened, without
// pointers, and limited to B_ROSTER_MAX_MESSAGE_SIZE bytes; the receiving
// application posts each one to itself as a remote message
// (IsSourceRemote()). Only processes of the same user are reached or heard.
#pragma once

#include <vector>

#include <EntryRef.h>
#include <OS.h>
#include <SupportDefs.h>

class BMessage;
class BMessenger;

inline constexpr size_t B_MIME_TYPE_LENGTH = 256;
inline constexpr size_t B_ROSTER_MAX_MESSAGE_SIZE = 4 * 1024 * 1024;

// Launch flags of an application.
enum {
    B_SINGLE_LAUNCH = 0x0,
    B_MULTIPLE_LAUNCH = 0x1,
    B_EXCLUSIVE_LAUNCH = 0x2,
    B_LAUNCH_MASK = 0x3,
    B_BACKGROUND_APP = 0x4,
    B_ARGV_ONLY = 0x8,
};

struct app_info {
    thread_id thread = -1; // the thread that runs the application's loop
    team_id team = -1;     // the process id
    port_id port = -1;     // unused: applications are reached by socket
    uint32 flags = 0;
    entry_ref ref; // the executable
    char signature[B_MIME_TYPE_LENGTH] = {};
};

class BRoster
{
public:
    BRoster() = default;

    // Sends the message to every running application of this user built on
    // this platform, this one included. B_OK when it reached at least every
    // application that was listening; B_BAD_VALUE for a message too large.
    status_t Broadcast(BMessage* message) const;
    status_t Broadcast(BMessage* message, BMessenger replyTo) const;

    // Opens the document with the user's preferred application ("xdg-open",
    // started directly, never through a shell). B_OK when the opener
    // reported success or is still busy opening after a few seconds;
    // B_ENTRY_NOT_FOUND for a missing document; B_LAUNCH_FAILED_APP_NOT_FOUND
    // when there is no opener; B_LAUNCH_FAILED_NO_PREFERRED_APP or
    // B_LAUNCH_FAILED when the opener failed. The message is not used.
    status_t Launch(const entry_ref* ref, const BMessage* initialMessage = nullptr,
                    team_id* appTeam = nullptr) const;

    // The running application with the signature (the oldest when there
    // are several; B_ERROR when none).
    status_t GetAppInfo(const char* signature, app_info* info) const;
    // The application of that team.
    status_t GetRunningAppInfo(team_id team, app_info* info) const;
    bool IsRunning(const char* signature) const;
    team_id TeamFor(const char* signature) const;
    void GetAppList(std::vector<team_id>* teams) const;
};

extern const BRoster* be_roster;
