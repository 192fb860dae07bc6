// The table of resources compiled into the program. The build's resource
// compiler (platform/tools/rescomp) generates a source file per resource
// folder whose static initialiser registers its table here; BResources reads
// what was registered. Registration happens before main, reading after, so
// the tables need no lock once the program runs.
#pragma once

#include <cstddef>

#include <SupportDefs.h>

struct embedded_resource {
    type_code type;
    int32 id;
    const char* name; // never null; "" for a resource without a name
    const void* data; // static storage, valid for the life of the program
    size_t size;
};

// Adds count resources; the table must have static storage. Returns true so
// that generated code can use it as an initialiser.
bool register_embedded_resources(const embedded_resource* table, size_t count);

// Every registered resource, in the order of registration.
const embedded_resource* embedded_resource_at(size_t index);
size_t count_embedded_resources();
