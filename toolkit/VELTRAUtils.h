// Where the maker's applications keep their settings files:
// <user settings folder>/VELTRA/<application folder>/<file>.
#pragma once

#include <SupportDefs.h>

class BEntry;

// The maker's name, a catalogue key.
inline constexpr char gAppAuthorE[] = "VELTRA";

// The maker's folder inside the user's settings folder.
inline constexpr char kMakerSettingsFolder[] = "VELTRA";

// Points entry at the settings file fileName of appFolder ("Morvalen" for
// this program's records, "Shared" for the maker's common ones), making the
// folders on the way. The file itself need not exist, and the entry is set
// without following a link. Returns B_ERROR, leaving entry untouched, when
// the user's settings folder cannot be found or made; otherwise the status of
// setting the entry. A folder that cannot be made shows up later, when the
// file is opened.
status_t get_settings_entry(const char* appFolder, const char* fileName, BEntry* entry);
