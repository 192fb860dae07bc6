// The SDL2 backend: real windows on X11 or Wayland.
//
// Every SDL call runs on the display thread, which the backend starts. Other
// threads hand it commands and, for Present(), wait until the pixels are on
// their way to the screen. Events are handed to the windows' sinks on the
// display thread.
#pragma once

#include <memory>

#include <Display.h>

namespace display::sdl
{

// A running SDL2 backend, or null when no video device can be opened.
std::unique_ptr<Backend> TryCreate();

} // namespace display::sdl
