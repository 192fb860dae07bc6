/*
 * Keeps a deque of paths without duplicates, newest at the front, and carries it to and from a
 * settings message and into a menu. Unarchive feeds stored entries through AddMRUF, so uniqueness
 * and the maximum hold for loaded lists too. GenerateMenu combines the list with the stored menu,
 * handler, bases, format and template, so it has to be called after any change that the menu
 * should show.
 */
#include "toolkit/MRUF.h"

#include <algorithm>

#include <AppDefs.h>
#include <EntryRef.h>
#include <Handler.h>
#include <InterfaceDefs.h>
#include <Menu.h>
#include <MenuItem.h>

#include "toolkit/MiscUtils.h"
#include "toolkit/StringUtils.h"

namespace
{

// The reference a recent-file item carries. An entry whose folder has gone
// cannot be looked up; it still gets a reference made from its folder path
// and name, so that choosing it reaches the viewer (which finds nothing to
// show) and choosing it with Control held can still remove it.
entry_ref ref_for_entry(const std::string& path)
{
    entry_ref ref;
    if (get_ref_for_path(path.c_str(), &ref) == B_OK)
        return ref;
    // Drops whatever the failed lookup may have left before the parts are filled in by hand.
    ref = entry_ref();
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos) {
        ref.name = path;
    } else {
        // "/boot/a.txt" splits into "/boot" and "a.txt"; for "/a.txt" the slash is at 0 and the
        // substring would be empty, so the folder is given as "/".
        ref.dirPath = slash == 0 ? "/" : path.substr(0, slash);
        ref.name = path.substr(slash + 1);
    }
    return ref;
}

// The accelerator letter of the item numbered n.
char trigger_letter(int32 n)
{
    if (n <= 9)
        return static_cast<char>('0' + n);
    // 10 gives 'A', 12 gives 'C'.
    return static_cast<char>('A' + (n - 10));
}

} // namespace

TMRUF::TMRUF() : fMessage(B_REFS_RECEIVED) {}

TMRUF::~TMRUF() = default;

status_t TMRUF::Archive(BMessage* archive)
{
    status_t result = TArchivable::Archive(archive);
    // Walks from the oldest: a list C, B, A is stored as A, B, C, and Unarchive, putting each at
    // the front, ends with C, B, A again.
    for (auto it = fEntries.rbegin(); it != fEntries.rend(); ++it) {
        const status_t added = archive->AddString(kMRUFField, it->c_str());
        if (result == B_OK)
            result = added;
    }
    return result;
}

status_t TMRUF::Unarchive(const BMessage& archive)
{
    TArchivable::Unarchive(archive);
    ClearMRUF();
    const char* entry = nullptr;
    for (int32 i = 0; FindString(archive, kMRUFField, i, &entry) == B_OK; i++)
        AddMRUF(entry);
    return B_OK;
}

void TMRUF::AddMRUF(const char* path)
{
    if (path == nullptr)
        return;
    auto it = std::find(fEntries.begin(), fEntries.end(), path);
    if (it != fEntries.end()) {
        // The string is moved out before erase destroys its element. The count ends unchanged, so
        // this path needs no trimming.
        std::string entry = std::move(*it);
        fEntries.erase(it);
        fEntries.push_front(std::move(entry));
        return;
    }
    fEntries.emplace_front(path);
    DeleteExtraMRUF();
}

std::optional<std::string> TMRUF::RemoveMRUF(int32 index)
{
    if (index < 0 || index >= CountMRUFs())
        return std::nullopt;
    std::string entry = std::move(fEntries[static_cast<size_t>(index)]);
    fEntries.erase(fEntries.begin() + index);
    return entry;
}

std::optional<std::string> TMRUF::RemoveMRUF(const char* path)
{
    // A null or unlisted path gives -1, which the index version refuses.
    return RemoveMRUF(FindMRUF(path));
}

int32 TMRUF::FindMRUF(const char* path) const
{
    if (path == nullptr)
        return -1;
    auto it = std::find(fEntries.begin(), fEntries.end(), path);
    return it == fEntries.end() ? -1 : static_cast<int32>(it - fEntries.begin());
}

const char* TMRUF::MRUFAt(int32 index) const
{
    return fEntries[static_cast<size_t>(index)].c_str();
}

void TMRUF::ClearMRUF()
{
    fEntries.clear();
}

void TMRUF::DeleteExtraMRUF()
{
    while (CountMRUFs() > fMaximum)
        fEntries.pop_back();
}

void TMRUF::SetMaxMRUF(int32 maximum)
{
    fMaximum = std::clamp(maximum, kMRUFMinimum, kMRUFMaximum);
    DeleteExtraMRUF();
}

void TMRUF::SetMessage(BMessage* message)
{
    if (message == nullptr)
        return;
    fMessage = *message;
    delete message;
}

void TMRUF::GenerateMenu()
{
    if (fTargetMenu == nullptr)
        return;
    for (;;) {
        BMenuItem* item = fTargetMenu->ItemAt(fTargetBase);
        if (item == nullptr || dynamic_cast<BSeparatorItem*>(item) != nullptr)
            break;
        // Removal shifts the later items down, so the next one to go is again at fTargetBase.
        // RemoveItem only detaches the item, hence the delete.
        delete fTargetMenu->RemoveItem(fTargetBase);
    }
    for (int32 i = 0; i < CountMRUFs(); i++) {
        const std::string& entry = fEntries[static_cast<size_t>(i)];
        // Each item owns its own copy, so the reference added below does not pile up in the
        // template.
        BMessage* message = new BMessage(fMessage);
        const entry_ref ref = ref_for_entry(entry);
        message->AddRef("refs", &ref);
        const int32 n = fTriggerBase + i;
        const std::string label = merge_accelerator_key(
            fAccFormat, std::string(1, trigger_letter(n)), extract_file_name(entry));
        // With a trigger base of 8, the first two entries get shortcuts 8 and 9; the third is
        // number 10, shows 'A' and gets none.
        const bool shortcut = fShowShortcuts && n <= 9;
        BMenuItem* item = new BMenuItem(label.c_str(), message, shortcut ? trigger_letter(n) : 0,
                                        shortcut ? B_SHIFT_KEY : 0);
        item->SetTarget(fTargetHandler);
        // An item the menu refused still belongs to this method; deleting it frees its message
        // too.
        if (!fTargetMenu->AddItem(item, fTargetBase + i))
            delete item;
    }
}
