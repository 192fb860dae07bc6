// Points the user's settings folder at a fresh temporary folder while a test
// runs, and restores the environment afterwards.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "tests/support/TempFolder.h"

// Each test gets a temporary folder of its own, and XDG_CONFIG_HOME names a config folder below
// it. SetUp doesn't create that config folder, so a test can see whether the code it calls does.
// The path helpers build on fConfig, and tests use the static ones to plant, read back or probe
// files behind that code's back.
class SettingsFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        fFolder.emplace();
        ASSERT_FALSE(fFolder->Path().empty());
        fBase = fFolder->Path();
        fConfig = fBase + "/config";
        fConfigVariable.emplace("XDG_CONFIG_HOME", fConfig);
    }
    void TearDown() override
    {
        // The variable gets its old value back, or its absence, before the folder it points into
        // is removed.
        fConfigVariable.reset();
        fFolder.reset();
    }

    // The settings folder of this program's records.
    std::string AppFolder() const { return fConfig + "/VELTRA/Morvalen"; }
    std::string AppFile(const std::string& leaf) const { return AppFolder() + "/" + leaf; }

    static void WriteFile(const std::string& path, const std::string& content)
    {
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        std::ofstream(path, std::ios::binary | std::ios::trunc) << content;
    }
    static std::string ReadFile(const std::string& path)
    {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    static bool Exists(const std::string& path) { return std::filesystem::exists(path); }

    std::string fBase;
    std::string fConfig;

private:
    std::optional<TempFolder> fFolder;
    std::optional<ScopedEnvironment> fConfigVariable;
};
