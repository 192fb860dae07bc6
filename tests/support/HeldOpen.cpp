#include "tests/support/HeldOpen.h"

#include <atomic>
#include <condition_variable>
#include <cstdarg>
#include <mutex>

#include <dlfcn.h>
#include <fcntl.h>

// The test program's own open() and open64() stand before the C library's
// (and before a sanitizer's, which the program reaches through them): the
// program's files are opened by the code linked into the test program, which
// calls these. Every open but those of the held path goes on at once, to the
// next definition in the search order.

namespace test_support
{

namespace
{

struct Holder {
    std::atomic<bool> active{false}; // a path is held: opens look at it
    std::mutex lock;
    std::condition_variable released;
    std::string path; // guarded by lock; empty: nothing held
    int waiting = 0;  // guarded by lock
};

Holder& holder()
{
    // Never destroyed: a thread may still open a file while the process ends.
    static Holder* h = new Holder;
    return *h;
}

void wait_while_held(const char* path)
{
    Holder& h = holder();
    if (path == nullptr || !h.active.load(std::memory_order_acquire))
        return;
    std::unique_lock<std::mutex> guard(h.lock);
    if (h.path.empty() || h.path != path)
        return;
    h.waiting++;
    h.released.wait(guard, [&] { return h.path.empty() || h.path != path; });
    h.waiting--;
}

using OpenFunction = int (*)(const char*, int, ...);

OpenFunction next_definition(const char* name)
{
    return reinterpret_cast<OpenFunction>(dlsym(RTLD_NEXT, name));
}

// The mode argument of an open that creates a file; 0 for others, which
// pass none.
mode_t mode_argument(int flags, va_list arguments)
{
    if ((flags & O_CREAT) == 0 && (flags & O_TMPFILE) != O_TMPFILE)
        return 0;
    return static_cast<mode_t>(va_arg(arguments, int));
}

int open_once_released(OpenFunction next, const char* path, int flags, mode_t mode)
{
    wait_while_held(path);
    return next(path, flags, mode);
}

} // namespace

HeldOpen::HeldOpen(std::string path)
{
    Holder& h = holder();
    std::lock_guard<std::mutex> guard(h.lock);
    h.path = std::move(path);
    h.active.store(true, std::memory_order_release);
    fHeld = true;
}

HeldOpen::~HeldOpen()
{
    Release();
}

int HeldOpen::Waiting() const
{
    Holder& h = holder();
    std::lock_guard<std::mutex> guard(h.lock);
    return fHeld ? h.waiting : 0;
}

void HeldOpen::Release()
{
    if (!fHeld)
        return;
    Holder& h = holder();
    {
        std::lock_guard<std::mutex> guard(h.lock);
        h.path.clear();
        h.active.store(false, std::memory_order_release);
    }
    h.released.notify_all();
    fHeld = false;
}

} // namespace test_support

extern "C" int open(const char* path, int flags, ...)
{
    va_list arguments;
    va_start(arguments, flags);
    const mode_t mode = test_support::mode_argument(flags, arguments);
    va_end(arguments);
    static const auto next = test_support::next_definition("open");
    return test_support::open_once_released(next, path, flags, mode);
}

extern "C" int open64(const char* path, int flags, ...)
{
    va_list arguments;
    va_start(arguments, flags);
    const mode_t mode = test_support::mode_argument(flags, arguments);
    va_end(arguments);
    static const auto next = test_support::next_definition("open64");
    return test_support::open_once_released(next, path, flags, mode);
}
