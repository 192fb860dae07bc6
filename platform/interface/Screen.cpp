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
    const float left = std::round(box.x / scale);
    const float top = std::round(box.y / scale);
    return BRect(left, top, left + std::round(box.width / scale) - 1,
                 top + std::round(box.height / scale) - 1);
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
