#include <Screen.h>

#include <cmath>

#include <Display.h>
#include <Window.h>

namespace
{

// A monitor's box of device pixels in units of the windows' coordinates.
BRect RectOf(const display::Box& box)
{
    float scale = display::Get().Scale();
    if (!(std::isfinite(scale) && scale >= 1 && scale <= 8))
        scale = 1;
    // Whole units that cover the monitor, so that a window of this frame
    // covers it too (full screen) where the scale is not whole.
    return BRect(std::floor(box.x / scale), std::floor(box.y / scale),
                 std::ceil((box.x + box.width) / scale) - 1,
                 std::ceil((box.y + box.height) / scale) - 1);
}

} // namespace

BScreen::BScreen(screen_id id)
{
    const int32 count = static_cast<int32>(display::Get().Monitors().size());
    fIndex = id.id >= 0 && id.id < count ? id.id : 0;
}

// The monitor that holds most of the window (the main one when none does).
BScreen::BScreen(BWindow* window)
{
    if (window == nullptr)
        return;
    const BRect frame = window->Frame();
    const std::vector<display::Box> monitors = display::Get().Monitors();
    float most = 0;
    for (size_t i = 0; i < monitors.size(); i++) {
        const BRect common = RectOf(monitors[i]) & frame;
        const float area = common.IsValid() ? (common.Width() + 1) * (common.Height() + 1) : 0;
        if (area > most) {
            most = area;
            fIndex = static_cast<int32>(i);
        }
    }
}

status_t BScreen::SetToNext()
{
    if (fIndex + 1 >= static_cast<int32>(display::Get().Monitors().size()))
        return B_ERROR;
    fIndex++;
    return B_OK;
}

BRect BScreen::Frame() const
{
    const std::vector<display::Box> monitors = display::Get().Monitors();
    const size_t index = static_cast<size_t>(fIndex);
    return RectOf(index < monitors.size() ? monitors[index] : display::Get().ScreenFrame());
}

bool BScreen::IsValid() const
{
    return !display::NoVideoDevice();
}
