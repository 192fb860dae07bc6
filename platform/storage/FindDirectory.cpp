/*
 * Turns a folder code into an absolute path and, on request, makes the folder. The base comes from
 * the environment or the user database; it then goes to the folder maker, which works from the
 * root down, and last to the caller's BPath. An error at one stage returns at once, so the BPath
 * is set only after the earlier stages succeed.
 */
#include <FindDirectory.h>

#include <cerrno>
#include <cstdlib>
#include <string>

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <Path.h>

#include "StoragePrivate.h"

using namespace storage_private;

// An empty or relative HOME counts as unset, and the password entry of the real user id is tried
// instead.
static status_t home_folder(std::string* out)
{
    const char* home = getenv("HOME");
    if (home != nullptr && home[0] == '/') {
        *out = home;
        return B_OK;
    }
    struct passwd entry;
    struct passwd* found = nullptr;
    char buffer[4096];
    // getpwuid_r returns 0 with found null when the user id has no entry, so both are tested.
    if (getpwuid_r(getuid(), &entry, buffer, sizeof buffer, &found) != 0 || found == nullptr ||
        found->pw_dir == nullptr || found->pw_dir[0] != '/')
        return B_ENTRY_NOT_FOUND;
    *out = found->pw_dir;
    return B_OK;
}

status_t find_directory(directory_which which, BPath* path, bool create)
{
    if (path == nullptr)
        return B_BAD_VALUE;
    std::string folder;
    status_t status;
    switch (which) {
    case B_USER_DIRECTORY:
        status = home_folder(&folder);
        break;
    case B_USER_SETTINGS_DIRECTORY: {
        // A relative XDG_CONFIG_HOME is invalid by the XDG rule and ignored.
        const char* config = getenv("XDG_CONFIG_HOME");
        if (config != nullptr && config[0] == '/') {
            folder = config;
            status = B_OK;
        } else {
            status = home_folder(&folder);
            folder += "/.config";
        }
        break;
    }
    default:
        return B_BAD_VALUE;
    }
    if (status != B_OK)
        return status;
    if (create) {
        status = create_directory(folder.c_str(), 0700);
        if (status != B_OK)
            return status;
    }
    return path->SetTo(folder.c_str());
}

status_t create_directory(const char* path, mode_t mode)
{
    std::string full;
    status_t status = normalize_path(path, &full);
    if (status != B_OK)
        return status;
    // Each level from the top: an existing folder is passed, a missing one made.
    size_t next = 1;
    // "/a/b" gives the levels "/a" and "/a/b"; for "/" the single level is "/" itself.
    while (next <= full.size()) {
        size_t end = full.find('/', next);
        if (end == std::string::npos)
            end = full.size();
        std::string level = full.substr(0, end);
        if (mkdir(level.c_str(), mode) != 0 && errno != EEXIST)
            return errno_status();
        struct stat st;
        // EEXIST also comes for a plain file, so the type is checked here. stat follows links, so
        // a link to a folder passes.
        if (stat(level.c_str(), &st) != 0)
            return errno_status();
        if (!S_ISDIR(st.st_mode))
            return B_NOT_A_DIRECTORY;
        next = end + 1;
    }
    return B_OK;
}
