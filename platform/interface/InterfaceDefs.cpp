#include <InterfaceDefs.h>

#include <Display.h>

// The backend is started first: it reads the keyboard as it is at start,
// so that keys held while the program starts count before any window exists.
uint32 modifiers()
{
    display::Get();
    return display::keys::Modifiers();
}

status_t get_key_info(key_info* info)
{
    if (info == nullptr)
        return B_BAD_VALUE;
    display::Get();
    info->modifiers = display::keys::Modifiers();
    display::keys::States(info->key_states);
    return B_OK;
}

namespace
{

struct UiColor {
    color_which which;
    rgb_color color;
};

// One light-grey style: dark text on the panel colour, a blue selection.
constexpr UiColor kUiColors[] = {
    {B_PANEL_BACKGROUND_COLOR, {216, 216, 216, 255}},
    {B_PANEL_TEXT_COLOR, {0, 0, 0, 255}},
    {B_MENU_BACKGROUND_COLOR, {216, 216, 216, 255}},
    {B_MENU_SELECTION_BACKGROUND_COLOR, {115, 120, 184, 255}},
    {B_MENU_ITEM_TEXT_COLOR, {0, 0, 0, 255}},
    {B_MENU_SELECTED_ITEM_TEXT_COLOR, {255, 255, 255, 255}},
    {B_WINDOW_TAB_COLOR, {255, 203, 0, 255}},
    {B_KEYBOARD_NAVIGATION_COLOR, {0, 0, 229, 255}},
    {B_DESKTOP_COLOR, {51, 102, 152, 255}},
    {B_DOCUMENT_BACKGROUND_COLOR, {255, 255, 255, 255}},
    {B_DOCUMENT_TEXT_COLOR, {0, 0, 0, 255}},
    {B_CONTROL_BACKGROUND_COLOR, {245, 245, 245, 255}},
    {B_CONTROL_TEXT_COLOR, {0, 0, 0, 255}},
    {B_CONTROL_BORDER_COLOR, {128, 128, 128, 255}},
    {B_CONTROL_HIGHLIGHT_COLOR, {102, 152, 203, 255}},
    {B_SHINE_COLOR, {255, 255, 255, 255}},
    {B_SHADOW_COLOR, {0, 0, 0, 255}},
};

} // namespace

rgb_color ui_color(color_which which)
{
    for (const UiColor& c : kUiColors) {
        if (c.which == which)
            return c.color;
    }
    return rgb_color{0, 0, 0, 255};
}
