// Named ports: in-process queues, published to the user's other processes as
// sockets of the runtime folder.
//
// A published port has one thread that serves all its connections (a frame
// server). Each request on a connection is one frame: code (int32), flags
// (uint32), relative timeout (int64), all little-endian, then the message's
// bytes; the server writes it to the port, holding it while the port is
// full until there is room or the timeout passes (so a full port makes the
// remote writer wait, as a local one would, without holding a thread), and
// answers with a frame of the int32 status.
#include <OS.h>
#include <UserIPC.h>

#include "KernelPrivate.h"

#include <pthread.h>
#include <unistd.h>

#include <cstring>
#include <deque>
#include <list>
#include <thread>
#include <unordered_map>

using namespace kernel_private;

namespace
{

constexpr size_t kRequestHeaderSize = 16;
// How long a remote writer waits for the answer beyond its own timeout.
constexpr bigtime_t kAnswerGrace = 10 * 1000000;
// How often a remote writer that waits for an answer looks at kill requests.
constexpr bigtime_t kKillCheckInterval = 50 * 1000;

void put32(uint8* to, uint32 value)
{
    for (int i = 0; i < 4; i++)
        to[i] = uint8(value >> (8 * i));
}

uint32 get32(const uint8* from)
{
    return uint32(from[0]) | uint32(from[1]) << 8 | uint32(from[2]) << 16 | uint32(from[3]) << 24;
}

std::string socket_name_for(const char* portName)
{
    static const char kHex[] = "0123456789abcdef";
    std::string name = "port-";
    for (const char* c = portName; *c; c++) {
        name += kHex[uint8(*c) >> 4];
        name += kHex[uint8(*c) & 0xF];
    }
    return name;
}

struct PortMessage {
    int32 code;
    std::vector<uint8> data;
};

// The connection of a local id to another process's port.
struct RemoteLink {
    std::mutex mutex; // one request at a time
    ipc::Connection connection;
};

class Publisher;

struct Port {
    port_id id = 0;
    char name[B_OS_NAME_LENGTH] = {};
    int32 capacity = 0;
    std::shared_ptr<WaitObject> wait = std::make_shared<WaitObject>();
    // Guarded by wait->mutex.
    std::deque<PortMessage> queue;
    bool closed = false;
    bool deleted = false;
    int32 total = 0;
    // Set at creation, never changed.
    std::shared_ptr<RemoteLink> remote;
    // Set at creation; taken by delete_port.
    std::unique_ptr<Publisher> publisher;
};

struct PortRegistry {
    std::mutex mutex;
    std::unordered_map<port_id, std::shared_ptr<Port>> ports;
    port_id nextID = 1;
};

// Never destroyed: publishing threads may still run while static objects are
// torn down.
PortRegistry& ports()
{
    static PortRegistry* sRegistry = new PortRegistry;
    return *sRegistry;
}

std::shared_ptr<Port> lookup(port_id id)
{
    PortRegistry& r = ports();
    std::lock_guard<std::mutex> lock(r.mutex);
    auto it = r.ports.find(id);
    return it == r.ports.end() ? nullptr : it->second;
}

port_id add(const std::shared_ptr<Port>& port)
{
    PortRegistry& r = ports();
    std::lock_guard<std::mutex> lock(r.mutex);
    port->id = r.nextID++;
    r.ports[port->id] = port;
    return port->id;
}

bool zero_timeout(uint32 flags, bigtime_t timeout)
{
    return (flags & B_ABSOLUTE_TIMEOUT) == 0 && (flags & B_RELATIVE_TIMEOUT) != 0 && timeout <= 0;
}

// Serves the connections to one published port, all on one thread (the
// frame server's). A request that finds the port full is held, without
// blocking anyone else, until the port has room (a reader wakes the server)
// or its timeout passes.
class Publisher final : public ipc::FrameServer::Handler
{
public:
    explicit Publisher(port_id port) : fPort(port) {}

    status_t Start(const std::string& socketName)
    {
        ipc::FrameServer::Limits limits;
        limits.maxFrameSize = kRequestHeaderSize + B_MAX_PORT_MESSAGE_SIZE;
        limits.frameDeadline = kRequestDeadline;
        limits.idleTimeout = B_INFINITE_TIMEOUT; // a writer keeps its link between writes
        limits.maxConnections = kMaxConnections;
        limits.maxBufferedBytes = kMaxBufferedBytes;
        return fServer.Start(socketName, limits, this, "port server");
    }

    // Stops serving. The port is already marked deleted, so every request
    // still held is answered B_BAD_PORT_ID; answers already due still go
    // out: a writer whose message was queued learns that it was.
    void Stop() { fServer.Stop(); }

    // The port has room again: held requests are tried once more.
    void Wake() { fServer.Wake(); }

    ipc::FrameServer::Outcome FrameReceived(ipc::FrameServer::ClientId client,
                                            const std::vector<uint8>& frame,
                                            bigtime_t* holdFor) override
    {
        if (frame.size() < kRequestHeaderSize) {
            Answer(client, B_BAD_DATA);
            return ipc::FrameServer::Outcome::kDone;
        }
        const int32 code = int32(get32(frame.data()));
        const uint32 flags = get32(frame.data() + 4) & B_RELATIVE_TIMEOUT;
        const bigtime_t timeout =
            bigtime_t(uint64(get32(frame.data() + 8)) | uint64(get32(frame.data() + 12)) << 32);
        const status_t status =
            write_port_etc(fPort, code, frame.data() + kRequestHeaderSize,
                           frame.size() - kRequestHeaderSize, B_RELATIVE_TIMEOUT, 0);
        if (status == B_WOULD_BLOCK && !zero_timeout(flags, timeout)) {
            *holdFor = (flags & B_RELATIVE_TIMEOUT) != 0 ? max_c<bigtime_t>(timeout, 0)
                                                         : B_INFINITE_TIMEOUT;
            return ipc::FrameServer::Outcome::kHold;
        }
        Answer(client, status);
        return ipc::FrameServer::Outcome::kDone;
    }

    void HoldExpired(ipc::FrameServer::ClientId client, const std::vector<uint8>&) override
    {
        Answer(client, B_TIMED_OUT);
    }

    void Stopping(ipc::FrameServer::ClientId client, const std::vector<uint8>&) override
    {
        Answer(client, B_BAD_PORT_ID);
    }

private:
    // A request must come whole within this once it has begun.
    static constexpr bigtime_t kRequestDeadline = 10 * 1000000;
    static constexpr size_t kMaxConnections = 256;
    // Requests being read and held, together: a few of the largest.
    static constexpr size_t kMaxBufferedBytes = 4 * (kRequestHeaderSize + B_MAX_PORT_MESSAGE_SIZE);

    void Answer(ipc::FrameServer::ClientId client, status_t status)
    {
        uint8 answer[4];
        put32(answer, uint32(status));
        fServer.Reply(client, answer, sizeof answer);
    }

    port_id fPort;
    ipc::FrameServer fServer;
};

status_t remote_write(RemoteLink& link, int32 code, const void* buffer, size_t size, uint32 flags,
                      bigtime_t timeout)
{
    // The other process has its own clock offset: send what is left.
    bigtime_t relative = B_INFINITE_TIMEOUT;
    uint32 sentFlags = 0;
    if (flags & (B_RELATIVE_TIMEOUT | B_ABSOLUTE_TIMEOUT)) {
        bigtime_t deadline = deadline_for(flags, timeout);
        if (deadline != B_INFINITE_TIMEOUT) {
            relative = max_c<bigtime_t>(0, deadline - system_time());
            if (zero_timeout(flags, timeout))
                relative = 0;
            sentFlags = B_RELATIVE_TIMEOUT;
        }
    }
    std::vector<uint8> frame(kRequestHeaderSize + size);
    put32(frame.data(), uint32(code));
    put32(frame.data() + 4, sentFlags);
    put32(frame.data() + 8, uint32(uint64(relative)));
    put32(frame.data() + 12, uint32(uint64(relative) >> 32));
    if (size > 0)
        memcpy(frame.data() + kRequestHeaderSize, buffer, size);

    std::lock_guard<std::mutex> lock(link.mutex);
    if (!link.connection.IsConnected())
        return B_BAD_PORT_ID;
    if (link.connection.Send(frame.data(), frame.size()) != B_OK)
        return B_BAD_PORT_ID;
    ThreadRecord& self = current_thread();
    bigtime_t waited = 0;
    while (link.connection.WaitReadable(kKillCheckInterval) != B_OK) {
        waited += kKillCheckInterval;
        if (self.killRequested) {
            link.connection.Shutdown(); // the answer would come out of step
            return B_INTERRUPTED;
        }
        if (relative != B_INFINITE_TIMEOUT && waited > relative + kAnswerGrace) {
            link.connection.Shutdown();
            return B_TIMED_OUT;
        }
    }
    std::vector<uint8> answer;
    if (link.connection.Receive(&answer, kAnswerGrace) != B_OK || answer.size() != 4)
        return B_BAD_PORT_ID;
    return status_t(get32(answer.data()));
}

// Waits on a local port until a message is there (or it is closed or
// deleted). On B_OK the lock is held and the queue may still be empty when
// the port was closed.
status_t wait_for_message(Port& port, std::unique_lock<std::mutex>& lock, uint32 flags,
                          bigtime_t timeout)
{
    if (port.deleted)
        return B_BAD_PORT_ID;
    status_t status = block(
        port.wait, lock, [&] { return port.deleted || port.closed || !port.queue.empty(); },
        deadline_for(flags, timeout), zero_timeout(flags, timeout), B_THREAD_RECEIVING);
    if (status != B_OK)
        return status;
    if (port.deleted || port.queue.empty())
        return B_BAD_PORT_ID;
    return B_OK;
}

} // namespace

port_id create_port(int32 capacity, const char* name)
{
    if (capacity < 1 || capacity > B_MAX_PORT_CAPACITY)
        return B_BAD_VALUE;
    auto port = std::make_shared<Port>();
    port->capacity = capacity;
    copy_os_name(port->name, name);
    port_id id = add(port);
    if (port->name[0] != '\0') {
        // Published when the name is free for this user; otherwise (another
        // process has a live port of that name) the port is for this process
        // only.
        auto publisher = std::make_unique<Publisher>(id);
        if (publisher->Start(socket_name_for(port->name)) == B_OK) {
            std::unique_lock<std::mutex> lock(port->wait->mutex);
            if (!port->deleted) {
                port->publisher = std::move(publisher);
            } else {
                lock.unlock(); // deleted meanwhile by another thread
                publisher->Stop();
            }
        }
    }
    return id;
}

port_id find_port(const char* name)
{
    if (name == nullptr)
        return B_BAD_VALUE;
    char wanted[B_OS_NAME_LENGTH];
    copy_os_name(wanted, name);
    if (wanted[0] == '\0')
        return B_NAME_NOT_FOUND;
    {
        PortRegistry& r = ports();
        std::lock_guard<std::mutex> lock(r.mutex);
        port_id found = B_NAME_NOT_FOUND;
        port_id remote = B_NAME_NOT_FOUND;
        for (auto it = r.ports.begin(); it != r.ports.end();) {
            const Port& port = *it->second;
            if (strcmp(port.name, wanted) != 0) {
                ++it;
                continue;
            }
            if (!port.remote) {
                if (found < 0 || port.id < found)
                    found = port.id;
            } else if (port.remote->connection.IsConnected() &&
                       port.remote->connection.WaitReadable(0) == B_TIMED_OUT) {
                // A link that is idle and still open: the same id again, so
                // that looking a port up over and over costs nothing. (A link
                // with something to read is either closed by the other side
                // or in the middle of an answer; a new one is made then.)
                remote = port.id;
            } else if (!port.remote->connection.IsConnected()) {
                it = r.ports.erase(it); // failed for good: its holders get B_BAD_PORT_ID
                continue;
            }
            ++it;
        }
        if (found >= 0)
            return found;
        if (remote >= 0)
            return remote;
    }
    auto link = std::make_shared<RemoteLink>();
    if (link->connection.Connect(socket_name_for(wanted)) != B_OK)
        return B_NAME_NOT_FOUND; // none, stale (now removed), or not this user's
    link->connection.SetMaxFrameSize(64);
    auto port = std::make_shared<Port>();
    memcpy(port->name, wanted, sizeof wanted);
    port->remote = link;
    return add(port);
}

status_t write_port_etc(port_id id, int32 code, const void* buffer, size_t bufferSize, uint32 flags,
                        bigtime_t timeout)
{
    if (bufferSize > B_MAX_PORT_MESSAGE_SIZE || (buffer == nullptr && bufferSize > 0))
        return B_BAD_VALUE;
    std::shared_ptr<Port> port = lookup(id);
    if (!port)
        return B_BAD_PORT_ID;
    if (port->remote)
        return remote_write(*port->remote, code, buffer, bufferSize, flags, timeout);

    PortMessage message{code, {}};
    if (bufferSize > 0) {
        const auto* bytes = static_cast<const uint8*>(buffer);
        message.data.assign(bytes, bytes + bufferSize);
    }
    std::unique_lock<std::mutex> lock(port->wait->mutex);
    if (port->deleted || port->closed)
        return B_BAD_PORT_ID;
    status_t status = block(
        port->wait, lock,
        [&] { return port->deleted || port->closed || int32(port->queue.size()) < port->capacity; },
        deadline_for(flags, timeout), zero_timeout(flags, timeout), B_THREAD_WAITING);
    if (status != B_OK)
        return status;
    if (port->deleted || port->closed)
        return B_BAD_PORT_ID;
    port->queue.push_back(std::move(message));
    port->total++;
    port->wait->cond.notify_all();
    return B_OK;
}

status_t write_port(port_id port, int32 code, const void* buffer, size_t bufferSize)
{
    return write_port_etc(port, code, buffer, bufferSize, 0, B_INFINITE_TIMEOUT);
}

ssize_t read_port_etc(port_id id, int32* code, void* buffer, size_t bufferSize, uint32 flags,
                      bigtime_t timeout)
{
    if (code == nullptr || (buffer == nullptr && bufferSize > 0))
        return B_BAD_VALUE;
    std::shared_ptr<Port> port = lookup(id);
    if (!port)
        return B_BAD_PORT_ID;
    if (port->remote)
        return B_NOT_ALLOWED;
    std::unique_lock<std::mutex> lock(port->wait->mutex);
    status_t status = wait_for_message(*port, lock, flags, timeout);
    if (status != B_OK)
        return status;
    PortMessage message = std::move(port->queue.front());
    port->queue.pop_front();
    port->wait->cond.notify_all();
    if (port->publisher)
        port->publisher->Wake(); // remote writers may wait for this room
    lock.unlock();
    *code = message.code;
    size_t copied = min_c(bufferSize, message.data.size());
    if (copied > 0)
        memcpy(buffer, message.data.data(), copied);
    return ssize_t(copied);
}

ssize_t read_port(port_id port, int32* code, void* buffer, size_t bufferSize)
{
    return read_port_etc(port, code, buffer, bufferSize, 0, B_INFINITE_TIMEOUT);
}

ssize_t port_buffer_size_etc(port_id id, uint32 flags, bigtime_t timeout)
{
    std::shared_ptr<Port> port = lookup(id);
    if (!port)
        return B_BAD_PORT_ID;
    if (port->remote)
        return B_NOT_ALLOWED;
    std::unique_lock<std::mutex> lock(port->wait->mutex);
    status_t status = wait_for_message(*port, lock, flags, timeout);
    if (status != B_OK)
        return status;
    return ssize_t(port->queue.front().data.size());
}

ssize_t port_buffer_size(port_id port)
{
    return port_buffer_size_etc(port, 0, B_INFINITE_TIMEOUT);
}

ssize_t port_count(port_id id)
{
    std::shared_ptr<Port> port = lookup(id);
    if (!port)
        return B_BAD_PORT_ID;
    if (port->remote)
        return B_NOT_ALLOWED;
    std::lock_guard<std::mutex> lock(port->wait->mutex);
    return ssize_t(port->queue.size());
}

status_t get_port_info(port_id id, port_info* info)
{
    if (info == nullptr)
        return B_BAD_VALUE;
    std::shared_ptr<Port> port = lookup(id);
    if (!port)
        return B_BAD_PORT_ID;
    *info = port_info{};
    info->port = port->id;
    memcpy(info->name, port->name, sizeof info->name);
    if (port->remote) {
        info->team = -1; // another process; its queue is not visible here
        return B_OK;
    }
    std::lock_guard<std::mutex> lock(port->wait->mutex);
    info->team = getpid();
    info->capacity = port->capacity;
    info->queue_count = int32(port->queue.size());
    info->total_count = port->total;
    return B_OK;
}

status_t close_port(port_id id)
{
    std::shared_ptr<Port> port = lookup(id);
    if (!port)
        return B_BAD_PORT_ID;
    if (port->remote)
        return B_NOT_ALLOWED;
    std::lock_guard<std::mutex> lock(port->wait->mutex);
    if (port->closed)
        return B_BAD_PORT_ID;
    port->closed = true;
    port->wait->cond.notify_all();
    if (port->publisher)
        port->publisher->Wake(); // held remote writes are refused now
    return B_OK;
}

status_t delete_port(port_id id)
{
    std::shared_ptr<Port> port;
    {
        PortRegistry& r = ports();
        std::lock_guard<std::mutex> lock(r.mutex);
        auto it = r.ports.find(id);
        if (it == r.ports.end())
            return B_BAD_PORT_ID;
        port = it->second;
        r.ports.erase(it);
    }
    if (port->remote) {
        port->remote->connection.Shutdown(); // wakes a writer waiting for its answer
        std::lock_guard<std::mutex> lock(port->remote->mutex);
        port->remote->connection.Close();
        return B_OK;
    }
    std::unique_ptr<Publisher> publisher;
    {
        std::lock_guard<std::mutex> lock(port->wait->mutex);
        port->deleted = true;
        port->queue.clear();
        port->wait->cond.notify_all();
        publisher = std::move(port->publisher);
    }
    if (publisher)
        publisher->Stop();
    return B_OK;
}
