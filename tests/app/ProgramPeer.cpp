// Another running Morvalen for the tests that need two processes: the whole
// program on this process's own headless screen, with settings of its own
// and the runtime folder given (so that it finds the test's port and hears
// its broadcasts). Driven by lines on standard input, each answered by one
// line on standard output:
//
//   open          Tool > VELTRA Common Preferences; answers "opened"
//   owner         answers "owner 1" when this process shows the window and
//                 its port is found, else "owner 0"
//   wait LABEL    waits until the File menu's label is LABEL; answers
//                 "label LABEL", or "timeout LABEL"
//   quit          quits the program as the Quit item does; answers "quit"
//
//   morvalen_program_peer RUNTIME_FOLDER
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>

#include <Message.h>
#include <MenuBar.h>
#include <MenuItem.h>
#include <OS.h>

#include "ProgramHost.h"
#include "app/MorvalenWindow.h"
#include "toolkit/VELTRAIAPs.h"
#include "toolkit/VELTRAIAPsWindow.h"

namespace
{

void answer(const std::string& line)
{
    std::printf("%s\n", line.c_str());
    std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2)
        return 2;
    app_test::ProgramHost host;
    // After the host's own settings: the runtime folder is the test's.
    setenv("XDG_RUNTIME_DIR", argv[1], 1);
    host.Start();
    answer("started");
    std::string line;
    while (std::getline(std::cin, line)) {
        if (line == "open") {
            host.SendToApp(BMessage(kMsgShowCommonPrefs));
            answer("opened");
        } else if (line == "owner") {
            host.Sync();
            const bool owner = gIAPs.IsWindowOwner() && find_port(kIAPPortName) >= 0;
            answer(owner ? "owner 1" : "owner 0");
        } else if (line.rfind("wait ", 0) == 0) {
            const std::string label = line.substr(5);
            const bool seen =
                host.WaitFor([&] { return label == host.Main()->MenuBar()->ItemAt(0)->Label(); });
            answer((seen ? "label " : "timeout ") + label);
        } else if (line == "quit") {
            host.QuitByMenu();
            answer("quit");
            return 0;
        }
    }
    return 0;
}
