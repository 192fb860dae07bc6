// The platform's key codes ("key" of a key message, get_key_info, the
// headless screen's KeyDown), by name, for the tests.
#pragma once

#include <SupportDefs.h>

namespace test_support
{

inline constexpr uint8 kKeyEscape = 0x01;
inline constexpr uint8 kKeyF1 = 0x02;
inline constexpr uint8 kKeyF2 = 0x03;
inline constexpr uint8 kKeyF5 = 0x06;
inline constexpr uint8 kKeyF10 = 0x0b;
inline constexpr uint8 kKeyF12 = 0x0d;
inline constexpr uint8 kKey1 = 0x12;
inline constexpr uint8 kKey2 = 0x13;
inline constexpr uint8 kKey0 = 0x1b;
inline constexpr uint8 kKeyBackspace = 0x1e;
inline constexpr uint8 kKeyInsert = 0x1f;
inline constexpr uint8 kKeyHome = 0x20;
inline constexpr uint8 kKeyPageUp = 0x21;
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
inline constexpr uint8 kKeyDelete = 0x34;
inline constexpr uint8 kKeyEnd = 0x35;
inline constexpr uint8 kKeyPageDown = 0x36;
inline constexpr uint8 kKeyA = 0x3c;
inline constexpr uint8 kKeyS = 0x3d;
inline constexpr uint8 kKeyD = 0x3e;
inline constexpr uint8 kKeyF = 0x3f;
inline constexpr uint8 kKeyG = 0x40;
inline constexpr uint8 kKeyH = 0x41;
inline constexpr uint8 kKeyJ = 0x42;
inline constexpr uint8 kKeyK = 0x43;
inline constexpr uint8 kKeyL = 0x44;
inline constexpr uint8 kKeyEnter = 0x47;
inline constexpr uint8 kKeyLeftShift = 0x4b;
inline constexpr uint8 kKeyZ = 0x4c;
inline constexpr uint8 kKeyX = 0x4d;
inline constexpr uint8 kKeyC = 0x4e;
inline constexpr uint8 kKeyV = 0x4f;
inline constexpr uint8 kKeyB = 0x50;
inline constexpr uint8 kKeyN = 0x51;
inline constexpr uint8 kKeyM = 0x52;
inline constexpr uint8 kKeySlash = 0x55;
inline constexpr uint8 kKeyUp = 0x57;
inline constexpr uint8 kKeySpace = 0x5e;
inline constexpr uint8 kKeyLeft = 0x61;
inline constexpr uint8 kKeyDown = 0x62;
inline constexpr uint8 kKeyRight = 0x63;

} // namespace test_support
