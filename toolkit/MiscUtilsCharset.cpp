#include "toolkit/MiscUtils.h"

#include <UTF8.h>

int32 detect_charset(const char* text)
{
    if (text == nullptr)
        return 0;

    long escapes = 0;
    long faults = 0;
    const unsigned char* p = reinterpret_cast<const unsigned char*>(text);
    while (*p != '\0') {
        const unsigned char b = *p++;
        if (b < 0x80) {
            if (b == 0x1b)
                escapes++;
            continue;
        }
        if ((b & 0xc0) != 0xc0) {
            faults++; // a continuation byte where a character should start
            continue;
        }
        // A lead byte: as many continuation bytes follow as it has leading
        // one bits, less one (up to seven for 0xff).
        int following = 0;
        for (unsigned char bit = 0x40; (b & bit) != 0 && bit != 0; bit >>= 1)
            following++;
        bool cutShort = false;
        for (int i = 0; i < following; i++, p++) {
            if (*p == '\0') {
                faults++;
                cutShort = true;
                break;
            }
            if ((*p & 0xc0) != 0x80)
                faults++;
        }
        if (cutShort)
            break;
    }
    if (escapes > 0)
        return B_JIS_CONVERSION;
    if (faults > 0)
        return B_SJIS_CONVERSION;
    return 0;
}
