// A Unix socket bound at a path and listened on by another user ("nobody"),
// for tests of what the platform refuses to speak to. Needs root: the child
// process binds the socket in the private folder first, then gives up root.
#pragma once

#include <sys/socket.h>
#include <sys/types.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <string>

namespace test_support
{

class ForeignListener
{
public:
    // Starts the listener at path; Ready() tells whether it listens.
    explicit ForeignListener(const std::string& path)
    {
        if (pipe(fReady) != 0 || pipe(fDone) != 0)
            return;
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
        fChild = fork();
        if (fChild != 0)
            return;
        int fd = socket(AF_UNIX, SOCK_STREAM, 0);
        if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
            setresgid(65534, 65534, 65534) != 0 || setresuid(65534, 65534, 65534) != 0 ||
            listen(fd, 4) != 0)
            _exit(1);
        char c = 1;
        if (write(fReady[1], &c, 1) != 1 || read(fDone[0], &c, 1) < 0)
            _exit(1);
        _exit(0);
    }

    // Ends the listener; true when it ran and ended as it should.
    bool Stop()
    {
        if (fChild <= 0)
            return false;
        char c = 1;
        const bool told = write(fDone[1], &c, 1) == 1;
        int status = 0;
        waitpid(fChild, &status, 0);
        fChild = -1;
        return told && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    }

    ~ForeignListener()
    {
        Stop();
        for (int fd : {fReady[0], fReady[1], fDone[0], fDone[1]}) {
            if (fd >= 0)
                close(fd);
        }
    }

    // Waits until the socket listens.
    bool Ready()
    {
        char c = 0;
        return fChild > 0 && read(fReady[0], &c, 1) == 1;
    }

    ForeignListener(const ForeignListener&) = delete;
    ForeignListener& operator=(const ForeignListener&) = delete;

private:
    int fReady[2] = {-1, -1};
    int fDone[2] = {-1, -1};
    pid_t fChild = -1;
};

} // namespace test_support
