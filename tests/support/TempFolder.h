// A folder of its own for each test, removed with everything in it.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

class TempFolder
{
public:
    TempFolder()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "morvalen-XXXXXX").string();
        char* made = mkdtemp(pattern.data());
        if (made != nullptr)
            fPath = made;
    }
    ~TempFolder()
    {
        std::error_code ignored;
        if (!fPath.empty())
            std::filesystem::remove_all(fPath, ignored);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::string& Path() const { return fPath; }
    std::string operator/(const std::string& leaf) const { return fPath + "/" + leaf; }

    // Writes a file below the folder, making the folders on the way.
    std::string Write(const std::string& leaf, const std::string& content) const
    {
        std::string path = *this / leaf;
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        std::ofstream(path, std::ios::binary) << content;
        return path;
    }

private:
    std::string fPath;
};

// Sets an environment variable while the object lives; the old value (or
// its absence) comes back afterwards.
class ScopedEnvironment
{
public:
    ScopedEnvironment(const char* name, const std::string& value) : fName(name)
    {
        if (const char* old = getenv(name))
            fOld = old;
        setenv(name, value.c_str(), 1);
    }
    ~ScopedEnvironment()
    {
        if (fOld)
            setenv(fName.c_str(), fOld->c_str(), 1);
        else
            unsetenv(fName.c_str());
    }
    ScopedEnvironment(const ScopedEnvironment&) = delete;
    ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

private:
    std::string fName;
    std::optional<std::string> fOld;
};

inline std::string read_whole_file(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}
