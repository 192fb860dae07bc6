#include <Display.h>

#include <InterfaceDefs.h>
#include <OS.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <cstdio>
#include <ctime>
#include <mutex>

#include "headless/HeadlessDisplay.h"
#include "sdl/SdlDisplay.h"

namespace display
{

namespace
{

std::mutex gBackendLock;
std::unique_ptr<Backend> gBackend;
bool gNoVideoDevice = false;

// The clipboard of backends without a desktop.
std::mutex gClipboardLock;
std::string gClipboard;

} // namespace

void Backend::SetClipboardText(const std::string& text)
{
    std::lock_guard lock(gClipboardLock);
    gClipboard = text;
}

std::string Backend::ClipboardText()
{
    std::lock_guard lock(gClipboardLock);
    return gClipboard;
}

Backend& Get()
{
    std::lock_guard lock(gBackendLock);
    if (!gBackend) {
        gBackend = sdl::TryCreate();
        if (!gBackend) {
            fprintf(stderr, "No video device could be opened; windows are not shown.\n");
            gBackend = std::make_unique<headless::HeadlessBackend>();
            gNoVideoDevice = true;
        }
    }
    return *gBackend;
}

void Install(std::unique_ptr<Backend> backend)
{
    std::lock_guard lock(gBackendLock);
    gBackend = std::move(backend);
    gNoVideoDevice = false;
}

bool NoVideoDevice()
{
    Get();
    std::lock_guard lock(gBackendLock);
    return gNoVideoDevice;
}

Box CopyFrameArea(const uint8* src, int32 srcBytesPerRow, uint8* dst, int32 dstBytesPerRow,
                  int32 width, int32 height, Box area)
{
    int32 x0 = std::max(area.x, 0);
    int32 y0 = std::max(area.y, 0);
    int32 x1 = std::min(area.x + area.width, width);
    int32 y1 = std::min(area.y + area.height, height);
    if (x1 <= x0 || y1 <= y0)
        return Box{};
    size_t rowBytes = static_cast<size_t>(x1 - x0) * 4;
    for (int32 y = y0; y < y1; y++) {
        memcpy(dst + static_cast<size_t>(y) * dstBytesPerRow + x0 * 4,
               src + static_cast<size_t>(y) * srcBytesPerRow + x0 * 4, rowBytes);
    }
    return Box{x0, y0, x1 - x0, y1 - y0};
}

WindowId NewWindowId()
{
    static std::atomic<WindowId> next{1};
    return next++;
}

bigtime_t Now()
{
    return system_time();
}

namespace keys
{

namespace
{

std::mutex gKeyLock;
uint8 gStates[16] = {};
uint32 gLocks = 0;

bool Down(uint8 key)
{
    return (gStates[(key >> 3) & 15] & (1 << (7 - (key & 7)))) != 0;
}

// The modifier keys: code, the side bit and the general bit.
struct ModifierKey {
    uint8 key;
    uint32 bits;
};

constexpr ModifierKey kModifierKeys[] = {
    {0x4b, B_SHIFT_KEY | B_LEFT_SHIFT_KEY},
    {0x56, B_SHIFT_KEY | B_RIGHT_SHIFT_KEY},
    {0x5d, B_COMMAND_KEY | B_LEFT_COMMAND_KEY},
    {0x5f, B_COMMAND_KEY | B_RIGHT_COMMAND_KEY},
    {0x5c, B_CONTROL_KEY | B_LEFT_CONTROL_KEY},
    {0x60, B_CONTROL_KEY | B_RIGHT_CONTROL_KEY},
    {0x66, B_OPTION_KEY | B_LEFT_OPTION_KEY},
    {0x67, B_OPTION_KEY | B_RIGHT_OPTION_KEY},
    {0x68, B_MENU_KEY},
};

// Characters of the keys that type one: unshifted and shifted.
struct KeyChars {
    uint8 key;
    char plain;
    char shifted;
};

constexpr KeyChars kKeyChars[] = {
    {0x11, '`', '~'},  {0x12, '1', '!'},  {0x13, '2', '@'}, {0x14, '3', '#'}, {0x15, '4', '$'},
    {0x16, '5', '%'},  {0x17, '6', '^'},  {0x18, '7', '&'}, {0x19, '8', '*'}, {0x1a, '9', '('},
    {0x1b, '0', ')'},  {0x1c, '-', '_'},  {0x1d, '=', '+'}, {0x27, 'q', 'Q'}, {0x28, 'w', 'W'},
    {0x29, 'e', 'E'},  {0x2a, 'r', 'R'},  {0x2b, 't', 'T'}, {0x2c, 'y', 'Y'}, {0x2d, 'u', 'U'},
    {0x2e, 'i', 'I'},  {0x2f, 'o', 'O'},  {0x30, 'p', 'P'}, {0x31, '[', '{'}, {0x32, ']', '}'},
    {0x33, '\\', '|'}, {0x3c, 'a', 'A'},  {0x3d, 's', 'S'}, {0x3e, 'd', 'D'}, {0x3f, 'f', 'F'},
    {0x40, 'g', 'G'},  {0x41, 'h', 'H'},  {0x42, 'j', 'J'}, {0x43, 'k', 'K'}, {0x44, 'l', 'L'},
    {0x45, ';', ':'},  {0x46, '\'', '"'}, {0x4c, 'z', 'Z'}, {0x4d, 'x', 'X'}, {0x4e, 'c', 'C'},
    {0x4f, 'v', 'V'},  {0x50, 'b', 'B'},  {0x51, 'n', 'N'}, {0x52, 'm', 'M'}, {0x53, ',', '<'},
    {0x54, '.', '>'},  {0x55, '/', '?'},  {0x5e, ' ', ' '}, {0x23, '/', '/'}, {0x24, '*', '*'},
    {0x25, '-', '-'},  {0x3a, '+', '+'},
};

// Keys with a fixed control character.
struct KeySpecial {
    uint8 key;
    uint8 ch;
};

constexpr KeySpecial kKeySpecials[] = {
    {0x01, B_ESCAPE},     {0x1e, B_BACKSPACE},  {0x1f, B_INSERT},      {0x20, B_HOME},
    {0x21, B_PAGE_UP},    {0x26, B_TAB},        {0x34, B_DELETE},      {0x35, B_END},
    {0x36, B_PAGE_DOWN},  {0x47, B_ENTER},      {0x57, B_UP_ARROW},    {0x5b, B_ENTER},
    {0x61, B_LEFT_ARROW}, {0x62, B_DOWN_ARROW}, {0x63, B_RIGHT_ARROW},
};

// The keypad digits: with Num Lock a digit, otherwise a movement key.
struct KeypadKey {
    uint8 key;
    char digit;
    uint8 movement;
};

constexpr KeypadKey kKeypad[] = {
    {0x64, '0', B_INSERT},      {0x58, '1', B_END},        {0x59, '2', B_DOWN_ARROW},
    {0x5a, '3', B_PAGE_DOWN},   {0x48, '4', B_LEFT_ARROW}, {0x49, '5', 0},
    {0x4a, '6', B_RIGHT_ARROW}, {0x37, '7', B_HOME},       {0x38, '8', B_UP_ARROW},
    {0x39, '9', B_PAGE_UP},     {0x65, '.', B_DELETE},
};

bool IsLetter(char c)
{
    return c >= 'a' && c <= 'z';
}

} // namespace

void SetKey(uint8 key, bool down)
{
    if (key >= 128)
        return;
    std::lock_guard lock(gKeyLock);
    uint8 bit = static_cast<uint8>(1 << (7 - (key & 7)));
    if (down)
        gStates[key >> 3] |= bit;
    else
        gStates[key >> 3] &= static_cast<uint8>(~bit);
}

bool IsDown(uint8 key)
{
    if (key >= 128)
        return false;
    std::lock_guard lock(gKeyLock);
    return Down(key);
}

void ReleaseAll()
{
    std::lock_guard lock(gKeyLock);
    for (uint8& s : gStates)
        s = 0;
}

void SetLocks(uint32 locks)
{
    std::lock_guard lock(gKeyLock);
    gLocks = locks & (B_CAPS_LOCK | B_NUM_LOCK | B_SCROLL_LOCK);
}

uint32 Modifiers()
{
    std::lock_guard lock(gKeyLock);
    uint32 bits = gLocks;
    for (const ModifierKey& m : kModifierKeys) {
        if (Down(m.key))
            bits |= m.bits;
    }
    return bits;
}

void States(uint8 states[16])
{
    std::lock_guard lock(gKeyLock);
    for (int i = 0; i < 16; i++)
        states[i] = gStates[i];
}

int32 RawChar(uint8 key, uint32 modifiers)
{
    if (key >= 0x02 && key <= 0x10)
        return B_FUNCTION_KEY;
    for (const KeySpecial& s : kKeySpecials) {
        if (s.key == key)
            return s.ch;
    }
    for (const KeypadKey& k : kKeypad) {
        if (k.key == key)
            return (modifiers & B_NUM_LOCK) != 0 ? k.digit : k.movement;
    }
    for (const KeyChars& k : kKeyChars) {
        if (k.key == key)
            return static_cast<uint8>(k.plain);
    }
    return 0;
}

std::string Bytes(uint8 key, uint32 modifiers)
{
    for (const KeyChars& k : kKeyChars) {
        if (k.key != key)
            continue;
        bool shift = (modifiers & B_SHIFT_KEY) != 0;
        if (IsLetter(k.plain) && (modifiers & B_CAPS_LOCK) != 0)
            shift = !shift;
        return std::string(1, shift ? k.shifted : k.plain);
    }
    int32 raw = RawChar(key, modifiers);
    if (raw == 0)
        return std::string();
    return std::string(1, static_cast<char>(raw));
}

} // namespace keys

} // namespace display
