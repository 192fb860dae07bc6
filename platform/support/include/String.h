// BString: a byte string (UTF-8 by convention) with the editing operations
// the program's labels and messages need. It always holds a valid,
// NUL-terminated C string; a null const char* argument counts as "".
#pragma once

#include <string>

#include <SupportDefs.h>

class BString
{
public:
    BString() = default;
    BString(const char* string); // implicit, as C strings are used everywhere
    BString(const char* string, int32 maxLength);
    BString(const std::string& string) : fData(string) {}

    const char* String() const { return fData.c_str(); }
    int32 Length() const { return static_cast<int32>(fData.size()); }
    // Number of UTF-8 characters.
    int32 CountChars() const;
    bool IsEmpty() const { return fData.empty(); }
    const std::string& Std() const { return fData; }

    BString& SetTo(const char* string);
    BString& SetTo(const char* string, int32 maxLength);
    BString& operator=(const char* string) { return SetTo(string); }
    BString& operator=(const std::string& string)
    {
        fData = string;
        return *this;
    }

    BString& Append(const char* string);
    BString& Append(const char* string, int32 length);
    BString& Append(char c, int32 count);
    BString& Prepend(const char* string);
    BString& operator+=(const char* string) { return Append(string); }
    BString& operator+=(const BString& string) { return Append(string.String(), string.Length()); }
    BString& operator+=(char c) { return Append(c, 1); }
    BString& operator<<(const char* string) { return Append(string); }
    BString& operator<<(const BString& string) { return *this += string; }
    BString& operator<<(char c) { return Append(c, 1); }
    BString& operator<<(int32 value);
    BString& operator<<(uint32 value);
    BString& operator<<(int64 value);
    BString& operator<<(float value);

    BString& Truncate(int32 newLength);
    BString& Remove(int32 from, int32 length);
    BString& Insert(const char* string, int32 position);

    // Replace every (or the first) occurrence; an empty pattern replaces nothing.
    BString& ReplaceAll(const char* pattern, const char* replacement);
    BString& ReplaceFirst(const char* pattern, const char* replacement);
    BString& ReplaceAll(char pattern, char replacement);

    // Offsets in bytes; B_ERROR when not found.
    int32 FindFirst(const char* string, int32 fromOffset = 0) const;
    int32 FindFirst(char c, int32 fromOffset = 0) const;
    int32 FindLast(const char* string) const;
    int32 FindLast(char c) const;

    BString& ToLower(); // ASCII letters only
    BString& ToUpper();

    int Compare(const char* string) const;
    int ICompare(const char* string) const; // ASCII case-insensitive
    bool operator==(const BString& other) const { return fData == other.fData; }
    bool operator==(const char* string) const { return Compare(string) == 0; }
    bool operator!=(const BString& other) const { return !(*this == other); }
    bool operator!=(const char* string) const { return !(*this == string); }
    bool operator<(const BString& other) const { return fData < other.fData; }
    char operator[](int32 index) const { return fData[static_cast<size_t>(index)]; }

private:
    std::string fData;
};
