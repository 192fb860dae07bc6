// The keyboard state that modifiers() and get_key_info() report, driven
// through the headless display.
#include <gtest/gtest.h>

#include <InterfaceDefs.h>
#include <headless/HeadlessDisplay.h>

namespace
{

// Byte key >> 3 holds eight keys, with the lowest code in the top bit: key 0x21 is in byte 4 under
// mask 0x40. The key must be below 128, as key_states has 16 bytes.
bool KeyBit(const key_info& info, uint8 key)
{
    return (info.key_states[key >> 3] & (1 << (7 - (key & 7)))) != 0;
}

// Each test drives the backend that Install() returns by reference; the fixture keeps a plain
// pointer and does not delete it. TearDown() releases the keys so that held ones do not reach the
// next test.
class KeyboardTest : public ::testing::Test
{
protected:
    void SetUp() override { screen = &display::headless::Install(); }
    void TearDown() override { screen->ReleaseAll(); }

    display::headless::HeadlessBackend* screen = nullptr;
};

TEST_F(KeyboardTest, HeldKeysMakeTheModifierBits)
{
    // A modifier key sets a general bit plus one for its side, except the menu key, which has a
    // single bit; 0x3c types a letter and sets none.
    struct Case {
        uint8 key;
        uint32 bits;
    } cases[] = {
        {0x4b, B_SHIFT_KEY | B_LEFT_SHIFT_KEY},
        {0x56, B_SHIFT_KEY | B_RIGHT_SHIFT_KEY},
        {0x5d, B_COMMAND_KEY | B_LEFT_COMMAND_KEY},
        {0x5f, B_COMMAND_KEY | B_RIGHT_COMMAND_KEY},
        {0x5c, B_CONTROL_KEY | B_LEFT_CONTROL_KEY},
        {0x60, B_CONTROL_KEY | B_RIGHT_CONTROL_KEY},
        {0x66, B_OPTION_KEY | B_LEFT_OPTION_KEY},
        {0x67, B_OPTION_KEY | B_RIGHT_OPTION_KEY},
        {0x68, B_MENU_KEY},
        {0x3c, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        // From the second round on, zero here shows that the previous release took its bits away.
        EXPECT_EQ(modifiers(), 0u);
        screen->Hold(c.key);
        EXPECT_EQ(modifiers(), c.bits);
        screen->Release(c.key);
    }
    EXPECT_EQ(modifiers(), 0u);
}

TEST_F(KeyboardTest, TheResetChordSetsEveryBitOfItsMask)
{
    screen->HoldModifiers(B_SHIFT_KEY | B_COMMAND_KEY | B_CONTROL_KEY);
    EXPECT_NE(modifiers() & 0x47, 0x47u);
    // Adds to the keys already held: the mask 0x47 is complete only once option joins shift,
    // command and control.
    screen->HoldModifiers(B_OPTION_KEY);
    EXPECT_EQ(modifiers() & 0x47, 0x47u);
    screen->ReleaseModifiers(B_COMMAND_KEY);
    EXPECT_EQ(modifiers() & 0x47, 0x47u & ~uint32(B_COMMAND_KEY));
}

TEST_F(KeyboardTest, LocksAddTheirBitsWithoutAKey)
{
    screen->SetLocks(B_CAPS_LOCK | B_NUM_LOCK);
    EXPECT_EQ(modifiers(), uint32(B_CAPS_LOCK | B_NUM_LOCK));
    key_info info;
    ASSERT_EQ(get_key_info(&info), B_OK);
    // A lock is a state and not a held key, so no key bit may be set.
    for (uint8 k = 0; k < 128; k++)
        EXPECT_FALSE(KeyBit(info, k)) << int(k);
}

TEST_F(KeyboardTest, KeyInfoHasOneBitPerHeldKeyMostSignificantFirst)
{
    // The keys that step or scroll the viewer.
    const uint8 held[] = {0x1e, 0x21, 0x36, 0x57, 0x5e, 0x61, 0x62, 0x63};
    for (uint8 k : held)
        screen->Hold(k);
    key_info info;
    ASSERT_EQ(get_key_info(&info), B_OK);
    for (uint8 k = 0; k < 128; k++) {
        bool expected = std::find(std::begin(held), std::end(held), k) != std::end(held);
        EXPECT_EQ(KeyBit(info, k), expected) << int(k);
    }
    // 0x5e is Space: byte 11, bit 1 from the most significant end.
    EXPECT_EQ(info.key_states[0x5e >> 3] & 0x02, 0x02);
    EXPECT_EQ(get_key_info(nullptr), B_BAD_VALUE);
}

// Needs no fixture: the key and the modifiers are passed as arguments.
TEST(KeyMapTest, KeysTypeTheirCharacters)
{
    // Shift and caps lock change the typed bytes but not the raw character, and together they
    // cancel out for a letter. Caps lock leaves a digit alone, while num lock turns key 0x38 from
    // an arrow into '8' in both columns.
    struct Case {
        uint8 key;
        uint32 modifiers;
        int32 rawChar;
        const char* bytes;
    } cases[] = {
        {0x3c, 0, 'a', "a"},
        {0x3c, B_SHIFT_KEY, 'a', "A"},
        {0x3c, B_CAPS_LOCK, 'a', "A"},
        {0x3c, B_CAPS_LOCK | B_SHIFT_KEY, 'a', "a"},
        {0x12, B_SHIFT_KEY, '1', "!"},
        {0x12, B_CAPS_LOCK, '1', "1"},
        {0x5e, 0, B_SPACE, " "},
        {0x47, 0, B_ENTER, "\n"},
        {0x01, 0, B_ESCAPE, "\x1b"},
        {0x1e, 0, B_BACKSPACE, "\x08"},
        {0x21, 0, B_PAGE_UP, "\x0b"},
        {0x36, 0, B_PAGE_DOWN, "\x0c"},
        {0x20, 0, B_HOME, "\x01"},
        {0x35, 0, B_END, "\x04"},
        {0x57, 0, B_UP_ARROW, "\x1e"},
        {0x61, 0, B_LEFT_ARROW, "\x1c"},
        {0x62, 0, B_DOWN_ARROW, "\x1f"},
        {0x63, 0, B_RIGHT_ARROW, "\x1d"},
        {0x02, 0, B_FUNCTION_KEY, "\x10"},
        {0x0d, 0, B_FUNCTION_KEY, "\x10"},
        {0x38, 0, B_UP_ARROW, "\x1e"},
        {0x38, B_NUM_LOCK, '8', "8"},
        {0x4b, B_SHIFT_KEY, 0, ""},
        {0x5d, B_COMMAND_KEY, 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "key " << int(c.key) << " modifiers " << c.modifiers);
        EXPECT_EQ(display::keys::RawChar(c.key, c.modifiers), c.rawChar);
        EXPECT_EQ(display::keys::Bytes(c.key, c.modifiers), c.bytes);
    }
}

} // namespace
