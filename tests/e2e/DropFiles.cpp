// Drops files on an X11 window the way a file manager does (the XDND
// protocol, version 5), without moving the pointer: the drop position is
// given in the protocol's messages only.
//
//   e2e_drop_files WINDOW X Y FILE...
//
// WINDOW is the window's id, X and Y the drop position on the screen. Ends
// with 0 when the target accepted and finished the drop.
#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>

namespace
{

Display* gDisplay = nullptr;

Atom A(const char* name)
{
    return XInternAtom(gDisplay, name, False);
}

void Send(Window target, Window source, const char* type, long l1, long l2, long l3, long l4)
{
    XEvent e = {};
    e.xclient.type = ClientMessage;
    e.xclient.window = target;
    e.xclient.message_type = A(type);
    e.xclient.format = 32;
    e.xclient.data.l[0] = static_cast<long>(source);
    e.xclient.data.l[1] = l1;
    e.xclient.data.l[2] = l2;
    e.xclient.data.l[3] = l3;
    e.xclient.data.l[4] = l4;
    XSendEvent(gDisplay, target, False, NoEventMask, &e);
    XFlush(gDisplay);
}

// Waits up to ten seconds for a client message of that type, serving
// requests for the dragged data meanwhile.
bool WaitFor(const char* type, const std::string& uris, XEvent* out)
{
    const time_t end = time(nullptr) + 10;
    while (time(nullptr) < end) {
        while (XPending(gDisplay) > 0) {
            XEvent e;
            XNextEvent(gDisplay, &e);
            if (e.type == SelectionRequest) {
                const XSelectionRequestEvent& r = e.xselectionrequest;
                XEvent reply = {};
                reply.xselection.type = SelectionNotify;
                reply.xselection.requestor = r.requestor;
                reply.xselection.selection = r.selection;
                reply.xselection.target = r.target;
                reply.xselection.time = r.time;
                reply.xselection.property = None;
                if (r.target == A("text/uri-list")) {
                    XChangeProperty(gDisplay, r.requestor, r.property, r.target, 8, PropModeReplace,
                                    reinterpret_cast<const unsigned char*>(uris.data()),
                                    static_cast<int>(uris.size()));
                    reply.xselection.property = r.property;
                }
                XSendEvent(gDisplay, r.requestor, False, NoEventMask, &reply);
                XFlush(gDisplay);
            } else if (e.type == ClientMessage && e.xclient.message_type == A(type)) {
                *out = e;
                return true;
            }
        }
        struct timespec pause = {0, 10 * 1000 * 1000};
        nanosleep(&pause, nullptr);
    }
    fprintf(stderr, "no %s from the target\n", type);
    return false;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 5) {
        fprintf(stderr, "usage: %s WINDOW X Y FILE...\n", argv[0]);
        return 2;
    }
    gDisplay = XOpenDisplay(nullptr);
    if (gDisplay == nullptr)
        return 2;
    const Window target = strtoul(argv[1], nullptr, 0);
    const long x = atol(argv[2]);
    const long y = atol(argv[3]);
    std::string uris;
    for (int i = 4; i < argc; i++)
        uris += std::string("file://") + argv[i] + "\r\n";

    const Window source =
        XCreateSimpleWindow(gDisplay, DefaultRootWindow(gDisplay), 0, 0, 1, 1, 0, 0, 0);
    XSetSelectionOwner(gDisplay, A("XdndSelection"), source, CurrentTime);
    const long version = 5;
    Send(target, source, "XdndEnter", version << 24, static_cast<long>(A("text/uri-list")), 0, 0);
    Send(target, source, "XdndPosition", 0, (x << 16) | y, CurrentTime,
         static_cast<long>(A("XdndActionCopy")));
    XEvent status;
    if (!WaitFor("XdndStatus", uris, &status))
        return 1;
    if ((status.xclient.data.l[1] & 1) == 0) {
        fprintf(stderr, "the target does not accept the drop\n");
        Send(target, source, "XdndLeave", 0, 0, 0, 0);
        return 1;
    }
    Send(target, source, "XdndDrop", 0, CurrentTime, 0, 0);
    XEvent finished;
    if (!WaitFor("XdndFinished", uris, &finished))
        return 1;
    XCloseDisplay(gDisplay);
    return 0;
}
