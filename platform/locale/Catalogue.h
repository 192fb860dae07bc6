// A message catalogue: the texts of one language, read from a GNU gettext
// ".mo" file (the binary form that msgfmt makes of a ".po" file).
//
// Load reads the whole file and checks every offset and length in it before
// anything is looked up, so a damaged or hostile file is refused, never read
// past. Only catalogues in UTF-8 (or plain ASCII) are accepted. For an entry
// with plural forms the key is its singular text and the text its first form.
// The header entry (empty key) is not a translation: looking up "" finds
// nothing.
//
// A loaded catalogue never changes; any number of threads may look up in it at
// once. The strings it returns live as long as the catalogue.
#pragma once

#include <memory>
#include <string_view>
#include <unordered_map>
#include <vector>

#include <SupportDefs.h>

class BCatalogue
{
public:
    // Files larger than this are refused.
    static constexpr size_t kMaxFileSize = 16 * 1024 * 1024;

    // The catalogue of the file at path, or null with *status set: B_ENTRY_NOT_FOUND
    // (or another status of the file system) when it cannot be read, B_BAD_DATA when it
    // is not a valid catalogue.
    static std::unique_ptr<BCatalogue> Load(const char* path, status_t* status);

    // The text for key, or null when the catalogue has none.
    const char* Lookup(std::string_view key) const;

    int32 CountEntries() const { return static_cast<int32>(fEntries.size()); }
    // The key and text of entry index (file order); false past the end.
    bool EntryAt(int32 index, const char** key, const char** text) const;

private:
    BCatalogue() = default;
    status_t Parse();

    std::unique_ptr<char[]> fData;
    size_t fSize = 0;
    std::vector<std::pair<const char*, const char*>> fEntries;
    std::unordered_map<std::string_view, const char*> fIndex;
};
