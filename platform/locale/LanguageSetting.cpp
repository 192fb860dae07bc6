/*
 * Reads, replaces and falls back from the user's language setting. Names from the setting file,
 * from callers and from environment variables all pass through normalize_language_name, so one set
 * of rules decides what counts as a language. Reading and writing derive the file's path anew on
 * each call and keep no state between calls, so a changed file or variable takes effect at the
 * next call. A write fills a temporary file beside the setting and renames it into place.
 */
#include "LanguageSetting.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{

constexpr const char* kSettingFolder = "morvalen-platform";
constexpr const char* kSettingFile = "language";
// A setting file is one short line; anything longer is not a language name.
constexpr size_t kMaxSettingSize = 256;

// Spelled-out ASCII ranges, unlike isalpha, do not depend on the C locale in force.
bool is_letter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool is_digit(char c)
{
    return c >= '0' && c <= '9';
}

bool is_valid_plain_name(const std::string& name)
{
    size_t i = 0;
    while (i < name.size() && is_letter(name[i]))
        i++;
    // Here i is the number of leading letters. For "pt_BR" it is 2 and region is 5 - 2 - 1 = 2,
    // which passes; "ja_" gives region 0 and fails. "zh_Hant_TW" passes the length test with 7 but
    // fails below on its second '_'.
    if (i < 2 || i > 3)
        return false;
    if (i == name.size())
        return true;
    if (name[i] != '_' && name[i] != '-')
        return false;
    size_t region = name.size() - i - 1;
    if (region < 2 || region > 8)
        return false;
    for (size_t j = i + 1; j < name.size(); j++) {
        if (!is_letter(name[j]) && !is_digit(name[j]))
            return false;
    }
    return true;
}

status_t config_folder(std::string* folder)
{
    const char* config = getenv("XDG_CONFIG_HOME");
    if (config != nullptr && config[0] == '/') {
        *folder = config;
        return B_OK;
    }
    const char* home = getenv("HOME");
    std::string homeFolder;
    if (home != nullptr && home[0] == '/') {
        homeFolder = home;
    } else {
        // Without an absolute HOME, the home folder comes from the user database.
        struct passwd entry;
        struct passwd* result = nullptr;
        char buffer[4096];
        if (getpwuid_r(getuid(), &entry, buffer, sizeof buffer, &result) != 0 ||
            result == nullptr || result->pw_dir == nullptr || result->pw_dir[0] != '/')
            return B_ENTRY_NOT_FOUND;
        homeFolder = result->pw_dir;
    }
    *folder = homeFolder + "/.config";
    return B_OK;
}

// Creates every missing folder of path (mode 0700, as settings folders are).
status_t make_folders(const std::string& path)
{
    // The search starts at 1 to skip the leading '/'. "/home/u/.config" tries "/home", "/home/u",
    // then the whole path, when slash is npos and substr takes everything.
    for (size_t slash = path.find('/', 1);; slash = path.find('/', slash + 1)) {
        std::string prefix = path.substr(0, slash);
        if (mkdir(prefix.c_str(), 0700) != 0 && errno != EEXIST)
            return status_from_errno(errno);
        if (slash == std::string::npos)
            break;
    }
    // EEXIST is also what mkdir reports for a plain file, so the final path is checked to be a
    // folder.
    struct stat st;
    if (stat(path.c_str(), &st) != 0)
        return status_from_errno(errno);
    return S_ISDIR(st.st_mode) ? B_OK : B_NOT_A_DIRECTORY;
}

status_t write_all(int fd, const char* data, size_t length)
{
    while (length > 0) {
        ssize_t n = write(fd, data, length);
        if (n < 0 && errno == EINTR)
            continue;
        // A write of zero bytes counts as an error; retrying it could loop forever.
        if (n <= 0)
            return n < 0 ? status_from_errno(errno) : B_IO_ERROR;
        data += n;
        length -= static_cast<size_t>(n);
    }
    return B_OK;
}

} // namespace

std::string normalize_language_name(const char* name)
{
    if (name == nullptr)
        return {};
    std::string plain(name, strcspn(name, ".@"));
    // Tested before the validity check, which would refuse both for their letter counts. The cut
    // above comes first, so "C.UTF-8" also gives "en".
    if (plain == "C" || plain == "POSIX")
        return "en";
    return is_valid_plain_name(plain) ? plain : std::string();
}

status_t get_language_setting_path(std::string* path)
{
    std::string folder;
    status_t status = config_folder(&folder);
    if (status != B_OK)
        return status;
    *path = folder + "/" + kSettingFolder + "/" + kSettingFile;
    return B_OK;
}

status_t read_language_setting(std::string* language)
{
    std::string path;
    status_t status = get_language_setting_path(&path);
    if (status != B_OK)
        return status;
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return errno == ENOENT ? B_ENTRY_NOT_FOUND : status_from_errno(errno);
    char buffer[kMaxSettingSize + 1];
    ssize_t n;
    do {
        // One byte less than the buffer holds, leaving room for the terminator at buffer[n].
        n = read(fd, buffer, kMaxSettingSize);
    } while (n < 0 && errno == EINTR);
    close(fd);
    if (n < 0)
        return status_from_errno(errno);
    buffer[n] = '\0';

    // The first line, without surrounding blanks.
    const char* start = buffer;
    while (*start == ' ' || *start == '\t')
        start++;
    size_t length = strcspn(start, "\r\n");
    while (length > 0 && (start[length - 1] == ' ' || start[length - 1] == '\t'))
        length--;
    std::string line(start, length);
    std::string name = normalize_language_name(line.c_str());
    if (name.empty())
        return B_BAD_DATA;
    *language = name;
    return B_OK;
}

status_t write_language_setting(const char* language)
{
    std::string name = normalize_language_name(language);
    // Only names already in plain form are accepted: "ja_JP.UTF-8" and "C" are refused because
    // normalizing changes them. A null language gives an empty name, so the comparison is never
    // reached with null.
    if (name.empty() || name != language)
        return B_BAD_VALUE;
    std::string path;
    status_t status = get_language_setting_path(&path);
    if (status != B_OK)
        return status;
    std::string folder = path.substr(0, path.rfind('/'));
    status = make_folders(folder);
    if (status != B_OK)
        return status;

    // It lies in the setting's own folder because rename cannot cross file systems. mkostemp
    // replaces the X's in place, so the string then holds the real name for rename and unlink.
    std::string temporary = folder + "/." + kSettingFile + ".XXXXXX";
    int fd = mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0)
        return status_from_errno(errno);
    std::string content = name + "\n";
    status = write_all(fd, content.data(), content.size());
    // Flushed before the rename, so that a crash cannot leave the new name on a file whose data
    // never reached the disk.
    if (status == B_OK && fsync(fd) != 0)
        status = status_from_errno(errno);
    // The descriptor is closed even after a failure, and the first error is the one kept.
    if (close(fd) != 0 && status == B_OK)
        status = status_from_errno(errno);
    if (status == B_OK && rename(temporary.c_str(), path.c_str()) != 0)
        status = status_from_errno(errno);
    if (status != B_OK)
        unlink(temporary.c_str());
    return status;
}

std::vector<std::string> preferred_languages()
{
    std::string setting;
    if (read_language_setting(&setting) == B_OK)
        return {setting};

    std::vector<std::string> languages;
    if (const char* list = getenv("LANGUAGE"); list != nullptr) {
        std::string all = list;
        // For "ja:en" start goes 0, 3, 6 and the loop ends past size 5. Empty items, as in
        // "ja::en", normalize to "" and are skipped.
        for (size_t start = 0; start <= all.size();) {
            size_t end = all.find(':', start);
            if (end == std::string::npos)
                end = all.size();
            std::string name = normalize_language_name(all.substr(start, end - start).c_str());
            if (!name.empty())
                languages.push_back(name);
            start = end + 1;
        }
    }
    if (!languages.empty())
        return languages;

    for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = getenv(variable);
        if (value == nullptr || value[0] == '\0')
            continue;
        std::string name = normalize_language_name(value);
        if (!name.empty())
            languages.push_back(name);
        // The first non-empty variable decides even when its name is invalid: LC_ALL=1234 with
        // LANG=ja_JP gives an empty list.
        break;
    }
    return languages;
}
