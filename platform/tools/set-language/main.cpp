// morvalen-set-language LANG
//
// Sets the user-interface language of every program of this platform for the
// current user ("en", "ja", "pt_BR" …) and tells the running programs, which
// then show their texts in that language.
#include <cstdio>
#include <cstring>
#include <string>

#include <AppDefs.h>
#include <LanguageSetting.h>
#include <Message.h>
#include <Roster.h>

namespace
{

// Gives nullptr for a status without wording of its own; main then prints the number instead, so
// the cause is not lost.
const char* describe(status_t status)
{
    switch (status) {
    case B_PERMISSION_DENIED:
        return "permission denied";
    case B_DEVICE_FULL:
        return "no space left";
    case B_READ_ONLY_DEVICE:
        return "read-only file system";
    case B_NOT_A_DIRECTORY:
        return "a part of the path is not a folder";
    case B_ENTRY_NOT_FOUND:
        return "no home folder";
    default:
        return nullptr;
    }
}

} // namespace

int main(int argc, char** argv)
{
    // A leading dash counts as an option, and there are none, so "-h" or "--help" prints the usage
    // and ends with 2.
    if (argc != 2 || argv[1][0] == '-') {
        fprintf(stderr,
                "usage: morvalen-set-language LANG   (for example: morvalen-set-language ja)\n");
        return 2;
    }
    const char* language = argv[1];
    // An empty argument passes the test above and is caught here. Any other name must already be
    // in normal form: one that normalizing would alter is refused, not silently corrected.
    if (language[0] == '\0' || normalize_language_name(language) != language) {
        fprintf(stderr,
                "morvalen-set-language: \"%s\" is not a language name (such as en, ja, pt_BR)\n",
                language);
        return 2;
    }

    status_t status = write_language_setting(language);
    if (status != B_OK) {
        std::string path;
        // The path is needed only for the error text, so it is looked up after the failure.
        get_language_setting_path(&path);
        if (const char* reason = describe(status))
            fprintf(stderr, "morvalen-set-language: cannot write %s: %s\n", path.c_str(), reason);
        else
            fprintf(stderr, "morvalen-set-language: cannot write %s (status %d)\n", path.c_str(),
                    static_cast<int>(status));
        return 1;
    }

    // Sent only after the setting is stored, so a program that reads it on this notice finds the
    // new language.
    BMessage notice(B_LANGUAGE_CHANGED);
    status = be_roster->Broadcast(&notice);
    if (status != B_OK) {
        fprintf(
            stderr,
            "morvalen-set-language: the language is set, but the running programs could not all be "
            "told (status %d); they use it when started again\n",
            static_cast<int>(status));
        return 1;
    }
    return 0;
}
