// A fresh settings folder for a test: XDG_CONFIG_HOME points into a temporary
// folder while the object lives, and the folder is removed afterwards. The
// runtime folder (XDG_RUNTIME_DIR) is a private one too, so that what a test
// broadcasts reaches only the programs of that test.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <Message.h>

#include "tests/support/TempFolder.h"

namespace app_test
{

class TempSettings
{
public:
    TempSettings()
        : fBase(fFolder.Path()), fConfig(fBase + "/config"),
          fConfigVariable("XDG_CONFIG_HOME", fConfig),
          fRuntimeVariable("XDG_RUNTIME_DIR", MakeRuntime(fBase + "/run"))
    {
        if (fBase.empty())
            ADD_FAILURE() << "cannot make a temporary folder";
    }
    TempSettings(const TempSettings&) = delete;
    TempSettings& operator=(const TempSettings&) = delete;

    // A folder for the test's own files (images, links).
    const std::string& Base() const { return fBase; }
    // VELTRA/Morvalen/<leaf> and VELTRA/Shared/<leaf>.
    std::string AppFile(const std::string& leaf) const
    {
        return fConfig + "/VELTRA/Morvalen/" + leaf;
    }
    std::string SharedFile(const std::string& leaf) const
    {
        return fConfig + "/VELTRA/Shared/" + leaf;
    }
    std::string SharedFolder() const { return fConfig + "/VELTRA/Shared"; }

    static void Write(const std::string& path, const std::string& content)
    {
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        std::ofstream(path, std::ios::binary | std::ios::trunc) << content;
    }
    static void WriteMessage(const std::string& path, const BMessage& message)
    {
        std::vector<char> bytes(static_cast<size_t>(message.FlattenedSize()));
        ASSERT_EQ(message.Flatten(bytes.data(), static_cast<ssize_t>(bytes.size())), B_OK);
        Write(path, std::string(bytes.begin(), bytes.end()));
    }
    static std::string Read(const std::string& path)
    {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    // The message a settings file holds; an empty message with what 'none'
    // when it holds none.
    static BMessage ReadMessage(const std::string& path)
    {
        const std::string bytes = Read(path);
        BMessage message;
        if (message.Unflatten(bytes.data(), static_cast<ssize_t>(bytes.size())) != B_OK)
            return BMessage('none');
        return message;
    }
    static bool Exists(const std::string& path) { return std::filesystem::exists(path); }

private:
    // A runtime folder must be the user's alone.
    static std::string MakeRuntime(const std::string& path)
    {
        std::filesystem::create_directory(path);
        std::filesystem::permissions(path, std::filesystem::perms::owner_all);
        return path;
    }

    TempFolder fFolder;
    std::string fBase;
    std::string fConfig;
    ScopedEnvironment fConfigVariable;
    ScopedEnvironment fRuntimeVariable;
};

} // namespace app_test
