/*
 * Implements the editing, searching and comparing behind a byte string kept in a single
 * std::string, fData. C string arguments pass through orEmpty, and those with a length also
 * through boundedLength, so null pointers and non-positive lengths act as empty text before
 * std::string sees them. Positions and lengths count bytes, so an edit can split a multi-byte
 * character. Editing methods return *this so that calls can be chained.
 */
#include <String.h>

#include <cstdio>
#include <cstring>
#include <strings.h>

namespace
{

const char* orEmpty(const char* s)
{
    return s != nullptr ? s : "";
}

// Stops at the first NUL or at maxLength, whichever comes first, so the source needs no terminator
// within maxLength bytes: "hello" gives 3 for a limit of 3 and 5 for 10.
size_t boundedLength(const char* s, int32 maxLength)
{
    if (s == nullptr || maxLength <= 0)
        return 0;
    return strnlen(s, static_cast<size_t>(maxLength));
}

} // namespace

BString::BString(const char* string) : fData(orEmpty(string)) {}

BString::BString(const char* string, int32 maxLength)
    : fData(orEmpty(string), boundedLength(string, maxLength))
{
}

int32 BString::CountChars() const
{
    int32 count = 0;
    for (unsigned char c : fData) {
        // UTF-8 continuation bytes have the form 10xxxxxx, so only the other bytes count: C3 A9 is
        // one character. Malformed sequences are not detected.
        if ((c & 0xC0) != 0x80)
            count++;
    }
    return count;
}

BString& BString::SetTo(const char* string)
{
    fData = orEmpty(string);
    return *this;
}

BString& BString::SetTo(const char* string, int32 maxLength)
{
    fData.assign(orEmpty(string), boundedLength(string, maxLength));
    return *this;
}

BString& BString::Append(const char* string)
{
    fData += orEmpty(string);
    return *this;
}

BString& BString::Append(const char* string, int32 length)
{
    fData.append(orEmpty(string), boundedLength(string, length));
    return *this;
}

BString& BString::Append(char c, int32 count)
{
    // The cast would turn a negative count into a huge size_t.
    if (count > 0)
        fData.append(static_cast<size_t>(count), c);
    return *this;
}

BString& BString::Prepend(const char* string)
{
    fData.insert(0, orEmpty(string));
    return *this;
}

BString& BString::operator<<(int32 value)
{
    fData += std::to_string(value);
    return *this;
}

BString& BString::operator<<(uint32 value)
{
    fData += std::to_string(value);
    return *this;
}

BString& BString::operator<<(int64 value)
{
    fData += std::to_string(value);
    return *this;
}

BString& BString::operator<<(float value)
{
    char buffer[64];
    // The longest finite float takes 43 characters (sign, 39 digits, point, two decimals), so the
    // buffer suffices; 1.5 appends "1.50".
    snprintf(buffer, sizeof(buffer), "%.2f", value);
    fData += buffer;
    return *this;
}

BString& BString::Truncate(int32 newLength)
{
    if (newLength < 0)
        newLength = 0;
    // Without this test resize would lengthen a shorter string with NUL bytes.
    if (static_cast<size_t>(newLength) < fData.size())
        fData.resize(static_cast<size_t>(newLength));
    return *this;
}

BString& BString::Remove(int32 from, int32 length)
{
    // erase throws for an offset beyond the end, but clips a length that runs past it: removing 10
    // bytes at offset 3 of "hello" leaves "hel".
    if (from < 0 || length <= 0 || static_cast<size_t>(from) >= fData.size())
        return *this;
    fData.erase(static_cast<size_t>(from), static_cast<size_t>(length));
    return *this;
}

BString& BString::Insert(const char* string, int32 position)
{
    // A position equal to the size is valid and appends.
    if (position < 0 || static_cast<size_t>(position) > fData.size())
        return *this;
    fData.insert(static_cast<size_t>(position), orEmpty(string));
    return *this;
}

BString& BString::ReplaceAll(const char* pattern, const char* replacement)
{
    const std::string from = orEmpty(pattern);
    const std::string to = orEmpty(replacement);
    // An empty pattern would match at start without advancing it, and the loop would never end.
    if (from.empty())
        return *this;
    std::string result;
    size_t start = 0;
    // Searches the unchanged fData, so inserted text is not matched again: replacing "aa" by "a"
    // in "aaa" gives "aa".
    for (size_t at = fData.find(from); at != std::string::npos; at = fData.find(from, start)) {
        result.append(fData, start, at - start);
        result += to;
        start = at + from.size();
    }
    result.append(fData, start, std::string::npos);
    fData.swap(result);
    return *this;
}

BString& BString::ReplaceFirst(const char* pattern, const char* replacement)
{
    const std::string from = orEmpty(pattern);
    if (from.empty())
        return *this;
    const size_t at = fData.find(from);
    if (at != std::string::npos)
        fData.replace(at, from.size(), orEmpty(replacement));
    return *this;
}

BString& BString::ReplaceAll(char pattern, char replacement)
{
    for (char& c : fData) {
        if (c == pattern)
            c = replacement;
    }
    return *this;
}

int32 BString::FindFirst(const char* string, int32 fromOffset) const
{
    if (fromOffset < 0)
        fromOffset = 0;
    // An offset past the end finds nothing, while an empty string matches at any offset up to the
    // size.
    const size_t at = fData.find(orEmpty(string), static_cast<size_t>(fromOffset));
    return at == std::string::npos ? B_ERROR : static_cast<int32>(at);
}

int32 BString::FindFirst(char c, int32 fromOffset) const
{
    if (fromOffset < 0)
        fromOffset = 0;
    const size_t at = fData.find(c, static_cast<size_t>(fromOffset));
    return at == std::string::npos ? B_ERROR : static_cast<int32>(at);
}

int32 BString::FindLast(const char* string) const
{
    const size_t at = fData.rfind(orEmpty(string));
    return at == std::string::npos ? B_ERROR : static_cast<int32>(at);
}

int32 BString::FindLast(char c) const
{
    const size_t at = fData.rfind(c);
    return at == std::string::npos ? B_ERROR : static_cast<int32>(at);
}

BString& BString::ToLower()
{
    for (char& c : fData) {
        // Testing the ASCII range leaves the bytes of multi-byte characters intact, whatever the
        // locale.
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    }
    return *this;
}

BString& BString::ToUpper()
{
    for (char& c : fData) {
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    }
    return *this;
}

int BString::Compare(const char* string) const
{
    // Stops at the first NUL, unlike operator== between two BStrings, which compares the full
    // contents.
    return strcmp(fData.c_str(), orEmpty(string));
}

int BString::ICompare(const char* string) const
{
    return strcasecmp(fData.c_str(), orEmpty(string));
}
