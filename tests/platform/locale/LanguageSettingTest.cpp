/*
 * Checks how a language name is reduced to a plain form, how the chosen language is stored in a
 * small file, and how the preferred languages are drawn from that file or the environment. The
 * file tests share a fixture that starts with a fresh settings folder and cleared language
 * variables. They write or remove the file at SettingPath() themselves, then see what the reading
 * functions make of it.
 */
#include <LanguageSetting.h>

#include <sys/stat.h>

#include "LocaleTestSupport.h"

namespace
{

using locale_test::write_file;
using Languages = std::vector<std::string>;

TEST(LanguageNames, AreReducedToTheirPlainFormOrRefused)
{
    // An encoding or modifier suffix is cut, so "ja_JP.UTF-8" gives "ja_JP", and the C and POSIX
    // locales count as English. Malformed names give an empty string and are not repaired:
    // "ja_JP\n" is refused, not trimmed.
    const std::pair<const char*, const char*> cases[] = {
        {"ja", "ja"},
        {"ja_JP.UTF-8", "ja_JP"},
        {"en_US@euro", "en_US"},
        {"pt-BR", "pt-BR"},
        {"sr_RS@latin", "sr_RS"},
        {"ast", "ast"},
        {"C", "en"},
        {"POSIX", "en"},
        {"C.UTF-8", "en"},
        {"", ""},
        {"j", ""},
        {"japanese", ""},
        {"../ja", ""},
        {"ja/../../x", ""},
        {"ja_", ""},
        {"ja_JP_extra", ""},
        {"ja JP", ""},
        {"ja_JP\n", ""},
    };
    for (const auto& [name, plain] : cases)
        EXPECT_EQ(normalize_language_name(name), plain) << '"' << name << '"';
    EXPECT_EQ(normalize_language_name(nullptr), "");
}

class LanguageSetting : public locale_test::LocaleFixture
{
};

TEST_F(LanguageSetting, IsWrittenAtomicallyAndReadBack)
{
    std::string path;
    ASSERT_EQ(get_language_setting_path(&path), B_OK);
    EXPECT_EQ(path, SettingPath().string());

    std::string language;
    // A missing file has its own status, apart from the B_BAD_DATA given for a file with unusable
    // content.
    EXPECT_EQ(read_language_setting(&language), B_ENTRY_NOT_FOUND);
    ASSERT_EQ(write_language_setting("ja"), B_OK); // makes the folders
    ASSERT_EQ(read_language_setting(&language), B_OK);
    EXPECT_EQ(language, "ja");
    ASSERT_EQ(write_language_setting("en"), B_OK);
    ASSERT_EQ(read_language_setting(&language), B_OK);
    EXPECT_EQ(language, "en");

    // The folder made by the first write must be open to its owner alone; the mask 0777 drops the
    // file type bits before the comparison.
    struct stat st;
    ASSERT_EQ(stat(SettingPath().parent_path().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    // No temporary file is left behind.
    int files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(SettingPath().parent_path())) {
        (void)entry;
        files++;
    }
    EXPECT_EQ(files, 1);

    // Writing is stricter than normalising: "ja_JP.UTF-8" and "C" have a plain form but are
    // refused here, because only names already plain are stored. The read afterwards shows that
    // the refused writes left "en" in place.
    for (const char* bad : {"", "ja_JP.UTF-8", "../../x", "C"})
        EXPECT_EQ(write_language_setting(bad), B_BAD_VALUE) << bad;
    EXPECT_EQ(write_language_setting(nullptr), B_BAD_VALUE);
    ASSERT_EQ(read_language_setting(&language), B_OK);
    EXPECT_EQ(language, "en");
}

TEST_F(LanguageSetting, FileContentIsCheckedWhenRead)
{
    // Only the first line counts, with blanks around it dropped and the name then normalised, so "
    // ja_JP.UTF-8 \r\nsecond line\n" reads as "ja_JP". The string with a NUL inside needs its
    // length of 5 given, or it would end after "ja".
    const std::pair<std::string, const char*> cases[] = {
        {"ja\n", "ja"},
        {"  ja_JP.UTF-8 \r\nsecond line\n", "ja_JP"},
        {"en", "en"},
        {"", nullptr},
        {"\n", nullptr},
        {"../../etc\n", nullptr},
        {std::string("ja\0xx", 5), "ja"},
        {std::string(1000, 'a'), nullptr},
        {"\xe6\x97\xa5\xe6\x9c\xac\n", nullptr},
    };
    for (const auto& [content, expected] : cases) {
        write_file(SettingPath(), content);
        // A marker value, to show that a failed read leaves the caller's string alone.
        std::string language = "unchanged";
        status_t status = read_language_setting(&language);
        if (expected != nullptr) {
            EXPECT_EQ(status, B_OK) << content;
            EXPECT_EQ(language, expected);
        } else {
            EXPECT_EQ(status, B_BAD_DATA) << content;
            EXPECT_EQ(language, "unchanged");
        }
    }
}

TEST_F(LanguageSetting, SettingsFolderFollowsXdgConfigHomeElseHome)
{
    std::string path;
    setenv("HOME", (fRoot / "home").c_str(), 1);
    // A relative or empty XDG_CONFIG_HOME must act like an unset one and lead to .config under
    // HOME.
    for (const char* config : {"relative/config", ""}) {
        setenv("XDG_CONFIG_HOME", config, 1);
        ASSERT_EQ(get_language_setting_path(&path), B_OK);
        EXPECT_EQ(path, (fRoot / "home/.config/morvalen-platform/language").string()) << config;
    }
    unsetenv("XDG_CONFIG_HOME");
    ASSERT_EQ(get_language_setting_path(&path), B_OK);
    EXPECT_EQ(path, (fRoot / "home/.config/morvalen-platform/language").string());
}

TEST_F(LanguageSetting, PreferredLanguagesComeFromTheSettingElseTheEnvironment)
{
    struct Case {
        const char* setting;  // null: no setting file
        const char* language; // the variables; null: unset
        const char* lcAll;
        const char* lcMessages;
        const char* lang;
        Languages expected;
    };
    // LANGUAGE is a colon-separated list whose empty and bad parts are skipped: "::bad/name:ja::"
    // gives just "ja", and LANG is not added after it. An empty variable counts as unset, so the
    // next one decides.
    const Case cases[] = {
        {nullptr, nullptr, nullptr, nullptr, nullptr, {}},
        {nullptr, nullptr, nullptr, nullptr, "ja_JP.UTF-8", {"ja_JP"}},
        {nullptr, nullptr, nullptr, "fr_FR", "ja_JP.UTF-8", {"fr_FR"}},
        {nullptr, nullptr, "de", "fr_FR", "ja_JP.UTF-8", {"de"}},
        {nullptr, "ja:en_GB", "de", "fr_FR", "ja", {"ja", "en_GB"}},
        {nullptr, "::bad/name:ja::", nullptr, nullptr, "de", {"ja"}},
        {nullptr, "", nullptr, nullptr, "de", {"de"}},
        {nullptr, nullptr, "", "", "C", {"en"}},
        // The first of LC_ALL, LC_MESSAGES and LANG that is set decides, even
        // when it names no language.
        {nullptr, nullptr, "bad/name", nullptr, "ja", {}},
        {"ja", "de", "de", "de", "de", {"ja"}},
        {"en", nullptr, nullptr, nullptr, "ja_JP.UTF-8", {"en"}},
        // A damaged setting counts as none.
        {"../x", nullptr, nullptr, nullptr, "ja_JP.UTF-8", {"ja_JP"}},
    };
    for (const Case& c : cases) {
        std::error_code ignored;
        std::filesystem::remove(SettingPath(), ignored);
        if (c.setting != nullptr)
            write_file(SettingPath(), std::string(c.setting) + "\n");
        const std::pair<const char*, const char*> variables[] = {
            {"LANGUAGE", c.language},
            {"LC_ALL", c.lcAll},
            {"LC_MESSAGES", c.lcMessages},
            {"LANG", c.lang},
        };
        // Each variable is set or unset for each row, so no value from an earlier row carries
        // over.
        for (const auto& [name, value] : variables) {
            if (value != nullptr)
                setenv(name, value, 1);
            else
                unsetenv(name);
        }
        EXPECT_EQ(preferred_languages(), c.expected)
            << "setting " << (c.setting ? c.setting : "-") << ", LANGUAGE "
            << (c.language ? c.language : "-") << ", LANG " << (c.lang ? c.lang : "-");
    }
}

} // namespace
