/*
 * Holds a path that is either normalized with status B_OK, or empty with the status that tells
 * why. The setters clear the object first and then store the outcome, and the text forms go
 * through normalize_path. The constructors drop the setter's result, so callers learn of a failure
 * from InitCheck.
 */
#include <Path.h>

#include <Entry.h>
#include <EntryRef.h>

#include "StoragePrivate.h"

using storage_private::normalize_path;

BPath::BPath() : fStatus(B_NO_INIT) {}

BPath::BPath(const char* path, const char* leaf, bool normalize) : fStatus(B_NO_INIT)
{
    SetTo(path, leaf, normalize);
}

BPath::BPath(const BEntry* entry) : fStatus(B_NO_INIT)
{
    SetTo(entry);
}

BPath::BPath(const entry_ref* ref) : fStatus(B_NO_INIT)
{
    SetTo(ref);
}

status_t BPath::SetTo(const char* path, const char* leaf, bool)
{
    Unset();
    if (path == nullptr)
        return fStatus = B_BAD_VALUE;
    if (leaf != nullptr && leaf[0] == '/')
        return fStatus = B_BAD_VALUE;
    std::string full = path;
    if (leaf != nullptr && leaf[0] != '\0')
        full += std::string("/") + leaf;
    std::string normalized;
    fStatus = normalize_path(full.c_str(), &normalized);
    // The path is stored only on success, so a failed set leaves it empty.
    if (fStatus == B_OK)
        fPath = std::move(normalized);
    return fStatus;
}

status_t BPath::SetTo(const BEntry* entry)
{
    Unset();
    if (entry == nullptr)
        return fStatus = B_BAD_VALUE;
    return fStatus = entry->GetPath(this);
}

status_t BPath::SetTo(const entry_ref* ref)
{
    Unset();
    if (ref == nullptr || ref->name.empty())
        return fStatus = B_BAD_VALUE;
    return SetTo(ref->FullPath().c_str());
}

void BPath::Unset()
{
    fPath.clear();
    fStatus = B_NO_INIT;
}

status_t BPath::Append(const char* path, bool)
{
    if (fStatus != B_OK)
        return fStatus;
    if (path == nullptr || path[0] == '/')
        return B_BAD_VALUE;
    // SetTo clears fPath before it reads its argument, so it is given a copy. If the joined path
    // is refused, for instance as too long, the old path is lost.
    std::string current = fPath;
    return SetTo(current.c_str(), path);
}

const char* BPath::Path() const
{
    return fStatus == B_OK ? fPath.c_str() : nullptr;
}

const char* BPath::Leaf() const
{
    if (fStatus != B_OK)
        return nullptr;
    if (fPath == "/")
        return fPath.c_str();
    // In "/a/b" the last slash is at 2, so the leaf starts at 3.
    return fPath.c_str() + fPath.rfind('/') + 1;
}

status_t BPath::GetParent(BPath* parent) const
{
    if (parent == nullptr)
        return B_BAD_VALUE;
    if (fStatus != B_OK)
        return fStatus;
    if (fPath == "/")
        return B_ENTRY_NOT_FOUND;
    // Normalizing does the work: "/a/b/.." becomes "/a", and "/a/.." becomes "/".
    return parent->SetTo((fPath + "/..").c_str());
}

bool BPath::operator==(const BPath& other) const
{
    return fStatus == other.fStatus && fPath == other.fPath;
}
