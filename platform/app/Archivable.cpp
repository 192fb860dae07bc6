/*
 * Keeps one process-wide table from class name to factory function, so that a message holding a
 * class name can be turned back into an object. Archiving writes the demangled name of the
 * object's dynamic type; instantiating reads the first "class" item, looks it up and calls what it
 * finds. The round trip therefore needs the registered name to equal the demangled one exactly.
 */
#include <Archivable.h>

#include <cxxabi.h>

#include <cstdlib>
#include <map>
#include <mutex>
#include <string>
#include <typeinfo>

#include <Message.h>

namespace
{

// A function-local static, so that registrations made by static initialisers
// of other files find it constructed.
struct Registry {
    std::mutex lock;
    std::map<std::string, instantiation_func> functions;
};

Registry& registry()
{
    static Registry instance;
    return instance;
}

std::string demangledName(const std::type_info& type)
{
    int status = 0;
    // The demangler returns a malloc'ed buffer, so the text is copied before free; on failure the
    // mangled name serves instead.
    char* name = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
    std::string result = (status == 0 && name != nullptr) ? name : type.name();
    std::free(name);
    return result;
}

} // namespace

BArchivable::BArchivable(BMessage*) {}

BArchivable::~BArchivable() = default;

status_t BArchivable::Archive(BMessage* into, bool) const
{
    if (into == nullptr)
        return B_BAD_VALUE;
    // typeid of the dereferenced object gives the most derived class, even when a subclass calls
    // this base version.
    return into->AddString("class", demangledName(typeid(*this)));
}

BArchivable* BArchivable::Instantiate(BMessage*)
{
    return nullptr;
}

status_t register_instantiation_func(const char* className, instantiation_func func)
{
    if (className == nullptr || className[0] == '\0' || func == nullptr)
        return B_BAD_VALUE;
    Registry& r = registry();
    std::lock_guard<std::mutex> guard(r.lock);
    r.functions[className] = func;
    return B_OK;
}

instantiation_func find_instantiation_func(const char* className)
{
    if (className == nullptr)
        return nullptr;
    Registry& r = registry();
    std::lock_guard<std::mutex> guard(r.lock);
    const auto it = r.functions.find(className);
    return it == r.functions.end() ? nullptr : it->second;
}

instantiation_func find_instantiation_func(BMessage* archive)
{
    const char* name = nullptr;
    if (archive == nullptr || archive->FindString("class", &name) != B_OK)
        return nullptr;
    return find_instantiation_func(name);
}

bool validate_instantiation(BMessage* from, const char* className)
{
    if (from == nullptr || className == nullptr)
        return false;
    const char* name = nullptr;
    // Walks the items until an index is missing: with "A" and "B" stored, asking for "B" succeeds
    // at i = 1.
    for (int32 i = 0; from->FindString("class", i, &name) == B_OK; i++) {
        if (std::string(name) == className)
            return true;
    }
    return false;
}

BArchivable* instantiate_object(BMessage* from)
{
    instantiation_func func = find_instantiation_func(from);
    // The table's lock is already released here, so the factory may itself look up or register
    // classes.
    return func != nullptr ? func(from) : nullptr;
}
