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

enum : uint8 {
    kKeyEscape = 0x01,
    kKeyGrave = 0x11,
    kKey1 = 0x12,
    kKey2 = 0x13,
    kKey3 = 0x14,
    kKey4 = 0x15,
    kKey5 = 0x16,
    kKey6 = 0x17,
    kKey7 = 0x18,
    kKey8 = 0x19,
    kKey9 = 0x1a,
    kKey0 = 0x1b,
    kKeyMinus = 0x1c,
    kKeyEquals = 0x1d,
    kKeyBackspace = 0x1e,
    kKeyInsert = 0x1f,
    kKeyHome = 0x20,
    kKeyPageUp = 0x21,
    kKeyNumLock = 0x22,
    kKeyPadSlash = 0x23,
    kKeyPadAsterisk = 0x24,
    kKeyPadMinus = 0x25,
    kKeyTab = 0x26,
    kKeyQ = 0x27,
    kKeyW = 0x28,
    kKeyE = 0x29,
    kKeyR = 0x2a,
    kKeyT = 0x2b,
    kKeyY = 0x2c,
    kKeyU = 0x2d,
    kKeyI = 0x2e,
    kKeyO = 0x2f,
    kKeyP = 0x30,
    kKeyLeftBracket = 0x31,
    kKeyRightBracket = 0x32,
    kKeyBackslash = 0x33,
    kKeyDelete = 0x34,
    kKeyEnd = 0x35,
    kKeyPageDown = 0x36,
    kKeyPad7 = 0x37,
    kKeyPad8 = 0x38,
    kKeyPad9 = 0x39,
    kKeyPadPlus = 0x3a,
    kKeyCapsLock = 0x3b,
    kKeyA = 0x3c,
    kKeyS = 0x3d,
    kKeyD = 0x3e,
    kKeyF = 0x3f,
    kKeyG = 0x40,
    kKeyH = 0x41,
    kKeyJ = 0x42,
    kKeyK = 0x43,
    kKeyL = 0x44,
    kKeySemicolon = 0x45,
    kKeyApostrophe = 0x46,
    kKeyEnter = 0x47,
    kKeyPad4 = 0x48,
    kKeyPad5 = 0x49,
    kKeyPad6 = 0x4a,
    kKeyLeftShift = 0x4b,
    kKeyZ = 0x4c,
    kKeyX = 0x4d,
    kKeyC = 0x4e,
    kKeyV = 0x4f,
    kKeyB = 0x50,
    kKeyN = 0x51,
    kKeyM = 0x52,
    kKeyComma = 0x53,
    kKeyPeriod = 0x54,
    kKeySlash = 0x55,
    kKeyRightShift = 0x56,
    kKeyUpArrow = 0x57,
    kKeyPad1 = 0x58,
    kKeyPad2 = 0x59,
    kKeyPad3 = 0x5a,
    kKeyPadEnter = 0x5b,
    kKeyLeftControl = 0x5c, // the left Alt key
    kKeyLeftCommand = 0x5d, // the left Ctrl key
    kKeySpace = 0x5e,
    kKeyRightCommand = 0x5f, // the right Ctrl key
    kKeyRightControl = 0x60, // the right Alt key (AltGr)
    kKeyLeftArrow = 0x61,
    kKeyDownArrow = 0x62,
    kKeyRightArrow = 0x63,
    kKeyPad0 = 0x64,
    kKeyPadPeriod = 0x65,
    kKeyLeftOption = 0x66,     // the left Super key
    kKeyRightOption = 0x67,    // the right Super key
    kKeyMenu = 0x68,           // the context-menu key
    kKeyNonUsBackslash = 0x69, // the key beside the left Shift of ISO keyboards
};

} // namespace key_codes
