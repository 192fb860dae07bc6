// Fixtures of the locale tests: catalogue files written by the test, a
// private settings folder and a clean environment.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/TempFolder.h"

namespace locale_test
{

// The bytes of a .mo file holding the entries (key → text) and a header entry
// with the given charset. Plural entries are written as "singular\0plural".
inline std::vector<uint8_t> make_mo(const std::map<std::string, std::string>& entries,
                                    bool bigEndian = false, const std::string& charset = "UTF-8")
{
    std::vector<std::pair<std::string, std::string>> all;
    all.emplace_back("", "Content-Type: text/plain; charset=" + charset + "\n");
    for (const auto& e : entries)
        all.push_back(e);

    std::vector<uint8_t> out;
    auto put32 = [&](uint32_t v) {
        for (int i = 0; i < 4; i++) {
            int shift = bigEndian ? 24 - 8 * i : 8 * i;
            out.push_back(static_cast<uint8_t>(v >> shift));
        }
    };
    uint32_t n = static_cast<uint32_t>(all.size());
    uint32_t originals = 28;
    uint32_t translations = originals + 8 * n;
    uint32_t strings = translations + 8 * n;
    put32(0x950412de);
    put32(0); // revision
    put32(n);
    put32(originals);
    put32(translations);
    put32(0); // no hash table
    put32(0);

    // Keys first, then texts, each followed by its NUL.
    std::string pool;
    std::vector<std::pair<uint32_t, uint32_t>> keyPlaces, textPlaces;
    for (const auto& e : all) {
        keyPlaces.emplace_back(static_cast<uint32_t>(e.first.size()),
                               strings + static_cast<uint32_t>(pool.size()));
        pool += e.first;
        pool += '\0';
    }
    for (const auto& e : all) {
        textPlaces.emplace_back(static_cast<uint32_t>(e.second.size()),
                                strings + static_cast<uint32_t>(pool.size()));
        pool += e.second;
        pool += '\0';
    }
    for (const auto& p : keyPlaces) {
        put32(p.first);
        put32(p.second);
    }
    for (const auto& p : textPlaces) {
        put32(p.first);
        put32(p.second);
    }
    out.insert(out.end(), pool.begin(), pool.end());
    return out;
}

inline void write_file(const std::filesystem::path& path, const std::vector<uint8_t>& bytes)
{
    std::filesystem::create_directories(path.parent_path());
    // Replaced, not rewritten in place, as a build would replace it.
    std::filesystem::path temporary = path;
    temporary += ".new";
    {
        std::ofstream f(temporary, std::ios::binary | std::ios::trunc);
        f.write(reinterpret_cast<const char*>(bytes.data()),
                static_cast<std::streamsize>(bytes.size()));
    }
    std::filesystem::rename(temporary, path);
}

inline void write_file(const std::filesystem::path& path, const std::string& text)
{
    write_file(path, std::vector<uint8_t>(text.begin(), text.end()));
}

// A fresh folder for the test, removed afterwards; XDG_CONFIG_HOME points into it
// and the language variables are cleared, so that neither the user's setting nor
// the environment of the test run decides anything.
class LocaleFixture : public testing::Test
{
protected:
    void SetUp() override
    {
        fFolder = std::make_unique<TempFolder>();
        ASSERT_FALSE(fFolder->Path().empty());
        fRoot = fFolder->Path();
        for (const char* name : kVariables) {
            const char* value = getenv(name);
            fSaved.emplace_back(name, value != nullptr ? std::make_optional<std::string>(value)
                                                       : std::nullopt);
            unsetenv(name);
        }
        setenv("XDG_CONFIG_HOME", (fRoot / "config").c_str(), 1);
    }

    void TearDown() override
    {
        for (const auto& [name, value] : fSaved) {
            if (value)
                setenv(name, value->c_str(), 1);
            else
                unsetenv(name);
        }
        fFolder.reset();
    }

    std::filesystem::path SettingPath() const
    {
        return fRoot / "config" / "morvalen-platform" / "language";
    }

    std::unique_ptr<TempFolder> fFolder;
    std::filesystem::path fRoot; // the folder's path

private:
    static constexpr const char* kVariables[] = {"XDG_CONFIG_HOME", "HOME",        "LANGUAGE",
                                                 "LC_ALL",          "LC_MESSAGES", "LANG"};
    std::vector<std::pair<const char*, std::optional<std::string>>> fSaved;
};

} // namespace locale_test
