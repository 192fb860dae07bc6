// Prints the first startup-notification message sent to the root window
// (the pieces of _NET_STARTUP_INFO_BEGIN and _NET_STARTUP_INFO put together),
// as a launcher hears it. Prints "ready" first, once it listens. Ends with 1
// when none came within twenty seconds.
#include <X11/Xlib.h>

#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>

int main()
{
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr)
        return 2;
    const Window root = DefaultRootWindow(display);
    XSelectInput(display, root, PropertyChangeMask);
    const Atom begin = XInternAtom(display, "_NET_STARTUP_INFO_BEGIN", False);
    const Atom more = XInternAtom(display, "_NET_STARTUP_INFO", False);
    XSync(display, False);
    printf("ready\n");
    fflush(stdout);
    std::string message;
    bool started = false;
    const time_t end = time(nullptr) + 20;
    while (time(nullptr) < end) {
        while (XPending(display) > 0) {
            XEvent e;
            XNextEvent(display, &e);
            if (e.type != ClientMessage || e.xclient.format != 8)
                continue;
            if (e.xclient.message_type == begin) {
                message.clear();
                started = true;
            } else if (e.xclient.message_type != more || !started) {
                continue;
            }
            const char* bytes = e.xclient.data.b;
            const size_t n = strnlen(bytes, 20);
            message.append(bytes, n);
            if (n < 20) {
                printf("%s\n", message.c_str());
                return 0;
            }
        }
        struct timespec pause = {0, 10 * 1000 * 1000};
        nanosleep(&pause, nullptr);
    }
    fprintf(stderr, "no startup notification\n");
    return 1;
}
