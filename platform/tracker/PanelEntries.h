// What the Open panel knows of a folder's entries, apart from its window:
// listing and ordering them, deciding which may be chosen, and reading the
// paths the user types.
#pragma once

#include <string>
#include <vector>

#include <EntryRef.h>
#include <FilePanel.h>
#include <SupportDefs.h>

class BRefFilter;

namespace BPrivate
{

struct PanelEntry {
    entry_ref ref;
    std::string name;
    // B_FILE_NODE, B_DIRECTORY_NODE or B_SYMLINK_NODE: the entry itself.
    uint32 flavor = 0;
    // For a link, what it finally points to (0 when the link is broken);
    // otherwise the same as flavor.
    uint32 targetFlavor = 0;

    // A folder, or a link to one: entering it shows that folder.
    bool OpensAsFolder() const { return targetFlavor == B_DIRECTORY_NODE; }
};

// The entries of a folder in panel order: folders and links to folders
// first, then the rest, each group by name ignoring ASCII case (then byte
// order). Names starting with "." and entries the filter rejects are left
// out. Anything that is not a regular file, folder or link (a FIFO, a
// device, a socket) counts as a file. B_OK, or the error that kept the folder
// from being read (the list is then empty).
status_t ListPanelFolder(const std::string& folder, BRefFilter* filter,
                         std::vector<PanelEntry>* entries);

// The entry at a path, classified as ListPanelFolder does. B_ENTRY_NOT_FOUND
// when nothing is there.
status_t ClassifyPanelEntry(const std::string& path, PanelEntry* entry);

// Whether the node flavours (0: files) let the entry be chosen.
bool IsChoosable(const PanelEntry& entry, uint32 nodeFlavors);

// The absolute, normalised path the user means by `typed`: "~" and "~/..."
// start at home, other relative paths at `folder`. Empty for empty text.
std::string ResolveTypedPath(const std::string& typed, const std::string& folder);

// The home folder ($HOME, else the password database), "/" as a last resort.
std::string HomeFolder();

} // namespace BPrivate
