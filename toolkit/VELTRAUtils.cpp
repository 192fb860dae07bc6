/*
 * Builds a settings file's path folder by folder and hands it back as an entry.
 */
#include "toolkit/VELTRAUtils.h"

#include <Entry.h>
#include <FindDirectory.h>
#include <Path.h>

status_t get_settings_entry(const char* appFolder, const char* fileName, BEntry* entry)
{
    if (appFolder == nullptr || fileName == nullptr || entry == nullptr)
        return B_BAD_VALUE;
    BPath path;
    if (find_directory(B_USER_SETTINGS_DIRECTORY, &path, true) != B_OK)
        return B_ERROR;
    path.Append(kMakerSettingsFolder);
    path.Append(appFolder);
    // Must come before the file name is appended, or a folder would be made under that name.
    create_directory(path.Path(), 0777);
    path.Append(fileName);
    return entry->SetTo(path.Path(), false);
}
