/*
 * Exercises kernel ports through their public calls, first inside one process and then between
 * processes. The tests inside one process park a BlockedCall thread in a read or write while the
 * test thread reads, writes, closes or deletes the port, then join that thread and look at its
 * stored result. The tests between processes run a helper program through Peer, or speak the
 * port's socket protocol themselves with port_request and ask. A test that uses port names first
 * constructs a RuntimeFolder, because the socket files of named ports live below that folder.
 */
#include <OS.h>
#include <UserIPC.h>

#include "tests/platform/kernel/RuntimeFolder.h"
#include "tests/support/ForeignListener.h"
#include "tests/support/SystemCall.h"
#include "tests/support/Watchdog.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <vector>
#include <memory>
#include <fstream>
#include <filesystem>
#include <cstring>
#include <string>
#include <thread>

#include <gtest/gtest.h>

extern char** environ;

namespace
{

// Gives 0 when the thread has no info, without failing the test, so that a polling caller simply
// asks again.
thread_state state_of(thread_id thread)
{
    thread_info info;
    if (get_thread_info(thread, &info) != B_OK)
        return thread_state(0);
    return info.state;
}

// Takes one message off the port and waits for it without a time limit. The buffer holds 2048
// bytes and the longest text written in these tests has 1000, so nothing is cut. Errors come back
// as the text "<error>", which lets one string comparison check both cases.
std::string read_text(port_id port, int32* code)
{
    char buffer[2048];
    ssize_t size = read_port(port, code, buffer, sizeof buffer);
    return size < 0 ? "<error>" : std::string(buffer, size_t(size));
}

// A thread that makes one blocking port call; its result is kept.
struct BlockedCall {
    // The tests fill this struct with braces as {port, write}, so these two fields must stay first
    // and in this order.
    port_id port;
    bool write;
    // 1 means "has not returned yet": it is neither B_OK nor a negative error code. The thread
    // stores the outcome here, and the test reads it for good after joining.
    std::atomic<status_t> result{1};
    thread_id thread = -1;

    // Starts the thread and returns once it has been seen blocking, or records a failed
    // expectation. The thread gets a pointer to this object, so the object must stay in place
    // until the thread has been joined.
    void Start()
    {
        thread = spawn_thread(
            [](void* data) -> int32 {
                auto* call = static_cast<BlockedCall*>(data);
                if (call->write) {
                    call->result = write_port(call->port, 9, "late", 4);
                } else {
                    int32 code;
                    char buffer[8];
                    // One field carries both outcomes of a read: a byte count such as 2 for "hi",
                    // or a negative error code.
                    call->result = status_t(read_port(call->port, &code, buffer, sizeof buffer));
                }
                return 0;
            },
            "blocked call", B_NORMAL_PRIORITY, this);
        resume_thread(thread);
        // Without this wait the test could read, close or delete the port before the call had
        // begun to block, and the wake-up would not be tested at all.
        EXPECT_TRUE(test_support::WaitUntil([&] {
            thread_state s = state_of(thread);
            return s == B_THREAD_WAITING || s == B_THREAD_RECEIVING;
        }));
    }
};

} // namespace

TEST(Ports, MessagesComeOutInOrderWithCodesAndSizes)
{
    RuntimeFolder runtime; // names of other test runs stay apart
    Watchdog watchdog("order");
    port_id port = create_port(8, "kernel-test order");
    ASSERT_GT(port, 0);
    // The empty text checks that a message of size 0 still takes a place in the queue and comes
    // out in its turn.
    const std::string texts[] = {"first", "", std::string(1000, 'x'), "last"};
    for (int32 i = 0; i < 4; i++)
        ASSERT_EQ(write_port(port, 100 + i, texts[i].data(), texts[i].size()), B_OK);
    EXPECT_EQ(port_count(port), 4);

    port_info info;
    ASSERT_EQ(get_port_info(port, &info), B_OK);
    EXPECT_EQ(info.port, port);
    EXPECT_STREQ(info.name, "kernel-test order");
    EXPECT_EQ(info.capacity, 8);
    EXPECT_EQ(info.queue_count, 4);
    EXPECT_EQ(info.team, getpid());

    for (int32 i = 0; i < 4; i++) {
        // Asking for the size leaves the message in the queue: the read that follows still gets
        // the same one.
        EXPECT_EQ(port_buffer_size(port), ssize_t(texts[i].size()));
        int32 code = 0;
        EXPECT_EQ(read_text(port, &code), texts[i]);
        EXPECT_EQ(code, 100 + i);
    }
    EXPECT_EQ(port_count(port), 0);
    ASSERT_EQ(get_port_info(port, &info), B_OK);
    // total_count does not fall as messages are read: the queue holds 0 here, but 4 have passed
    // through.
    EXPECT_EQ(info.total_count, 4);

    // A buffer that is too small gets the start of the message, which is
    // consumed whole.
    write_port(port, 1, "abcdef", 6);
    // The second message shows where the next read begins: it has to return "next", not the "def"
    // left over from the first.
    write_port(port, 2, "next", 4);
    char small[3];
    int32 code;
    // The result is the number of bytes copied, 3, not the full message size of 6.
    EXPECT_EQ(read_port(port, &code, small, sizeof small), 3);
    EXPECT_EQ(std::string(small, 3), "abc");
    EXPECT_EQ(read_text(port, &code), "next");
    EXPECT_EQ(delete_port(port), B_OK);
}

TEST(Ports, BadArgumentsAndIdsAreRefused)
{
    RuntimeFolder runtime; // names of other test runs stay apart
    int32 code;
    char buffer[4];
    EXPECT_EQ(create_port(0, nullptr), B_BAD_VALUE);
    EXPECT_EQ(create_port(-1, nullptr), B_BAD_VALUE);
    // Together with the two calls above this checks both ends of the range: 0 and -1 are too
    // small, one above the maximum is too large.
    EXPECT_EQ(create_port(B_MAX_PORT_CAPACITY + 1, nullptr), B_BAD_VALUE);
    port_id port = create_port(1, nullptr);
    // A null pointer is refused because the size says 4 bytes. With size 0 there would be nothing
    // to read from it.
    EXPECT_EQ(write_port(port, 0, nullptr, 4), B_BAD_VALUE);
    std::vector<uint8> huge(B_MAX_PORT_MESSAGE_SIZE + 1);
    EXPECT_EQ(write_port(port, 0, huge.data(), huge.size()), B_BAD_VALUE);
    // The port is empty, so the missing code pointer must be noticed before the call starts to
    // wait. Otherwise the read would block for good, as nobody writes.
    EXPECT_EQ(read_port(port, nullptr, buffer, sizeof buffer), B_BAD_VALUE);
    EXPECT_EQ(find_port(nullptr), B_BAD_VALUE);
    EXPECT_EQ(find_port("kernel-test no such port"), B_NAME_NOT_FOUND);
    delete_port(port);

    // Three kinds of bad id: one that was valid until just now, a negative one, and a large
    // positive one that no port has. Reads and writes have no timeout here, so they too must fail
    // at once.
    for (port_id bad : {port, port_id(-1), port_id(0x7ffffff0)}) {
        port_info info;
        EXPECT_EQ(write_port(bad, 0, "x", 1), B_BAD_PORT_ID);
        EXPECT_EQ(read_port(bad, &code, buffer, sizeof buffer), B_BAD_PORT_ID);
        EXPECT_EQ(port_buffer_size(bad), B_BAD_PORT_ID);
        EXPECT_EQ(port_count(bad), B_BAD_PORT_ID);
        EXPECT_EQ(get_port_info(bad, &info), B_BAD_PORT_ID);
        EXPECT_EQ(close_port(bad), B_BAD_PORT_ID);
        EXPECT_EQ(delete_port(bad), B_BAD_PORT_ID);
    }
}

TEST(Ports, FullPortsBlockWritersAndEmptyOnesReadersUntilTheirTimeout)
{
    Watchdog watchdog("capacity");
    port_id port = create_port(2, nullptr);
    ASSERT_EQ(write_port(port, 1, "a", 1), B_OK);
    ASSERT_EQ(write_port(port, 2, "b", 1), B_OK);

    struct Case {
        uint32 flags;
        bigtime_t timeout;
        status_t expected;
    };
    // A relative timeout of 0 means "do not wait" and has its own error, B_WOULD_BLOCK. An
    // absolute timeout of 0 is a moment long past and gives B_TIMED_OUT. The other two rows use
    // 20000 microseconds, which is 20 ms.
    const Case full[] = {
        {B_RELATIVE_TIMEOUT, 0, B_WOULD_BLOCK},
        {B_RELATIVE_TIMEOUT, 20000, B_TIMED_OUT},
        {B_ABSOLUTE_TIMEOUT, system_time() + 20000, B_TIMED_OUT},
        {B_ABSOLUTE_TIMEOUT, 0, B_TIMED_OUT},
    };
    for (const Case& c : full) {
        bigtime_t start = system_time();
        EXPECT_EQ(write_port_etc(port, 3, "c", 1, c.flags, c.timeout), c.expected);
        // Only a relative timeout is a length of time that can be compared with the time spent. An
        // absolute one is a point on the system clock.
        if (c.flags == B_RELATIVE_TIMEOUT) {
            EXPECT_GE(system_time() - start, c.timeout);
        }
    }
    // Still the two messages from the start: a write that gave up must not leave its message
    // behind.
    EXPECT_EQ(port_count(port), 2);

    // A blocked writer goes on as soon as a message is read.
    BlockedCall writer{port, true};
    writer.Start();
    EXPECT_EQ(writer.result, 1);
    int32 code;
    // Taking "a" frees one of the two places, which lets the blocked writer finish. Its "late" is
    // queued behind "b", so "b" has to come out first below.
    EXPECT_EQ(read_text(port, &code), "a");
    ASSERT_EQ(wait_for_thread(writer.thread, nullptr), B_OK);
    EXPECT_EQ(writer.result, B_OK);
    EXPECT_EQ(read_text(port, &code), "b");
    EXPECT_EQ(read_text(port, &code), "late");
    EXPECT_EQ(code, 9);

    // Empty now: readers time out.
    char buffer[4];
    EXPECT_EQ(read_port_etc(port, &code, buffer, sizeof buffer, B_RELATIVE_TIMEOUT, 0),
              B_WOULD_BLOCK);
    EXPECT_EQ(read_port_etc(port, &code, buffer, sizeof buffer, B_RELATIVE_TIMEOUT, 20000),
              B_TIMED_OUT);
    // Asking for the size of the next message waits for a message just as a read does, and so
    // takes the same timeouts and gives the same errors.
    EXPECT_EQ(port_buffer_size_etc(port, B_RELATIVE_TIMEOUT, 0), B_WOULD_BLOCK);
    EXPECT_EQ(port_buffer_size_etc(port, B_ABSOLUTE_TIMEOUT, system_time() + 20000), B_TIMED_OUT);

    // A blocked reader gets the next message.
    BlockedCall reader{port, false};
    reader.Start();
    ASSERT_EQ(write_port(port, 5, "hi", 2), B_OK);
    ASSERT_EQ(wait_for_thread(reader.thread, nullptr), B_OK);
    // The size of "hi". A read reports its byte count, where a write would report B_OK.
    EXPECT_EQ(reader.result, 2);
    delete_port(port);
}

TEST(Ports, DeletingAPortWakesItsBlockedReadersAndWriters)
{
    RuntimeFolder runtime; // names of other test runs stay apart
    Watchdog watchdog("delete wakes");
    port_id empty = create_port(1, nullptr);
    port_id full = create_port(1, "kernel-test full");
    // Takes the only place, so that both writers started below have to wait.
    write_port(full, 0, "x", 1);

    // Two waiters on each side, because a delete that woke just one of them would pass with a
    // single thread.
    BlockedCall readers[2] = {{empty, false}, {empty, false}};
    BlockedCall writers[2] = {{full, true}, {full, true}};
    // The list holds pointers to the first elements, not copies of the arrays, so Start works on
    // the very objects whose results are checked later.
    for (auto* calls : {readers, writers})
        for (int i = 0; i < 2; i++)
            calls[i].Start();

    EXPECT_EQ(delete_port(empty), B_OK);
    EXPECT_EQ(delete_port(full), B_OK);
    for (auto* calls : {readers, writers}) {
        for (int i = 0; i < 2; i++) {
            ASSERT_EQ(wait_for_thread(calls[i].thread, nullptr), B_OK);
            // A call that was already waiting gets the same error as one made with an id that
            // never existed.
            EXPECT_EQ(calls[i].result, B_BAD_PORT_ID);
        }
    }
    EXPECT_EQ(find_port("kernel-test full"), B_NAME_NOT_FOUND);
}

TEST(Ports, AClosedPortKeepsItsMessagesForReadersButTakesNoMore)
{
    Watchdog watchdog("close");
    port_id port = create_port(4, nullptr);
    write_port(port, 1, "kept", 4);
    // Only prepared here. If it started before the four places were taken by "kept", "x", "y" and
    // "z", its write would succeed and Start would never see it block.
    BlockedCall writerBefore{port, true};
    ASSERT_EQ(write_port(port, 2, "x", 1), B_OK);
    ASSERT_EQ(write_port(port, 3, "y", 1), B_OK);
    ASSERT_EQ(write_port(port, 4, "z", 1), B_OK);
    writerBefore.Start(); // the port is full

    // Closing has to wake the waiting writer although no place became free. The join below would
    // hang otherwise.
    EXPECT_EQ(close_port(port), B_OK);
    ASSERT_EQ(wait_for_thread(writerBefore.thread, nullptr), B_OK);
    EXPECT_EQ(writerBefore.result, B_BAD_PORT_ID);
    EXPECT_EQ(write_port(port, 5, "w", 1), B_BAD_PORT_ID);
    int32 code;
    EXPECT_EQ(read_text(port, &code), "kept");
    // Takes out "x", "y" and "z", so that the next read meets a port that is both empty and
    // closed.
    for (int i = 0; i < 3; i++)
        read_text(port, &code);
    EXPECT_EQ(read_text(port, &code), "<error>"); // empty and closed: no block
    // Closing did not give up the id: it still has to be deleted, and that succeeds.
    EXPECT_EQ(delete_port(port), B_OK);
}

TEST(Ports, FindPortFindsTheOldestLocalPortOfTheName)
{
    RuntimeFolder runtime; // names of other test runs stay apart
    port_id first = create_port(1, "kernel-test twice");
    port_id second = create_port(1, "kernel-test twice");
    // Two ports may share a name, and the lookup gives the one created first. Once that one is
    // deleted, the second is found.
    EXPECT_EQ(find_port("kernel-test twice"), first);
    delete_port(first);
    EXPECT_EQ(find_port("kernel-test twice"), second);
    delete_port(second);

    // Names are cut like thread names.
    std::string longName = "kernel-test-" + std::string(40, 'n');
    // The name has 12 + 40 = 52 bytes. What is kept is B_OS_NAME_LENGTH - 1 bytes, as the last
    // place is needed for the terminating zero.
    port_id cut = create_port(1, longName.c_str());
    port_info info;
    get_port_info(cut, &info);
    EXPECT_EQ(std::string(info.name), longName.substr(0, B_OS_NAME_LENGTH - 1));
    // The lookup has to cut its argument in the same way, or the full name would not match the
    // shortened one that was stored.
    EXPECT_EQ(find_port(longName.c_str()), cut);
    delete_port(cut);
}

// ---- Across processes --------------------------------------------------------

namespace
{

// Runs the helper program as a child process whose standard input and output are pipes held by
// this object. Closing the input tells a "hold" peer to finish, the output carries its "ready"
// line, and the destructor ends the input and collects the child.
class Peer
{
public:
    explicit Peer(std::vector<std::string> arguments)
    {
        int pipeFDs[2], inputFDs[2];
        // Close-on-exec keeps the original descriptors out of the child. If the child inherited
        // the writing end of its own input pipe, it would never see that input end.
        EXPECT_EQ(pipe2(pipeFDs, O_CLOEXEC), 0);
        EXPECT_EQ(pipe2(inputFDs, O_CLOEXEC), 0);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        // The copies made by dup2 lack the close-on-exec flag, so descriptors 0 and 1 stay open in
        // the helper program.
        posix_spawn_file_actions_adddup2(&actions, pipeFDs[1], 1);
        posix_spawn_file_actions_adddup2(&actions, inputFDs[0], 0);
        // These pointers refer to the characters of program and arguments, so both must stay alive
        // and unchanged until posix_spawn has returned. A null pointer has to end the list.
        std::vector<char*> argv;
        std::string program = KERNEL_PORT_PEER;
        argv.push_back(program.data());
        for (std::string& a : arguments)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        EXPECT_EQ(posix_spawn(&fPID, program.c_str(), &actions, nullptr, argv.data(), environ), 0);
        posix_spawn_file_actions_destroy(&actions);
        // With the parent's copy closed, the child holds the only writing end, and a read in
        // WaitReady ends when the child dies instead of blocking.
        close(pipeFDs[1]);
        close(inputFDs[0]);
        fOutput = pipeFDs[0];
        fInput = inputFDs[1];
    }

    ~Peer()
    {
        // The order matters: a "hold" peer runs until its input ends, so waiting for it first
        // would never return.
        CloseInput();
        if (fPID > 0)
            Wait();
        close(fOutput);
    }

    // The peer's standard input ends.
    void CloseInput()
    {
        if (fInput >= 0)
            close(fInput);
        // Marks the input as closed, so the destructor can call this again after a test did,
        // without closing a descriptor number that may be in use elsewhere by then.
        fInput = -1;
    }

    // Blocks until the peer printed its "ready" line.
    bool WaitReady()
    {
        char line[6] = {};
        size_t got = 0;
        // A pipe may deliver the six bytes of "ready\n" in pieces, so reading goes on until all
        // are there. An end of file or an error before that means the peer did not get ready.
        while (got < sizeof line) {
            ssize_t n = read(fOutput, line + got, sizeof line - got);
            if (n <= 0)
                return false;
            got += size_t(n);
        }
        return std::string(line, sizeof line) == "ready\n";
    }

    // Returns the exit status, or 100 plus the signal number if a signal ended the child: SIGKILL,
    // number 9, gives 109. That keeps it apart from the small exit statuses of the peer.
    int Wait()
    {
        int status = 0;
        waitpid(fPID, &status, 0);
        // A child can be collected only once. This tells the destructor that it has been done.
        fPID = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : 100 + WTERMSIG(status);
    }

private:
    pid_t fPID = -1;
    int fOutput = -1;
    int fInput = -1;
};

std::string unique_name(const char* what)
{
    // The process id keeps apart names made by test processes that run at the same time.
    return std::string("kt-") + what + "-" + std::to_string(getpid());
}

// Looks for the socket file of a published port: "port-" and then each byte of the name as two hex
// digits, so "kt-" becomes "port-6b742d". It checks only the directory entry and does not connect,
// so a file that a dead process left counts as well.
bool socket_exists(const char* portName)
{
    std::string dir;
    if (ipc::runtime_directory(&dir) != B_OK)
        return false;
    std::string path = dir + "/port-";
    for (const char* c = portName; *c; c++) {
        char hex[3];
        // The cast to uint8 is needed where char is signed: the byte 0xC3 would otherwise widen to
        // ffffffc3 and be cut to "ff" by the three-byte buffer.
        snprintf(hex, sizeof hex, "%02x", unsigned(uint8(*c)));
        path += hex;
    }
    struct stat st;
    return lstat(path.c_str(), &st) == 0;
}

} // namespace

namespace
{

// The same file name without its folder, in the form in which ipc::Connection::Connect takes it.
std::string port_socket_name(const std::string& portName)
{
    std::string name = "port-";
    for (char c : portName) {
        char hex[3];
        snprintf(hex, sizeof hex, "%02x", unsigned(uint8(c)));
        name += hex;
    }
    return name;
}

// A request as another process's writer sends it: code, flags, relative
// timeout, the message.
std::vector<uint8> port_request(int32 code, uint32 flags, bigtime_t timeout,
                                const std::string& text)
{
    // Sixteen bytes of header come before the text: the code at 0, the flags at 4 and the timeout
    // at 8, each with its lowest byte first. A request with the text "probe" is thus 21 bytes
    // long.
    std::vector<uint8> frame(16 + text.size());
    auto put = [&](size_t at, uint64 value, int bytes) {
        for (int i = 0; i < bytes; i++)
            frame[at + size_t(i)] = uint8(value >> (8 * i));
    };
    put(0, uint32(code), 4);
    put(4, flags, 4);
    put(8, uint64(timeout), 8);
    memcpy(frame.data() + 16, text.data(), text.size());
    return frame;
}

// The status the port's server answers to one request on the connection.
status_t ask(ipc::Connection& connection, const std::vector<uint8>& request)
{
    // B_ERROR stands for every failure of the exchange itself, including an answer that is not
    // exactly four bytes. Other values come from the server.
    if (connection.Send(request.data(), request.size(), 5000000) != B_OK)
        return B_ERROR;
    std::vector<uint8> answer;
    if (connection.Receive(&answer, 5000000) != B_OK || answer.size() != 4)
        return B_ERROR;
    // Puts the answer together from its lowest byte up. Each byte is widened to uint32 before the
    // shift, and the sum becomes a signed status at the end, so negative error codes survive.
    return status_t(uint32(answer[0]) | uint32(answer[1]) << 8 | uint32(answer[2]) << 16 |
                    uint32(answer[3]) << 24);
}

// A plain socket connected to the path, for sending what no well-behaved
// writer sends.
int socket_fd_connected_to(const std::string& path)
{
    int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    snprintf(address.sun_path, sizeof address.sun_path, "%s", path.c_str());
    // The caller owns the descriptor it gets and must close it. On failure the result is -1 and
    // nothing stays open.
    if (fd >= 0 && connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

// Linux keeps one entry in this folder for each thread of the process, so the entries need only be
// counted.
size_t thread_count()
{
    size_t count = 0;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/task")) {
        (void)entry;
        count++;
    }
    return count;
}

// The first two numbers in statm are the total and the resident size, both in pages. With pages of
// 4096 bytes, 500 resident pages make 2048000 bytes.
size_t resident_bytes()
{
    std::ifstream statm("/proc/self/statm");
    size_t pages = 0, resident = 0;
    statm >> pages >> resident;
    return resident * size_t(sysconf(_SC_PAGESIZE));
}

} // namespace

// However many writers wait on a full published port, and however many
// requests announce a large message and never finish it, the port is served
// by one thread and holds only the bytes that came; writers that go leave
// nothing behind, and a writer that comes later is served at once.
TEST(PortsAcrossProcesses, WaitingAndUnfinishedWritersHoldNeitherThreadsNorMemory)
{
    Watchdog watchdog("hostile writers", std::chrono::seconds(60));
    RuntimeFolder runtime;
    const std::string name = unique_name("hostile");
    port_id port = create_port(1, name.c_str());
    ASSERT_GT(port, 0);
    ASSERT_EQ(write_port(port, 1, "full", 4), B_OK);
    const std::string socket = port_socket_name(name);
    // Served in the order they came: once this one is answered, the server
    // has taken every connection and request made before it.
    auto probe = [&] {
        ipc::Connection connection;
        EXPECT_EQ(connection.Connect(socket), B_OK);
        // The port is full and the timeout is 0, so the server answers at once and keeps no
        // message. That makes the probe usable at any point before the port is drained.
        EXPECT_EQ(ask(connection, port_request(3, B_RELATIVE_TIMEOUT, 0, "probe")), B_WOULD_BLOCK);
    };
    // Run once before measuring, so that the numbers to compare with include a server that has
    // already handled a connection.
    probe();
    const size_t threadsBefore = thread_count();
    const size_t residentBefore = resident_bytes();

    std::vector<std::unique_ptr<ipc::Connection>> clients;
    for (int i = 0; i < 200; i++) {
        clients.push_back(std::make_unique<ipc::Connection>());
        ASSERT_EQ(clients.back()->Connect(socket), B_OK);
        // Without a timeout flag the request has no time limit, so each of the 200 writers stays
        // pending as long as the port is full.
        const std::vector<uint8> request = port_request(2, 0, 0, "waited");
        ASSERT_EQ(clients.back()->Send(request.data(), request.size(), 5000000), B_OK);
    }
    std::string dir;
    ASSERT_EQ(ipc::runtime_directory(&dir), B_OK);
    std::vector<int> unfinished;
    for (int i = 0; i < 40; i++) {
        int fd = socket_fd_connected_to(dir + "/" + socket);
        ASSERT_GE(fd, 0);
        // The announced length covers the header and the largest message allowed, but only 4096
        // bytes follow it. All 40 connections together send about 160 KiB, however much they
        // announce.
        const uint32 length = 16 + B_MAX_PORT_MESSAGE_SIZE;
        std::vector<uint8> start = {uint8(length), uint8(length >> 8), uint8(length >> 16),
                                    uint8(length >> 24)};
        start.resize(4 + 4096, 0x55);
        // MSG_NOSIGNAL turns a connection closed by the server into a failed check here. Otherwise
        // SIGPIPE would end the whole test program.
        ASSERT_EQ(send(fd, start.data(), start.size(), MSG_NOSIGNAL), ssize_t(start.size()));
        unfinished.push_back(fd);
    }
    probe();
    // 240 connections are open at this point, so one thread for each would go far beyond the
    // allowance of two. The next check allows 64 MiB of growth in memory.
    EXPECT_LE(thread_count(), threadsBefore + 2);
    EXPECT_LT(resident_bytes(), residentBefore + (size_t(64) << 20));

    clients.clear();
    for (int fd : unfinished)
        close(fd);
    // Must come before the port is read: the server has to see that the writers left while the
    // port is still full, or one of their messages could take the place that becomes free.
    probe();
    int32 code = -1;
    EXPECT_EQ(read_text(port, &code), "full");
    ipc::Connection late;
    ASSERT_EQ(late.Connect(socket), B_OK);
    EXPECT_EQ(ask(late, port_request(4, B_RELATIVE_TIMEOUT, 5000000, "late")), B_OK);
    EXPECT_EQ(read_text(port, &code), "late");
    EXPECT_EQ(code, 4);
    EXPECT_EQ(port_count(port), 0) << "no writer that left got its message in";
    EXPECT_EQ(delete_port(port), B_OK);
}

TEST(PortsAcrossProcesses, AnotherProcessWritesInOrderAndBlocksAtCapacity)
{
    Watchdog watchdog("remote writer");
    RuntimeFolder runtime;
    std::string name = unique_name("in");
    port_id port = create_port(2, name.c_str());
    ASSERT_GT(port, 0);
    Peer peer({"write", name, "6"});

    // Two of the six messages fit, and the peer's third write has to wait in the other process.
    EXPECT_TRUE(test_support::WaitUntil([&] { return port_count(port) == 2; }));
    // Nothing to wait for: the other writes must not arrive, so the test
    // gives them time to show that they do not.
    snooze(30000);
    EXPECT_EQ(port_count(port), 2); // the other writes wait
    for (int32 i = 0; i < 6; i++) {
        int32 code = -1;
        EXPECT_EQ(read_text(port, &code), "message " + std::to_string(i));
        EXPECT_EQ(code, i);
    }
    // Status 0 means that each of the six writes returned B_OK, including those that had to wait.
    EXPECT_EQ(peer.Wait(), 0);
    EXPECT_EQ(delete_port(port), B_OK);
    EXPECT_FALSE(socket_exists(name.c_str()));
}

TEST(PortsAcrossProcesses, WritesReachAPortOfAnotherProcessUntilItIsDeleted)
{
    Watchdog watchdog("remote port");
    RuntimeFolder runtime;
    std::string name = unique_name("out");
    Peer peer({"serve", name, "3"});
    // The peer prints its line after creating the port, so the single lookup below cannot come too
    // early.
    ASSERT_TRUE(peer.WaitReady());

    port_id port = find_port(name.c_str());
    ASSERT_GT(port, 0);
    EXPECT_EQ(find_port(name.c_str()), port); // looked up again: the same link
    port_info info;
    ASSERT_EQ(get_port_info(port, &info), B_OK);
    // The owner is another process, which is reported as team -1. Such a port can be written to,
    // while reading and counting are refused as shown below.
    EXPECT_EQ(info.team, -1);
    EXPECT_STREQ(info.name, name.c_str());
    int32 code;
    char buffer[8];
    EXPECT_EQ(read_port(port, &code, buffer, sizeof buffer), B_NOT_ALLOWED);
    EXPECT_EQ(port_count(port), B_NOT_ALLOWED);

    for (int32 i = 0; i < 3; i++) {
        std::string text = "message " + std::to_string(i);
        ASSERT_EQ(write_port(port, i, text.data(), text.size()), B_OK);
    }
    // Checks the receiving side, as the peer exits with 0 only if codes and texts matched. It also
    // makes sure that the port is deleted before the next write.
    EXPECT_EQ(peer.Wait(), 0);
    // The owner deleted its port: our id only fails now, and once the name
    // is looked up again the id is gone, as the port is.
    EXPECT_EQ(write_port(port, 0, "x", 1), B_BAD_PORT_ID);
    EXPECT_EQ(find_port(name.c_str()), B_NAME_NOT_FOUND);
    EXPECT_EQ(delete_port(port), B_BAD_PORT_ID);
}

TEST(PortsAcrossProcesses, ALookupAfterTheOwnerEndedFindsNothingEvenWithoutAFailedWrite)
{
    Watchdog watchdog("owner gone");
    RuntimeFolder runtime;
    std::string name = unique_name("gone");
    Peer peer({"hold", name});
    ASSERT_TRUE(peer.WaitReady());
    port_id port = find_port(name.c_str());
    ASSERT_GT(port, 0);
    peer.CloseInput();
    EXPECT_EQ(peer.Wait(), 0); // deleted its port and ended
    // Our link is closed by the other side; the lookup sees it, as a caller
    // that asks for the port before each request must.
    EXPECT_TRUE(
        test_support::WaitUntil([&] { return find_port(name.c_str()) == B_NAME_NOT_FOUND; }));
    EXPECT_EQ(write_port(port, 0, "x", 1), B_BAD_PORT_ID);
}

TEST(PortsAcrossProcesses, APortLeftByACrashedProcessIsAbsentAndItsNameFree)
{
    Watchdog watchdog("stale port");
    RuntimeFolder runtime;
    std::string name = unique_name("crash");
    {
        Peer peer({"crash", name});
        ASSERT_TRUE(peer.WaitReady());
        EXPECT_EQ(peer.Wait(), 0);
    }
    EXPECT_TRUE(socket_exists(name.c_str()));
    // The lookup does two things: it reports that no port is there, and it removes the socket file
    // the dead owner left, as the next line checks.
    EXPECT_EQ(find_port(name.c_str()), B_NAME_NOT_FOUND);
    EXPECT_FALSE(socket_exists(name.c_str()));

    // The name is free again, for this process and for others.
    {
        // Puts a dead socket file in place again, this time for create_port to deal with, since no
        // lookup comes between.
        Peer peer({"crash", name});
        ASSERT_TRUE(peer.WaitReady());
        EXPECT_EQ(peer.Wait(), 0);
    }
    port_id port = create_port(4, name.c_str());
    EXPECT_TRUE(socket_exists(name.c_str()));
    Peer writer({"write", name, "1"});
    // Waiting before reading works because the port has four places and the peer writes a single
    // message.
    EXPECT_EQ(writer.Wait(), 0);
    int32 code;
    EXPECT_EQ(read_text(port, &code), "message 0");
    delete_port(port);
}

TEST(PortsAcrossProcesses, KillingAWriterThatWaitsOnAFullRemotePortEndsIt)
{
    Watchdog watchdog("kill remote writer");
    RuntimeFolder runtime;
    std::string name = unique_name("hold");
    Peer peer({"hold", name});
    ASSERT_TRUE(peer.WaitReady());
    port_id port = find_port(name.c_str());
    ASSERT_GT(port, 0);
    ASSERT_EQ(write_port(port, 0, "fills", 5), B_OK); // capacity 1
    EXPECT_EQ(write_port_etc(port, 0, "x", 1, B_RELATIVE_TIMEOUT, 0), B_WOULD_BLOCK);
    EXPECT_EQ(write_port_etc(port, 0, "x", 1, B_RELATIVE_TIMEOUT, 20000), B_TIMED_OUT);

    // Lives on the test's stack, so the thread must have ended before the test returns. A tid of 0
    // means that the thread has not run yet.
    struct Shared {
        port_id port;
        std::atomic<pid_t> tid{0};
        std::atomic<status_t> result{1};
    } shared;
    shared.port = port;
    thread_id writer = spawn_thread(
        [](void* data) -> int32 {
            auto* s = static_cast<Shared*>(data);
            s->tid = test_support::CurrentTid();
            s->result = write_port(s->port, 1, "waits", 5);
            return 0;
        },
        "remote writer", B_NORMAL_PRIORITY, &shared);
    resume_thread(writer);
    // Waiting for the other process's answer.
    EXPECT_TRUE(test_support::WaitUntil(
        [&] { return shared.tid != 0 && test_support::BlocksInPoll(shared.tid); }));
    EXPECT_EQ(shared.result, 1); // still waiting
    // Returns once the thread has ended, so the result can be checked on the next line without a
    // separate join.
    EXPECT_EQ(kill_thread(writer), B_OK);
    EXPECT_EQ(shared.result, B_INTERRUPTED);
    // The peer reads no messages and keeps its port until its input ends, so this is what lets it
    // finish.
    peer.CloseInput();
    EXPECT_EQ(peer.Wait(), 0);
    delete_port(port);
}

TEST(PortsAcrossProcesses, APortPublishedByAnotherUserIsNotFound)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "needs root to publish as another user";
    Watchdog watchdog("foreign port");
    RuntimeFolder runtime;
    std::string name = unique_name("foreign");
    std::string dir;
    ASSERT_EQ(ipc::runtime_directory(&dir), B_OK);
    // Builds the very path that a port of this name would have, so that the lookup meets the
    // foreign socket there.
    std::string path = dir + "/port-";
    for (char c : name) {
        char hex[3];
        snprintf(hex, sizeof hex, "%02x", unsigned(uint8(c)));
        path += hex;
    }
    test_support::ForeignListener listener(path);
    ASSERT_TRUE(listener.Ready());
    EXPECT_EQ(find_port(name.c_str()), B_NAME_NOT_FOUND);
    EXPECT_TRUE(socket_exists(name.c_str())); // refused, not taken for stale
    EXPECT_TRUE(listener.Stop());
}
