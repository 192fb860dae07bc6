/*
 * Keeps track of running applications through a shared runtime directory, where each registered
 * process has a socket and a description file, both named after its process id. start_roster_link
 * opens the socket and then publishes the description; stop_roster_link takes both down. Queries
 * hold no cache: they go through runningApps, which rescans the directory, so separate processes
 * agree without a central server. Messages travel flattened over a fresh connection to the
 * target's socket, and the receiving link posts them to its application's looper port. Launching a
 * document is separate from all this and hands the path to the desktop's opener.
 */
#include <Roster.h>

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <AppPrivate.h>
#include <Looper.h>
#include <Message.h>
#include <Messenger.h>
#include <UserIPC.h>

// Launch passes this on, so the opener runs with the same environment as the caller.
extern char** environ;

namespace
{

const BRoster gRoster;

constexpr const char* kSocketPrefix = "app-";
constexpr const char* kInfoSuffix = ".info";
constexpr size_t kMaxInfoSize = 64 * 1024;
// How long a connection may take to deliver its next message, and how long a
// received message may wait for room in the application's queue.
constexpr bigtime_t kReceiveTimeout = 2000000;
constexpr bigtime_t kPostTimeout = 1000000;
// Connections open at once (beyond, the one idle longest is closed), and the
// bytes of messages being received, together.
constexpr size_t kMaxConnections = 128;
constexpr size_t kMaxBufferedBytes = 4 * B_ROSTER_MAX_MESSAGE_SIZE;
// How long Launch waits for the opener's verdict.
constexpr auto kLaunchVerdictWait = std::chrono::seconds(5);

// Both the socket and the description derive from this name: team 1234 gives the socket "app-1234"
// and the description "app-1234.info". runningApps parses the number back out, so the two must
// change together.
std::string socketName(team_id team)
{
    return kSocketPrefix + std::to_string(team);
}

// Microseconds since the epoch. Wall time is used because the value is compared between processes;
// setting the clock back can therefore change which application counts as oldest.
int64 wallClock()
{
    struct timeval tv;
    gettimeofday(&tv, nullptr);
    return static_cast<int64>(tv.tv_sec) * 1000000 + tv.tv_usec;
}

// Signal 0 delivers nothing and only tests whether the process could be signalled. The test for a
// positive id comes first because kill treats 0 and negative ids as process groups.
bool processAlive(team_id team)
{
    return team > 0 && kill(team, 0) == 0;
}

struct RunningApp {
    team_id team;
    thread_id thread;
    uint32 flags;
    int64 started;
    std::string signature;
    std::string path;
};

// Only the signature and team are required, and app is left untouched until both are found. The
// other fields fall back to thread -1, flags 0, started 0 and an empty path.
bool readInfo(const std::string& file, RunningApp* app)
{
    std::ifstream in(file, std::ios::binary);
    if (!in)
        return false;
    std::string data;
    data.resize(kMaxInfoSize);
    in.read(data.data(), static_cast<std::streamsize>(data.size()));
    // A description shorter than the buffer ends the read at end of file and sets the stream's
    // fail state, so the byte count decides success, not the stream.
    const std::streamsize got = in.gcount();
    if (got <= 0)
        return false;
    BMessage info;
    if (info.Unflatten(data.data(), static_cast<ssize_t>(got)) != B_OK)
        return false;
    const char* signature = nullptr;
    const char* path = nullptr;
    int32 team = -1;
    if (info.FindString("signature", &signature) != B_OK || info.FindInt32("team", &team) != B_OK)
        return false;
    app->team = team;
    app->signature = signature;
    app->thread = info.GetInt32("thread", -1);
    app->flags = static_cast<uint32>(info.GetInt32("flags", 0));
    app->started = info.GetInt64("started", 0);
    app->path = info.FindString("path", &path) == B_OK ? path : "";
    return true;
}

// The running applications, oldest first. Descriptions left by processes
// that ended are removed on the way.
std::vector<RunningApp> runningApps()
{
    std::vector<RunningApp> apps;
    std::string folder;
    if (ipc::runtime_directory(&folder) != B_OK)
        return apps;
    DIR* dir = opendir(folder.c_str());
    if (dir == nullptr)
        return apps;
    const size_t prefix = std::strlen(kSocketPrefix);
    const size_t suffix = std::strlen(kInfoSuffix);
    while (struct dirent* entry = readdir(dir)) {
        const std::string name = entry->d_name;
        // The prefix and suffix take 4 + 5 = 9 characters, so "app-.info" is refused for having no
        // room for a number. A half-written "app-1234.info.tmp" fails the suffix test and stays
        // invisible.
        if (name.size() <= prefix + suffix || name.compare(0, prefix, kSocketPrefix) != 0 ||
            name.compare(name.size() - suffix, suffix, kInfoSuffix) != 0)
            continue;
        const std::string digits = name.substr(prefix, name.size() - prefix - suffix);
        // Nine digits reach at most 999999999, which fits 32 bits, so the conversion below can
        // neither overflow nor throw.
        if (digits.empty() || digits.size() > 9 ||
            !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
            continue;
        const team_id team = static_cast<team_id>(std::stol(digits));
        const std::string file = folder + "/" + name;
        RunningApp app;
        // A description whose process ended, or whose socket is gone (a
        // process of that id now is another program), is stale.
        struct stat st;
        const std::string socket = folder + "/" + socketName(team);
        // lstat does not follow links, so a symbolic link under the socket's name does not count
        // as a socket. start_roster_link opens its socket before the description appears, so a
        // starting application is not mistaken for a stale one.
        if (!processAlive(team) || lstat(socket.c_str(), &st) != 0 || !S_ISSOCK(st.st_mode)) {
            unlink(file.c_str());
            continue;
        }
        // The team inside must match the one in the file name, or the entry is left out. Such a
        // file, like one that cannot be read, is skipped but not deleted.
        if (readInfo(file, &app) && app.team == team)
            apps.push_back(app);
    }
    closedir(dir);
    // Directory order is arbitrary. Sorting makes lookups by signature settle on the oldest
    // instance, and the team breaks ties so that repeated scans give the same order.
    std::sort(apps.begin(), apps.end(), [](const RunningApp& a, const RunningApp& b) {
        return a.started != b.started ? a.started < b.started : a.team < b.team;
    });
    return apps;
}

// Resets info first, so without a path the ref keeps its default value. A signature too long for
// the fixed array is cut and still terminated.
void fillInfo(const RunningApp& app, app_info* info)
{
    *info = app_info();
    info->thread = app.thread;
    info->team = app.team;
    info->flags = app.flags;
    std::snprintf(info->signature, sizeof(info->signature), "%s", app.signature.c_str());
    if (!app.path.empty())
        get_ref_for_path(app.path.c_str(), &info->ref);
}

// message must not be null. A message over the size limit fails here with B_BAD_VALUE, before any
// connection is made.
status_t flattenForSending(const BMessage* message, std::vector<char>* bytes)
{
    const ssize_t size = message->FlattenedSize();
    if (size <= 0 || static_cast<size_t>(size) > B_ROSTER_MAX_MESSAGE_SIZE)
        return B_BAD_VALUE;
    bytes->resize(static_cast<size_t>(size));
    return message->Flatten(bytes->data(), size);
}

// Timeouts are passed through so that a caller can tell a busy application from one that is gone;
// every other failure becomes B_BAD_PORT_ID.
status_t sendBytes(team_id team, const std::vector<char>& bytes, bigtime_t timeout)
{
    ipc::Connection connection;
    if (connection.Connect(socketName(team)) != B_OK)
        return B_BAD_PORT_ID;
    connection.SetMaxFrameSize(B_ROSTER_MAX_MESSAGE_SIZE);
    const status_t status = connection.Send(bytes.data(), bytes.size(), timeout);
    if (status == B_TIMED_OUT || status == B_WOULD_BLOCK)
        return status;
    return status == B_OK ? B_OK : B_BAD_PORT_ID;
}

} // namespace

const BRoster* be_roster = &gRoster;

// #pragma mark - an application's link

namespace app_private
{

// Serves the application's socket on one thread: every connection of the
// user is read at once, as its bytes come, so that no number of slow or
// idle senders holds up another's message.
struct RosterLink final : ipc::FrameServer::Handler {
    // A token rather than a pointer: a frame that arrives once the application's port is gone
    // finds no port and is dropped.
    int32 appToken = 0;
    ipc::FrameServer server;
    std::string infoPath;

    ipc::FrameServer::Outcome FrameReceived(ipc::FrameServer::ClientId,
                                            const std::vector<uint8>& frame, bigtime_t*) override
    {
        auto message = std::make_unique<BMessage>();
        // Unflatten refuses malformed data and drops pointer fields.
        if (!frame.empty() && message->Unflatten(reinterpret_cast<const char*>(frame.data()),
                                                 static_cast<ssize_t>(frame.size())) == B_OK) {
            // Must happen before posting, since afterwards the message belongs to the port and the
            // receiver could already be asking whether its source is remote.
            MessageRouting::MarkRemote(message.get());
            if (std::shared_ptr<LooperPort> port = port_for(appToken))
                port->Post(message.release(), kPostTimeout, false);
        }
        return ipc::FrameServer::Outcome::kDone;
    }
    // FrameReceived answers kDone in every case and keeps nothing per client, so these two hooks
    // have nothing to finish.
    void HoldExpired(ipc::FrameServer::ClientId, const std::vector<uint8>&) override {}
    void Stopping(ipc::FrameServer::ClientId, const std::vector<uint8>&) override {}
};

// Returns a link that the caller owns and must give to stop_roster_link, or null when the
// directory, the socket or the description fails. The application must already have its token and
// thread, as both are recorded here.
RosterLink* start_roster_link(BLooper* application, const char* signature, uint32 flags)
{
    std::string folder;
    if (ipc::runtime_directory(&folder) != B_OK)
        return nullptr;
    auto link = std::make_unique<RosterLink>();
    link->appToken = application->Token();
    const team_id team = static_cast<team_id>(getpid());
    const std::string name = socketName(team);
    ipc::FrameServer::Limits limits;
    // The same limit that flattenForSending applies, so a message a sender accepts is not refused
    // here for its size.
    limits.maxFrameSize = B_ROSTER_MAX_MESSAGE_SIZE;
    limits.frameDeadline = kReceiveTimeout;
    limits.idleTimeout = kReceiveTimeout;
    limits.maxConnections = kMaxConnections;
    limits.maxBufferedBytes = kMaxBufferedBytes;
    if (link->server.Start(name, limits, link.get(), "roster link") != B_OK)
        return nullptr;

    // The field names and types must match what readInfo looks up. The flags are stored as int32
    // and cast back there, which keeps their bits.
    BMessage info;
    info.AddString("signature", signature);
    info.AddInt32("team", team);
    info.AddInt32("thread", application->Thread());
    info.AddInt32("flags", static_cast<int32>(flags));
    info.AddInt64("started", wallClock());
    char exe[4096];
    // readlink does not terminate its result, so one byte is held back for the zero. On failure
    // the path is simply omitted and the application is still registered.
    const ssize_t length = readlink("/proc/self/exe", exe, sizeof(exe) - 1);
    if (length > 0) {
        exe[length] = '\0';
        info.AddString("path", exe);
    }
    std::vector<char> bytes(static_cast<size_t>(info.FlattenedSize()));
    info.Flatten(bytes.data(), static_cast<ssize_t>(bytes.size()));
    link->infoPath = folder + "/" + name + kInfoSuffix;
    // Writing aside and renaming makes the description appear whole or not at all, so a scan in
    // another process never reads a partial one.
    const std::string temporary = link->infoPath + ".tmp";
    const int fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    bool written = false;
    if (fd >= 0) {
        // A short write counts as failure, and the temporary file is then removed.
        written = write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
        close(fd);
        written = written && rename(temporary.c_str(), link->infoPath.c_str()) == 0;
        if (!written)
            unlink(temporary.c_str());
    }
    if (!written) {
        // The server has the link as its handler, so it is stopped before the unique_ptr destroys
        // the link on return.
        link->server.Stop();
        return nullptr;
    }
    return link.release();
}

// Accepts null, as start_roster_link may return it. The server is stopped before the link, its
// handler, is deleted.
void stop_roster_link(RosterLink* link)
{
    if (link == nullptr)
        return;
    link->server.Stop();
    unlink(link->infoPath.c_str());
    delete link;
}

status_t send_to_team(team_id team, const BMessage* message, bigtime_t timeout)
{
    std::vector<char> bytes;
    const status_t status = flattenForSending(message, &bytes);
    if (status != B_OK)
        return status;
    return sendBytes(team, bytes, timeout);
}

bool team_is_running(team_id team)
{
    for (const RunningApp& app : runningApps()) {
        if (app.team == team)
            return true;
    }
    return false;
}

// A negative team accepts any instance, and the oldest wins. If teams 300 and 200 share a
// signature and 300 started first, team -1 yields 300, team 200 yields 200, and team 400 yields
// -1.
team_id team_for_signature(const char* signature, team_id team)
{
    if (signature == nullptr)
        return -1;
    for (const RunningApp& app : runningApps()) {
        if (app.signature == signature && (team < 0 || app.team == team))
            return app.team;
    }
    return -1;
}

} // namespace app_private

// #pragma mark - BRoster

status_t BRoster::Broadcast(BMessage* message) const
{
    return Broadcast(message, BMessenger());
}

// Flattens once and sends the same bytes to each application in turn, so three that time out cost
// about three seconds. Individual failures are ignored: B_OK means the message was valid, not that
// anyone received it.
status_t BRoster::Broadcast(BMessage* message, BMessenger) const
{
    if (message == nullptr)
        return B_BAD_VALUE;
    std::vector<char> bytes;
    const status_t status = flattenForSending(message, &bytes);
    if (status != B_OK)
        return status;
    // A receiver that does not read within a second is skipped, so that one
    // stuck application cannot hold up the others.
    constexpr bigtime_t kBroadcastTimeout = 1000000;
    for (const RunningApp& app : runningApps())
        sendBytes(app.team, bytes, kBroadcastTimeout);
    return B_OK;
}

// Blocks the caller until the opener ends or the verdict wait runs out; an opener still running by
// then counts as success.
status_t BRoster::Launch(const entry_ref* ref, const BMessage*, team_id* appTeam) const
{
    if (ref == nullptr || ref->name.empty())
        return B_BAD_VALUE;
    const std::string path = ref->FullPath();
    struct stat st;
    if (stat(path.c_str(), &st) != 0)
        return B_ENTRY_NOT_FOUND;

    // The path is its own argument and no shell is involved, so spaces and quotes in it need no
    // escaping.
    const char* const argv[] = {"xdg-open", path.c_str(), nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Keeps the opener from reading the caller's standard input.
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    pid_t child = -1;
    // The error is the return value; posix_spawnp does not report through errno.
    const int error = posix_spawnp(&child, "xdg-open", &actions, nullptr,
                                   const_cast<char* const*>(argv), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (error != 0)
        return B_LAUNCH_FAILED_APP_NOT_FOUND;

    // The opener usually reports at once; some stay until the viewer they
    // started ends. Wait a little for the verdict and leave the rest to a
    // thread that reaps the opener whenever it ends.
    struct Verdict {
        std::mutex lock;
        std::condition_variable done;
        bool ended = false;
        int status = 0;
    };
    // Shared with the detached thread, which may write the verdict long after Launch has timed out
    // and returned.
    auto verdict = std::make_shared<Verdict>();
    std::thread([child, verdict] {
        int status = 0;
        // Retries when a signal interrupts the wait; giving up there would leave the ended opener
        // as a zombie.
        while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
        }
        std::lock_guard<std::mutex> guard(verdict->lock);
        verdict->ended = true;
        verdict->status = status;
        verdict->done.notify_all();
    }).detach();

    std::unique_lock<std::mutex> lock(verdict->lock);
    // The predicate covers spurious wakeups and an opener that ended before this wait began.
    if (!verdict->done.wait_for(lock, kLaunchVerdictWait, [&] { return verdict->ended; }))
        return B_OK; // still opening
    if (appTeam != nullptr)
        *appTeam = -1;
    // An opener killed by a signal has no exit code to translate.
    if (!WIFEXITED(verdict->status))
        return B_LAUNCH_FAILED;
    switch (WEXITSTATUS(verdict->status)) {
    case 0:
        return B_OK;
    case 2: // the file does not exist
        return B_ENTRY_NOT_FOUND;
    case 3: // no application for it
        return B_LAUNCH_FAILED_NO_PREFERRED_APP;
    // The conventional exit code of a child whose program could not be found or executed.
    case 127:
        return B_LAUNCH_FAILED_APP_NOT_FOUND;
    default:
        return B_LAUNCH_FAILED;
    }
}

// With several instances of one signature, the oldest is described. info is left unchanged when
// none is running.
status_t BRoster::GetAppInfo(const char* signature, app_info* info) const
{
    if (signature == nullptr || info == nullptr)
        return B_BAD_VALUE;
    for (const RunningApp& app : runningApps()) {
        if (app.signature == signature) {
            fillInfo(app, info);
            return B_OK;
        }
    }
    return B_ERROR;
}

status_t BRoster::GetRunningAppInfo(team_id team, app_info* info) const
{
    if (info == nullptr)
        return B_BAD_VALUE;
    for (const RunningApp& app : runningApps()) {
        if (app.team == team) {
            fillInfo(app, info);
            return B_OK;
        }
    }
    return B_BAD_TEAM_ID;
}

// A null signature gives false, because TeamFor answers -1 for it.
bool BRoster::IsRunning(const char* signature) const
{
    return TeamFor(signature) >= 0;
}

team_id BRoster::TeamFor(const char* signature) const
{
    return app_private::team_for_signature(signature, -1);
}

// The list is emptied first and filled oldest first; it stays empty when the runtime directory
// cannot be read.
void BRoster::GetAppList(std::vector<team_id>* teams) const
{
    if (teams == nullptr)
        return;
    teams->clear();
    for (const RunningApp& app : runningApps())
        teams->push_back(app.team);
}
