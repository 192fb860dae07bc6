/*
 * Compares colours channel by channel and classifies a text's line ends from byte totals taken in
 * one pass.
 */
#include "toolkit/MiscUtils.h"

bool is_same_rgb_color(const rgb_color& a, const rgb_color& b)
{
    return a.red == b.red && a.green == b.green && a.blue == b.blue && a.alpha == b.alpha;
}

int detect_cr_type(const char* text)
{
    long lf = 0;
    long cr = 0;
    for (const char* p = text; p != nullptr && *p != '\0'; p++) {
        if (*p == '\n')
            lf++;
        else if (*p == '\r')
            cr++;
    }
    // Only totals count, not adjacency; the test for zero keeps a text without line ends from
    // passing as CRLF.
    if (lf == cr && lf != 0)
        return kCRTypeCRLF;
    if (cr > lf)
        return kCRTypeCR;
    return kCRTypeLF;
}
