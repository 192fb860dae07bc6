#include "toolkit/MiscUtils.h"

namespace
{

constexpr char kFlagFront = 0x01;

// Where merge_accelerator_key puts the accelerator after the text, in the
// order in which the markers are looked for.
constexpr const char* kTrailerMarkers[] = {"...", "[", "\xef\xbc\x9a" /* U+FF1A */, ":"};

constexpr char kMiddleDot[] = "\xe3\x83\xbb"; // U+30FB

char to_lower_ascii(char c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

} // namespace

std::string merge_accelerator_key(const std::string& format, const std::string& letter,
                                  const std::string& text)
{
    const std::string::size_type a = format.find('a');
    // The first byte of a format is its position flag; an 'a' in its place
    // means the flag is missing and the format is damaged.
    if (format.empty() || a == 0)
        return text;

    std::string part;
    if (a != std::string::npos) {
        part = format.substr(1);
        part.replace(a - 1, 1, letter);
    }

    if (format[0] == kFlagFront)
        return part + text;

    std::string::size_type q = std::string::npos;
    for (const char* marker : kTrailerMarkers) {
        q = text.find(marker);
        if (q != std::string::npos)
            break;
    }
    if (q == std::string::npos)
        return text + part;
    while (q > 0 && text[q - 1] == ' ')
        q--;
    return text.substr(0, q) + part + text.substr(q);
}

char short_cut_from_label(const std::string& label)
{
    const std::string::size_type open = label.find('(');
    if (open != std::string::npos && label.find(')', open) == open + 2)
        return to_lower_ascii(label[open + 1]);

    if (label.find(')') == 1 || label.find(' ') == 1 || label.find(kMiddleDot) == 1)
        return to_lower_ascii(label[0]);
    return 0;
}
