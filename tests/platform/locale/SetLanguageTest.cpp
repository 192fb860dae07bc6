// The morvalen-set-language tool: it writes the platform's language setting and its
// notice reaches a running application, whose locale then switches.
#include <AppDefs.h>
#include <Application.h>
#include <LanguageSetting.h>
#include <Locale.h>
#include <Message.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <string>

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "LocaleTestSupport.h"
#include "tests/support/Watchdog.h"

extern char** environ;

namespace
{

// Runs the tool with the arguments and gives its exit code (-1 if it did not end
// normally).
int run_tool(std::vector<std::string> arguments)
{
    std::vector<char*> argv;
    std::string tool = SET_LANGUAGE_TOOL;
    argv.push_back(tool.data());
    for (std::string& a : arguments)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t child = -1;
    int error = posix_spawn(&child, tool.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (error != 0)
        return -1;
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Reads one line from the pipe, waiting at most the time given for each part.
std::string read_line_within(int fd)
{
    const int milliseconds =
        static_cast<int>(std::chrono::milliseconds(test_support::kWatchdog).count());
    std::string line;
    while (line.empty() || line.back() != '\n') {
        pollfd p{fd, POLLIN, 0};
        if (poll(&p, 1, milliseconds) <= 0)
            break;
        char c;
        if (read(fd, &c, 1) != 1)
            break;
        line += c;
    }
    return line;
}

class SetLanguage : public locale_test::LocaleFixture
{
protected:
    void SetUp() override
    {
        LocaleFixture::SetUp();
        const char* runtime = getenv("XDG_RUNTIME_DIR");
        fSavedRuntime =
            runtime != nullptr ? std::make_optional<std::string>(runtime) : std::nullopt;
        // A runtime folder of the test's own: the notice reaches only the
        // application the test starts.
        std::filesystem::path folder = fRoot / "run";
        ASSERT_EQ(mkdir(folder.c_str(), 0700), 0);
        setenv("XDG_RUNTIME_DIR", folder.c_str(), 1);
    }

    void TearDown() override
    {
        if (fSavedRuntime)
            setenv("XDG_RUNTIME_DIR", fSavedRuntime->c_str(), 1);
        else
            unsetenv("XDG_RUNTIME_DIR");
        LocaleFixture::TearDown();
    }

private:
    std::optional<std::string> fSavedRuntime;
};

TEST_F(SetLanguage, RefusesWhatIsNotALanguageAndWritesNothing)
{
    const std::vector<std::vector<std::string>> calls = {
        {}, {""}, {"../x"}, {"C"}, {"ja_JP.UTF-8"}, {"-h"}, {"ja", "en"},
    };
    for (const auto& call : calls) {
        EXPECT_EQ(run_tool(call), 2) << testing::PrintToString(call);
        EXPECT_FALSE(std::filesystem::exists(SettingPath()));
    }
}

// The application of the child process: tells the parent when it runs, and on
// the notice reloads its language and reports the text of "Quit".
class NoticeApp : public BApplication
{
public:
    NoticeApp(int reportFd)
        : BApplication("application/x-vnd.Test-SetLanguage"), fReportFd(reportFd)
    {
    }
    void ReadyToRun() override { Report("ready\n"); }
    void MessageReceived(BMessage* message) override
    {
        if (message->what != B_LANGUAGE_CHANGED) {
            BApplication::MessageReceived(message);
            return;
        }
        be_locale->ReloadLanguage();
        Report(std::string(be_locale->GetString("Quit")) + "\n");
        Quit();
    }

private:
    void Report(const std::string& text)
    {
        ssize_t ignored = write(fReportFd, text.data(), text.size());
        (void)ignored;
    }
    int fReportFd;
};

TEST_F(SetLanguage, WritesTheSettingAndARunningApplicationSwitches)
{
    ASSERT_EQ(write_language_setting("en"), B_OK);
    int report[2];
    ASSERT_EQ(pipe(report), 0);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        close(report[0]);
        alarm(30); // the child never outlives a stuck test
        {
            NoticeApp app(report[1]);
            app.Run();
        }
        _exit(0);
    }
    close(report[1]);
    EXPECT_EQ(read_line_within(report[0]), "ready\n");

    EXPECT_EQ(run_tool({"ja"}), 0);
    std::string language;
    EXPECT_EQ(read_language_setting(&language), B_OK);
    EXPECT_EQ(language, "ja");

    // 終了: the Japanese text of "Quit", from the catalogues beside the test.
    EXPECT_EQ(read_line_within(report[0]), "\xe7\xb5\x82\xe4\xba\x86\n");
    close(report[0]);
    int status = 0;
    if (!test_support::WaitUntil([&] { return waitpid(child, &status, WNOHANG) != 0; })) {
        kill(child, SIGKILL);
        waitpid(child, &status, 0);
        ADD_FAILURE() << "the application did not quit";
    }
}

} // namespace
