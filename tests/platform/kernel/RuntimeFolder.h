// Points the per-user runtime folder of the process at a fresh folder of the
// test's own, and removes it afterwards.
#pragma once

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "tests/support/TempFolder.h"

class RuntimeFolder
{
public:
    RuntimeFolder() : fVariable("XDG_RUNTIME_DIR", fFolder.Path())
    {
        EXPECT_FALSE(fFolder.Path().empty());
        chmod(fFolder.Path().c_str(), 0700);
    }

    // The folder given as XDG_RUNTIME_DIR (the kit's own folder is inside).
    const std::string& Path() const { return fFolder.Path(); }

private:
    TempFolder fFolder;
    ScopedEnvironment fVariable;
};
