// Where the program finds its own folder: from the path it was started
// with, through links, and from the running executable when the path says
// nothing.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "TempSettings.h"
#include "toolkit/AppPrivacy.h"

namespace
{

// The folder of the running executable (this test), with its final "/".
std::string own_folder()
{
    return std::filesystem::canonical("/proc/self/exe").parent_path().string() + "/";
}

} // namespace

TEST(AppPrivacyTest, NamesAndFoldersComeFromTheResolvedPath)
{
    app_test::TempSettings temp;
    namespace fs = std::filesystem;
    const std::string base = fs::canonical(temp.Base()).string();
    fs::create_directories(base + "/lib/morvalen");
    fs::create_directories(base + "/bin");
    app_test::TempSettings::Write(base + "/lib/morvalen/morvalen", "#!");
    fs::create_symlink("../lib/morvalen/morvalen", base + "/bin/morvalen");

    struct Case {
        const char* what;
        std::string argv0;
        std::string folder;
        std::string name;
    };
    const Case cases[] = {
        {"an absolute path", base + "/lib/morvalen/morvalen", base + "/lib/morvalen/", "morvalen"},
        {"a link, followed", base + "/bin/morvalen", base + "/lib/morvalen/", "morvalen"},
        {"a path with dots", base + "/bin/../lib/./morvalen/morvalen", base + "/lib/morvalen/",
         "morvalen"},
        // Started through PATH: the name alone says nothing of the folder.
        {"a bare name", "morvalen", own_folder(), ""},
        {"a path that names nothing", base + "/nothing/here", own_folder(), ""},
        {"no path at all", "", own_folder(), ""},
    };
    for (const Case& c : cases) {
        TAppPrivacy privacy;
        EXPECT_EQ(privacy.ExePath(), "");
        privacy.AnalyzeExePath(c.argv0.c_str());
        EXPECT_EQ(privacy.ExePath(), c.folder) << c.what;
        if (!c.name.empty())
            EXPECT_EQ(privacy.ExeName(), c.name) << c.what;
        else
            EXPECT_EQ(privacy.ExeName(),
                      std::filesystem::canonical("/proc/self/exe").filename().string())
                << c.what;
    }

    // A relative path is taken from the current folder.
    const fs::path before = fs::current_path();
    fs::current_path(base);
    TAppPrivacy relative;
    relative.AnalyzeExePath("./bin/morvalen");
    fs::current_path(before);
    EXPECT_EQ(relative.ExePath(), base + "/lib/morvalen/");
}
