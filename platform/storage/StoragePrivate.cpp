/*
 * Path helpers that work on text, with the file system asked only for the current folder and for
 * links. normalize_path is the base: split_path relies on its output form, and resolve_links
 * passes each link target through it before the next look.
 */
#include "StoragePrivate.h"

#include <cerrno>
#include <climits>
#include <cstring>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

namespace storage_private
{

status_t errno_status()
{
    return status_from_errno(errno);
}

status_t normalize_path(const char* path, std::string* out)
{
    if (path == nullptr || path[0] == '\0')
        return B_BAD_VALUE;
    std::string full;
    if (path[0] != '/') {
        char cwd[PATH_MAX];
        if (getcwd(cwd, sizeof cwd) == nullptr)
            return errno_status();
        full = cwd;
        full += '/';
    }
    full += path;

    std::vector<std::string> parts;
    size_t start = 0;
    while (start <= full.size()) {
        size_t end = full.find('/', start);
        if (end == std::string::npos)
            end = full.size();
        std::string part = full.substr(start, end - start);
        // At the root there is nothing to pop, so "/../a" gives "/a". "/a/./b//../c" pushes a and
        // b, pops b, pushes c and gives "/a/c".
        if (part == "..") {
            if (!parts.empty())
                parts.pop_back();
        } else if (!part.empty() && part != ".") {
            // The limits count the closing NUL, so a name may have 255 bytes and the whole result
            // 1023.
            if (part.size() >= B_FILE_NAME_LENGTH)
                return B_NAME_TOO_LONG;
            parts.push_back(std::move(part));
        }
        start = end + 1;
    }
    std::string result;
    for (const std::string& part : parts)
        result += "/" + part;
    if (result.empty())
        result = "/";
    if (result.size() >= B_PATH_NAME_LENGTH)
        return B_NAME_TOO_LONG;
    *out = std::move(result);
    return B_OK;
}

void split_path(const std::string& path, std::string* folder, std::string* leaf)
{
    if (path == "/") {
        folder->clear();
        *leaf = "/";
        return;
    }
    size_t slash = path.rfind('/');
    *folder = slash == 0 ? std::string("/") : path.substr(0, slash);
    *leaf = path.substr(slash + 1);
}

status_t resolve_links(const std::string& path, std::string* out)
{
    std::string current = path;
    // The 41 passes allow 40 links to be followed, with the last pass finding that the path is no
    // longer a link.
    for (int step = 0; step <= 40; step++) {
        struct stat st;
        // A failed lstat ends the walk with success, so the path of a file yet to be created comes
        // back as it is.
        if (lstat(current.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) {
            *out = current;
            return B_OK;
        }
        char target[PATH_MAX];
        ssize_t length = readlink(current.c_str(), target, sizeof target - 1);
        if (length < 0)
            return errno_status();
        // readlink writes no terminator; the size passed to it leaves room for this one.
        target[length] = '\0';
        std::string next;
        if (target[0] == '/') {
            next = target;
        } else {
            std::string folder, leaf;
            split_path(current, &folder, &leaf);
            // A relative target counts from the folder that holds the link: "/a/l" pointing to "b"
            // gives "/a/b". For a link in "/" the doubled slash is dropped by normalize_path.
            next = folder + "/" + target;
        }
        status_t status = normalize_path(next.c_str(), &current);
        if (status != B_OK)
            return status;
    }
    return B_LINK_LIMIT;
}

} // namespace storage_private
