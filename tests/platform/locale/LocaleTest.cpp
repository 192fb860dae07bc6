/*
 * Checks that a locale picks its language from the stored setting or else the environment, and
 * finds texts in that language, then in English, then falls back on the key. Most of the tests
 * build their own small catalogues in the fixture's folder and give that folder to a BLocale; one
 * uses the process's be_locale with the built catalogues. A changed setting or catalogue takes
 * effect through ReloadLanguage(), so the tests write first and reload next. The last two tests
 * run lookups on several threads, against language switches and against the first choice of a
 * language.
 */
#include <Locale.h>

#include <LanguageSetting.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <thread>

#include "LocaleTestSupport.h"
#include "tests/support/Watchdog.h"

namespace
{

using locale_test::make_mo;
using locale_test::write_file;

constexpr const char* kOpenJa = "\xe9\x96\x8b\xe3\x81\x8f..."; // 開く...
constexpr const char* kQuitJa = "\xe7\xb5\x82\xe4\xba\x86";    // 終了

// Catalogues made by the test: en, ja and ja_JP, in a folder of their own.
class Locale : public locale_test::LocaleFixture
{
protected:
    // The base goes first because it makes fRoot, which WriteCatalogue() needs. "Open..." is
    // missing from en and "Only in English" from ja, so both fallbacks can be seen. ja_JP is left
    // to the one test that needs it, since it would be chosen before ja when LANG is ja_JP.
    void SetUp() override
    {
        LocaleFixture::SetUp();
        WriteCatalogue("en", {{"@Err_Code@", "Something went wrong."},
                              {"Only in English", "Only in English"},
                              {"Quit", "Quit"}});
        WriteCatalogue("ja", {{"@Err_Code@", "\xe5\xa4\xb1\xe6\x95\x97"}, // 失敗
                              {"Open...", kOpenJa},
                              {"Quit", kQuitJa}});
    }

    // The file goes where gettext keeps catalogues, as in ja/LC_MESSAGES/morvalen.mo. write_file()
    // renames a new file over the old one, so a second call for a language replaces its catalogue
    // without changing the bytes of a file still open.
    void WriteCatalogue(const char* language, const std::map<std::string, std::string>& entries)
    {
        write_file(fRoot / "locale" / language / "LC_MESSAGES" / "morvalen.mo", make_mo(entries));
    }

    // The name must already be plain, such as "ja". A failed assertion here leaves only this
    // helper: the failure is recorded, but the calling test goes on.
    void SetSetting(const char* language) { ASSERT_EQ(write_language_setting(language), B_OK); }

    std::string Folder() const { return (fRoot / "locale").string(); }
};

TEST_F(Locale, LooksUpTheCurrentLanguageThenEnglishThenGivesTheKey)
{
    setenv("LANG", "ja_JP.UTF-8", 1);
    BLocale locale(Folder().c_str());
    EXPECT_STREQ(locale.Language(), "ja");
    EXPECT_STREQ(locale.GetString("Open..."), kOpenJa);
    EXPECT_STREQ(locale.GetString("@Err_Code@"), "\xe5\xa4\xb1\xe6\x95\x97");
    EXPECT_STREQ(locale.GetString("Only in English"), "Only in English");
    const char* missing = "Not in any catalogue";
    // EXPECT_EQ compares the pointers here, not the characters: a missing key comes back as the
    // caller's own pointer. Such a result therefore lives only as long as the key passed in.
    EXPECT_EQ(locale.GetString(missing), missing);
    EXPECT_STREQ(locale.GetString(""), "");
    EXPECT_STREQ(locale.GetString(nullptr), "");
}

TEST_F(Locale, ChoosesTheLanguageFromTheSettingBeforeTheEnvironment)
{
    struct Case {
        const char* setting; // null: none
        const char* lang;
        const char* language; // chosen
        const char* quit;
        status_t status;
    };
    // The status tells whether the wanted language was found, even though lookups work either way.
    // With the setting "de" and LANG "ja" the result is English, not Japanese: the setting shuts
    // out the environment even when it has no catalogue. No preference at all counts as English
    // and is no error.
    const Case cases[] = {
        {nullptr, nullptr, "en", "Quit", B_OK},
        {nullptr, "ja_JP.UTF-8", "ja", kQuitJa, B_OK},
        {"en", "ja_JP.UTF-8", "en", "Quit", B_OK},
        {"ja", "en_US.UTF-8", "ja", kQuitJa, B_OK},
        {"ja", "C", "ja", kQuitJa, B_OK},
        // A language without a catalogue: English stands in.
        {nullptr, "fr_FR.UTF-8", "en", "Quit", B_ENTRY_NOT_FOUND},
        {"de", "ja", "en", "Quit", B_ENTRY_NOT_FOUND},
    };
    for (const Case& c : cases) {
        std::error_code ignored;
        std::filesystem::remove(SettingPath(), ignored);
        if (c.setting != nullptr)
            SetSetting(c.setting);
        if (c.lang != nullptr)
            setenv("LANG", c.lang, 1);
        else
            unsetenv("LANG");
        // A new locale for each row, so that no language chosen for an earlier row is kept.
        BLocale locale(Folder().c_str());
        EXPECT_EQ(locale.ReloadLanguage(), c.status)
            << (c.setting ? c.setting : "-") << " " << (c.lang ? c.lang : "-");
        EXPECT_STREQ(locale.Language(), c.language)
            << (c.setting ? c.setting : "-") << " " << (c.lang ? c.lang : "-");
        EXPECT_STREQ(locale.GetString("Quit"), c.quit)
            << (c.setting ? c.setting : "-") << " " << (c.lang ? c.lang : "-");
    }
}

TEST_F(Locale, PrefersTheRegionsCatalogueAndFallsBackToTheLanguage)
{
    setenv("LANG", "ja_JP.UTF-8", 1);
    BLocale locale(Folder().c_str());
    // This is asked while no ja_JP catalogue exists, so "ja_JP" falls back to "ja". The same LANG
    // gives "ja_JP" once the region's catalogue is written and the locale reloaded.
    EXPECT_STREQ(locale.Language(), "ja");
    WriteCatalogue("ja_JP", {{"Quit", "ja_JP quit"}});
    EXPECT_EQ(locale.ReloadLanguage(), B_OK);
    EXPECT_STREQ(locale.Language(), "ja_JP");
    EXPECT_STREQ(locale.GetString("Quit"), "ja_JP quit");
    // Not in ja_JP: the English text, not the Japanese one of the plain language.
    EXPECT_STREQ(locale.GetString("@Err_Code@"), "Something went wrong.");
}

TEST_F(Locale, SwitchingTheLanguageChangesLookupsAndKeepsEarlierTexts)
{
    SetSetting("ja");
    BLocale locale(Folder().c_str());
    // This pointer is kept through the reloads below and read again after them. Callers may hold
    // on to texts, so a reload must not free or overwrite the catalogue they came from.
    const char* before = locale.GetString("Quit");
    EXPECT_STREQ(before, kQuitJa);

    // The setting alone changes nothing until the notice is handled.
    SetSetting("en");
    EXPECT_STREQ(locale.GetString("Quit"), kQuitJa);
    EXPECT_EQ(locale.ReloadLanguage(), B_OK);
    EXPECT_STREQ(locale.Language(), "en");
    EXPECT_STREQ(locale.GetString("Quit"), "Quit");
    EXPECT_STREQ(before, kQuitJa); // still readable

    SetSetting("ja");
    EXPECT_EQ(locale.ReloadLanguage(), B_OK);
    EXPECT_STREQ(locale.GetString("Quit"), kQuitJa);

    // A catalogue replaced on disk is read again; the old texts stay valid.
    WriteCatalogue("ja", {{"Quit", "new quit"}});
    EXPECT_EQ(locale.ReloadLanguage(), B_OK);
    EXPECT_STREQ(locale.GetString("Quit"), "new quit");
    EXPECT_STREQ(before, kQuitJa);

    // A damaged catalogue counts as none: English stands in.
    write_file(fRoot / "locale/ja/LC_MESSAGES/morvalen.mo", std::string("not a catalogue"));
    // The status is the same as for a catalogue that does not exist.
    EXPECT_EQ(locale.ReloadLanguage(), B_ENTRY_NOT_FOUND);
    EXPECT_STREQ(locale.GetString("Quit"), "Quit");
}

TEST_F(Locale, WithoutCataloguesEveryKeyStandsForItself)
{
    setenv("LANG", "ja_JP.UTF-8", 1);
    BLocale locale((fRoot / "nowhere").c_str());
    EXPECT_EQ(locale.ReloadLanguage(), B_ENTRY_NOT_FOUND);
    // The language is still named "en" although there is no English catalogue either.
    EXPECT_STREQ(locale.Language(), "en");
    const char* key = "@Err_Code@";
    EXPECT_EQ(locale.GetString(key), key);
}

// The process's locale finds the catalogues built from po/ in the folder
// "locale" beside the executable (the build copies them beside this test).
TEST_F(Locale, ProcessLocaleUsesTheCataloguesBesideTheExecutable)
{
    // be_locale is shared by the whole process and may already have chosen a language, so the
    // reload is needed after each change of the setting.
    SetSetting("ja");
    ASSERT_EQ(be_locale->ReloadLanguage(), B_OK);
    EXPECT_STREQ(be_locale->Language(), "ja");
    EXPECT_STREQ(be_locale->GetString("Quit"), kQuitJa);
    EXPECT_STREQ(be_locale->GetString("ReadMe_Eng.txt"), "ReadMe_Jpn.txt");

    SetSetting("en");
    ASSERT_EQ(be_locale->ReloadLanguage(), B_OK);
    EXPECT_STREQ(be_locale->GetString("Quit"), "Quit");
    EXPECT_STREQ(be_locale->GetString("@Err_Cannot_Show_Help@"),
                 "The help document cannot be opened.");
}

TEST_F(Locale, LookupsFromManyThreadsWhileTheLanguageSwitches)
{
    Watchdog watchdog("the test");
    BLocale locale(Folder().c_str());
    SetSetting("ja");
    ASSERT_EQ(locale.ReloadLanguage(), B_OK);

    // The readers only count what goes wrong, and the main thread checks the count after they have
    // ended.
    std::atomic<bool> stop = false;
    std::atomic<int> wrong = 0;
    std::atomic<long> lookups = 0;
    std::vector<std::thread> readers;
    for (int t = 0; t < 4; t++) {
        readers.emplace_back([&] {
            while (!stop.load()) {
                const char* quit = locale.GetString("Quit");
                const char* open = locale.GetString("Open...");
                // Either language is right at any moment, but the text must be whole. The two
                // lookups need not agree, as a switch may fall between them. "Open..." has no
                // English entry, so in English the key itself comes back.
                if (strcmp(quit, kQuitJa) != 0 && strcmp(quit, "Quit") != 0)
                    wrong++;
                if (strcmp(open, kOpenJa) != 0 && strcmp(open, "Open...") != 0)
                    wrong++;
                lookups++;
            }
        });
    }
    // The locale starts in Japanese and even turns choose English, so each turn is a real switch.
    // Once ReloadLanguage() returns, the thread that called it must see the new language at once.
    for (int i = 0; i < 40; i++) {
        SetSetting(i % 2 == 0 ? "en" : "ja");
        EXPECT_EQ(locale.ReloadLanguage(), B_OK);
        EXPECT_STREQ(locale.GetString("Quit"), i % 2 == 0 ? "Quit" : kQuitJa);
    }
    // Let every reader make lookups before stopping.
    while (lookups.load() < 100)
        std::this_thread::yield();
    stop = true;
    // The readers use the locale and the counters by reference, so they must end before these go
    // out of scope.
    for (std::thread& t : readers)
        t.join();
    EXPECT_EQ(wrong.load(), 0);
}

// The first lookups of a locale race to choose its language; all agree.
TEST_F(Locale, FirstLookupsFromSeveralThreadsAgree)
{
    Watchdog watchdog("the test");
    SetSetting("ja");
    // Nothing may ask this locale for its language before the threads start: a call to Language()
    // or ReloadLanguage() here would settle the choice and take away the race being tested.
    BLocale locale(Folder().c_str());
    std::vector<std::thread> threads;
    std::atomic<int> wrong = 0;
    for (int t = 0; t < 4; t++) {
        threads.emplace_back([&] {
            if (strcmp(locale.GetString("Quit"), kQuitJa) != 0)
                wrong++;
        });
    }
    for (std::thread& t : threads)
        t.join();
    EXPECT_EQ(wrong.load(), 0);
}

} // namespace
