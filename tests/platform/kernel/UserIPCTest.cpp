/*
 * Exercises the local-socket IPC layer from the runtime folder upwards: private folder checks,
 * socket names, framed connections, stale sockets, refusal of other users, and the frame server.
 * The tests create a RuntimeFolder before anything resolves a socket name, because
 * runtime_directory() and the sockets live below its path. Most then take a listener and two
 * connections through connect_pair() and drive both ends from one process. Threads or a forked
 * child come in where one side has to block or run as another user. Tests that could hang also
 * create a Watchdog first.
 */
#include <OS.h>
#include <UserIPC.h>

#include "tests/platform/kernel/RuntimeFolder.h"
#include "tests/support/ForeignListener.h"
#include "tests/support/SystemCall.h"
#include "tests/support/Watchdog.h"

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <mutex>
#include <cstring>
#include <thread>

#include <gtest/gtest.h>
#include <vector>
#include <filesystem>
#include <fstream>
#include <algorithm>

namespace
{

// Uses lstat, so a symbolic link counts as existing even when its target is gone. Any lstat
// failure, not just a missing file, gives false.
bool exists(const std::string& path)
{
    struct stat st;
    return lstat(path.c_str(), &st) == 0;
}

// A connected pair through a listener named name.
void connect_pair(ipc::Listener& listener, ipc::Connection& client, ipc::Connection& server,
                  const char* name = "pair")
{
    ASSERT_EQ(listener.Listen(name), B_OK);
    // Connecting before accepting works on one thread because the kernel completes the connection
    // against the listening socket's queue; Accept then picks it up.
    ASSERT_EQ(client.Connect(name), B_OK);
    ASSERT_EQ(listener.Accept(&server, 5000000), B_OK);
}

// Leaves a socket file of that name that nobody listens on, as a process that
// crashed would.
void leave_stale_socket(const std::string& path)
{
    int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // The address was zeroed and the copy stops one byte short, so the path stays NUL-terminated.
    // A path too long for sun_path would be cut, and the exists() check at the end would then
    // fail.
    strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
    ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    listen(fd, 1);
    // Closing a Unix socket does not unlink its file. What remains is a name that refuses
    // connections, which is the state the callers need.
    close(fd);
    ASSERT_TRUE(exists(path));
}

} // namespace

TEST(UserIPC, RuntimeFolderIsMadePrivateInsideTheUsersRuntimeDir)
{
    RuntimeFolder runtime;
    std::string path;
    ASSERT_EQ(ipc::runtime_directory(&path), B_OK);
    EXPECT_EQ(path, runtime.Path() + "/morvalen");
    struct stat st;
    ASSERT_EQ(lstat(path.c_str(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    // The mask drops the file type bits that st_mode also carries, leaving the permissions to
    // compare.
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    EXPECT_EQ(st.st_uid, geteuid());
}

TEST(UserIPC, UnsafeRuntimeFoldersAreRefused)
{
    // One way of spoiling the runtime folder. The make function receives the path where the folder
    // is expected and a second path that it may use as a link target; needsRoot marks cases that
    // an ordinary user cannot set up.
    struct Case {
        const char* what;
        bool needsRoot;
        void (*make)(const std::string& path, const std::string& elsewhere);
    };
    const Case cases[] = {
        {"open to others", false,
         [](const std::string& p, const std::string&) {
             mkdir(p.c_str(), 0700);
             // The mode given to mkdir is reduced by the umask, so chmod sets 0755 exactly,
             // whatever the umask is.
             chmod(p.c_str(), 0755);
         }},
        {"a symbolic link", false,
         [](const std::string& p, const std::string& elsewhere) {
             // The target is itself a 0700 folder of the same user, so a check that followed the
             // link would find nothing to refuse. The link itself has to be the reason.
             mkdir(elsewhere.c_str(), 0700);
             symlink(elsewhere.c_str(), p.c_str());
         }},
        {"a plain file", false,
         [](const std::string& p, const std::string&) { close(creat(p.c_str(), 0600)); }},
        {"owned by another user", true,
         [](const std::string& p, const std::string&) {
             mkdir(p.c_str(), 0700);
             EXPECT_EQ(chown(p.c_str(), 65534, 65534), 0);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.needsRoot && geteuid() != 0)
            continue; // only root can give a folder away
        // A new folder for each case, so that what one case made cannot influence the next.
        RuntimeFolder runtime;
        c.make(runtime.Path() + "/morvalen", runtime.Path() + "/elsewhere");
        std::string path;
        EXPECT_EQ(ipc::runtime_directory(&path), B_PERMISSION_DENIED);
        ipc::Listener listener;
        EXPECT_EQ(listener.Listen("refused"), B_PERMISSION_DENIED);
        // Matters for the link case: a listener that went through the link would have left its
        // socket in the target. In the other cases that folder is not created, so this holds
        // trivially.
        EXPECT_FALSE(exists(runtime.Path() + "/elsewhere/refused"));
    }
}

TEST(UserIPC, SocketNamesAreChecked)
{
    RuntimeFolder runtime;
    // In order: empty, a leading dot, a slash, the parent folder, a space, and bytes outside
    // ASCII.
    const char* bad[] = {"", ".hidden", "a/b", "..", "sp ace", "\xC3\xA9"};
    for (const char* name : bad) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(ipc::is_valid_socket_name(name));
        ipc::Listener listener;
        EXPECT_EQ(listener.Listen(name), B_BAD_VALUE);
        ipc::Connection connection;
        EXPECT_EQ(connection.Connect(name), B_BAD_VALUE);
    }
    EXPECT_TRUE(ipc::is_valid_socket_name("port-56454c545241.x_y"));
    // 81 characters is too long, although every one of them is allowed.
    EXPECT_FALSE(ipc::is_valid_socket_name(std::string(81, 'a')));
}

TEST(UserIPC, FramesArriveWholeAndInOrder)
{
    Watchdog watchdog("frames");
    RuntimeFolder runtime;
    ipc::Listener listener;
    ipc::Connection client, server;
    connect_pair(listener, client, server);

    // Covers an empty frame, tiny ones, one just past 64 KiB, and one of 4 MiB. The last is more
    // than a socket buffer normally holds, so Send can finish only while the other end reads; that
    // is why sending has its own thread.
    const size_t sizes[] = {0, 1, 3, 65536 + 3, 4 * 1024 * 1024};
    std::thread sender([&] {
        for (size_t size : sizes) {
            // The size is mixed into the pattern so that bytes lost or taken from a neighbouring
            // frame show up. For size 3 the bytes are 3, 10, 17.
            std::vector<uint8> frame(size);
            for (size_t i = 0; i < size; i++)
                frame[i] = uint8(i * 7 + size);
            EXPECT_EQ(client.Send(frame.data(), frame.size()), B_OK);
        }
    });
    for (size_t size : sizes) {
        // Starts with 99 junk bytes to prove that Receive replaces the contents instead of
        // appending. The empty frame must bring the size down to 0.
        std::vector<uint8> frame(99, 0xEE);
        ASSERT_EQ(server.Receive(&frame, 5000000), B_OK);
        ASSERT_EQ(frame.size(), size);
        for (size_t i = 0; i < size; i++)
            ASSERT_EQ(frame[i], uint8(i * 7 + size)) << i;
    }
    sender.join();

    // And the other way.
    ASSERT_EQ(server.Send("ok", 2), B_OK);
    std::vector<uint8> reply;
    ASSERT_EQ(client.Receive(&reply, 5000000), B_OK);
    EXPECT_EQ(std::string(reply.begin(), reply.end()), "ok");
}

TEST(UserIPC, FramesOverTheLimitAreRefusedOnBothEnds)
{
    Watchdog watchdog("frame limit");
    RuntimeFolder runtime;
    ipc::Listener listener;
    ipc::Connection client, server;
    connect_pair(listener, client, server);

    client.SetMaxFrameSize(16);
    // One byte over the limit of 16. Send refuses it without giving up the connection, so the same
    // pair can serve the second half of the test.
    std::vector<uint8> big(17, 1);
    EXPECT_EQ(client.Send(big.data(), big.size()), B_BAD_VALUE);
    EXPECT_TRUE(client.IsConnected());

    // A peer that claims a huge frame ends the connection without making the
    // receiver allocate it.
    server.SetMaxFrameSize(1024);
    // The sender's own limit has to be raised again, or Send would refuse the 1025 bytes and the
    // server's limit of 1024 would not be tested.
    client.SetMaxFrameSize(ipc::kDefaultMaxFrameSize);
    std::vector<uint8> exactly(1025, 2);
    ASSERT_EQ(client.Send(exactly.data(), exactly.size()), B_OK);
    std::vector<uint8> frame;
    EXPECT_EQ(server.Receive(&frame, 5000000), B_BAD_DATA);
    EXPECT_FALSE(server.IsConnected());
    // The vector began empty, so a capacity above 1024 would mean that memory was reserved for the
    // refused frame.
    EXPECT_LE(frame.capacity(), 1024u);
}

TEST(UserIPC, TimeoutsAndClosedPeersAreReported)
{
    Watchdog watchdog("timeouts");
    RuntimeFolder runtime;
    ipc::Listener listener;
    ipc::Connection client, server;
    connect_pair(listener, client, server);

    std::vector<uint8> frame;
    // Zero asks without waiting, while the next call really waits; both report the same timeout.
    EXPECT_EQ(server.Receive(&frame, 0), B_TIMED_OUT);
    EXPECT_EQ(server.Receive(&frame, 20000), B_TIMED_OUT);
    EXPECT_TRUE(server.IsConnected()); // nothing had come: still in step
    EXPECT_EQ(server.WaitReadable(0), B_TIMED_OUT);
    ASSERT_EQ(client.Send("x", 1), B_OK);
    // WaitReadable only reports that data is there. The Receive that follows must still get the
    // frame.
    EXPECT_EQ(server.WaitReadable(5000000), B_OK);
    ASSERT_EQ(server.Receive(&frame, 5000000), B_OK);

    // The listener's one pending connection was already taken by connect_pair(), so this Accept
    // has nothing to return.
    ipc::Connection nobody;
    EXPECT_EQ(listener.Accept(&nobody, 20000), B_TIMED_OUT);

    client.Close();
    // The server learns of the close by receiving. From then on it counts as disconnected, and
    // Send fails with the same error.
    EXPECT_EQ(server.Receive(&frame, 5000000), B_BUSTED_PIPE);
    EXPECT_FALSE(server.IsConnected());
    EXPECT_EQ(server.Send("x", 1), B_BUSTED_PIPE);
}

TEST(UserIPC, ShutdownWakesBlockedAcceptAndReceive)
{
    Watchdog watchdog("shutdown");
    RuntimeFolder runtime;
    ipc::Listener listener;
    ipc::Connection client, server;
    connect_pair(listener, client, server);

    // Both start as B_OK, which is neither expected result, so a call that returned success would
    // be noticed. They need no lock because they are read after the joins; the thread ids are
    // atomic because they are polled while the threads run.
    status_t acceptResult = B_OK, receiveResult = B_OK;
    std::atomic<pid_t> acceptorTid{0}, receiverTid{0};
    std::thread acceptor([&] {
        acceptorTid = test_support::CurrentTid();
        ipc::Connection c;
        acceptResult = listener.Accept(&c);
    });
    std::thread receiver([&] {
        receiverTid = test_support::CurrentTid();
        std::vector<uint8> frame;
        receiveResult = server.Receive(&frame);
    });
    // Both blocked before they are woken.
    EXPECT_TRUE(test_support::WaitUntil(
        [&] { return acceptorTid != 0 && test_support::BlocksInPoll(acceptorTid); }));
    EXPECT_TRUE(test_support::WaitUntil(
        [&] { return receiverTid != 0 && test_support::BlocksInPoll(receiverTid); }));
    // Shutdown comes from this thread while the others are still inside their calls, and the
    // objects stay alive until both joins are done. A cancelled Accept and a broken Receive report
    // different errors.
    listener.Shutdown();
    server.Shutdown();
    acceptor.join();
    receiver.join();
    EXPECT_EQ(acceptResult, B_CANCELED);
    EXPECT_EQ(receiveResult, B_BUSTED_PIPE);
}

TEST(UserIPC, StaleSocketsAreAbsentAndRemoved)
{
    Watchdog watchdog("stale sockets");
    RuntimeFolder runtime;
    std::string dir;
    ASSERT_EQ(ipc::runtime_directory(&dir), B_OK);
    std::string path = dir + "/crashed";

    // First round: Connect meets the stale file, removes it, and gives the same answer as for a
    // name that was never there.
    leave_stale_socket(path);
    ipc::Connection connection;
    EXPECT_EQ(connection.Connect("crashed"), B_NAME_NOT_FOUND);
    EXPECT_FALSE(exists(path));
    EXPECT_EQ(connection.Connect("never-there"), B_NAME_NOT_FOUND);

    // The file is put back because Connect has just removed it; this time Listen has to clear it
    // and take over the name.
    leave_stale_socket(path);
    ipc::Listener listener;
    EXPECT_EQ(listener.Listen("crashed"), B_OK);
    EXPECT_EQ(connection.Connect("crashed"), B_OK);

    // A live name stays with its listener.
    ipc::Listener second;
    EXPECT_EQ(second.Listen("crashed"), B_NAME_IN_USE);
    listener.Close();
    EXPECT_FALSE(exists(path));
}

// Listening, connecting to a stale socket and closing leave nothing behind
// but the live sockets; a lock file left by a process killed while it held
// it neither stops anyone nor stays.
TEST(UserIPC, NoLockFileOutlivesItsUse)
{
    Watchdog watchdog("lock files");
    RuntimeFolder runtime;
    std::string dir;
    ASSERT_EQ(ipc::runtime_directory(&dir), B_OK);
    // Lists everything in the folder, so a leftover lock file makes the comparisons fail. Sorted
    // because directory_iterator promises no order.
    auto names = [&] {
        std::vector<std::string> found;
        for (const auto& item : std::filesystem::directory_iterator(dir))
            found.push_back(item.path().filename().string());
        std::sort(found.begin(), found.end());
        return found;
    };

    ipc::Listener listener;
    ASSERT_EQ(listener.Listen("app-1234"), B_OK);
    EXPECT_EQ(names(), std::vector<std::string>{"app-1234"});
    leave_stale_socket(dir + "/crashed");
    ipc::Connection connection;
    EXPECT_EQ(connection.Connect("crashed"), B_NAME_NOT_FOUND);
    EXPECT_EQ(names(), std::vector<std::string>{"app-1234"});
    listener.Close();
    EXPECT_TRUE(names().empty());

    // The temporary stream is destroyed at the end of the statement, so the empty file is on disk
    // and closed before Listen runs.
    std::ofstream(dir + "/app-99.lock") << "";
    ASSERT_EQ(listener.Listen("app-99"), B_OK);
    EXPECT_EQ(names(), std::vector<std::string>{"app-99"});
    listener.Close();
    EXPECT_TRUE(names().empty());
}

TEST(UserIPC, ListenersOfAnotherUserAreRefused)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "needs root to listen as another user";
    Watchdog watchdog("other user");
    RuntimeFolder runtime;
    std::string dir;
    ASSERT_EQ(ipc::runtime_directory(&dir), B_OK);
    std::string path = dir + "/foreign";
    test_support::ForeignListener listener(path);
    ASSERT_TRUE(listener.Ready());
    ipc::Connection connection;
    EXPECT_EQ(connection.Connect("foreign"), B_PERMISSION_DENIED);
    EXPECT_FALSE(connection.IsConnected());
    EXPECT_TRUE(exists(path)); // refused, but not taken for stale
    EXPECT_TRUE(listener.Stop());
}

TEST(UserIPC, ConnectionsFromAnotherUserAreClosedUnheard)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "needs root to connect as another user";
    Watchdog watchdog("foreign client");
    RuntimeFolder runtime;
    ipc::Listener listener;
    ASSERT_EQ(listener.Listen("guarded"), B_OK);
    // The private folder keeps other users out already; to get a foreign
    // connection at all, the child keeps a handle on the socket made while
    // it was still root and connects through it.
    chmod(listener.Path().c_str(), 0777);

    // "ready" carries the child's news that it has connected; "done" tells the child that the
    // parent's Accept is over. Both must exist before the fork to be shared.
    int ready[2], done[2];
    ASSERT_EQ(pipe(ready), 0);
    ASSERT_EQ(pipe(done), 0);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Opened while still root, since the 0700 folder cannot be entered afterwards. O_PATH
        // gives a reference to the socket file without opening it for reading or writing.
        int handle = open(listener.Path().c_str(), O_PATH | O_CLOEXEC);
        // The group goes first: once the user id is dropped, the process may no longer change its
        // group ids. The child leaves through _exit so that it does not run the parent's test
        // cleanup; each code names the step that failed.
        if (handle < 0 || setresgid(65534, 65534, 65534) != 0 ||
            setresuid(65534, 65534, 65534) != 0)
            _exit(1);
        int fd = socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        // The /proc link leads straight to the file behind the handle, so the private folder is
        // not walked again.
        snprintf(address.sun_path, sizeof address.sun_path, "/proc/self/fd/%d", handle);
        if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0)
            _exit(2);
        char c = 1;
        if (write(ready[1], &c, 1) != 1 || read(done[0], &c, 1) != 1)
            _exit(3);
        // The listener closed the connection without a word.
        _exit(recv(fd, &c, 1, 0) == 0 ? 0 : 4);
    }
    char c = 0;
    ASSERT_EQ(read(ready[0], &c, 1), 1);
    ipc::Connection foreign;
    // Accept drops the foreign connection and goes on waiting, so the caller sees a plain timeout
    // and not an error.
    EXPECT_EQ(listener.Accept(&foreign, 100000), B_TIMED_OUT);
    EXPECT_FALSE(foreign.IsConnected());
    EXPECT_EQ(write(done[1], &c, 1), 1);
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;

    // The user's own connections still get through.
    ipc::Connection own, accepted;
    ASSERT_EQ(own.Connect("guarded"), B_OK);
    EXPECT_EQ(listener.Accept(&accepted, 5000000), B_OK);
    for (int fd : {ready[0], ready[1], done[0], done[1]})
        close(fd);
}

namespace
{

// Keeps what a frame server hands it and answers each frame with its size.
class EchoHandler : public ipc::FrameServer::Handler
{
public:
    // Must be set before the server starts, because FrameReceived uses it without a check.
    ipc::FrameServer* server = nullptr;
    std::mutex mutex;
    std::vector<std::vector<uint8>> frames;

    ipc::FrameServer::Outcome FrameReceived(ipc::FrameServer::ClientId client,
                                            const std::vector<uint8>& frame, bigtime_t*) override
    {
        {
            // The lock covers just the list and is released before Reply is called.
            std::lock_guard<std::mutex> lock(mutex);
            frames.push_back(frame);
        }
        // Sent as the four bytes in host order. On a little-endian machine a 5-byte frame is
        // answered with 5, 0, 0, 0, which is why the test looks at the first byte.
        const uint32 size = uint32(frame.size());
        server->Reply(client, &size, sizeof size);
        return ipc::FrameServer::Outcome::kDone;
    }
    void HoldExpired(ipc::FrameServer::ClientId, const std::vector<uint8>&) override {}
    void Stopping(ipc::FrameServer::ClientId, const std::vector<uint8>&) override {}
};

// True once the server has closed the connection.
bool closed_by_server(ipc::Connection& connection)
{
    // Receive with no wait is repeated until it reports the broken pipe. A timeout means the
    // connection is still open, and any frame that arrives meanwhile is discarded.
    return test_support::WaitUntil([&] {
        std::vector<uint8> frame;
        return connection.Receive(&frame, 0) == B_BUSTED_PIPE;
    });
}

} // namespace

// A frame server answers every client while others stall: a frame begun
// and never finished, or a connection silent for too long, is closed when
// its time is up, and a newcomer past the bound takes the place of the
// connection idle longest.
TEST(UserIPC, AFrameServerClosesStalledAndIdleConnectionsAndServesTheRest)
{
    Watchdog watchdog("frame server");
    RuntimeFolder runtime;
    // Declared before the server, so it is destroyed after it.
    EchoHandler handler;
    ipc::FrameServer server;
    handler.server = &server;
    ipc::FrameServer::Limits limits;
    // The frame deadline is a quarter of the idle time, so an unfinished frame runs out well
    // before mere silence does.
    limits.frameDeadline = 100000;
    limits.idleTimeout = 400000;
    limits.maxConnections = 3;
    ASSERT_EQ(server.Start("echo", limits, &handler, "echo server"), B_OK);

    std::string dir;
    ASSERT_EQ(ipc::runtime_directory(&dir), B_OK);
    const int stalled = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    snprintf(address.sun_path, sizeof address.sun_path, "%s/echo", dir.c_str());
    ASSERT_EQ(connect(stalled, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    // A raw socket is used because Connection sends whole frames. The first four bytes are the
    // length, lowest byte first: 1 in the third byte is 65536.
    const uint8 start[6] = {0, 0, 1, 0, 'a', 'b'}; // 65536 bytes promised, two sent
    ASSERT_EQ(send(stalled, start, sizeof start, MSG_NOSIGNAL), ssize_t(sizeof start));

    ipc::Connection oldest, served;
    ASSERT_EQ(oldest.Connect("echo"), B_OK);
    ASSERT_EQ(served.Connect("echo"), B_OK);
    const char text[] = "whole";
    ASSERT_EQ(served.Send(text, 5), B_OK);
    std::vector<uint8> answer;
    ASSERT_EQ(served.Receive(&answer, 5000000), B_OK);
    ASSERT_EQ(answer.size(), 4u);
    EXPECT_EQ(answer[0], 5);

    // The stalled frame's time runs out.
    EXPECT_TRUE(test_support::WaitUntil([&] {
        // Zero means the server closed its end. While it is open, MSG_DONTWAIT makes recv return
        // -1 and the polling goes on.
        char byte;
        return recv(stalled, &byte, 1, MSG_DONTWAIT) == 0;
    }));
    close(stalled);

    // Past the bound of three, the newcomer closes the one idle longest.
    ipc::Connection third, newcomer;
    ASSERT_EQ(third.Connect("echo"), B_OK);
    ASSERT_EQ(served.Send(text, 5), B_OK); // keeps "served" the most recent
    ASSERT_EQ(served.Receive(&answer, 5000000), B_OK);
    ASSERT_EQ(newcomer.Connect("echo"), B_OK);
    EXPECT_TRUE(closed_by_server(oldest));
    ASSERT_EQ(newcomer.Send(text, 3), B_OK);
    ASSERT_EQ(newcomer.Receive(&answer, 5000000), B_OK);
    EXPECT_EQ(answer[0], 3);

    // Silent for longer than the idle time, a connection is closed.
    EXPECT_TRUE(closed_by_server(third));
    server.Stop();
    std::lock_guard<std::mutex> lock(handler.mutex);
    // Two frames from "served" and one from "newcomer"; the unfinished frame was not handed over.
    EXPECT_EQ(handler.frames.size(), 3u);
}
