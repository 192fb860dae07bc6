/*
 * Chooses and holds the process's current backend and supplies what backends share: an in-memory
 * clipboard, a clipped frame copy, window ids, the clock and the keyboard state. The backend is
 * made on the first call that needs it, SDL first and the in-memory one if that fails, unless
 * Install() set one earlier. Backends report key changes through SetKey() and SetLocks();
 * Modifiers(), RawChar() and Bytes() then turn that state into what an event carries. Backend,
 * clipboard and keyboard each have a mutex of their own, and none of these is taken while another
 * is held here.
 */
#include <Display.h>

#include <KeyDefs.h>
#include <OS.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <cstdio>
#include <ctime>
#include <mutex>
#include <utility>

#include "headless/HeadlessDisplay.h"
#include "sdl/SdlDisplay.h"

using namespace key_codes;

namespace display
{

namespace
{

// Guards the pointer that Current() returns and gNoVideoDevice, not the calls made on the backend
// itself.
std::mutex gBackendLock;
bool gNoVideoDevice = false;

// The current backend. The holder is never destroyed, so that the backend
// outlives every thread that can reach it: a window's thread may still be
// hiding or destroying its native window while the process ends and its
// static objects are torn down. A backend that Install() replaces lives on
// in the windows that hold it (see Shared()) until the last of them is gone.
std::shared_ptr<Backend>& Current()
{
    // The language makes this initialisation thread-safe, but not later use of the pointer it
    // holds, so callers of Current() hold gBackendLock.
    static auto* sCurrent = new std::shared_ptr<Backend>;
    return *sCurrent;
}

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

std::shared_ptr<Backend> Shared()
{
    std::lock_guard lock(gBackendLock);
    std::shared_ptr<Backend>& current = Current();
    if (!current) {
        // Made under the lock so that two threads calling at once share one backend. The mutex is
        // not recursive: creating a backend must not call Get(), Shared() or Install(), or the
        // thread deadlocks.
        current = sdl::TryCreate();
        if (!current) {
            fprintf(stderr, "No video device could be opened; windows are not shown.\n");
            current = std::make_shared<headless::HeadlessBackend>();
            gNoVideoDevice = true;
        }
    }
    return current;
}

Backend& Get()
{
    // The temporary shared pointer ends with this statement; the reference stays good because the
    // holder in Current() still owns the backend.
    return *Shared();
}

void Install(std::unique_ptr<Backend> backend)
{
    // Declared before the lock guard, so it is destroyed after the mutex is released. If this was
    // the last reference, the old backend's destructor runs without gBackendLock held. Installing
    // null empties the holder, and the next Shared() chooses a backend again.
    std::shared_ptr<Backend> previous;
    std::lock_guard lock(gBackendLock);
    previous = std::exchange(Current(), std::shared_ptr<Backend>(std::move(backend)));
    gNoVideoDevice = false;
}

bool NoVideoDevice()
{
    // Forces the choice of a backend, without which the flag would say nothing yet. It must come
    // before the lock, since Get() takes the same mutex.
    Get();
    std::lock_guard lock(gBackendLock);
    return gNoVideoDevice;
}

Box CopyFrameArea(const uint8* src, int32 srcBytesPerRow, uint8* dst, int32 dstBytesPerRow,
                  int32 width, int32 height, Box area)
{
    // Source and destination use the same coordinates. In a 100 x 50 frame the area {90, -5, 20,
    // 10} gives x 90 to 100 and y 0 to 5: five rows of 40 bytes are copied and {90, 0, 10, 5} is
    // returned. The two buffers must not overlap, because memcpy does the copy.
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
    // Atomic because backends share the counter while each has its own lock. Counting from 1 keeps
    // the first ids clear of kNoWindow (-1).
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

// Guards gStates and gLocks, which belong to the process and so survive a change of backend.
std::mutex gKeyLock;
uint8 gStates[16] = {};
uint32 gLocks = 0;

bool Down(uint8 key)
{
    // The caller holds gKeyLock. Key 0x4b is in byte 9 under mask 0x10 (bit 7 - 3). The & 15 keeps
    // the index inside the array but makes key 0x80 look like key 0, so IsDown() rejects such
    // codes first.
    return (gStates[(key >> 3) & 15] & (1 << (7 - (key & 7)))) != 0;
}

// The modifier keys: code, the side bit and the general bit.
struct ModifierKey {
    uint8 key;
    // Left and right keys share the general bit, so it stays set until both are up.
    uint32 bits;
};

constexpr ModifierKey kModifierKeys[] = {
    {kKeyLeftShift, B_SHIFT_KEY | B_LEFT_SHIFT_KEY},
    {kKeyRightShift, B_SHIFT_KEY | B_RIGHT_SHIFT_KEY},
    {kKeyLeftCommand, B_COMMAND_KEY | B_LEFT_COMMAND_KEY},
    {kKeyRightCommand, B_COMMAND_KEY | B_RIGHT_COMMAND_KEY},
    {kKeyLeftControl, B_CONTROL_KEY | B_LEFT_CONTROL_KEY},
    {kKeyRightControl, B_CONTROL_KEY | B_RIGHT_CONTROL_KEY},
    {kKeyLeftOption, B_OPTION_KEY | B_LEFT_OPTION_KEY},
    {kKeyRightOption, B_OPTION_KEY | B_RIGHT_OPTION_KEY},
    {kKeyMenu, B_MENU_KEY},
};

// Characters of the keys that type one: unshifted and shifted.
struct KeyChars {
    uint8 key;
    char plain;
    char shifted;
};

constexpr KeyChars kKeyChars[] = {
    {kKeyGrave, '`', '~'},
    {kKey1, '1', '!'},
    {kKey2, '2', '@'},
    {kKey3, '3', '#'},
    {kKey4, '4', '$'},
    {kKey5, '5', '%'},
    {kKey6, '6', '^'},
    {kKey7, '7', '&'},
    {kKey8, '8', '*'},
    {kKey9, '9', '('},
    {kKey0, '0', ')'},
    {kKeyMinus, '-', '_'},
    {kKeyEquals, '=', '+'},
    {kKeyQ, 'q', 'Q'},
    {kKeyW, 'w', 'W'},
    {kKeyE, 'e', 'E'},
    {kKeyR, 'r', 'R'},
    {kKeyT, 't', 'T'},
    {kKeyY, 'y', 'Y'},
    {kKeyU, 'u', 'U'},
    {kKeyI, 'i', 'I'},
    {kKeyO, 'o', 'O'},
    {kKeyP, 'p', 'P'},
    {kKeyLeftBracket, '[', '{'},
    {kKeyRightBracket, ']', '}'},
    {kKeyBackslash, '\\', '|'},
    {kKeyA, 'a', 'A'},
    {kKeyS, 's', 'S'},
    {kKeyD, 'd', 'D'},
    {kKeyF, 'f', 'F'},
    {kKeyG, 'g', 'G'},
    {kKeyH, 'h', 'H'},
    {kKeyJ, 'j', 'J'},
    {kKeyK, 'k', 'K'},
    {kKeyL, 'l', 'L'},
    {kKeySemicolon, ';', ':'},
    {kKeyApostrophe, '\'', '"'},
    {kKeyZ, 'z', 'Z'},
    {kKeyX, 'x', 'X'},
    {kKeyC, 'c', 'C'},
    {kKeyV, 'v', 'V'},
    {kKeyB, 'b', 'B'},
    {kKeyN, 'n', 'N'},
    {kKeyM, 'm', 'M'},
    {kKeyComma, ',', '<'},
    {kKeyPeriod, '.', '>'},
    {kKeySlash, '/', '?'},
    {kKeySpace, ' ', ' '},
    {kKeyPadSlash, '/', '/'},
    {kKeyPadAsterisk, '*', '*'},
    {kKeyPadMinus, '-', '-'},
    {kKeyPadPlus, '+', '+'},
};

// Keys with a fixed control character.
struct KeySpecial {
    uint8 key;
    uint8 ch;
};

constexpr KeySpecial kKeySpecials[] = {
    {kKeyEscape, B_ESCAPE},          {kKeyBackspace, B_BACKSPACE},
    {kKeyInsert, B_INSERT},          {kKeyHome, B_HOME},
    {kKeyPageUp, B_PAGE_UP},         {kKeyTab, B_TAB},
    {kKeyDelete, B_DELETE},          {kKeyEnd, B_END},
    {kKeyPageDown, B_PAGE_DOWN},     {kKeyEnter, B_ENTER},
    {kKeyUpArrow, B_UP_ARROW},       {kKeyPadEnter, B_ENTER},
    {kKeyLeftArrow, B_LEFT_ARROW},   {kKeyDownArrow, B_DOWN_ARROW},
    {kKeyRightArrow, B_RIGHT_ARROW},
};

// The keypad digits: with Num Lock a digit, otherwise a movement key.
struct KeypadKey {
    uint8 key;
    char digit;
    uint8 movement;
};

constexpr KeypadKey kKeypad[] = {
    {kKeyPad0, '0', B_INSERT},      {kKeyPad1, '1', B_END},         {kKeyPad2, '2', B_DOWN_ARROW},
    {kKeyPad3, '3', B_PAGE_DOWN},   {kKeyPad4, '4', B_LEFT_ARROW},  {kKeyPad5, '5', 0},
    {kKeyPad6, '6', B_RIGHT_ARROW}, {kKeyPad7, '7', B_HOME},        {kKeyPad8, '8', B_UP_ARROW},
    {kKeyPad9, '9', B_PAGE_UP},     {kKeyPadPeriod, '.', B_DELETE},
};

bool IsLetter(char c)
{
    return c >= 'a' && c <= 'z';
}

} // namespace

void SetKey(uint8 key, bool down)
{
    // The table has 16 bytes, room for codes 0 to 127; a larger code would write past its end.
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
    // The lock states in gLocks are kept; SetLocks(0) clears those.
    for (uint8& s : gStates)
        s = 0;
}

void SetLocks(uint32 locks)
{
    std::lock_guard lock(gKeyLock);
    // Replaces the earlier locks as a whole. The mask keeps other bits out, which Modifiers()
    // would otherwise report with no key held.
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
    if (key >= B_F1_KEY && key <= B_PAUSE_KEY)
        return B_FUNCTION_KEY;
    for (const KeySpecial& s : kKeySpecials) {
        if (s.key == key)
            return s.ch;
    }
    for (const KeypadKey& k : kKeypad) {
        // Num Lock is the only modifier that matters here. Keypad 5 without it yields 0, so
        // Bytes() gives an empty string for it.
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
        // Caps Lock inverts Shift for letters only: with both on, the A key types "a", while the 1
        // key still types "!". Command, Control and Option are not looked at, so Command with C
        // still gives "c".
        if (IsLetter(k.plain) && (modifiers & B_CAPS_LOCK) != 0)
            shift = !shift;
        return std::string(1, shift ? k.shifted : k.plain);
    }
    // Keys outside the character table type their raw character as one byte, so a function key
    // yields B_FUNCTION_KEY.
    int32 raw = RawChar(key, modifiers);
    if (raw == 0)
        return std::string();
    return std::string(1, static_cast<char>(raw));
}

} // namespace keys

} // namespace display
