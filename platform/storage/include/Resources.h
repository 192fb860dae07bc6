// BResources reads the resources compiled into the program from its
// resources folders (see platform/tools/rescomp). A resource is found by its
// type code and either its id or its name. The data returned lies in the
// program's static storage: it stays valid for the life of the program, must
// not be written to and must not be freed.
#pragma once

#include <cstddef>

#include <SupportDefs.h>

struct embedded_resource;

class BResources
{
public:
    // Reads the program's own resources at once.
    BResources();
    ~BResources();

    status_t InitCheck() const { return B_OK; }

    // Null (and *outSize untouched) when there is no such resource.
    const void* LoadResource(type_code type, int32 id, size_t* outSize) const;
    const void* LoadResource(type_code type, const char* name, size_t* outSize) const;

    bool HasResource(type_code type, int32 id) const;
    bool HasResource(type_code type, const char* name) const;

    // The index-th resource of all; any out-pointer may be null.
    bool GetResourceInfo(int32 byIndex, type_code* typeFound, int32* idFound,
                         const char** nameFound, size_t* lengthFound) const;
    // The index-th resource of one type.
    bool GetResourceInfo(type_code byType, int32 andIndex, int32* idFound, const char** nameFound,
                         size_t* lengthFound) const;
    // The resource of a type and id.
    bool GetResourceInfo(type_code byType, int32 andId, const char** nameFound,
                         size_t* lengthFound) const;
    // The resource of a type and name.
    bool GetResourceInfo(type_code byType, const char* andName, int32* idFound,
                         size_t* lengthFound) const;

private:
    const embedded_resource* Find(type_code type, int32 id) const;
    const embedded_resource* Find(type_code type, const char* name) const;
};
