// The keyboard's codes, shared by every kit that handles keys: the modifier
// bits, the bytes that special keys type, and the key codes of the keys (the
// "key" field of B_KEY_DOWN and B_KEY_UP, the index into key_info's states).
// The key codes are the platform's published ones, named after the keys of a
// US PC keyboard; the function keys keep their B_Fn_KEY names.
#pragma once

#include <SupportDefs.h>

// Modifier bits. Command is the Ctrl key, Control is Alt, Option is Super.
enum {
    B_SHIFT_KEY = 0x00000001,
    B_COMMAND_KEY = 0x00000002,
    B_CONTROL_KEY = 0x00000004,
    B_CAPS_LOCK = 0x00000008,
    B_SCROLL_LOCK = 0x00000010,
    B_NUM_LOCK = 0x00000020,
    B_OPTION_KEY = 0x00000040,
    B_MENU_KEY = 0x00000080,
    B_LEFT_SHIFT_KEY = 0x00000100,
    B_RIGHT_SHIFT_KEY = 0x00000200,
    B_LEFT_COMMAND_KEY = 0x00000400,
    B_RIGHT_COMMAND_KEY = 0x00000800,
    B_LEFT_CONTROL_KEY = 0x00001000,
    B_RIGHT_CONTROL_KEY = 0x00002000,
    B_LEFT_OPTION_KEY = 0x00004000,
    B_RIGHT_OPTION_KEY = 0x00008000,
};

// Characters of "raw_char"/"bytes" for the special keys.
enum {
    B_BACKSPACE = 0x08,
    B_RETURN = 0x0a,
    B_ENTER = 0x0a,
    B_SPACE = 0x20,
    B_TAB = 0x09,
    B_ESCAPE = 0x1b,
    B_SUBSTITUTE = 0x1a,
    B_LEFT_ARROW = 0x1c,
    B_RIGHT_ARROW = 0x1d,
    B_UP_ARROW = 0x1e,
    B_DOWN_ARROW = 0x1f,
    B_INSERT = 0x05,
    B_DELETE = 0x7f,
    B_HOME = 0x01,
    B_END = 0x04,
    B_PAGE_UP = 0x0b,
    B_PAGE_DOWN = 0x0c,
    B_FUNCTION_KEY = 0x10,
};

// Key codes of the function keys (the "key" field when raw_char is B_FUNCTION_KEY).
enum {
    B_F1_KEY = 0x02,
    B_F2_KEY = 0x03,
    B_F3_KEY = 0x04,
    B_F4_KEY = 0x05,
    B_F5_KEY = 0x06,
    B_F6_KEY = 0x07,
    B_F7_KEY = 0x08,
    B_F8_KEY = 0x09,
    B_F9_KEY = 0x0a,
    B_F10_KEY = 0x0b,
    B_F11_KEY = 0x0c,
    B_F12_KEY = 0x0d,
    B_PRINT_KEY = 0x0e,
    B_SCROLL_KEY = 0x0f,
    B_PAUSE_KEY = 0x10,
};

// key_states is a bitmap of 128 key codes: key k is down when
// key_states[k >> 3] & (1 << (7 - (k & 7))).
struct key_info {
    uint32 modifiers;
    uint8 key_states[16];
};

// Key codes of the other keys. Command is the Ctrl key, Control is Alt,
// Option is Super. In a namespace of their own, so that short names such as
// kKeyA stay out of the way of the programs that include this header.
namespace key_codes
{

inline constexpr uint8 kKeyEscape = 0x01;
inline constexpr uint8 kKeyGrave = 0x11;
inline constexpr uint8 kKey1 = 0x12;
inline constexpr uint8 kKey2 = 0x13;
inline constexpr uint8 kKey3 = 0x14;
inline constexpr uint8 kKey4 = 0x15;
inline constexpr uint8 kKey5 = 0x16;
inline constexpr uint8 kKey6 = 0x17;
inline constexpr uint8 kKey7 = 0x18;
inline constexpr uint8 kKey8 = 0x19;
inline constexpr uint8 kKey9 = 0x1a;
inline constexpr uint8 kKey0 = 0x1b;
inline constexpr uint8 kKeyMinus = 0x1c;
inline constexpr uint8 kKeyEquals = 0x1d;
inline constexpr uint8 kKeyBackspace = 0x1e;
inline constexpr uint8 kKeyInsert = 0x1f;
inline constexpr uint8 kKeyHome = 0x20;
inline constexpr uint8 kKeyPageUp = 0x21;
inline constexpr uint8 kKeyNumLock = 0x22;
inline constexpr uint8 kKeyPadSlash = 0x23;
inline constexpr uint8 kKeyPadAsterisk = 0x24;
inline constexpr uint8 kKeyPadMinus = 0x25;
inline constexpr uint8 kKeyTab = 0x26;
inline constexpr uint8 kKeyQ = 0x27;
inline constexpr uint8 kKeyW = 0x28;
inline constexpr uint8 kKeyE = 0x29;
inline constexpr uint8 kKeyR = 0x2a;
inline constexpr uint8 kKeyT = 0x2b;
inline constexpr uint8 kKeyY = 0x2c;
inline constexpr uint8 kKeyU = 0x2d;
inline constexpr uint8 kKeyI = 0x2e;
inline constexpr uint8 kKeyO = 0x2f;
inline constexpr uint8 kKeyP = 0x30;
inline constexpr uint8 kKeyLeftBracket = 0x31;
inline constexpr uint8 kKeyRightBracket = 0x32;
inline constexpr uint8 kKeyBackslash = 0x33;
inline constexpr uint8 kKeyDelete = 0x34;
inline constexpr uint8 kKeyEnd = 0x35;
inline constexpr uint8 kKeyPageDown = 0x36;
inline constexpr uint8 kKeyPad7 = 0x37;
inline constexpr uint8 kKeyPad8 = 0x38;
inline constexpr uint8 kKeyPad9 = 0x39;
inline constexpr uint8 kKeyPadPlus = 0x3a;
inline constexpr uint8 kKeyCapsLock = 0x3b;
inline constexpr uint8 kKeyA = 0x3c;
inline constexpr uint8 kKeyS = 0x3d;
inline constexpr uint8 kKeyD = 0x3e;
inline constexpr uint8 kKeyF = 0x3f;
inline constexpr uint8 kKeyG = 0x40;
inline constexpr uint8 kKeyH = 0x41;
inline constexpr uint8 kKeyJ = 0x42;
inline constexpr uint8 kKeyK = 0x43;
inline constexpr uint8 kKeyL = 0x44;
inline constexpr uint8 kKeySemicolon = 0x45;
inline constexpr uint8 kKeyApostrophe = 0x46;
inline constexpr uint8 kKeyEnter = 0x47;
inline constexpr uint8 kKeyPad4 = 0x48;
inline constexpr uint8 kKeyPad5 = 0x49;
inline constexpr uint8 kKeyPad6 = 0x4a;
inline constexpr uint8 kKeyLeftShift = 0x4b;
inline constexpr uint8 kKeyZ = 0x4c;
inline constexpr uint8 kKeyX = 0x4d;
inline constexpr uint8 kKeyC = 0x4e;
inline constexpr uint8 kKeyV = 0x4f;
inline constexpr uint8 kKeyB = 0x50;
inline constexpr uint8 kKeyN = 0x51;
inline constexpr uint8 kKeyM = 0x52;
inline constexpr uint8 kKeyComma = 0x53;
inline constexpr uint8 kKeyPeriod = 0x54;
inline constexpr uint8 kKeySlash = 0x55;
inline constexpr uint8 kKeyRightShift = 0x56;
inline constexpr uint8 kKeyUpArrow = 0x57;
inline constexpr uint8 kKeyPad1 = 0x58;
inline constexpr uint8 kKeyPad2 = 0x59;
inline constexpr uint8 kKeyPad3 = 0x5a;
inline constexpr uint8 kKeyPadEnter = 0x5b;
inline constexpr uint8 kKeyLeftControl = 0x5c; // the left Alt key
inline constexpr uint8 kKeyLeftCommand = 0x5d; // the left Ctrl key
inline constexpr uint8 kKeySpace = 0x5e;
inline constexpr uint8 kKeyRightCommand = 0x5f; // the right Ctrl key
inline constexpr uint8 kKeyRightControl = 0x60; // the right Alt key (AltGr)
inline constexpr uint8 kKeyLeftArrow = 0x61;
inline constexpr uint8 kKeyDownArrow = 0x62;
inline constexpr uint8 kKeyRightArrow = 0x63;
inline constexpr uint8 kKeyPad0 = 0x64;
inline constexpr uint8 kKeyPadPeriod = 0x65;
inline constexpr uint8 kKeyLeftOption = 0x66;     // the left Super key
inline constexpr uint8 kKeyRightOption = 0x67;    // the right Super key
inline constexpr uint8 kKeyMenu = 0x68;           // the context-menu key
inline constexpr uint8 kKeyNonUsBackslash = 0x69; // the key beside the left Shift of ISO keyboards

} // namespace key_codes
