// What every dialog's buttons send, and the layouts the dialogs are built from.
#pragma once

#include <SupportDefs.h>

class BMessage;

// The OK button's code: a zero byte followed by the characters "_ok".
inline constexpr uint32 kMsgDialogOK = 0x005F6F6B;
inline constexpr uint32 kMsgDialogCancel = '_cnc';
inline constexpr uint32 kMsgDialogDefaults = '_dfl';

// The type of the archived view trees among the application's resources.
inline constexpr uint32 kLayoutResourceType = 'ARCV';

// The archive of the layout of that name from the application's resources,
// unflattened into *archive; B_NAME_NOT_FOUND when there is none, or the
// unflattening error.
status_t load_layout(const char* name, BMessage* archive);
