// Message codes that the platform itself sends or understands. The values are
// the platform's published four-character codes, so that a message written by
// another program of this platform means the same here. The constants are
// of an enumeration over uint32, so that they pick the uint32 "what" of an
// overload rather than an int32 index.
#pragma once

#include <SupportDefs.h>

enum : uint32 {
    // Application and looper protocol.
    B_QUIT_REQUESTED = '_QRQ',
    B_READY_TO_RUN = '_RTR',
    B_ABOUT_REQUESTED = '_ABR',
    B_ARGV_RECEIVED = '_ARG',
    B_REFS_RECEIVED = '_RRC',
    B_APP_ACTIVATED = '_ACT', // same code as B_WINDOW_ACTIVATED
    B_PULSE = '_PUL',
    B_CANCEL = '_CNC',
    B_SIMPLE_DATA = 'DATA',
    B_MESSAGE_NOT_UNDERSTOOD = '_NUN',
    B_NO_REPLY = '_NRP',
    B_REPLY = '_RPY',
    B_LANGUAGE_CHANGED = '_BLC',

    // Input and window events.
    B_KEY_DOWN = '_KYD',
    B_KEY_UP = '_KUP',
    B_UNMAPPED_KEY_DOWN = '_UKD',
    B_UNMAPPED_KEY_UP = '_UKU',
    B_MODIFIERS_CHANGED = '_MCH',
    B_MOUSE_DOWN = '_MDN',
    B_MOUSE_UP = '_MUP',
    B_MOUSE_MOVED = '_MMV',
    B_MOUSE_WHEEL_CHANGED = '_MWC',
    B_WINDOW_ACTIVATED = '_ACT',
    B_WINDOW_MOVED = '_WMV',
    B_WINDOW_RESIZED = '_WRS',
    B_WORKSPACE_ACTIVATED = '_WAC',
    B_WORKSPACES_CHANGED = '_WCG',
    B_MINIMIZE = '_WMZ',
    B_ZOOM = '_WZM',
    B_SCREEN_CHANGED = '_SCH',
    B_VIEW_MOVED = '_VMV',
    B_VIEW_RESIZED = '_VRS',
    B_INPUT_METHOD_EVENT = '_IME',

    // Editing commands of menus and text views.
    B_CUT = 'CCUT',
    B_COPY = 'COPY',
    B_PASTE = 'PSTE',
    B_SELECT_ALL = 'SALL',
    B_UNDO = 'UNDO',
    B_CONTROL_INVOKED = 'CIVK',
    B_CONTROL_MODIFIED = 'CMOD',
};
