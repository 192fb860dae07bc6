#include "app/OpeningAhead.h"

#include <Bitmap.h>
#include <Directory.h>
#include <Entry.h>
#include <Path.h>
#include <TranslatorRoster.h>

#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <mutex>
#include <vector>

#include "app/Image.h"

namespace
{

std::mutex gAheadLock;
std::unique_ptr<TOpeningAhead> gAhead; // guarded by gAheadLock

// The list with a position of its own, for a search from there.
class SearchList : public TImageList
{
public:
    SearchList(const TNameList& names, uint32 index) : TImageList(names, index) {}
};

// Folders of at least this many entries are sorted on several threads.
constexpr size_t kParallelSortEntries = 16384;

// Sorts the leaf names and writes prefix + leaf to the same position of
// names (which has their size). Large lists are cut into four parts sorted
// at once and merged, which orders them exactly as one sort does.
void sort_and_prefix(std::vector<std::string>* leaves, const std::string& prefix,
                     std::vector<std::string>* names)
{
    auto join = [&](size_t from, size_t to) {
        for (size_t i = from; i < to; i++)
            (*names)[i] = prefix + (*leaves)[i];
    };
    const size_t count = leaves->size();
    if (count < kParallelSortEntries || std::thread::hardware_concurrency() < 2) {
        std::sort(leaves->begin(), leaves->end());
        join(0, count);
        return;
    }
    auto at = [&](size_t quarter) { return leaves->begin() + std::ptrdiff_t(count * quarter / 4); };
    std::vector<std::thread> helpers;
    for (size_t q = 1; q < 4; q++)
        helpers.emplace_back([&, q] { std::sort(at(q), at(q + 1)); });
    std::sort(at(0), at(1));
    for (std::thread& helper : helpers)
        helper.join();
    std::thread upper([&] { std::inplace_merge(at(2), at(3), at(4)); });
    std::inplace_merge(at(0), at(1), at(2));
    upper.join();
    std::inplace_merge(at(0), at(2), at(4));
    std::thread half([&] { join(count / 2, count); });
    join(0, count / 2);
    half.join();
}

} // namespace

TNameList list_folder_entries(const entry_ref& ref)
{
    BEntry entry(&ref, false);
    BDirectory folder;
    if (entry.IsDirectory())
        folder.SetTo(&entry);
    else
        entry.GetParent(&folder);

    folder.Rewind();
    // The references name the entries themselves (links are not followed);
    // a path is the folder's path and the leaf name. Every entry has the
    // same folder path, so sorting the leaf names gives the order of the
    // paths without comparing the folder's part again and again.
    entry_ref child;
    std::string prefix;
    std::vector<std::string> leaves;
    while (folder.GetNextRef(&child) == B_OK) {
        if (leaves.empty()) {
            prefix = child.dirPath;
            if (prefix.empty() || prefix.back() != '/')
                prefix += '/';
        }
        leaves.push_back(std::move(child.name));
    }
    std::vector<std::string> names(leaves.size());
    sort_and_prefix(&leaves, prefix, &names);
    return TNameList(std::move(names));
}

void TOpeningAhead::Start(const char* path)
{
    struct stat st;
    entry_ref ref;
    if (path == nullptr || stat(path, &st) != 0 || get_ref_for_path(path, &ref) != B_OK)
        return;
    std::lock_guard<std::mutex> guard(gAheadLock);
    if (gAhead != nullptr)
        return;
    gAhead.reset(new TOpeningAhead(ref));
}

std::unique_ptr<TOpeningAhead> TOpeningAhead::Take(const entry_ref& ref)
{
    std::unique_ptr<TOpeningAhead> ahead;
    {
        std::lock_guard<std::mutex> guard(gAheadLock);
        ahead = std::move(gAhead);
    }
    // Work for another entry is of no use any more.
    if (ahead == nullptr || ahead->fPath != ref.FullPath())
        return nullptr;
    ahead->WaitUntil([&] { return ahead->fListed; });
    return ahead;
}

void TOpeningAhead::Discard()
{
    std::unique_ptr<TOpeningAhead> ahead;
    {
        std::lock_guard<std::mutex> guard(gAheadLock);
        ahead = std::move(gAhead);
    }
}

bool TOpeningAhead::FirstImageBounds(bigtime_t timeout, BRect* bounds)
{
    std::lock_guard<std::mutex> guard(gAheadLock);
    if (gAhead == nullptr)
        return false;
    TOpeningAhead& ahead = *gAhead;
    std::unique_lock<std::mutex> lock(ahead.fLock);
    ahead.fChanged.wait_for(lock, std::chrono::microseconds(std::max<bigtime_t>(timeout, 0)),
                            [&] { return ahead.fDone || ahead.fImage != nullptr; });
    if (ahead.fImage == nullptr || ahead.fImage->OrgImage() == nullptr)
        return false;
    *bounds = ahead.fImage->OrgImage()->Bounds();
    return true;
}

TOpeningAhead::TOpeningAhead(const entry_ref& ref) : fRef(ref), fPath(ref.FullPath())
{
    fThread = std::thread([this] { Run(); });
}

TOpeningAhead::~TOpeningAhead()
{
    if (fThread.joinable())
        fThread.join();
    delete fImage;
}

void TOpeningAhead::WaitUntil(const std::function<bool()>& ready)
{
    std::unique_lock<std::mutex> guard(fLock);
    fChanged.wait(guard, [&] { return fDone || ready(); });
}

void TOpeningAhead::Publish(const std::function<void()>& change)
{
    {
        std::lock_guard<std::mutex> guard(fLock);
        change();
    }
    fChanged.notify_all();
}

TImage* TOpeningAhead::TakeImage(uint32 index)
{
    WaitUntil([&] { return fDecodedIndex[0] == index || fDecodedIndex[1] == index; });
    std::lock_guard<std::mutex> guard(fLock);
    if (fImage == nullptr || index != fImageIndex)
        return nullptr;
    TImage* image = fImage;
    fImage = nullptr;
    return image;
}

bool TOpeningAhead::SearchedFrom(uint32 from, status_t* result, uint32* found,
                                 translator_info* info)
{
    WaitUntil([&] { return fSearched; });
    std::lock_guard<std::mutex> guard(fLock);
    if (!fSearched || from != fSearchFrom)
        return false;
    *result = fSearchResult;
    *found = fFound;
    *info = fFoundInfo;
    return true;
}

void TOpeningAhead::Run()
{
    // The same steps as the viewer's opening of a folder or a file: the
    // entry's own position if it is in the list, else the first entry and,
    // when that is no image, the search forward from it.
    BTranslatorRoster roster;
    roster.AddTranslators();
    TNameList names = list_folder_entries(fRef);
    Publish([&] {
        fNames = names;
        fListed = true;
    });
    int32 attempts = 0;
    auto decode = [&](uint32 index, const translator_info* given) {
        translator_info record = {};
        if (given == nullptr)
            TImageList::IsImage(names[index], &roster, &record);
        else
            record = *given;
        TImage* image = new TImage(names[index], &roster, record);
        if (image->InitCheck() != B_OK) {
            delete image;
            image = nullptr;
        }
        Publish([&] {
            if (image != nullptr) {
                fImage = image;
                fImageIndex = index;
            }
            fDecodedIndex[attempts++] = index;
        });
        return image != nullptr;
    };

    BEntry entry(&fRef, false);
    BPath ownPath;
    entry.GetPath(&ownPath);
    auto own = ownPath.Path() != nullptr
                   ? std::lower_bound(names.begin(), names.end(), std::string(ownPath.Path()))
                   : names.end();
    if (own != names.end() && *own == ownPath.Path()) {
        decode(static_cast<uint32>(own - names.begin()), nullptr);
    } else if (!names.empty() && !decode(0, nullptr)) {
        SearchList list(names, 0);
        uint32 found = kNoIndex;
        translator_info info = {};
        const status_t result = list.GetNextImageIndex(&found, &roster, &info);
        Publish([&] {
            fSearched = true;
            fSearchFrom = 0;
            fSearchResult = result;
            fFound = found;
            fFoundInfo = info;
        });
        if (result == B_OK)
            decode(found, &info);
    }
    Publish([&] { fDone = true; });
}
