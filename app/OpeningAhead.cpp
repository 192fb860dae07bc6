#include "app/OpeningAhead.h"

#include <Bitmap.h>
#include <Directory.h>
#include <Entry.h>
#include <Path.h>
#include <TranslatorRoster.h>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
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
// The status readers take the listed names in chunks of this many; a folder
// of fewer than kChunksBeforeReaders chunks is searched as fast without them.
constexpr size_t kChunkEntries = 1024;
constexpr size_t kChunksBeforeReaders = 4;

enum : uint8 { kKindUnknown = 0, kKindNoImage = 1, kKindMaybeImage = 2 };

// One folder's listing. When hints are asked for, status readers on other
// threads learn of each listed entry whether it can be an image, so that a
// search that must pass over many entries finds them answered by the time
// it reaches them. They start as soon as the first entry in order is seen
// to be no image, or else when a search first asks; what they have not read
// yet the search tests itself.
class FolderListing final : public TListingHints
{
public:
    explicit FolderListing(bool withHints) : fWithHints(withHints) {}
    ~FolderListing() override
    {
        fStop = true;
        JoinReaders();
        if (fDir != nullptr)
            closedir(fDir);
    }

    // Reads the folder's entries (all but "." and "..").
    void List(const char* path);
    // The entries' paths, prefix + name, sorted byte-wise.
    std::vector<std::string> SortedPaths(const std::string& prefix);
    void StartReadersIfFirstIsNoImage();

    bool KnownNoImage(uint32 position) override
    {
        if (position >= fOrder.size())
            return false;
        StartReaders();
        // An entry not read yet is the search's to test: waiting for the
        // readers would hold up a search that finds its image at once.
        return KindAt(position).load(std::memory_order_acquire) == kKindNoImage;
    }

private:
    struct Chunk {
        std::vector<std::string> names;
        std::unique_ptr<std::atomic<uint8>[]> kinds =
            std::make_unique<std::atomic<uint8>[]>(kChunkEntries);
    };

    std::atomic<uint8>& KindAt(uint32 position)
    {
        const uint32 listed = fOrder[position];
        return fChunks[listed / kChunkEntries]->kinds[listed % kChunkEntries];
    }
    // Starts the readers once, for a folder large enough. Any thread.
    void StartReaders();
    void Read();
    void JoinReaders()
    {
        for (std::thread& reader : fReaders) {
            if (reader.joinable())
                reader.join();
        }
    }

    const bool fWithHints;
    DIR* fDir = nullptr;
    std::mutex fLock;
    std::vector<std::unique_ptr<Chunk>> fChunks; // made before the readers start
    size_t fTaken = 0;                           // guarded by fLock
    std::atomic<bool> fStop{false};
    std::vector<std::thread> fReaders; // made once, under fStarted
    std::once_flag fStarted;
    std::vector<uint32> fOrder; // sorted position -> listed position
};

void FolderListing::List(const char* path)
{
    fDir = opendir(path);
    if (fDir == nullptr)
        return;
    auto chunk = std::make_unique<Chunk>();
    chunk->names.reserve(kChunkEntries);
    while (struct dirent* item = readdir(fDir)) {
        if (strcmp(item->d_name, ".") == 0 || strcmp(item->d_name, "..") == 0)
            continue;
        if (chunk->names.size() == kChunkEntries) {
            fChunks.push_back(std::move(chunk));
            chunk = std::make_unique<Chunk>();
            chunk->names.reserve(kChunkEntries);
        }
        // The kind the folder itself tells: what is neither a regular file
        // nor a link to one needs no status read.
        const uint8 type = item->d_type;
        if (type != DT_REG && type != DT_LNK && type != DT_UNKNOWN)
            chunk->kinds[chunk->names.size()].store(kKindNoImage, std::memory_order_relaxed);
        chunk->names.emplace_back(item->d_name);
    }
    if (!chunk->names.empty())
        fChunks.push_back(std::move(chunk));
}

void FolderListing::StartReaders()
{
    // The statuses are read once the folder is: reading them meanwhile
    // slows the folder's reading down as much as it gains.
    if (!fWithHints || fChunks.size() < kChunksBeforeReaders)
        return;
    std::call_once(fStarted, [this] {
        const uint32 cores = std::thread::hardware_concurrency();
        const uint32 readers = std::clamp<uint32>(cores > 1 ? cores - 1 : 1, 1, 7);
        for (uint32 i = 0; i < readers; i++)
            fReaders.emplace_back([this] { Read(); });
    });
}

void FolderListing::Read()
{
    const int folder = dirfd(fDir);
    for (;;) {
        Chunk* chunk = nullptr;
        {
            std::lock_guard<std::mutex> guard(fLock);
            if (fStop || fTaken >= fChunks.size())
                return;
            chunk = fChunks[fTaken++].get();
        }
        for (size_t i = 0; i < chunk->names.size(); i++) {
            if (fStop.load(std::memory_order_relaxed))
                return;
            std::atomic<uint8>& kind = chunk->kinds[i];
            if (kind.load(std::memory_order_relaxed) != kKindUnknown)
                continue;
            // As the search's own test: links are followed.
            struct stat st;
            const bool none = fstatat(folder, chunk->names[i].c_str(), &st, 0) != 0 ||
                              TImageList::CannotBeImage(st);
            kind.store(none ? kKindNoImage : kKindMaybeImage, std::memory_order_release);
        }
    }
}

// Large lists are cut into four parts sorted at once and merged, which
// orders them exactly as one sort does.
std::vector<std::string> FolderListing::SortedPaths(const std::string& prefix)
{
    // A leaf's first 16 bytes, zero-padded, as two big-endian numbers: they
    // order most names by themselves (no name holds a zero byte, so a name
    // that is the start of another sorts first), the rest of the name only
    // where these are equal.
    struct Leaf {
        uint64 head[2];
        const std::string* name;
        uint32 listed;
        bool operator<(const Leaf& other) const
        {
            if (head[0] != other.head[0])
                return head[0] < other.head[0];
            if (head[1] != other.head[1])
                return head[1] < other.head[1];
            if (name->size() <= 16 && other.name->size() <= 16)
                return name->size() < other.name->size();
            return *name < *other.name;
        }
    };
    auto make_leaf = [](const std::string* name, uint32 listed) {
        Leaf leaf{{0, 0}, name, listed};
        const size_t bytes = std::min<size_t>(name->size(), 16);
        for (size_t i = 0; i < bytes; i++)
            leaf.head[i / 8] |= uint64(uint8((*name)[i])) << (56 - 8 * (i % 8));
        return leaf;
    };
    std::vector<Leaf> leaves;
    leaves.reserve(fChunks.size() * kChunkEntries);
    for (size_t c = 0; c < fChunks.size(); c++) {
        const std::vector<std::string>& names = fChunks[c]->names;
        for (size_t i = 0; i < names.size(); i++)
            leaves.push_back(make_leaf(&names[i], static_cast<uint32>(c * kChunkEntries + i)));
    }
    const size_t count = leaves.size();
    std::vector<std::string> paths(count);
    fOrder.resize(count);
    auto join = [&](size_t from, size_t to) {
        for (size_t i = from; i < to; i++) {
            paths[i].reserve(prefix.size() + leaves[i].name->size());
            paths[i] = prefix;
            paths[i] += *leaves[i].name;
            fOrder[i] = leaves[i].listed;
        }
    };
    if (count < kParallelSortEntries || std::thread::hardware_concurrency() < 2) {
        std::sort(leaves.begin(), leaves.end());
        join(0, count);
        StartReadersIfFirstIsNoImage();
        return paths;
    }
    auto at = [&](size_t quarter) { return leaves.begin() + std::ptrdiff_t(count * quarter / 4); };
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
    StartReadersIfFirstIsNoImage();
    return paths;
}

void FolderListing::StartReadersIfFirstIsNoImage()
{
    // An opening tries the first entry, and when it is no image, searches
    // on from it.
    if (!fWithHints || fChunks.size() < kChunksBeforeReaders || fOrder.empty())
        return;
    std::atomic<uint8>& kind = KindAt(0);
    if (kind.load(std::memory_order_relaxed) == kKindUnknown) {
        const std::string& first =
            fChunks[fOrder[0] / kChunkEntries]->names[fOrder[0] % kChunkEntries];
        struct stat st;
        if (fstatat(dirfd(fDir), first.c_str(), &st, 0) != 0 || TImageList::CannotBeImage(st))
            kind.store(kKindNoImage, std::memory_order_relaxed);
        else
            kind.store(kKindMaybeImage, std::memory_order_relaxed);
    }
    if (kind.load(std::memory_order_relaxed) == kKindNoImage)
        StartReaders();
}

} // namespace

TNameList list_folder_entries(const entry_ref& ref, std::unique_ptr<TListingHints>* hints)
{
    BEntry entry(&ref, false);
    BDirectory folder;
    if (entry.IsDirectory())
        folder.SetTo(&entry);
    else
        entry.GetParent(&folder);
    if (folder.InitCheck() != B_OK)
        return TNameList();

    // The paths name the entries themselves (links are not followed): the
    // folder's path and the leaf name. Every entry has the same folder path,
    // so sorting the leaf names gives the order of the paths without
    // comparing the folder's part again and again.
    std::string prefix = folder.PathName();
    if (prefix.empty() || prefix.back() != '/')
        prefix += '/';
    auto listing = std::make_unique<FolderListing>(hints != nullptr);
    listing->List(folder.PathName());
    TNameList names(listing->SortedPaths(prefix));
    if (hints != nullptr)
        *hints = std::move(listing);
    return names;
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
    // A folder's first entry may be no image: the search from it then
    // passes over what the listing found to be none.
    std::unique_ptr<TListingHints> hints;
    TNameList names =
        list_folder_entries(fRef, BEntry(&fRef, false).IsDirectory() ? &hints : nullptr);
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
        const status_t result = list.GetNextImageIndex(&found, &roster, &info, hints.get());
        hints.reset();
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
