#include <EmbeddedResources.h>

#include <mutex>
#include <vector>

namespace
{

struct Registry {
    std::mutex lock;
    std::vector<const embedded_resource*> items;
};

// Constructed on first use, so that registrations from static initialisers of
// any translation unit find it ready.
Registry& registry()
{
    static Registry instance;
    return instance;
}

} // namespace

bool register_embedded_resources(const embedded_resource* table, size_t count)
{
    Registry& r = registry();
    std::lock_guard<std::mutex> hold(r.lock);
    for (size_t i = 0; i < count; i++)
        r.items.push_back(&table[i]);
    return true;
}

const embedded_resource* embedded_resource_at(size_t index)
{
    Registry& r = registry();
    std::lock_guard<std::mutex> hold(r.lock);
    return index < r.items.size() ? r.items[index] : nullptr;
}

size_t count_embedded_resources()
{
    Registry& r = registry();
    std::lock_guard<std::mutex> hold(r.lock);
    return r.items.size();
}
