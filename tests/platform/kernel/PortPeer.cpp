// The other process of the port tests.
//
//   kernel_port_peer write NAME COUNT   finds the port NAME (waiting for it up
//                                       to 10 s) and writes COUNT messages:
//                                       code i, bytes "message i"
//   kernel_port_peer serve NAME COUNT   creates the port NAME, prints "ready",
//                                       reads COUNT messages, checks them as
//                                       above and deletes the port
//   kernel_port_peer crash NAME         creates the port NAME, prints "ready"
//                                       and ends without deleting it
//   kernel_port_peer hold NAME          creates the port NAME with capacity 1,
//                                       prints "ready", reads nothing until its
//                                       standard input ends, deletes the port
//
// Exit status 0 when all went as expected.
#include <OS.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "tests/support/Watchdog.h"

namespace
{

std::string message_text(int32 i)
{
    return "message " + std::to_string(i);
}

void say_ready()
{
    printf("ready\n");
    fflush(stdout);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 3)
        return 2;
    std::string mode = argv[1];
    const char* name = argv[2];
    int32 count = argc > 3 ? atoi(argv[3]) : 0;

    if (mode == "write") {
        port_id port = B_NAME_NOT_FOUND;
        if (!test_support::WaitUntil([&] { return (port = find_port(name)) >= 0; }))
            return 3;
        for (int32 i = 0; i < count; i++) {
            std::string text = message_text(i);
            if (write_port(port, i, text.data(), text.size()) != B_OK)
                return 4;
        }
        return 0;
    }
    if (mode == "hold") {
        port_id port = create_port(1, name);
        if (port < 0)
            return 3;
        say_ready();
        char c;
        while (read(0, &c, 1) > 0) {
        }
        delete_port(port);
        return 0;
    }
    if (mode == "serve" || mode == "crash") {
        port_id port = create_port(4, name);
        if (port < 0)
            return 3;
        say_ready();
        if (mode == "crash")
            _exit(0);
        for (int32 i = 0; i < count; i++) {
            char buffer[64] = {};
            int32 code = -1;
            ssize_t size = read_port(port, &code, buffer, sizeof buffer);
            if (size < 0 || code != i || std::string(buffer, size_t(size)) != message_text(i))
                return 5;
        }
        delete_port(port);
        return 0;
    }
    return 2;
}
