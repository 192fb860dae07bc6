// The screen a window is on. There is one, the main screen.
#pragma once

#include <GraphicsDefs.h>
#include <Rect.h>

class BWindow;

struct screen_id {
    int32 id;
};

inline constexpr screen_id B_MAIN_SCREEN_ID = {0};

class BScreen
{
public:
    explicit BScreen(screen_id id = B_MAIN_SCREEN_ID);
    explicit BScreen(BWindow* window);

    // False when there is no screen to show windows on (no video device).
    bool IsValid() const;
    status_t SetToNext() { return B_ERROR; }
    // The screen in screen coordinates: (0, 0, width - 1, height - 1).
    BRect Frame() const;
    color_space ColorSpace() const { return B_RGB32; }
    screen_id ID() const { return B_MAIN_SCREEN_ID; }
};
