#include "UTF8.h"

#include <array>
#include <cerrno>
#include <cstring>

#include <iconv.h>

namespace
{

// iconv's name of each source encoding, indexed by the platform's code.
constexpr std::array<const char*, B_ISO15_CONVERSION + 1> kIconvNames = {
    "ISO-8859-1", "ISO-8859-2", "ISO-8859-3", "ISO-8859-4",  "ISO-8859-5",  "ISO-8859-6",
    "ISO-8859-7", "ISO-8859-8", "ISO-8859-9", "ISO-8859-10", "MACINTOSH",   "CP932",
    "EUC-JP",     "CP932",      "CP1252",     "UCS-2BE",     "KOI8-R",      "CP1251",
    "CP866",      "CP437",      "EUC-KR",     "ISO-8859-13", "ISO-8859-14", "ISO-8859-15",
};

// One converter per encoding and thread: iconv descriptors keep state and may
// not be shared between threads, and opening one costs more than a short text.
class ConverterCache
{
public:
    ~ConverterCache()
    {
        for (iconv_t cd : fConverters) {
            if (cd != kNone)
                iconv_close(cd);
        }
    }

    // A converter to UTF-8 in its initial state, or kNone.
    iconv_t Get(uint32 encoding)
    {
        iconv_t& cd = fConverters[encoding];
        if (cd == kNone)
            cd = iconv_open("UTF-8", kIconvNames[encoding]);
        if (cd != kNone)
            iconv(cd, nullptr, nullptr, nullptr, nullptr);
        return cd;
    }

    static inline const iconv_t kNone = reinterpret_cast<iconv_t>(-1);

private:
    std::array<iconv_t, kIconvNames.size()> fConverters = [] {
        std::array<iconv_t, kIconvNames.size()> a;
        a.fill(kNone);
        return a;
    }();
};

iconv_t converter_for(uint32 encoding)
{
    thread_local ConverterCache cache;
    return cache.Get(encoding);
}

bool is_sjis_lead(uint8 b)
{
    return (b >= 0x81 && b <= 0x9f) || (b >= 0xe0 && b <= 0xfc);
}

bool is_sjis_trail(uint8 b)
{
    return b >= 0x40 && b <= 0xfc && b != 0x7f;
}

// How many bytes one substitute stands for when the converter rejects the
// bytes at p: a whole character where the encoding's structure says how long
// it is, else one byte.
size_t rejected_length(uint32 encoding, const uint8* p, size_t left)
{
    switch (encoding) {
    case B_SJIS_CONVERSION:
    case B_JIS_CONVERSION: // its double-byte runs are converted as Shift-JIS
        return left >= 2 && is_sjis_lead(p[0]) && is_sjis_trail(p[1]) ? 2 : 1;
    case B_UNICODE_CONVERSION:
        return left >= 2 ? 2 : 1;
    default:
        return 1;
    }
}

// The destination, filled from the front; never written past its end.
struct Output {
    char* next;
    char* end;

    size_t Room() const { return static_cast<size_t>(end - next); }
    bool Put(const char* bytes, size_t length)
    {
        if (Room() < length)
            return false;
        memcpy(next, bytes, length);
        next += length;
        return true;
    }
    bool Put(char c) { return Put(&c, 1); }
};

enum class RunEnd { kDone, kFull, kIncomplete };

// Converts [*in, inEnd) with cd, replacing rejected characters by the
// substitute. Advances *in past what was consumed.
RunEnd convert_run(iconv_t cd, uint32 encoding, const char** in, const char* inEnd, Output* out,
                   char substitute)
{
    while (*in < inEnd) {
        char* inPtr = const_cast<char*>(*in);
        size_t inLeft = static_cast<size_t>(inEnd - *in);
        size_t outLeft = out->Room();
        size_t result = iconv(cd, &inPtr, &inLeft, &out->next, &outLeft);
        *in = inPtr;
        if (result != static_cast<size_t>(-1))
            return RunEnd::kDone;
        switch (errno) {
        case E2BIG:
            return RunEnd::kFull;
        case EINVAL:
            return RunEnd::kIncomplete;
        case EILSEQ: {
            if (!out->Put(substitute))
                return RunEnd::kFull;
            *in += rejected_length(encoding, reinterpret_cast<const uint8*>(*in), inLeft);
            iconv(cd, nullptr, nullptr, nullptr, nullptr);
            break;
        }
        default:
            return RunEnd::kFull; // no other error is documented; stop safely
        }
    }
    return RunEnd::kDone;
}

// --- ISO-2022-JP -----------------------------------------------------------

// The character set designated to G0, kept in the low byte of the state.
enum JisSet : int32 {
    kJisAscii = 0,
    kJisRoman = 1,         // JIS X 0201 Roman: ASCII with yen sign and overline
    kJisKatakana = 2,      // JIS X 0201 katakana (half-width)
    kJis0208 = 3,          // JIS X 0208: kana and kanji, two bytes each
    kJisUnknownSingle = 4, // a single-byte set we cannot decode
    kJisUnknownDouble = 5, // a double-byte set we cannot decode (JIS X 0212 …)
};
// Set while SO has shifted in half-width katakana.
constexpr int32 kJisShiftedOut = 0x100;

struct JisDesignation {
    const char* sequence; // after ESC
    JisSet set;
};

constexpr JisDesignation kJisDesignations[] = {
    {"(B", kJisAscii}, {"(J", kJisRoman}, {"(H", kJisRoman}, {"(I", kJisKatakana},
    {"$@", kJis0208},  {"$B", kJis0208},  {"$(B", kJis0208}, {"$(D", kJisUnknownDouble},
};

bool is_jis_graphic(uint8 b)
{
    return b >= 0x21 && b <= 0x7e;
}

// Writes one code point of the Basic Multilingual Plane as UTF-8.
bool put_code_point(Output* out, uint32 c)
{
    char bytes[3];
    if (c < 0x80)
        return out->Put(static_cast<char>(c));
    if (c < 0x800) {
        bytes[0] = static_cast<char>(0xc0 | (c >> 6));
        bytes[1] = static_cast<char>(0x80 | (c & 0x3f));
        return out->Put(bytes, 2);
    }
    bytes[0] = static_cast<char>(0xe0 | (c >> 12));
    bytes[1] = static_cast<char>(0x80 | ((c >> 6) & 0x3f));
    bytes[2] = static_cast<char>(0x80 | (c & 0x3f));
    return out->Put(bytes, 3);
}

// The Shift-JIS bytes of a JIS X 0208 pair (both bytes 0x21–0x7E).
void jis_to_sjis(uint8 j1, uint8 j2, char* sjis)
{
    uint8 s1 = static_cast<uint8>(((j1 + 1) >> 1) + (j1 <= 0x5e ? 0x70 : 0xb0));
    uint8 s2;
    if (j1 & 1)
        s2 = static_cast<uint8>(j2 + (j2 >= 0x60 ? 0x20 : 0x1f));
    else
        s2 = static_cast<uint8>(j2 + 0x7e);
    sjis[0] = static_cast<char>(s1);
    sjis[1] = static_cast<char>(s2);
}

enum class EscapeResult { kDesignated, kUnknown, kMalformed, kIncomplete };

// Parses the escape sequence at p (p[0] is ESC). On kDesignated and kUnknown
// *length is the sequence's length; on kDesignated *set is what it designates
// to G0.
EscapeResult parse_jis_escape(const uint8* p, size_t left, size_t* length, int32* set)
{
    // ISO 2022: ESC, intermediate bytes 0x20–0x2F, one final byte 0x30–0x7E.
    size_t i = 1;
    while (i < left && p[i] >= 0x20 && p[i] <= 0x2f && i < 4)
        i++;
    if (i == left)
        return EscapeResult::kIncomplete;
    if (i == 1 || p[i] < 0x30 || p[i] > 0x7e)
        return EscapeResult::kMalformed;
    *length = i + 1;
    for (const JisDesignation& d : kJisDesignations) {
        size_t n = strlen(d.sequence);
        if (n == i && memcmp(p + 1, d.sequence, n) == 0) {
            *set = d.set;
            return EscapeResult::kDesignated;
        }
    }
    if (i == 2 && p[1] == '&') // announces a revision of the next set: no effect
        return EscapeResult::kDesignated;
    // A set we cannot decode: its characters become substitutes.
    if (p[1] == '$') {
        *set = kJisUnknownDouble;
        return EscapeResult::kDesignated;
    }
    if (p[1] == '(') {
        *set = kJisUnknownSingle;
        return EscapeResult::kDesignated;
    }
    return EscapeResult::kUnknown; // a control function of another register
}

status_t convert_jis(const uint8* src, size_t srcLength, Output* out, int32* state, char substitute,
                     size_t* consumed)
{
    int32 set = *state & 0xff;
    bool shiftedOut = (*state & kJisShiftedOut) != 0;
    if ((*state & ~(0xff | kJisShiftedOut)) != 0 || set > kJisUnknownDouble) {
        set = kJisAscii; // not a state this converter wrote: start afresh
        shiftedOut = false;
    }

    size_t i = 0;
    bool stop = false;
    while (i < srcLength && !stop) {
        uint8 b = src[i];
        if (b == 0x1b) {
            size_t length = 0;
            switch (parse_jis_escape(src + i, srcLength - i, &length, &set)) {
            case EscapeResult::kDesignated:
                i += length;
                break;
            case EscapeResult::kUnknown:
                if (!out->Put(substitute))
                    stop = true;
                else
                    i += length;
                break;
            case EscapeResult::kMalformed:
                if (!out->Put(substitute))
                    stop = true;
                else
                    i++;
                break;
            case EscapeResult::kIncomplete:
                stop = true;
                break;
            }
            continue;
        }
        if (b == 0x0e || b == 0x0f) { // SO, SI
            shiftedOut = b == 0x0e;
            i++;
            continue;
        }
        if (b < 0x21 || b == 0x7f) { // controls and space pass in every set
            if (!out->Put(static_cast<char>(b)))
                break;
            i++;
            continue;
        }
        if (b >= 0x80) { // not part of a 7-bit text
            if (!out->Put(substitute))
                break;
            i++;
            continue;
        }

        int32 current = shiftedOut ? kJisKatakana : set;
        bool written = true;
        size_t length = 1;
        switch (current) {
        case kJisAscii:
            written = out->Put(static_cast<char>(b));
            break;
        case kJisRoman:
            if (b == 0x5c)
                written = put_code_point(out, 0x00a5); // YEN SIGN
            else if (b == 0x7e)
                written = put_code_point(out, 0x203e); // OVERLINE
            else
                written = out->Put(static_cast<char>(b));
            break;
        case kJisKatakana:
            if (b <= 0x5f)
                written = put_code_point(out, 0xff61 + (b - 0x21));
            else
                written = out->Put(substitute);
            break;
        case kJisUnknownSingle:
            written = out->Put(substitute);
            break;
        case kJis0208:
        case kJisUnknownDouble: {
            if (i + 1 == srcLength) {
                stop = true; // a pair cut off by the end of the input
                written = false;
                break;
            }
            if (!is_jis_graphic(src[i + 1])) {
                written = out->Put(substitute); // a lone first byte
                break;
            }
            if (current == kJisUnknownDouble) {
                written = out->Put(substitute);
                length = 2;
                break;
            }
            // Convert the whole run of pairs at once, through the Shift-JIS
            // table; each pair becomes two Shift-JIS bytes, so the bytes the
            // converter consumed are the bytes of the source consumed.
            char sjis[512];
            size_t n = 0;
            while (n + 2 <= sizeof sjis && i + n + 1 < srcLength && is_jis_graphic(src[i + n]) &&
                   is_jis_graphic(src[i + n + 1])) {
                jis_to_sjis(src[i + n], src[i + n + 1], sjis + n);
                n += 2;
            }
            iconv_t cd = converter_for(B_JIS_CONVERSION);
            if (cd == ConverterCache::kNone)
                return B_ERROR;
            const char* in = sjis;
            RunEnd end = convert_run(cd, B_JIS_CONVERSION, &in, sjis + n, out, substitute);
            length = static_cast<size_t>(in - sjis);
            written = length > 0;
            if (end != RunEnd::kDone) {
                i += length;
                stop = true;
                written = false;
            }
            break;
        }
        }
        if (!written) {
            stop = true;
            break;
        }
        i += length;
    }

    *consumed = i;
    *state = set | (shiftedOut ? kJisShiftedOut : 0);
    return B_OK;
}

} // namespace

status_t convert_to_utf8(uint32 srcEncoding, const char* src, int32* srcLen, char* dst,
                         int32* dstLen, int32* state, char substitute)
{
    if (src == nullptr || srcLen == nullptr || dst == nullptr || dstLen == nullptr || *srcLen < 0 ||
        *dstLen < 0)
        return B_BAD_VALUE;
    if (srcEncoding >= kIconvNames.size())
        return B_ERROR;

    int32 localState = 0;
    if (state == nullptr)
        state = &localState;
    Output out{dst, dst + *dstLen};
    size_t consumed = 0;

    if (srcEncoding == B_JIS_CONVERSION) {
        status_t status =
            convert_jis(reinterpret_cast<const uint8*>(src), static_cast<size_t>(*srcLen), &out,
                        state, substitute, &consumed);
        if (status != B_OK)
            return status;
    } else {
        iconv_t cd = converter_for(srcEncoding);
        if (cd == ConverterCache::kNone)
            return B_ERROR;
        const char* in = src;
        convert_run(cd, srcEncoding, &in, src + *srcLen, &out, substitute);
        consumed = static_cast<size_t>(in - src);
        *state = 0;
    }

    *srcLen = static_cast<int32>(consumed);
    *dstLen = static_cast<int32>(out.next - dst);
    return B_OK;
}
