// Well-known folders of the user. The user's settings folder follows the XDG
// rule: $XDG_CONFIG_HOME when it is set to an absolute path, else ~/.config.
#pragma once

#include <sys/types.h>

#include <SupportDefs.h>

class BPath;

enum directory_which {
    B_USER_DIRECTORY = 3000,          // $HOME
    B_USER_SETTINGS_DIRECTORY = 3006, // $XDG_CONFIG_HOME or ~/.config
};

// With create, a missing folder is made with every level on the way (mode
// 0700, as the XDG rule asks). B_BAD_VALUE for a folder this platform does
// not know; B_ENTRY_NOT_FOUND when the home folder cannot be found.
status_t find_directory(directory_which which, BPath* path, bool create = false);

// Makes the folder at path and every missing folder on the way, each with
// mode (subject to the process's umask). B_OK when it exists afterwards as a
// folder, B_NOT_A_DIRECTORY when something else is in the way.
status_t create_directory(const char* path, mode_t mode);
