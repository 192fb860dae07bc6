// The user-interface language and the lookup of every text shown to the user.
//
// be_locale->GetString(key) gives the text for key in the current language. Keys
// are English texts ("Open...") or codes between at signs ("@Err_Cannot_Show_Help@").
// A key is looked up in the catalogue of the current language, then in the English
// catalogue; a key found in neither is returned itself.
//
// Catalogues are GNU gettext .mo files named <lang>/LC_MESSAGES/morvalen.mo, looked
// for in the folder "locale" beside the executable (the build tree and an installed
// tree alike) and then in "../share/locale" from the executable's folder. The
// current language is the first of the languages the user asked for (see
// LanguageSetting.h: the platform's setting, else LANGUAGE, LC_ALL, LC_MESSAGES,
// LANG) that has a catalogue, trying "ja_JP" before "ja"; English when none has.
//
// The language is chosen at the first lookup and again by ReloadLanguage, which
// the application calls when the language-changed notice (B_LANGUAGE_CHANGED,
// '_BLC') arrives, before its windows look their texts up again.
//
// Threads: GetString and Language may be called from any thread at any time,
// also while another thread reloads; they take no lock. A lookup made while the
// language changes gives the text of the old or of the new language.
//
// Lifetime: a locale never frees a catalogue it has read, so every text that
// GetString and Language return stays valid for the life of the process (a
// returned key is the caller's own pointer, valid as long as the caller keeps it).
// Reloading reads a catalogue file again only when the file has changed.
#pragma once

#include <atomic>

#include <SupportDefs.h>

class BLocale
{
public:
    // The process's locale: catalogues beside the executable.
    constexpr BLocale() = default;
    // A locale whose catalogues are <folder>/<lang>/LC_MESSAGES/<domain>.mo.
    explicit BLocale(const char* folder, const char* domain = "morvalen");
    BLocale(const BLocale&) = delete;
    BLocale& operator=(const BLocale&) = delete;

    // The text for key (see above); "" for a null key.
    const char* GetString(const char* key) const;

    // The language whose catalogue is used ("ja", "en").
    const char* Language() const;

    // Chooses the language again from the setting and the environment and switches
    // the lookups to its catalogue. B_OK when the language asked for has a catalogue,
    // B_ENTRY_NOT_FOUND when English (or the keys themselves) stand in for it.
    status_t ReloadLanguage();

    struct State; // what the lookups use; opaque

private:
    const State* CurrentState() const;
    const State* Choose(status_t* status) const;

    const char* fFolder = nullptr; // null: beside the executable
    const char* fDomain = nullptr; // null: "morvalen"
    mutable std::atomic<const State*> fState = nullptr;
};

// The process's locale. Usable at any time, also before main and after it.
extern BLocale* be_locale;
