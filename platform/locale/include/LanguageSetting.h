// The user-interface language: the platform's own setting and the
// environment.
//
// The setting is one line naming a language ("ja", "en", "pt_BR") in the file
// $XDG_CONFIG_HOME/morvalen-platform/language, or ~/.config/morvalen-platform/
// language when XDG_CONFIG_HOME is unset or not an absolute path. It is shared
// by every program of this platform run by the user; the morvalen-set-language tool
// writes it and tells the running programs.
//
// Language names are ASCII: two or three letters, optionally followed by '_'
// or '-' and a region of two to eight letters or digits. Names taken from the
// environment may carry a codeset and a modifier ("ja_JP.UTF-8@euro"), which
// are dropped; "C" and "POSIX" stand for English ("en"). Nothing else is
// accepted, so a language name is always safe to use as a folder name.
#pragma once

#include <string>
#include <vector>

#include <SupportDefs.h>

// The path of the setting's file.
status_t get_language_setting_path(std::string* path);

// The language of the setting: B_OK with the name, B_ENTRY_NOT_FOUND when there is
// no setting, B_BAD_DATA when the file does not hold a valid name.
status_t read_language_setting(std::string* language);

// Replaces the setting (atomically: a reader sees the old or the new one), creating
// the folders on the way with mode 0700. B_BAD_VALUE for an invalid name.
status_t write_language_setting(const char* language);

// The name in its plain form ("ja_JP.UTF-8" gives "ja_JP", "C" gives "en"), or ""
// when it is not a valid language name.
std::string normalize_language_name(const char* name);

// The languages the user asked for, most wanted first: the setting's language if
// there is a valid one; else the valid entries of LANGUAGE (a list separated by
// colons); else the first of LC_ALL, LC_MESSAGES and LANG that is set and not
// empty, if it is valid. Empty when none of them names a language.
std::vector<std::string> preferred_languages();
