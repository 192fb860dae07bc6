#include "Locale.h"

#include <climits>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <type_traits>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

#include "Catalogue.h"
#include "LanguageSetting.h"

// What the lookups use; made under the registry's lock and never changed or
// freed afterwards, so that lookups may read it without a lock.
struct BLocale::State {
    std::string language;
    const BCatalogue* primary; // the current language's, or null
    const BCatalogue* english; // the English one when it is not the primary, or null
};

namespace
{

constexpr const char* kDefaultDomain = "morvalen";
constexpr const char* kEnglish = "en";

struct CachedFile {
    dev_t device;
    ino_t inode;
    off_t size;
    timespec modified;
    const BCatalogue* catalogue;
};

// Everything the locales of the process have read. It only grows: a catalogue
// stays alive while any string of it may be held, which is for the life of
// the process. It grows only when a catalogue file changes or a new language is
// chosen, so its size stays bounded by what is on disk.
struct Registry {
    std::mutex lock;
    std::vector<std::unique_ptr<BCatalogue>> catalogues;
    std::map<std::string, CachedFile> files; // by path: the newest catalogue read there
    std::vector<std::unique_ptr<BLocale::State>> states;
    std::deque<std::string> names; // the folders and domains of the locales
};

Registry& registry()
{
    // Never destroyed, so that lookups stay valid during the program's exit.
    static Registry* sRegistry = new Registry;
    return *sRegistry;
}

const char* intern(Registry& r, const char* s)
{
    for (const std::string& name : r.names) {
        if (name == s)
            return name.c_str();
    }
    return r.names.emplace_back(s).c_str();
}

// The catalogue in the file at path, read again only if the file changed.
const BCatalogue* catalogue_at(Registry& r, const std::string& path)
{
    struct stat st;
    if (stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
        return nullptr;
    auto it = r.files.find(path);
    if (it != r.files.end()) {
        const CachedFile& f = it->second;
        if (f.device == st.st_dev && f.inode == st.st_ino && f.size == st.st_size &&
            f.modified.tv_sec == st.st_mtim.tv_sec && f.modified.tv_nsec == st.st_mtim.tv_nsec)
            return f.catalogue;
    }
    std::unique_ptr<BCatalogue> catalogue = BCatalogue::Load(path.c_str(), nullptr);
    if (catalogue == nullptr)
        return nullptr; // a damaged file: as if there were none
    const BCatalogue* loaded = catalogue.get();
    r.catalogues.push_back(std::move(catalogue));
    r.files[path] = {st.st_dev, st.st_ino, st.st_size, st.st_mtim, loaded};
    return loaded;
}

// The folder of the running executable, or "" when it cannot be found.
std::string executable_folder()
{
    char path[PATH_MAX];
    ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
    if (n <= 0)
        return {};
    std::string exe(path, static_cast<size_t>(n));
    size_t slash = exe.rfind('/');
    if (slash == std::string::npos)
        return {};
    return exe.substr(0, slash == 0 ? 1 : slash);
}

std::vector<std::string> catalogue_roots(const char* folder)
{
    if (folder != nullptr)
        return {folder};
    std::string exe = executable_folder();
    if (exe.empty())
        return {};
    return {exe + "/locale", exe + "/../share/locale"};
}

const BCatalogue* find_catalogue(Registry& r, const std::vector<std::string>& roots,
                                 const std::string& language, const char* domain)
{
    for (const std::string& root : roots) {
        std::string path = root + "/" + language + "/LC_MESSAGES/" + domain + ".mo";
        if (const BCatalogue* c = catalogue_at(r, path))
            return c;
    }
    return nullptr;
}

// The preferred languages, each followed by its language without the region
// ("ja_JP", "ja"), without repeats.
std::vector<std::string> language_candidates()
{
    std::vector<std::string> candidates;
    auto add = [&](const std::string& name) {
        for (const std::string& c : candidates) {
            if (c == name)
                return;
        }
        candidates.push_back(name);
    };
    for (const std::string& language : preferred_languages()) {
        add(language);
        size_t separator = language.find_first_of("_-");
        if (separator != std::string::npos)
            add(language.substr(0, separator));
    }
    return candidates;
}

} // namespace

static_assert(std::is_trivially_destructible_v<BLocale>,
              "be_locale must stay usable while other objects are destroyed at exit");

constinit static BLocale sProcessLocale;
BLocale* be_locale = &sProcessLocale;

BLocale::BLocale(const char* folder, const char* domain)
{
    Registry& r = registry();
    std::lock_guard<std::mutex> guard(r.lock);
    fFolder = folder != nullptr ? intern(r, folder) : nullptr;
    fDomain = domain != nullptr ? intern(r, domain) : nullptr;
}

const char* BLocale::GetString(const char* key) const
{
    if (key == nullptr)
        return "";
    const State* state = CurrentState();
    std::string_view k(key);
    if (state->primary != nullptr) {
        if (const char* text = state->primary->Lookup(k))
            return text;
    }
    if (state->english != nullptr) {
        if (const char* text = state->english->Lookup(k))
            return text;
    }
    return key;
}

const char* BLocale::Language() const
{
    return CurrentState()->language.c_str();
}

status_t BLocale::ReloadLanguage()
{
    Registry& r = registry();
    std::lock_guard<std::mutex> guard(r.lock);
    status_t status = B_OK;
    fState.store(Choose(&status), std::memory_order_release);
    return status;
}

const BLocale::State* BLocale::CurrentState() const
{
    const State* state = fState.load(std::memory_order_acquire);
    if (state != nullptr)
        return state;
    Registry& r = registry();
    std::lock_guard<std::mutex> guard(r.lock);
    state = fState.load(std::memory_order_acquire);
    if (state == nullptr) {
        state = Choose(nullptr);
        fState.store(state, std::memory_order_release);
    }
    return state;
}

// Called with the registry's lock held.
const BLocale::State* BLocale::Choose(status_t* status) const
{
    Registry& r = registry();
    const char* domain = fDomain != nullptr ? fDomain : kDefaultDomain;
    std::vector<std::string> roots = catalogue_roots(fFolder);
    std::vector<std::string> candidates = language_candidates();

    State chosen{kEnglish, nullptr, nullptr};
    for (const std::string& language : candidates) {
        if (const BCatalogue* c = find_catalogue(r, roots, language, domain)) {
            chosen.language = language;
            chosen.primary = c;
            break;
        }
    }
    const BCatalogue* english = find_catalogue(r, roots, kEnglish, domain);
    bool found = chosen.primary != nullptr || (candidates.empty() && english != nullptr);
    if (chosen.primary == nullptr)
        chosen.primary = english;
    else if (chosen.primary != english)
        chosen.english = english;
    if (status != nullptr)
        *status = found ? B_OK : B_ENTRY_NOT_FOUND;

    for (const std::unique_ptr<State>& s : r.states) {
        if (s->language == chosen.language && s->primary == chosen.primary &&
            s->english == chosen.english)
            return s.get();
    }
    r.states.push_back(std::make_unique<State>(std::move(chosen)));
    return r.states.back().get();
}
