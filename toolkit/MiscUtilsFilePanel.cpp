// set_file_panel_priority: the Open panel's thread is lowered while the panel
// is hidden and raised while it is shown.
#include "toolkit/MiscUtils.h"

#include <FilePanel.h>
#include <OS.h>
#include <Window.h>

status_t set_file_panel_priority(BFilePanel* panel, int32 priority)
{
    if (panel == nullptr || panel->Window() == nullptr)
        return B_ERROR;
    set_thread_priority(panel->Window()->Thread(), priority);
    return B_OK;
}
