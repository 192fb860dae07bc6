#include "Catalogue.h"

#include <cerrno>
#include <cstring>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{

// The layout of a .mo file (GNU gettext manual, "The Format of GNU MO Files"):
// a header of 32-bit words in the byte order given by the magic number, then
// two tables of N (length, offset) pairs, one for the original strings and one
// for their translations; every string is followed by a NUL not counted in its
// length. A hash table may follow; lookups here use an index of their own.
constexpr uint32 kMagic = 0x950412de;
constexpr uint32 kMagicSwapped = 0xde120495;
constexpr size_t kHeaderSize = 28;

uint32 swap32(uint32 v)
{
    return (v >> 24) | ((v >> 8) & 0xff00) | ((v << 8) & 0xff0000) | (v << 24);
}

// The value of "charset=" in the header entry, or "" when none is given.
std::string header_charset(const char* header)
{
    const char* p = strstr(header, "charset=");
    if (p == nullptr)
        return {};
    p += strlen("charset=");
    size_t n = strcspn(p, " \t\r\n;");
    std::string charset(p, n);
    for (char& c : charset) {
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    }
    return charset;
}

bool is_utf8_charset(const std::string& charset)
{
    return charset.empty() || charset == "UTF-8" || charset == "UTF8" || charset == "ASCII" ||
           charset == "US-ASCII";
}

status_t read_file(const char* path, std::unique_ptr<char[]>* data, size_t* size)
{
    int fd = open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return status_from_errno(errno);
    struct stat st;
    status_t status = B_OK;
    if (fstat(fd, &st) != 0)
        status = status_from_errno(errno);
    else if (!S_ISREG(st.st_mode))
        status = B_BAD_DATA;
    else if (st.st_size < 0 || static_cast<uint64>(st.st_size) > BCatalogue::kMaxFileSize)
        status = B_BAD_DATA;
    if (status == B_OK) {
        size_t length = static_cast<size_t>(st.st_size);
        auto buffer = std::make_unique<char[]>(length + 1);
        size_t done = 0;
        while (done < length) {
            ssize_t n = read(fd, buffer.get() + done, length - done);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                break; // the file shrank while read: parse what is there
            done += static_cast<size_t>(n);
        }
        buffer[done] = '\0';
        *data = std::move(buffer);
        *size = done;
    }
    close(fd);
    return status;
}

} // namespace

std::unique_ptr<BCatalogue> BCatalogue::Load(const char* path, status_t* status)
{
    std::unique_ptr<BCatalogue> catalogue(new BCatalogue);
    status_t result = read_file(path, &catalogue->fData, &catalogue->fSize);
    if (result == B_OK)
        result = catalogue->Parse();
    if (status != nullptr)
        *status = result;
    if (result != B_OK)
        catalogue.reset();
    return catalogue;
}

status_t BCatalogue::Parse()
{
    const uint8* bytes = reinterpret_cast<const uint8*>(fData.get());
    if (fSize < kHeaderSize)
        return B_BAD_DATA;
    uint32 magic;
    memcpy(&magic, bytes, 4);
    bool swapped;
    if (magic == kMagic)
        swapped = false;
    else if (magic == kMagicSwapped)
        swapped = true;
    else
        return B_BAD_DATA;
    auto word = [&](uint64 offset) {
        uint32 v;
        memcpy(&v, bytes + offset, 4);
        return swapped ? swap32(v) : v;
    };

    uint32 revision = word(4);
    if ((revision >> 16) > 1)
        return B_BAD_DATA; // a major revision this reader does not know
    uint64 count = word(8);
    uint64 originals = word(12);
    uint64 translations = word(16);
    if (originals + count * 8 > fSize || translations + count * 8 > fSize)
        return B_BAD_DATA;

    // A string of the table at `table`, entry i: checked to lie inside the
    // file and to end with the NUL that follows every string.
    auto string_at = [&](uint64 table, uint64 i, const char** s) {
        uint64 length = word(table + i * 8);
        uint64 offset = word(table + i * 8 + 4);
        if (offset + length >= fSize || bytes[offset + length] != 0)
            return false;
        *s = fData.get() + offset;
        return true;
    };

    fEntries.reserve(static_cast<size_t>(count));
    fIndex.reserve(static_cast<size_t>(count));
    for (uint64 i = 0; i < count; i++) {
        const char* key;
        const char* text;
        if (!string_at(originals, i, &key) || !string_at(translations, i, &text))
            return B_BAD_DATA;
        if (key[0] == '\0') {
            if (!is_utf8_charset(header_charset(text)))
                return B_BAD_DATA;
            continue;
        }
        if (text[0] == '\0')
            continue; // untranslated: the key stands for itself
        if (fIndex.emplace(std::string_view(key), text).second)
            fEntries.emplace_back(key, text);
    }
    return B_OK;
}

const char* BCatalogue::Lookup(std::string_view key) const
{
    auto it = fIndex.find(key);
    return it == fIndex.end() ? nullptr : it->second;
}

bool BCatalogue::EntryAt(int32 index, const char** key, const char** text) const
{
    if (index < 0 || static_cast<size_t>(index) >= fEntries.size())
        return false;
    *key = fEntries[static_cast<size_t>(index)].first;
    *text = fEntries[static_cast<size_t>(index)].second;
    return true;
}
