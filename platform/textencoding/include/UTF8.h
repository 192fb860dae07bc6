// Conversion of text in other character encodings to UTF-8.
//
// convert_to_utf8 converts as much of src as fits into dst and reports how much
// it did: on return *srcLen holds the bytes consumed and *dstLen the bytes
// written. It never writes more than *dstLen bytes, never writes part of a
// character, and never writes a terminating NUL.
//
// - A byte (or, for the double-byte encodings, a well-formed byte pair) that
//   has no character in the source encoding is consumed and replaced by the
//   one-byte substitute (B_SUBSTITUTE, 0x1A, unless another is given).
// - A character cut off by the end of src (a lead byte without its trail byte,
//   an escape sequence without its final byte) is left unconsumed and nothing
//   is written for it, so that a caller reading in pieces can convert it with
//   the bytes that follow.
// - *state carries the shift state of B_JIS_CONVERSION (ISO-2022-JP) from one
//   call to the next: start a text with *state = 0 and hand the same variable to
//   the calls that convert its following pieces. The other encodings have no
//   state; they leave it at 0.
//
// B_SJIS_CONVERSION decodes with the Windows table (CP932), which most
// Shift-JIS files were written with: it includes the NEC and IBM rows and the
// half-width katakana. B_JIS_CONVERSION decodes ISO-2022-JP with the same table
// (so files written by Windows tools keep their NEC symbols), and also accepts
// half-width katakana designated by ESC ( I or shifted in by SO/SI.
//
// Every encoding here takes at most three UTF-8 bytes per source byte (a
// half-width katakana byte of Shift-JIS becomes three), so a destination of
// 3 × the source length always holds the whole text.
//
// Results: B_OK (also when bytes were substituted or nothing fitted),
// B_BAD_VALUE for a null argument or a negative length, B_ERROR for an
// encoding this platform does not know. May be called from any thread.
#pragma once

#include <KeyDefs.h> // B_SUBSTITUTE
#include <SupportDefs.h>

// Source encodings (the platform's published codes).
enum {
    B_ISO1_CONVERSION = 0,   // ISO 8859-1 (Latin-1)
    B_ISO2_CONVERSION,       // ISO 8859-2
    B_ISO3_CONVERSION,       // ISO 8859-3
    B_ISO4_CONVERSION,       // ISO 8859-4
    B_ISO5_CONVERSION,       // ISO 8859-5 (Cyrillic)
    B_ISO6_CONVERSION,       // ISO 8859-6 (Arabic)
    B_ISO7_CONVERSION,       // ISO 8859-7 (Greek)
    B_ISO8_CONVERSION,       // ISO 8859-8 (Hebrew)
    B_ISO9_CONVERSION,       // ISO 8859-9
    B_ISO10_CONVERSION,      // ISO 8859-10
    B_MAC_ROMAN_CONVERSION,  // Macintosh Roman
    B_SJIS_CONVERSION,       // Shift-JIS (11)
    B_EUC_CONVERSION,        // EUC-JP
    B_JIS_CONVERSION,        // JIS: ISO-2022-JP (13)
    B_MS_WINDOWS_CONVERSION, // Windows code page 1252
    B_UNICODE_CONVERSION,    // UCS-2, big-endian
    B_KOI8R_CONVERSION,      // KOI8-R
    B_MS_WINDOWS_1251_CONVERSION,
    B_MS_DOS_866_CONVERSION,
    B_MS_DOS_CONVERSION, // code page 437
    B_EUC_KR_CONVERSION,
    B_ISO13_CONVERSION,
    B_ISO14_CONVERSION,
    B_ISO15_CONVERSION,
};

status_t convert_to_utf8(uint32 srcEncoding, const char* src, int32* srcLen, char* dst,
                         int32* dstLen, int32* state, char substitute = B_SUBSTITUTE);
