/*
 * Splits and rebuilds path strings from two positions, the last dot and the last slash. An absent
 * byte counts as -1, so adding 1 gives the start of the string without a separate case. A dot left
 * of the last slash belongs to a folder name, hence the comparisons of the two.
 */
#include "toolkit/StringUtils.h"

#include <algorithm>

namespace
{

// Positions as signed numbers, -1 when the byte does not occur.
long last_of(const std::string& s, char c)
{
    size_t at = s.rfind(c);
    return at == std::string::npos ? -1 : static_cast<long>(at);
}

bool is_blank(char c)
{
    return c == ' ' || c == '\t';
}

} // namespace

std::string reext(const std::string& path, const std::string& ext)
{
    long dot = last_of(path, '.');
    long slash = last_of(path, '/');
    if (dot > slash)
        return path.substr(0, dot + 1) + ext;
    return path + "." + ext;
}

std::string extract_file_name(const std::string& path)
{
    long slash = last_of(path, '/');
    return path.substr(slash + 1);
}

std::string extract_file_folder_path_kernel(const std::string& path, int keep)
{
    long slash = last_of(path, '/');
    if (slash < 0)
        return std::string();
    // Kept signed so that a negative keep gives an empty result below, not a huge size_t.
    long length = slash + keep;
    if (length <= 0)
        return std::string();
    return path.substr(0, std::min(static_cast<size_t>(length), path.size()));
}

std::string add_ext(const std::string& path, const std::string& ext)
{
    if (last_of(path, '.') <= last_of(path, '/'))
        return path + "." + ext;
    return path;
}

std::string extract_file_ext(const std::string& path)
{
    long dot = last_of(path, '.');
    return dot < 0 ? std::string() : path.substr(dot + 1);
}

std::string extract_file_body(const std::string& path)
{
    long start = last_of(path, '/') + 1;
    long end = last_of(path, '.');
    // For "a.d/b" start is 4 and end is 1, so the body runs to the end of the path.
    if (end < start)
        end = static_cast<long>(path.size());
    return path.substr(start, end - start);
}

std::string trim(const std::string& s)
{
    size_t first = 0;
    while (first < s.size() && is_blank(s[first]))
        first++;
    size_t last = s.size();
    // Stopping at first leaves an empty range when s is all blanks.
    while (last > first && is_blank(s[last - 1]))
        last--;
    return s.substr(first, last - first);
}
