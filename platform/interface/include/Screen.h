// A monitor: the main screen (B_MAIN_SCREEN_ID), the one a window is on,
// and the others in turn with SetToNext().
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
    // The next monitor; B_ERROR, changing nothing, after the last.
    status_t SetToNext();
    // The monitor in screen coordinates; the main screen's is (0, 0,
    // width - 1, height - 1).
    BRect Frame() const;
    color_space ColorSpace() const { return B_RGB32; }
    screen_id ID() const { return screen_id{fIndex}; }

private:
    int32 fIndex = 0;
};
