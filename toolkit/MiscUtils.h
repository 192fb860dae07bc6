// Small value helpers: colour comparison and line-end detection.
#pragma once

#include <GraphicsDefs.h>

// True when red, green, blue and alpha are all equal.
bool is_same_rgb_color(const rgb_color& a, const rgb_color& b);

// Line-end conventions that detect_cr_type tells apart.
enum {
    kCRTypeLF = 0,   // LF alone (also a text without line ends)
    kCRTypeCRLF = 1, // CR LF pairs
    kCRTypeCR = 2,   // CR alone
};

// Counts LF and CR bytes up to the terminating NUL: equal and not zero gives
// kCRTypeCRLF, more CRs than LFs kCRTypeCR, anything else kCRTypeLF. A null
// text has no line ends.
int detect_cr_type(const char* text);
