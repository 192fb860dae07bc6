// Talking to other processes of the same user: Unix stream sockets in the
// user's private runtime folder, carrying framed blobs of bytes.
//
// The runtime folder is "morvalen" inside $XDG_RUNTIME_DIR, else
// /tmp/morvalen-<uid>; it is created with mode 0700 and used only when it is a
// real folder (not a symbolic link) owned by the user and closed to everyone
// else. Every connection, in either direction, is checked with SO_PEERCRED to
// come from a process of the same user; anything else is refused.
//
// A frame is a 4-byte little-endian length followed by that many bytes. Each
// connection has a size limit per frame: a larger frame is refused on sending
// and, on receiving, ends the connection (the stream cannot be trusted after
// it). Timeouts are relative, in microseconds; B_INFINITE_TIMEOUT waits without
// limit.
//
// Objects of these classes are not shared between threads without a lock of
// the caller's, except Shutdown(), which any thread may call to wake a thread
// blocked in Receive, Send or Accept. Close() and the destructor must not run
// while another thread still uses the object.
#pragma once

#include <SupportDefs.h>

#include <atomic>
#include <string>
#include <vector>

namespace ipc
{

// The default limit of a frame: larger than any message the program sends.
constexpr size_t kDefaultMaxFrameSize = 16 * 1024 * 1024 + 64;

// Makes sure the runtime folder exists and is private, and gives its path.
// B_PERMISSION_DENIED when the folder exists but is not safe to use.
status_t runtime_directory(std::string* path);

// B_OK when path is a folder (not a link) owned by the calling user with no
// access for group or others; B_PERMISSION_DENIED otherwise,
// B_ENTRY_NOT_FOUND when it does not exist.
status_t check_private_directory(const std::string& path);

// Whether name can name a socket: 1–80 bytes of letters, digits, '.', '_' and
// '-', not starting with '.'.
bool is_valid_socket_name(const std::string& name);

class Connection
{
public:
    Connection() = default;
    ~Connection();
    Connection(Connection&& other) noexcept;
    Connection& operator=(Connection&& other) noexcept;
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    // Connects to the socket of that name in the runtime folder. A socket
    // that nobody listens on (left by a process that ended) is removed and
    // answers B_NAME_NOT_FOUND, as a missing one does; a listener of another
    // user answers B_PERMISSION_DENIED.
    status_t Connect(const std::string& name);

    // False once the connection failed or the peer closed it.
    bool IsConnected() const { return fFD >= 0 && !fBroken; }

    status_t Send(const void* data, size_t size, bigtime_t timeout = B_INFINITE_TIMEOUT);
    // Replaces *frame with the next frame. B_TIMED_OUT when no frame came in
    // time; B_BUSTED_PIPE when the peer closed the connection; B_BAD_DATA for
    // a frame over the limit. Every failure but a timeout before the first
    // byte of a frame ends the connection (the stream is out of step).
    status_t Receive(std::vector<uint8>* frame, bigtime_t timeout = B_INFINITE_TIMEOUT);
    // Waits until data can be read (or the peer closed). B_OK, B_TIMED_OUT.
    status_t WaitReadable(bigtime_t timeout);

    void SetMaxFrameSize(size_t size) { fMaxFrameSize = size; }

    // Ends both directions; a blocked Send or Receive returns.
    void Shutdown();
    // Ends the receiving direction only: a blocked Receive returns, what is
    // still to be sent can go.
    void ShutdownReceiving();
    void Close();

private:
    friend class Listener;
    explicit Connection(int fd) : fFD(fd) {}

    void Break();

    int fFD = -1;
    size_t fMaxFrameSize = kDefaultMaxFrameSize;
    std::atomic<bool> fBroken{false};
};

class Listener
{
public:
    Listener() = default;
    ~Listener();
    Listener(const Listener&) = delete;
    Listener& operator=(const Listener&) = delete;

    // Binds and listens on the socket of that name in the runtime folder. A
    // stale socket of that name is removed first; a live one answers
    // B_NAME_IN_USE.
    status_t Listen(const std::string& name);

    // Waits for a connection of the same user; connections of other users
    // are closed and waited past. B_TIMED_OUT, or B_CANCELED after Shutdown.
    status_t Accept(Connection* connection, bigtime_t timeout = B_INFINITE_TIMEOUT);

    // Wakes Accept for good.
    void Shutdown();
    // Stops listening and removes the socket (if it is still ours).
    void Close();

    const std::string& Path() const { return fPath; }

private:
    friend class FrameServer;

    int fFD = -1;
    int fWakeFD = -1;
    std::string fPath;
    uint64 fDevice = 0, fInode = 0;
};

// Serves every connection of one listening socket on a thread of its own,
// without ever waiting on one client: new connections of the same user are
// taken at once, frames are read as their bytes arrive (a frame's buffer
// grows with what came, never with what its header promises), and answers
// go out as the peer takes them. No number of slow, idle or hostile clients
// delays another client's frame by more than the time to handle the frames
// that came before it.
//
// Bounds: a frame that has begun must be complete within frameDeadline, and
// a connection with nothing begun may stay idle for idleTimeout; past
// either, the connection is closed. Of maxConnections open at once, a new
// one closes the one idle longest (a new one is itself closed when none is
// idle). Frames being read and frames held, together, take at most
// maxBufferedBytes: a client whose bytes would go past that is closed.
// Everything a connection held is freed when it goes.
class FrameServer
{
public:
    typedef uint64 ClientId;

    struct Limits {
        size_t maxFrameSize = kDefaultMaxFrameSize;
        bigtime_t frameDeadline = 5000000;
        bigtime_t idleTimeout = B_INFINITE_TIMEOUT;
        size_t maxConnections = 64;
        size_t maxBufferedBytes = 64 * 1024 * 1024;
    };

    enum class Outcome { kDone, kHold };

    // Called on the server's thread only.
    class Handler
    {
    public:
        virtual ~Handler() = default;
        // A whole frame of the client. kDone when it is dealt with; kHold
        // keeps it (and reads nothing more of that client) until it is done:
        // it is offered again after every Wake() and handed to HoldExpired
        // once *holdFor (relative, B_INFINITE_TIMEOUT without limit; set
        // when a frame is first held) has passed.
        virtual Outcome FrameReceived(ClientId client, const std::vector<uint8>& frame,
                                      bigtime_t* holdFor) = 0;
        virtual void HoldExpired(ClientId client, const std::vector<uint8>& frame) = 0;
        // The server stops: every frame still held is handed over once.
        virtual void Stopping(ClientId client, const std::vector<uint8>& frame) = 0;
    };

    FrameServer() = default;
    ~FrameServer();
    FrameServer(const FrameServer&) = delete;
    FrameServer& operator=(const FrameServer&) = delete;

    // Listens on the socket of that name (as Listener::Listen) and starts
    // serving; the handler must outlive the server.
    status_t Start(const std::string& name, const Limits& limits, Handler* handler,
                   const char* threadName);
    // Stops serving: held frames go to Handler::Stopping, answers already
    // queued are sent as far as the peers take them at once, and every
    // connection is closed. Not from the server's thread.
    void Stop();
    // Has the held frames offered again soon. Any thread.
    void Wake();
    // Sends a frame to the client (server's thread only, from a handler).
    // A client that does not take its answers is closed.
    void Reply(ClientId client, const void* data, size_t size);

private:
    struct Client;
    void Loop();
    void Accept();
    void Read(Client& client);
    void Offer(Client& client, bool first);
    void Flush(Client& client);
    void CloseClient(ClientId id);

    Listener fListener;
    Limits fLimits;
    Handler* fHandler = nullptr;
    std::string fThreadName;
    struct State;
    State* fState = nullptr;
};

} // namespace ipc
