// Keyboard state and user-interface colours (the modifier bits, the bytes of
// the special keys and the key codes are in KeyDefs.h, included here).
// modifiers() and get_key_info() report the state kept by the display backend
// (the real keyboard with the SDL backend, the scripted one when headless); they
// may be called from any thread.
#pragma once

#include <GraphicsDefs.h>
#include <KeyDefs.h>
#include <SupportDefs.h>

uint32 modifiers();
status_t get_key_info(key_info* info);

enum color_which {
    B_PANEL_BACKGROUND_COLOR = 1,
    B_MENU_BACKGROUND_COLOR = 2,
    B_WINDOW_TAB_COLOR = 3,
    B_KEYBOARD_NAVIGATION_COLOR = 4,
    B_DESKTOP_COLOR = 5,
    B_MENU_SELECTION_BACKGROUND_COLOR = 6,
    B_MENU_ITEM_TEXT_COLOR = 7,
    B_MENU_SELECTED_ITEM_TEXT_COLOR = 8,
    B_PANEL_TEXT_COLOR = 10,
    B_DOCUMENT_BACKGROUND_COLOR = 11,
    B_DOCUMENT_TEXT_COLOR = 12,
    B_CONTROL_BACKGROUND_COLOR = 13,
    B_CONTROL_TEXT_COLOR = 14,
    B_CONTROL_BORDER_COLOR = 15,
    B_CONTROL_HIGHLIGHT_COLOR = 16,
    B_NAVIGATION_BASE_COLOR = 4,
    B_SHINE_COLOR = 0xBBBB,
    B_SHADOW_COLOR = 0xCCCC,
};

rgb_color ui_color(color_which which);

// How wide the buttons of an alert, or the tabs of a tab view, are made.
enum button_width {
    B_WIDTH_AS_USUAL = 0, // the usual width, wider when a label needs it
    B_WIDTH_FROM_WIDEST,  // all as wide as the widest label needs
    B_WIDTH_FROM_LABEL,   // each as wide as its label needs
};

// Text alignment, orientation of bars and sliders, and border styles of boxes
// and scroll views.
enum alignment {
    B_ALIGN_LEFT = 0,
    B_ALIGN_RIGHT = 1,
    B_ALIGN_CENTER = 2,
};

enum orientation {
    B_HORIZONTAL = 0,
    B_VERTICAL = 1,
};

enum border_style {
    B_PLAIN_BORDER = 0,
    B_FANCY_BORDER = 1,
    B_NO_BORDER = 2,
};
