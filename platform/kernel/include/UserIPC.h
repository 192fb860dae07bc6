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
    int fFD = -1;
    int fWakeFD = -1;
    std::string fPath;
    uint64 fDevice = 0, fInode = 0;
};

} // namespace ipc
