/*
 * Reads folders and single paths from the file system into PanelEntry values, which record the
 * kind of the entry itself and, for a link, that of its target. ListPanelFolder and
 * ClassifyPanelEntry set both kinds in the same way, so IsChoosable can judge listed and typed
 * entries alike. ResolveTypedPath turns typed text into an absolute path fit for classifying.
 * Nothing is kept between calls.
 */
#include "PanelEntries.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <Errors.h>
#include <FilePanel.h>
#include <Path.h>

namespace BPrivate
{

namespace
{

uint32 FlavorOf(mode_t mode)
{
    if (S_ISDIR(mode))
        return B_DIRECTORY_NODE;
    if (S_ISLNK(mode))
        return B_SYMLINK_NODE;
    return B_FILE_NODE;
}

const char* FileTypeOf(uint32 flavor)
{
    switch (flavor) {
    case B_DIRECTORY_NODE:
        return "application/x-vnd.Be-directory";
    case B_SYMLINK_NODE:
        return "application/x-vnd.Be-symlink";
    default:
        return "";
    }
}

// Folds ASCII letters alone, whatever the locale; the bytes of UTF-8 characters pass unchanged.
char Fold(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool PanelOrder(const PanelEntry& a, const PanelEntry& b)
{
    if (a.OpensAsFolder() != b.OpensAsFolder())
        return a.OpensAsFolder();
    const std::string& x = a.name;
    const std::string& y = b.name;
    size_t n = std::min(x.size(), y.size());
    for (size_t i = 0; i < n; i++) {
        char fx = Fold(x[i]);
        char fy = Fold(y[i]);
        // Compared as unsigned so that bytes above 127 sort after ASCII even where char is signed.
        if (fx != fy)
            return static_cast<unsigned char>(fx) < static_cast<unsigned char>(fy);
    }
    // One name is the start of the other, apart from case: "note" comes before "Notes".
    if (x.size() != y.size())
        return x.size() < y.size();
    // Reached when the names differ in case at most: "Readme" precedes "readme", so the order does
    // not depend on how the folder was read.
    return x < y;
}

status_t FromErrno(int error)
{
    switch (error) {
    case ENOENT:
        return B_ENTRY_NOT_FOUND;
    case ENOTDIR:
        return B_NOT_A_DIRECTORY;
    case EACCES:
    case EPERM:
        return B_PERMISSION_DENIED;
    case ENOMEM:
        return B_NO_MEMORY;
    default:
        return B_ERROR;
    }
}

} // namespace

status_t ListPanelFolder(const std::string& folder, BRefFilter* filter,
                         std::vector<PanelEntry>* entries)
{
    entries->clear();
    BPath normal(folder.c_str());
    if (normal.InitCheck() != B_OK)
        return B_BAD_VALUE;
    const std::string path = normal.Path();
    int dirFd = open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd < 0)
        return FromErrno(errno);
    struct stat dirStat;
    if (fstat(dirFd, &dirStat) != 0) {
        // Saved because close may change errno.
        int error = errno;
        close(dirFd);
        return FromErrno(error);
    }
    // On success the DIR takes over the descriptor and closedir closes it; on failure it must
    // still be closed here.
    DIR* dir = fdopendir(dirFd);
    if (dir == nullptr) {
        int error = errno;
        close(dirFd);
        return FromErrno(error);
    }
    while (struct dirent* d = readdir(dir)) {
        if (d->d_name[0] == '.')
            continue; // ".", ".." and hidden entries
        struct stat st;
        if (fstatat(dirFd, d->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0)
            continue; // gone since it was listed
        PanelEntry entry;
        entry.name = d->d_name;
        // The ref carries the folder's device and inode, which is why the folder itself was
        // examined above.
        entry.ref = entry_ref(dirStat.st_dev, dirStat.st_ino, path, entry.name);
        entry.flavor = FlavorOf(st.st_mode);
        entry.targetFlavor = entry.flavor;
        if (entry.flavor == B_SYMLINK_NODE) {
            struct stat target;
            // Without the flag the call follows the link. A broken link gets 0, which matches
            // neither a folder nor any flavour.
            entry.targetFlavor =
                fstatat(dirFd, d->d_name, &target, 0) == 0 ? FlavorOf(target.st_mode) : 0;
        }
        // For a link the filter sees the link's own stat and type, not those of the target.
        if (filter != nullptr &&
            !filter->Filter(&entry.ref, nullptr, &st, FileTypeOf(entry.flavor)))
            continue;
        entries->push_back(std::move(entry));
    }
    closedir(dir);
    std::sort(entries->begin(), entries->end(), PanelOrder);
    return B_OK;
}

status_t ClassifyPanelEntry(const std::string& path, PanelEntry* entry)
{
    struct stat st;
    if (lstat(path.c_str(), &st) != 0)
        return FromErrno(errno);
    entry_ref ref;
    if (get_ref_for_path(path.c_str(), &ref) != B_OK)
        return B_ENTRY_NOT_FOUND;
    entry->ref = ref;
    entry->name = ref.name;
    entry->flavor = FlavorOf(st.st_mode);
    entry->targetFlavor = entry->flavor;
    if (entry->flavor == B_SYMLINK_NODE) {
        struct stat target;
        entry->targetFlavor = stat(path.c_str(), &target) == 0 ? FlavorOf(target.st_mode) : 0;
    }
    return B_OK;
}

bool IsChoosable(const PanelEntry& entry, uint32 nodeFlavors)
{
    uint32 allowed = nodeFlavors == 0 ? static_cast<uint32>(B_FILE_NODE) : nodeFlavors;
    // With flavours 0, a link to a file fails this test but passes the next through its target; a
    // link to a folder fails both.
    if ((entry.flavor & allowed) != 0)
        return true;
    return entry.flavor == B_SYMLINK_NODE && (entry.targetFlavor & allowed) != 0;
}

std::string HomeFolder()
{
    const char* home = getenv("HOME");
    if (home != nullptr && home[0] == '/')
        return home;
    if (struct passwd* pw = getpwuid(getuid()); pw != nullptr && pw->pw_dir != nullptr)
        return pw->pw_dir;
    return "/";
}

std::string ResolveTypedPath(const std::string& typed, const std::string& folder)
{
    if (typed.empty())
        return std::string();
    std::string path;
    // For "~/a", substr(1) keeps the slash and gives the home folder plus "/a". Text such as "~x"
    // matches neither form and is taken as a name in the folder.
    if (typed == "~")
        path = HomeFolder();
    else if (typed.compare(0, 2, "~/") == 0)
        path = HomeFolder() + typed.substr(1);
    else if (typed[0] == '/')
        path = typed;
    else
        path = folder + "/" + typed;
    BPath normal(path.c_str());
    return normal.InitCheck() == B_OK ? std::string(normal.Path()) : std::string();
}

} // namespace BPrivate
