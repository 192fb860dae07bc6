// A folder holding one entry of every kind the file system has.
#pragma once

#include <string>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include "tests/support/TempFolder.h"

// The socket stays open for the object's lifetime; the destructor closes its descriptor.
struct EntryKinds {
    TempFolder folder;

    EntryKinds()
    {
        folder.Write("file", "data");
        mkdir((folder / "dir").c_str(), 0755);
        // Link targets are relative, so they resolve within this folder. symlink does not need the
        // target to exist, which allows the dangling link and the loop.
        symlink("file", (folder / "link-to-file").c_str());
        symlink("dir", (folder / "link-to-dir").c_str());
        symlink("link-to-file", (folder / "link-to-link").c_str());
        symlink("nothing", (folder / "dangling").c_str());
        symlink("loop-b", (folder / "loop-a").c_str());
        symlink("loop-a", (folder / "loop-b").c_str());
        mkfifo((folder / "fifo").c_str(), 0644);
        fSocket = socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::string path = folder / "socket";
        path.copy(address.sun_path, sizeof address.sun_path - 1);
        // It is bind, not socket, that creates the file in the folder.
        bind(fSocket, reinterpret_cast<sockaddr*>(&address), sizeof address);
    }
    ~EntryKinds() { close(fSocket); }

    // Must list exactly what the constructor creates: the directory tests compare whole listings
    // with it.
    static constexpr const char* kNames[] = {
        "file",     "dir",    "link-to-file", "link-to-dir", "link-to-link",
        "dangling", "loop-a", "loop-b",       "fifo",        "socket"};

private:
    int fSocket;
};
