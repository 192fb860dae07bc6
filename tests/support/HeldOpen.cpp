#include "tests/support/HeldOpen.h"

#include <cerrno>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sys/ioctl.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/uio.h>
#include <unistd.h>

namespace test_support
{

namespace
{

#if defined(__x86_64__)
constexpr uint32_t kArch = AUDIT_ARCH_X86_64;
#elif defined(__aarch64__)
constexpr uint32_t kArch = AUDIT_ARCH_AARCH64;
#else
constexpr uint32_t kArch = 0;
#endif

// The supervisor: the listener of the filter, the path held and the opens
// of it that wait (their notification ids).
struct Supervisor {
    std::mutex lock;
    int listener = -1;
    std::string path;           // guarded by lock; empty: nothing held
    std::vector<uint64_t> held; // guarded by lock
};

Supervisor& supervisor()
{
    static Supervisor* s = new Supervisor; // lives as long as the filter
    return *s;
}

void answer(int listener, uint64_t id)
{
    seccomp_notif_resp response = {};
    response.id = id;
    response.flags = SECCOMP_USER_NOTIF_FLAG_CONTINUE;
    while (ioctl(listener, SECCOMP_IOCTL_NOTIF_SEND, &response) != 0 && errno == EINTR) {
    }
}

// Reads the NUL-ended path at address in the thread tid (a thread of this
// process, stopped in its open). Read as the kernel does, so that the read
// is no access of this thread to the other's memory.
std::string read_path(pid_t tid, uint64_t address)
{
    std::string path;
    char chunk[256];
    while (path.size() < 4096) {
        iovec local = {chunk, sizeof chunk};
        // Never across a page: the next one may not be mapped.
        const uint64_t toPage = 4096 - (address % 4096);
        if (toPage < sizeof chunk)
            local.iov_len = toPage;
        iovec remote = {reinterpret_cast<void*>(address), local.iov_len};
        const ssize_t n = process_vm_readv(tid, &local, 1, &remote, 1, 0);
        if (n <= 0)
            return std::string();
        for (ssize_t i = 0; i < n; i++) {
            if (chunk[i] == '\0')
                return path;
            path += chunk[i];
        }
        address += static_cast<uint64_t>(n);
    }
    return std::string();
}

void serve(int listener)
{
    seccomp_notif_sizes sizes = {};
    if (syscall(SYS_seccomp, SECCOMP_GET_NOTIF_SIZES, 0, &sizes) != 0)
        return;
    std::vector<unsigned char> buffer(std::max<size_t>(sizes.seccomp_notif, sizeof(seccomp_notif)));
    Supervisor& s = supervisor();
    for (;;) {
        std::fill(buffer.begin(), buffer.end(), 0);
        auto* request = reinterpret_cast<seccomp_notif*>(buffer.data());
        if (ioctl(listener, SECCOMP_IOCTL_NOTIF_RECV, request) != 0) {
            if (errno == EINTR || errno == ENOENT)
                continue;
            return;
        }
        // openat takes (folder, path, ...), open (path, ...).
        uint64_t address = request->data.args[1];
#ifdef SYS_open
        if (request->data.nr == SYS_open)
            address = request->data.args[0];
#endif
        const std::string path = read_path(static_cast<pid_t>(request->pid), address);
        {
            std::lock_guard<std::mutex> guard(s.lock);
            if (!s.path.empty() && path == s.path) {
                s.held.push_back(request->id);
                continue;
            }
        }
        answer(listener, request->id);
    }
}

// Hands the opens of every thread of the process to the supervisor's
// thread, from now on. False when the system refuses.
bool install()
{
    if (kArch == 0)
        return false;
    const unsigned kOpenAt = SYS_openat;
#ifdef SYS_open
    const unsigned kOpen = SYS_open;
#else
    const unsigned kOpen = SYS_openat; // never reached: openat matched first
#endif
    // The low half of an argument (both architectures are little-endian).
    auto argument = [](int i) {
        return static_cast<uint32_t>(offsetof(seccomp_data, args) + 8 * i);
    };
    // Handed over: opens of files (not folders) made without blocking, as
    // the storage kit opens every file. The opens of the sanitizers' own
    // runtime (a leak check at the process's end stops every thread, this
    // helper's too, and then reads the process's folders in /proc) never
    // wait for the helper's thread.
    sock_filter program[] = {
        /* 0 */ BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, arch)),
        /* 1 */ BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, kArch, 0, 8),
        /* 2 */ BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
        /* 3 */ BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, kOpenAt, 1, 0),
        /* 4 */ BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, kOpen, 2, 5),
        /* 5 */ BPF_STMT(BPF_LD | BPF_W | BPF_ABS, argument(2)), // openat's flags
        /* 6 */ BPF_JUMP(BPF_JMP | BPF_JA, 1, 0, 0),
        /* 7 */ BPF_STMT(BPF_LD | BPF_W | BPF_ABS, argument(1)), // open's flags
        /* 8 */ BPF_JUMP(BPF_JMP | BPF_JSET | BPF_K, O_DIRECTORY, 1, 0),
        /* 9 */ BPF_JUMP(BPF_JMP | BPF_JSET | BPF_K, O_NONBLOCK, 1, 0),
        /* 10 */ BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
        /* 11 */ BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_USER_NOTIF),
    };
    sock_fprog filter = {static_cast<unsigned short>(sizeof program / sizeof program[0]), program};
    if (prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0)
        return false;
    const long listener = syscall(SYS_seccomp, SECCOMP_SET_MODE_FILTER,
                                  SECCOMP_FILTER_FLAG_NEW_LISTENER | SECCOMP_FILTER_FLAG_TSYNC |
                                      SECCOMP_FILTER_FLAG_TSYNC_ESRCH,
                                  &filter);
    if (listener < 0)
        return false;
    supervisor().listener = static_cast<int>(listener);
    // Runs to the process's end: with the listener gone, every open fails.
    std::thread(serve, static_cast<int>(listener)).detach();
    return true;
}

} // namespace

HeldOpen::HeldOpen(std::string path)
{
    static const bool installed = install();
    if (!installed)
        return;
    Supervisor& s = supervisor();
    std::lock_guard<std::mutex> guard(s.lock);
    s.path = std::move(path);
    s.held.clear();
    fHeld = true;
}

HeldOpen::~HeldOpen()
{
    Release();
}

int HeldOpen::Waiting() const
{
    if (!fHeld)
        return 0;
    Supervisor& s = supervisor();
    std::lock_guard<std::mutex> guard(s.lock);
    return static_cast<int>(s.held.size());
}

void HeldOpen::Release()
{
    if (!fHeld)
        return;
    Supervisor& s = supervisor();
    std::vector<uint64_t> held;
    {
        std::lock_guard<std::mutex> guard(s.lock);
        s.path.clear();
        held.swap(s.held);
    }
    for (uint64_t id : held)
        answer(s.listener, id);
    fHeld = false;
}

} // namespace test_support
