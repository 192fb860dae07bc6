// What a thread of this process is doing in the kernel, as Linux shows it:
// for a test that must know another thread has got as far as a blocking call
// (waiting in poll() for a socket, say) before it goes on.
#pragma once

#include <sys/syscall.h>
#include <sys/types.h>
#include <unistd.h>

#include <fstream>
#include <string>

namespace test_support
{

// The calling thread's kernel id.
inline pid_t CurrentTid()
{
    return static_cast<pid_t>(syscall(SYS_gettid));
}

// The number of the system call the thread blocks in; -1 while it runs (or
// when it is gone).
inline long BlockingCall(pid_t tid)
{
    std::ifstream file("/proc/self/task/" + std::to_string(tid) + "/syscall");
    std::string first;
    if (!(file >> first) || first.empty() || first[0] < '0' || first[0] > '9')
        return -1;
    return std::stol(first);
}

// Whether the thread waits in poll() or ppoll().
inline bool BlocksInPoll(pid_t tid)
{
    const long call = BlockingCall(tid);
    return call == SYS_poll || call == SYS_ppoll;
}

} // namespace test_support
