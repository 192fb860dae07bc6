// BArchivable: an object that can store itself in a message and be made
// again from one. Archive adds the field "class" (string) with the object's
// class name; instantiate_object finds the function registered for the
// archive's "class" and calls it.
//
// Classes register their instantiation function by name, usually with
// MORVALEN_REGISTER_ARCHIVABLE in their .cpp file, so that archives of them
// can be made into objects without knowing their type at the call site.
#pragma once

#include <SupportDefs.h>

class BMessage;

class BArchivable
{
public:
    BArchivable() = default;
    explicit BArchivable(BMessage* from);
    virtual ~BArchivable();

    // Adds "class" with this object's class name (the C++ name, without
    // namespaces' decoration). Subclasses call the base first, then add
    // their own fields. deep asks for owned objects (child views) to be
    // archived too.
    virtual status_t Archive(BMessage* into, bool deep = true) const;
    static BArchivable* Instantiate(BMessage* from);
};

typedef BArchivable* (*instantiation_func)(BMessage* archive);

// Makes the class instantiable by name. A second registration of the same
// name replaces the first. Safe to call from static initialisers.
status_t register_instantiation_func(const char* className, instantiation_func func);

// The function registered for the class name, or null.
instantiation_func find_instantiation_func(const char* className);
instantiation_func find_instantiation_func(BMessage* archive);

// True when the archive's "class" names className (any of its items).
bool validate_instantiation(BMessage* from, const char* className);

// Makes an object from the archive with the function registered for its
// first "class" item; null when the archive names no registered class or the
// function fails.
BArchivable* instantiate_object(BMessage* from);

#define MORVALEN_REGISTER_ARCHIVABLE(Class)                                                        \
    namespace                                                                                      \
    {                                                                                              \
    const bool kRegistered##Class =                                                                \
        register_instantiation_func(#Class, &Class::Instantiate) == B_OK;                          \
    }
