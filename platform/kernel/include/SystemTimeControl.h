// Moving the clock that system_time() reports. For tests only: the program
// itself never sets the offset.
#pragma once

#include <SupportDefs.h>

// From now on system_time() reports the monotonic clock plus offset
// microseconds. Threads sleeping in the kit (snooze, timeouts of ports and
// waits) wake and measure their deadlines again against the moved clock, so
// moving it forward ends their sleeps early.
void set_system_time_offset(bigtime_t offset);

bigtime_t system_time_offset();
