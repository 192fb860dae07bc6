/*
 * Reads the screen's frame and availability from the display layer; the constructors ignore their
 * argument, so all objects answer alike.
 */
#include <Screen.h>

#include <Display.h>

BScreen::BScreen(screen_id) {}

BScreen::BScreen(BWindow*) {}

BRect BScreen::Frame() const
{
    display::Box box = display::Get().ScreenFrame();
    return BRect(box.x, box.y, box.x + box.width - 1, box.y + box.height - 1);
}

bool BScreen::IsValid() const
{
    return !display::NoVideoDevice();
}
