/*
 * Answers lookups by walking the table behind embedded_resource_at from index 0 until it gives
 * null. The two Find methods do the search by id or by name, and the load, test and info calls are
 * built on them, except the two info calls that go by index. The object keeps no state of its own,
 * and the pointers handed out are those of the table entries.
 */
#include <Resources.h>

#include <cstring>

#include <EmbeddedResources.h>

BResources::BResources() = default;

BResources::~BResources() = default;

// A linear scan in table order: if two entries share type and id, the first one wins.
const embedded_resource* BResources::Find(type_code type, int32 id) const
{
    for (size_t i = 0; const embedded_resource* r = embedded_resource_at(i); i++) {
        if (r->type == type && r->id == id)
            return r;
    }
    return nullptr;
}

const embedded_resource* BResources::Find(type_code type, const char* name) const
{
    // A resource without a name is found by its id only.
    if (name == nullptr || name[0] == '\0')
        return nullptr;
    for (size_t i = 0; const embedded_resource* r = embedded_resource_at(i); i++) {
        // The type is compared first, so names are compared only within the wanted type; the match
        // is exact and case-sensitive.
        if (r->type == type && strcmp(r->name, name) == 0)
            return r;
    }
    return nullptr;
}

const void* BResources::LoadResource(type_code type, int32 id, size_t* outSize) const
{
    const embedded_resource* r = Find(type, id);
    if (r == nullptr)
        return nullptr;
    // Written only after a hit, so a caller that passes outSize must check the returned pointer
    // before using the size.
    if (outSize != nullptr)
        *outSize = r->size;
    return r->data;
}

const void* BResources::LoadResource(type_code type, const char* name, size_t* outSize) const
{
    const embedded_resource* r = Find(type, name);
    if (r == nullptr)
        return nullptr;
    if (outSize != nullptr)
        *outSize = r->size;
    return r->data;
}

bool BResources::HasResource(type_code type, int32 id) const
{
    return Find(type, id) != nullptr;
}

bool BResources::HasResource(type_code type, const char* name) const
{
    return Find(type, name) != nullptr;
}

bool BResources::GetResourceInfo(int32 byIndex, type_code* typeFound, int32* idFound,
                                 const char** nameFound, size_t* lengthFound) const
{
    // A negative index is stopped here, since as a size_t it would become a huge one. An index
    // past the end gives null, which ends a caller's loop that counts up from 0.
    const embedded_resource* r = byIndex >= 0 ? embedded_resource_at(byIndex) : nullptr;
    if (r == nullptr)
        return false;
    if (typeFound != nullptr)
        *typeFound = r->type;
    if (idFound != nullptr)
        *idFound = r->id;
    if (nameFound != nullptr)
        *nameFound = r->name;
    if (lengthFound != nullptr)
        *lengthFound = r->size;
    return true;
}

bool BResources::GetResourceInfo(type_code byType, int32 andIndex, int32* idFound,
                                 const char** nameFound, size_t* lengthFound) const
{
    if (andIndex < 0)
        return false;
    int32 seen = 0;
    for (size_t i = 0; const embedded_resource* r = embedded_resource_at(i); i++) {
        if (r->type != byType)
            continue;
        // seen counts entries of this type only. With types A, B, A and index 1 for A, the first A
        // raises seen to 1, B is skipped, and the third entry matches.
        if (seen++ == andIndex) {
            if (idFound != nullptr)
                *idFound = r->id;
            if (nameFound != nullptr)
                *nameFound = r->name;
            if (lengthFound != nullptr)
                *lengthFound = r->size;
            return true;
        }
    }
    return false;
}

bool BResources::GetResourceInfo(type_code byType, int32 andId, const char** nameFound,
                                 size_t* lengthFound) const
{
    // This overload takes an id where the one above takes an index; only the extra idFound
    // argument tells the two calls apart.
    const embedded_resource* r = Find(byType, andId);
    if (r == nullptr)
        return false;
    if (nameFound != nullptr)
        *nameFound = r->name;
    if (lengthFound != nullptr)
        *lengthFound = r->size;
    return true;
}

bool BResources::GetResourceInfo(type_code byType, const char* andName, int32* idFound,
                                 size_t* lengthFound) const
{
    const embedded_resource* r = Find(byType, andName);
    if (r == nullptr)
        return false;
    if (idFound != nullptr)
        *idFound = r->id;
    if (lengthFound != nullptr)
        *lengthFound = r->size;
    return true;
}
