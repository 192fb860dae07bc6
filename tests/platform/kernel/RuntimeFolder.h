// Points the per-user runtime folder of the process at a fresh folder of the
// test's own, and removes it afterwards.
#pragma once

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

class RuntimeFolder
{
public:
    RuntimeFolder()
    {
        std::string pattern = testing::TempDir() + "kernel-runtime-XXXXXX";
        char* made = mkdtemp(pattern.data());
        EXPECT_NE(made, nullptr);
        fPath = pattern;
        chmod(fPath.c_str(), 0700);
        const char* old = getenv("XDG_RUNTIME_DIR");
        fHadOld = old != nullptr;
        if (fHadOld)
            fOld = old;
        setenv("XDG_RUNTIME_DIR", fPath.c_str(), 1);
    }

    ~RuntimeFolder()
    {
        if (fHadOld)
            setenv("XDG_RUNTIME_DIR", fOld.c_str(), 1);
        else
            unsetenv("XDG_RUNTIME_DIR");
        std::error_code ignored;
        std::filesystem::remove_all(fPath, ignored);
    }

    // The folder given as XDG_RUNTIME_DIR (the kit's own folder is inside).
    const std::string& Path() const { return fPath; }

private:
    std::string fPath;
    std::string fOld;
    bool fHadOld = false;
};
