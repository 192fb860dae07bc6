/*
 * Carries frames between processes of one user over Unix stream sockets, each frame being four
 * length bytes, lowest first, and then the data. Names become socket files in a private directory;
 * Listener binds them under NameLock, and both ends check the peer's user. FrameServer serves many
 * clients from one thread: Loop() polls, Read() collects a frame, Offer() passes it to the
 * handler, and Reply() queues an answer that Flush() sends. Client state has no lock and belongs
 * to that thread; other threads act on it through Wake() and Stop().
 */
#include <UserIPC.h>

#include <Errors.h>

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <sys/eventfd.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <map>
#include <thread>

namespace ipc
{

namespace
{

using Clock = std::chrono::steady_clock;

// Deadlines of these calls are measured on the real monotonic clock, never on
// the one tests may move.
struct Deadline {
    // Must stay declared before `at`, whose initialiser reads it; members are initialised in order
    // of declaration.
    bool infinite;
    Clock::time_point at;

    explicit Deadline(bigtime_t timeout)
        : infinite(timeout == B_INFINITE_TIMEOUT),
          at(infinite ? Clock::time_point::max()
                      : Clock::now() + std::chrono::microseconds(max_c<bigtime_t>(timeout, 0)))
    {
    }

    // Milliseconds for poll(), rounded up; -1 without limit.
    int PollTimeout() const
    {
        if (infinite)
            return -1;
        auto left = std::chrono::duration_cast<std::chrono::microseconds>(at - Clock::now());
        if (left.count() <= 0)
            return 0;
        // With 1500 microseconds left this gives 2. Rounding down would turn the last fraction of
        // a millisecond into 0 and end the wait early. The cap keeps the value within an int.
        return int(min_c<int64>((left.count() + 999) / 1000, 1 << 30));
    }
};

// The kernel supplies the peer's user id, so the peer cannot state a false one. If it cannot be
// read, the peer counts as a stranger.
bool same_user_peer(int fd)
{
    ucred credentials{};
    socklen_t length = sizeof credentials;
    if (getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &credentials, &length) != 0)
        return false;
    return credentials.uid == geteuid();
}

status_t socket_address(const std::string& name, std::string* path, sockaddr_un* address)
{
    // The name is checked before it is joined to the directory; as it holds no slash, the path
    // cannot lead out of that directory.
    if (!is_valid_socket_name(name))
        return B_BAD_VALUE;
    std::string dir;
    status_t status = runtime_directory(&dir);
    if (status != B_OK)
        return status;
    *path = dir + "/" + name;
    *address = sockaddr_un{};
    address->sun_family = AF_UNIX;
    // The terminating zero must fit as well: with the 108 bytes Linux has here, 107 characters are
    // the longest path.
    if (path->size() >= sizeof address->sun_path)
        return B_NAME_TOO_LONG;
    memcpy(address->sun_path, path->c_str(), path->size() + 1);
    return B_OK;
}

// Serialises the check-and-remove of stale sockets with the binding of new
// ones, across processes, by a lock file beside the socket. The lock file
// lives only while it is held: its holder removes it before letting go, and
// a process that got the lock of a file removed meanwhile (it waited while
// the holder removed it) takes a new one. A lock file that a process killed
// while holding it left behind is simply taken and removed by the next one.
class NameLock
{
public:
    explicit NameLock(const std::string& socketPath) : fPath(socketPath + ".lock")
    {
        for (int attempt = 0; attempt < 100; attempt++) {
            fFD = open(fPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
            if (fFD < 0)
                return;
            while (flock(fFD, LOCK_EX) != 0 && errno == EINTR) {
            }
            struct stat held, named;
            // The lock belongs to the opened file, not to its name. Say B waits on inode 7 while A
            // removes it, and C then creates and locks inode 8: B gets the lock on 7, sees that
            // the name means 8, and tries again.
            if (fstat(fFD, &held) == 0 && lstat(fPath.c_str(), &named) == 0 &&
                held.st_dev == named.st_dev && held.st_ino == named.st_ino)
                return;
            close(fFD);
            fFD = -1;
        }
    }
    ~NameLock()
    {
        if (fFD >= 0) {
            // Removing after the close could delete the name while the next process already holds
            // the lock on that very file.
            unlink(fPath.c_str());
            close(fFD); // releases the lock
        }
    }

private:
    std::string fPath;
    int fFD = -1;
};

// Connects a new socket to address: the fd, or -errno.
int connect_to(const sockaddr_un& address)
{
    int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return -errno;
    while (connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        if (errno == EINTR)
            continue;
        // Saved first, because close may change errno.
        int error = errno;
        close(fd);
        return -error;
    }
    return fd;
}

bool is_socket_file(const std::string& path)
{
    struct stat st;
    // lstat does not follow links, so a symbolic link to a socket does not count as one.
    return lstat(path.c_str(), &st) == 0 && S_ISSOCK(st.st_mode);
}

} // namespace

bool is_valid_socket_name(const std::string& name)
{
    // Refusing a leading dot also rules out "." and "..", and the length limit keeps most of the
    // address for the directory.
    if (name.empty() || name.size() > 80 || name[0] == '.')
        return false;
    for (char c : name) {
        bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                  c == '.' || c == '_' || c == '-';
        if (!ok)
            return false;
    }
    return true;
}

status_t check_private_directory(const std::string& path)
{
    struct stat st;
    if (lstat(path.c_str(), &st) != 0)
        return errno == ENOENT ? B_ENTRY_NOT_FOUND : status_from_errno(errno);
    // lstat makes a symbolic link fail the directory test. The mask covers all group and other
    // bits: 0750 leaves 050 and is refused, 0700 leaves 0 and passes.
    if (!S_ISDIR(st.st_mode) || st.st_uid != geteuid() || (st.st_mode & 077) != 0)
        return B_PERMISSION_DENIED;
    return B_OK;
}

status_t runtime_directory(std::string* path)
{
    auto make = [](const std::string& dir) -> status_t {
        // An existing directory is accepted at this point, but it goes through the same check as a
        // new one, since under /tmp another user could have made it.
        if (mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST)
            return status_from_errno(errno);
        return check_private_directory(dir);
    };
    const char* xdg = getenv("XDG_RUNTIME_DIR");
    // Only an absolute path is used. If the directory cannot be made there for a reason other than
    // permissions, the one under /tmp is tried.
    if (xdg != nullptr && xdg[0] == '/') {
        std::string dir = std::string(xdg) + "/morvalen";
        status_t status = make(dir);
        if (status == B_OK) {
            *path = dir;
            return B_OK;
        }
        if (status == B_PERMISSION_DENIED)
            return status; // present but unsafe: never fall back past it silently
    }
    std::string dir = "/tmp/morvalen-" + std::to_string(geteuid());
    status_t status = make(dir);
    if (status == B_OK)
        *path = dir;
    return status;
}

// ---- Connection --------------------------------------------------------------

Connection::~Connection()
{
    Close();
}

Connection::Connection(Connection&& other) noexcept
    : fFD(other.fFD), fMaxFrameSize(other.fMaxFrameSize), fBroken(other.fBroken.load())
{
    // The descriptor now has a single owner; otherwise both destructors would close it.
    other.fFD = -1;
    other.fBroken = false;
}

Connection& Connection::operator=(Connection&& other) noexcept
{
    if (this != &other) {
        // Closes the descriptor held so far, which would leak if it were just overwritten.
        Close();
        fFD = other.fFD;
        fMaxFrameSize = other.fMaxFrameSize;
        fBroken = other.fBroken.load();
        other.fFD = -1;
        other.fBroken = false;
    }
    return *this;
}

status_t Connection::Connect(const std::string& name)
{
    Close();
    std::string path;
    sockaddr_un address;
    status_t status = socket_address(name, &path, &address);
    if (status != B_OK)
        return status;
    int fd = connect_to(address);
    if (fd == -ECONNREFUSED) {
        // Nobody listens: the socket of a process that ended. Look again
        // under the lock that binding takes, then remove it.
        NameLock lock(path);
        // A server may have bound the name between the first attempt and the lock. Without this
        // second attempt, its fresh socket would be removed as stale. Any result other than a
        // refusal goes on to the checks below.
        fd = connect_to(address);
        if (fd == -ECONNREFUSED) {
            if (is_socket_file(path))
                unlink(path.c_str());
            return B_NAME_NOT_FOUND;
        }
    }
    if (fd == -ENOENT)
        return B_NAME_NOT_FOUND;
    if (fd < 0)
        return status_from_errno(-fd);
    // Checked before the connection is handed to the caller, so no data goes to another user's
    // server.
    if (!same_user_peer(fd)) {
        close(fd);
        return B_PERMISSION_DENIED;
    }
    fFD = fd;
    return B_OK;
}

status_t Connection::Send(const void* data, size_t size, bigtime_t timeout)
{
    if (fFD < 0)
        return B_NO_INIT;
    if (fBroken)
        return B_BUSTED_PIPE;
    if (size > fMaxFrameSize || size > UINT32_MAX || (data == nullptr && size > 0))
        return B_BAD_VALUE;
    // A size of 300 is sent as the bytes 44, 1, 0, 0.
    uint8 header[4] = {uint8(size), uint8(size >> 8), uint8(size >> 16), uint8(size >> 24)};
    // One deadline covers header and data together, however many partial sends they take.
    Deadline deadline(timeout);
    const uint8* parts[2] = {header, static_cast<const uint8*>(data)};
    size_t lengths[2] = {sizeof header, size};
    for (int part = 0; part < 2; part++) {
        size_t done = 0;
        while (done < lengths[part]) {
            pollfd p{fFD, POLLOUT, 0};
            int ready = poll(&p, 1, deadline.PollTimeout());
            if (ready < 0 && errno == EINTR)
                continue;
            if (ready == 0) {
                // A timeout before the first byte leaves the connection usable. Once two header
                // bytes are out, say, the peer would take the next frame's start for the other
                // two.
                if (part > 0 || done > 0)
                    Break(); // part of a frame went out: the stream is out of step
                return B_TIMED_OUT;
            }
            // MSG_DONTWAIT keeps send from blocking past the deadline, and MSG_NOSIGNAL turns the
            // SIGPIPE of a closed peer into EPIPE.
            ssize_t sent =
                send(fFD, parts[part] + done, lengths[part] - done, MSG_NOSIGNAL | MSG_DONTWAIT);
            if (sent < 0) {
                if (errno == EINTR || errno == EAGAIN)
                    continue;
                int error = errno;
                Break();
                return error == EPIPE || error == ECONNRESET ? B_BUSTED_PIPE
                                                             : status_from_errno(error);
            }
            done += size_t(sent);
        }
    }
    return B_OK;
}

status_t Connection::WaitReadable(bigtime_t timeout)
{
    if (fFD < 0)
        return B_NO_INIT;
    Deadline deadline(timeout);
    for (;;) {
        pollfd p{fFD, POLLIN, 0};
        int ready = poll(&p, 1, deadline.PollTimeout());
        if (ready < 0 && errno == EINTR)
            continue;
        // A hang-up also makes poll return, so B_OK means that Receive has something to look at,
        // not that a whole frame is there.
        return ready > 0 ? B_OK : B_TIMED_OUT;
    }
}

// Reads the header and then the data through one loop; `got` counts the bytes of the current part.
// A timeout before the first byte leaves the connection usable for another call.
status_t Connection::Receive(std::vector<uint8>* frame, bigtime_t timeout)
{
    if (fFD < 0)
        return B_NO_INIT;
    if (fBroken)
        return B_BUSTED_PIPE;
    Deadline deadline(timeout);
    uint8 header[4];
    size_t got = 0;
    size_t length = 0;
    bool haveHeader = false;
    for (;;) {
        uint8* to;
        size_t want;
        if (!haveHeader) {
            to = header + got;
            want = sizeof header - got;
        } else {
            to = frame->data() + got;
            want = length - got;
        }
        // The current part is complete. After the header, the length is decoded and the loop goes
        // round again; a frame of length 0 then has nothing left to read and returns at once,
        // empty.
        if (want == 0) {
            if (haveHeader)
                return B_OK;
            length = size_t(header[0]) | size_t(header[1]) << 8 | size_t(header[2]) << 16 |
                     size_t(header[3]) << 24;
            // Tested before the resize, so a peer cannot demand memory beyond the limit. The
            // stream cannot continue, as the refused data would be read as a header.
            if (length > fMaxFrameSize) {
                Break();
                return B_BAD_DATA;
            }
            haveHeader = true;
            got = 0;
            frame->resize(length);
            continue;
        }
        pollfd p{fFD, POLLIN, 0};
        int ready = poll(&p, 1, deadline.PollTimeout());
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready == 0) {
            if (haveHeader || got > 0)
                Break(); // part of a frame came: the stream is out of step
            return B_TIMED_OUT;
        }
        // Asks for no more than the current part needs, so bytes of the next frame stay in the
        // socket for the next call.
        ssize_t n = recv(fFD, to, want, MSG_DONTWAIT);
        if (n < 0) {
            if (errno == EINTR || errno == EAGAIN)
                continue;
            int error = errno;
            Break();
            return error == ECONNRESET ? B_BUSTED_PIPE : status_from_errno(error);
        }
        // As at least one byte was asked for, 0 means that the peer closed its end.
        if (n == 0) {
            Break();
            return B_BUSTED_PIPE;
        }
        got += size_t(n);
    }
}

void Connection::Shutdown()
{
    // The descriptor stays open: a thread waiting in poll on it wakes up, and its number cannot be
    // reused by another file before Close().
    if (fFD >= 0)
        shutdown(fFD, SHUT_RDWR);
}

void Connection::ShutdownReceiving()
{
    if (fFD >= 0)
        shutdown(fFD, SHUT_RD);
}

void Connection::Break()
{
    // Sends and receives fail with B_BUSTED_PIPE from now on, until Close() or a move clears the
    // flag.
    fBroken = true;
    Shutdown();
}

void Connection::Close()
{
    if (fFD >= 0) {
        close(fFD);
        fFD = -1;
    }
    fBroken = false;
}

// ---- Listener ----------------------------------------------------------------

Listener::~Listener()
{
    Close();
}

status_t Listener::Listen(const std::string& name)
{
    Close();
    std::string path;
    sockaddr_un address;
    status_t status = socket_address(name, &path, &address);
    if (status != B_OK)
        return status;
    // Held until the function returns, so that no other process tests or removes the socket file
    // between the check, the bind and the recording of its identity.
    NameLock lock(path);
    struct stat st;
    if (lstat(path.c_str(), &st) == 0) {
        if (S_ISSOCK(st.st_mode)) {
            // A socket file outlives its process, so only a successful connection proves that the
            // name is in use.
            int fd = connect_to(address);
            if (fd >= 0) {
                close(fd);
                return B_NAME_IN_USE;
            }
        }
        unlink(path.c_str()); // stale, or not a socket: our folder, our name
    }
    int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return status_from_errno(errno);
    if (bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
        listen(fd, 64) != 0 || stat(path.c_str(), &st) != 0) {
        status = status_from_errno(errno);
        close(fd);
        return status;
    }
    int wake = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (wake < 0) {
        status = status_from_errno(errno);
        close(fd);
        unlink(path.c_str());
        return status;
    }
    // The members are set only when everything has succeeded, so a failed Listen leaves the object
    // closed.
    fFD = fd;
    fWakeFD = wake;
    fPath = path;
    // Device and inode identify the file just bound; Close() compares them before removing it.
    fDevice = st.st_dev;
    fInode = st.st_ino;
    return B_OK;
}

status_t Listener::Accept(Connection* connection, bigtime_t timeout)
{
    if (fFD < 0)
        return B_NO_INIT;
    Deadline deadline(timeout);
    for (;;) {
        pollfd p[2] = {{fFD, POLLIN, 0}, {fWakeFD, POLLIN, 0}};
        int ready = poll(p, 2, deadline.PollTimeout());
        if (ready < 0) {
            if (errno == EINTR)
                continue;
            return status_from_errno(errno);
        }
        // Tested before the listening socket, so a shutdown wins over waiting connections. The
        // event is not read here, so later calls are cancelled as well until Listen() makes a new
        // one.
        if (p[1].revents != 0)
            return B_CANCELED;
        if (ready == 0)
            return B_TIMED_OUT;
        int fd = accept4(fFD, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) {
            // The connection may have gone between poll and accept; waiting goes on with the same
            // deadline.
            if (errno == EINTR || errno == EAGAIN || errno == ECONNABORTED)
                continue;
            return status_from_errno(errno);
        }
        if (!same_user_peer(fd)) {
            close(fd);
            continue;
        }
        *connection = Connection(fd);
        return B_OK;
    }
}

void Listener::Shutdown()
{
    if (fWakeFD >= 0) {
        // An eventfd takes writes of eight bytes.
        uint64 one = 1;
        ssize_t written = write(fWakeFD, &one, sizeof one);
        (void)written;
    }
}

void Listener::Close()
{
    if (fFD >= 0) {
        {
            NameLock lock(fPath);
            struct stat st;
            // The name may by now belong to another listener's file, which must stay; only the
            // file bound by this object is removed.
            if (lstat(fPath.c_str(), &st) == 0 && uint64(st.st_dev) == fDevice &&
                uint64(st.st_ino) == fInode)
                unlink(fPath.c_str());
        }
        close(fFD);
        fFD = -1;
    }
    if (fWakeFD >= 0) {
        close(fWakeFD);
        fWakeFD = -1;
    }
    fPath.clear();
}

// ---- FrameServer -------------------------------------------------------------

namespace
{

// What one client may send in one round of the loop before the others are
// looked at.
constexpr size_t kReadBudget = 1024 * 1024;
constexpr size_t kReadPiece = 64 * 1024;
// Answers a client has not taken yet; past this it is closed.
constexpr size_t kMaxPendingOutput = 1024 * 1024;
// How long the loop leaves new connections waiting when it cannot take one
// (out of descriptors).
constexpr auto kAcceptPause = std::chrono::milliseconds(10);

Clock::time_point after(Clock::time_point from, bigtime_t timeout)
{
    // An infinite or negative timeout means no limit. It is handled apart, as adding it to a time
    // point could overflow.
    if (timeout == B_INFINITE_TIMEOUT || timeout < 0)
        return Clock::time_point::max();
    return from + std::chrono::microseconds(timeout);
}

} // namespace

// A client's input goes through three stages: collecting the header, collecting the frame, and, if
// the handler asks for it, holding the finished frame. While it is held nothing more is read, so
// there is at most one frame per client.
struct FrameServer::Client {
    ClientId id = 0;
    int fd = -1;
    uint8 header[4] = {};
    size_t headerGot = 0;
    bool haveHeader = false;
    size_t length = 0;
    // Grows with the bytes that really arrive, so a large announced length alone takes no memory.
    std::vector<uint8> frame;
    Clock::time_point frameStarted;
    Clock::time_point lastActivity;
    bool held = false;
    Clock::time_point holdUntil;
    std::vector<uint8> out;
    // Bytes of `out` before this position have been sent already.
    size_t outSent = 0;
    // Marks the client for closing at the end of the round. It is not erased on the spot, because
    // callers may still be using it or walking the map.
    bool broken = false;

    bool Begun() const { return headerGot > 0 || haveHeader; }
    bool Idle() const { return !Begun() && !held && outSent == out.size(); }
};

struct FrameServer::State {
    std::thread thread;
    std::atomic<bool> stopping{false};
    int wakeFD = -1;
    std::map<ClientId, Client> clients; // in the order they came
    ClientId nextID = 1;
    // The sum of the frame bytes held for all clients, which Read() checks against
    // maxBufferedBytes.
    size_t buffered = 0;
    Clock::time_point acceptPausedUntil;
};

FrameServer::~FrameServer()
{
    Stop();
}

status_t FrameServer::Start(const std::string& name, const Limits& limits, Handler* handler,
                            const char* threadName)
{
    Stop();
    if (handler == nullptr)
        return B_BAD_VALUE;
    status_t status = fListener.Listen(name);
    if (status != B_OK)
        return status;
    const int flags = fcntl(fListener.fFD, F_GETFL);
    // Accept() takes connections until none is left; on a blocking socket its last call would
    // stall the whole loop.
    if (flags < 0 || fcntl(fListener.fFD, F_SETFL, flags | O_NONBLOCK) != 0) {
        status = status_from_errno(errno);
        fListener.Close();
        return status;
    }
    fLimits = limits;
    fHandler = handler;
    fThreadName = threadName != nullptr ? threadName : "frame server";
    fState = new State;
    fState->wakeFD = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (fState->wakeFD < 0) {
        status = status_from_errno(errno);
        delete fState;
        fState = nullptr;
        fListener.Close();
        return status;
    }
    // Started last, because the loop reads the limits, handler, name and state without a lock.
    fState->thread = std::thread([this] { Loop(); });
    return B_OK;
}

void FrameServer::Stop()
{
    if (fState == nullptr)
        return;
    // Set before the wake-up, or the loop could wake, find nothing to stop for and sleep again.
    // The thread is joined before the state it uses is freed, so a handler must not call this from
    // the loop's own thread.
    fState->stopping = true;
    Wake();
    if (fState->thread.joinable())
        fState->thread.join();
    close(fState->wakeFD);
    delete fState;
    fState = nullptr;
    fListener.Close();
}

void FrameServer::Wake()
{
    if (fState == nullptr || fState->wakeFD < 0)
        return;
    // Wake-ups that come before the loop reads the event add up and count as one; a single round
    // offers every held frame again.
    uint64 one = 1;
    ssize_t written = write(fState->wakeFD, &one, sizeof one);
    (void)written;
}

// Works on the clients without a lock, so it belongs on the loop's thread, as in a handler call.
// An answer to a client that has gone is dropped.
void FrameServer::Reply(ClientId id, const void* data, size_t size)
{
    auto it = fState->clients.find(id);
    if (it == fState->clients.end() || it->second.broken)
        return;
    Client& client = it->second;
    // Only unsent bytes count, plus the four of the header. With 1048000 pending, an answer of 500
    // bytes still fits under 1048576, while one of 600 makes 1048604 and ends the client.
    if (client.out.size() - client.outSent + size + 4 > kMaxPendingOutput) {
        client.broken = true;
        return;
    }
    const uint8 header[4] = {uint8(size), uint8(size >> 8), uint8(size >> 16), uint8(size >> 24)};
    client.out.insert(client.out.end(), header, header + 4);
    const auto* bytes = static_cast<const uint8*>(data);
    client.out.insert(client.out.end(), bytes, bytes + size);
    Flush(client);
}

void FrameServer::Flush(Client& client)
{
    while (!client.broken && client.outSent < client.out.size()) {
        ssize_t sent = send(client.fd, client.out.data() + client.outSent,
                            client.out.size() - client.outSent, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (sent < 0) {
            if (errno == EINTR)
                continue;
            // A full socket is no error: the rest stays queued, and Loop() asks for POLLOUT until
            // it is gone.
            if (errno != EAGAIN)
                client.broken = true;
            return;
        }
        client.outSent += size_t(sent);
    }
    if (client.outSent == client.out.size()) {
        client.out.clear();
        client.outSent = 0;
    }
}

void FrameServer::CloseClient(ClientId id)
{
    auto it = fState->clients.find(id);
    if (it == fState->clients.end())
        return;
    // The smaller value is subtracted, so the unsigned total cannot wrap below zero.
    fState->buffered -= std::min(fState->buffered, it->second.frame.size());
    close(it->second.fd);
    fState->clients.erase(it);
}

void FrameServer::Accept()
{
    State& state = *fState;
    for (;;) {
        int fd = accept4(fListener.fFD, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (fd < 0) {
            if (errno == EINTR || errno == ECONNABORTED)
                continue;
            // The connection stays in the queue after such a failure, so poll would report it
            // again at once and the loop would spin; it stops watching the listener for a moment.
            if (errno != EAGAIN && errno != EWOULDBLOCK)
                state.acceptPausedUntil = Clock::now() + kAcceptPause;
            return;
        }
        if (!same_user_peer(fd)) {
            close(fd);
            continue;
        }
        if (state.clients.size() >= fLimits.maxConnections) {
            // Room for the newcomer: the connection idle longest goes.
            ClientId oldest = 0;
            Clock::time_point since = Clock::time_point::max();
            for (const auto& [id, client] : state.clients) {
                if (client.Idle() && client.lastActivity < since) {
                    since = client.lastActivity;
                    oldest = id;
                }
            }
            // Ids start at 1, so 0 means that no client is idle. The newcomer is turned away then,
            // rather than a client with work in progress.
            if (oldest == 0) {
                close(fd);
                continue;
            }
            CloseClient(oldest);
        }
        Client client;
        client.id = state.nextID++;
        client.fd = fd;
        client.lastActivity = Clock::now();
        state.clients.emplace(client.id, std::move(client));
    }
}

// Passes a complete frame to the handler: with first set when it has just arrived, without it when
// a held frame is tried again after Wake().
void FrameServer::Offer(Client& client, bool first)
{
    bigtime_t holdFor = B_INFINITE_TIMEOUT;
    const Outcome outcome = fHandler->FrameReceived(client.id, client.frame, &holdFor);
    if (outcome == Outcome::kHold) {
        // The hold time runs from the first offer; holding the frame again on a later one does not
        // extend it.
        if (first || !client.held) {
            client.held = true;
            client.holdUntil = after(Clock::now(), holdFor);
        }
        return;
    }
    fState->buffered -= std::min(fState->buffered, client.frame.size());
    // Swapping with an empty vector frees the memory, which clear() would keep for as long as the
    // client is connected.
    std::vector<uint8>().swap(client.frame);
    client.held = false;
    client.haveHeader = false;
    client.headerGot = 0;
    client.length = 0;
}

void FrameServer::Read(Client& client)
{
    size_t budget = kReadBudget;
    uint8 piece[kReadPiece];
    // A held frame stops the reading, so what the client sends next waits in its socket. A used-up
    // budget only ends this round; poll reports the remaining bytes in the next one.
    while (!client.held && !client.broken && budget > 0) {
        uint8* to;
        size_t want;
        if (!client.haveHeader) {
            to = client.header + client.headerGot;
            want = sizeof client.header - client.headerGot;
        } else {
            to = piece;
            // Never reaches past the current frame, so the next header is not mixed into its data.
            want = std::min(client.length - client.frame.size(), sizeof piece);
        }
        ssize_t n = want == 0 ? 0 : recv(client.fd, to, want, MSG_DONTWAIT);
        if (want > 0) {
            if (n < 0) {
                if (errno == EINTR)
                    continue;
                if (errno != EAGAIN)
                    client.broken = true;
                return;
            }
            if (n == 0) {
                client.broken = true; // the peer closed
                return;
            }
            const Clock::time_point now = Clock::now();
            client.lastActivity = now;
            budget -= std::min(budget, size_t(n));
            if (!client.haveHeader) {
                // The frame deadline counts from the first header byte, so sending slowly does not
                // extend it.
                if (client.headerGot == 0)
                    client.frameStarted = now;
                client.headerGot += size_t(n);
                if (client.headerGot == sizeof client.header) {
                    const uint8* h = client.header;
                    client.length =
                        size_t(h[0]) | size_t(h[1]) << 8 | size_t(h[2]) << 16 | size_t(h[3]) << 24;
                    if (client.length > fLimits.maxFrameSize) {
                        client.broken = true;
                        return;
                    }
                    client.haveHeader = true;
                }
            } else {
                // The limit is shared by all clients; the one whose bytes would exceed it is
                // closed.
                if (fState->buffered + size_t(n) > fLimits.maxBufferedBytes) {
                    client.broken = true;
                    return;
                }
                client.frame.insert(client.frame.end(), piece, piece + n);
                fState->buffered += size_t(n);
            }
        }
        // Reached in the same pass as the header when the length is 0, so an empty frame is
        // offered without another read.
        if (client.haveHeader && client.frame.size() == client.length)
            Offer(client, true);
    }
}

void FrameServer::Loop()
{
    // Linux refuses thread names of more than 15 bytes instead of shortening them.
    pthread_setname_np(pthread_self(), fThreadName.substr(0, 15).c_str());
    State& state = *fState;
    std::vector<pollfd> polled;
    std::vector<ClientId> ids;
    while (!state.stopping) {
        Clock::time_point now = Clock::now();
        polled.clear();
        ids.clear();
        const bool accepting = now >= state.acceptPausedUntil;
        // Slot 0 is the listener and slot 1 the wake-up, so the client ids[i] is found at polled[i
        // + 2].
        polled.push_back({fListener.fFD, short(accepting ? POLLIN : 0), 0});
        polled.push_back({state.wakeFD, POLLIN, 0});
        Clock::time_point next = accepting ? Clock::time_point::max() : state.acceptPausedUntil;
        for (const auto& [id, client] : state.clients) {
            // A held client is not polled for input, as its unread bytes would make poll return at
            // once each time; its hang-up is still noticed.
            short events = POLLRDHUP;
            if (!client.held)
                events |= POLLIN;
            if (client.outSent < client.out.size())
                events |= POLLOUT;
            polled.push_back({client.fd, events, 0});
            ids.push_back(id);
            // Each client has at most one time limit, chosen by its stage. One that merely has
            // answers left to take has none, only the limit on pending output.
            if (client.held)
                next = std::min(next, client.holdUntil);
            else if (client.Begun())
                next = std::min(next, after(client.frameStarted, fLimits.frameDeadline));
            else if (client.Idle())
                next = std::min(next, after(client.lastActivity, fLimits.idleTimeout));
        }
        int timeout = -1;
        if (next != Clock::time_point::max()) {
            // Rounded up, so that the loop does not wake just before the limit and spin: 200
            // microseconds left become 1199, which gives 1 millisecond.
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                next - now + std::chrono::microseconds(999));
            timeout = int(std::clamp<int64>(left.count(), 0, 1 << 30));
        }
        const int ready = poll(polled.data(), nfds_t(polled.size()), timeout);
        if (ready < 0 && errno != EINTR) {
            std::this_thread::sleep_for(kAcceptPause); // out of memory: try again
            continue;
        }
        if (state.stopping)
            break;
        bool woken = false;
        if (ready > 0 && polled[1].revents != 0) {
            uint64 count;
            ssize_t got = read(state.wakeFD, &count, sizeof count);
            (void)got;
            woken = true;
        }
        if (ready > 0 && (polled[0].revents & POLLIN) != 0)
            Accept();
        for (size_t i = 0; ready > 0 && i < ids.size(); i++) {
            const short events = polled[i + 2].revents;
            // Accept() may have closed this client to make room, so it is looked up again by id.
            // Clients accepted in this round are not in ids and wait for the next.
            auto it = state.clients.find(ids[i]);
            if (events == 0 || it == state.clients.end())
                continue;
            Client& client = it->second;
            if ((events & POLLOUT) != 0)
                Flush(client);
            if (client.held) {
                if ((events & (POLLHUP | POLLERR | POLLRDHUP)) != 0)
                    client.broken = true; // gone while waiting for its answer
            } else if ((events & (POLLIN | POLLHUP | POLLERR | POLLRDHUP)) != 0) {
                Read(client);
            }
        }
        if (woken) {
            // A handler may call Reply() from here, since that marks a client as broken at most
            // and does not change the map.
            for (auto& [id, client] : state.clients) {
                if (client.held && !client.broken)
                    Offer(client, false);
            }
        }
        // Read again, as the handler calls above may have taken time.
        now = Clock::now();
        std::vector<ClientId> gone;
        for (auto& [id, client] : state.clients) {
            if (!client.broken && client.held && now >= client.holdUntil) {
                // The handler gets a last chance to answer before the frame is dropped. The client
                // stays connected and can send its next frame.
                fHandler->HoldExpired(id, client.frame);
                client.held = false;
                fState->buffered -= std::min(fState->buffered, client.frame.size());
                std::vector<uint8>().swap(client.frame);
                client.haveHeader = false;
                client.headerGot = 0;
                client.length = 0;
            } else if (!client.held && client.Begun() &&
                       now >= after(client.frameStarted, fLimits.frameDeadline)) {
                client.broken = true; // a frame that never finishes
            } else if (client.Idle() && now >= after(client.lastActivity, fLimits.idleTimeout)) {
                client.broken = true;
            }
            if (client.broken)
                gone.push_back(id);
        }
        // Closed after the walk, because erasing a client would invalidate the iterator standing
        // on it.
        for (ClientId id : gone)
            CloseClient(id);
    }
    // Handlers learn of the frames still held and may answer them. Each client then gets one more
    // attempt at sending that does not wait; what its socket cannot take is lost.
    for (auto& [id, client] : state.clients) {
        if (client.held && !client.broken)
            fHandler->Stopping(id, client.frame);
        Flush(client);
    }
    while (!state.clients.empty())
        CloseClient(state.clients.begin()->first);
}

} // namespace ipc
