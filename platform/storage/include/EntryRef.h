// entry_ref names a file-system entry by its parent folder and its leaf name.
// It holds the parent folder's absolute path and the leaf name; device and
// inode of the parent folder are kept for comparison. It travels in messages as
// B_REF_TYPE. A default-constructed ref names nothing (name is empty).
#pragma once

#include <string>
#include <sys/types.h>

#include <SupportDefs.h>

struct entry_ref {
    dev_t device = static_cast<dev_t>(-1);
    ino_t directory = static_cast<ino_t>(-1); // inode of the parent folder
    std::string dirPath;                      // absolute path of the parent folder
    std::string name;                         // leaf name

    entry_ref() = default;
    entry_ref(dev_t dev, ino_t dir, std::string folderPath, std::string leaf)
        : device(dev), directory(dir), dirPath(std::move(folderPath)), name(std::move(leaf))
    {
    }

    status_t set_name(const char* leaf)
    {
        name = leaf != nullptr ? leaf : "";
        return B_OK;
    }
    // The absolute path of the entry ("" when the ref names nothing).
    std::string FullPath() const
    {
        if (name.empty())
            return dirPath;
        if (dirPath.empty() || dirPath.back() == '/')
            return dirPath + name;
        return dirPath + "/" + name;
    }

    bool operator==(const entry_ref& other) const
    {
        return device == other.device && directory == other.directory && name == other.name &&
               dirPath == other.dirPath;
    }
    bool operator!=(const entry_ref& other) const { return !(*this == other); }
    bool operator<(const entry_ref& other) const
    {
        return dirPath != other.dirPath ? dirPath < other.dirPath : name < other.name;
    }
};

// Makes a ref for a path (relative paths are taken from the current folder;
// the leaf itself need not exist, its folder must). Implemented by the storage kit.
status_t get_ref_for_path(const char* path, entry_ref* ref);
