// The platform's key codes ("key" of a key message, get_key_info, the
// headless screen's KeyDown), by name, for the tests: the names of KeyDefs.h,
// and shorter ones for the function and arrow keys.
#pragma once

#include <KeyDefs.h>
#include <SupportDefs.h>

namespace test_support
{

using namespace key_codes;

inline constexpr uint8 kKeyF1 = B_F1_KEY;
inline constexpr uint8 kKeyF2 = B_F2_KEY;
inline constexpr uint8 kKeyF5 = B_F5_KEY;
inline constexpr uint8 kKeyF10 = B_F10_KEY;
inline constexpr uint8 kKeyF12 = B_F12_KEY;
inline constexpr uint8 kKeyUp = kKeyUpArrow;
inline constexpr uint8 kKeyLeft = kKeyLeftArrow;
inline constexpr uint8 kKeyDown = kKeyDownArrow;
inline constexpr uint8 kKeyRight = kKeyRightArrow;

} // namespace test_support
