// Publishes a colour profile for the screen as a colour manager of the
// desktop does: the _ICC_PROFILE property of the root window.
//
//   e2e_screen_profile write FILE   the test monitor's profile into FILE
//   e2e_screen_profile set FILE     publishes FILE's bytes
//   e2e_screen_profile remove       publishes none
#include <cstdio>
#include <cstring>
#include <vector>

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include "tests/support/FixtureFiles.h"

namespace
{

int usage()
{
    fprintf(stderr, "usage: e2e_screen_profile write FILE | set FILE | remove\n");
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2)
        return usage();
    const bool write = strcmp(argv[1], "write") == 0;
    const bool set = strcmp(argv[1], "set") == 0;
    const bool remove = strcmp(argv[1], "remove") == 0;
    if ((write || set) != (argc == 3) || !(write || set || remove))
        return usage();
    if (write) {
        const std::vector<uint8> profile = fixture::monitor_profile();
        FILE* f = fopen(argv[2], "wb");
        if (f == nullptr || fwrite(profile.data(), 1, profile.size(), f) != profile.size() ||
            fclose(f) != 0) {
            perror(argv[2]);
            return 1;
        }
        return 0;
    }
    std::vector<unsigned char> bytes;
    if (set) {
        FILE* f = fopen(argv[2], "rb");
        if (f == nullptr) {
            perror(argv[2]);
            return 1;
        }
        unsigned char buffer[4096];
        size_t n;
        while ((n = fread(buffer, 1, sizeof buffer, f)) > 0)
            bytes.insert(bytes.end(), buffer, buffer + n);
        fclose(f);
    }
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        fprintf(stderr, "no X display\n");
        return 1;
    }
    const Atom atom = XInternAtom(display, "_ICC_PROFILE", False);
    if (set) {
        XChangeProperty(display, DefaultRootWindow(display), atom, XA_CARDINAL, 8, PropModeReplace,
                        bytes.data(), int(bytes.size()));
    } else {
        XDeleteProperty(display, DefaultRootWindow(display), atom);
    }
    XSync(display, False);
    XCloseDisplay(display);
    return 0;
}
