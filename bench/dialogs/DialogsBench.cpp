// The preferences dialog against a physical proxy, as a ratio measured in
// one run, on a headless 1920 x 1080 screen:
//
//   one keystroke in the Margin field until the viewer's new frame is
//   presented / one memcpy of the main window's framebuffer       budget 4.00
//
// The keystroke goes the whole way a user's does: the key reaches the text
// field, its change notice goes to a relay standing in for the application,
// which forwards it to the main window, which passes it to the viewer, which
// redraws where the comment box was and where it is, and presents the frame.
#include <Looper.h>
#include <Menu.h>
#include <MenuBar.h>
#include <Message.h>
#include <Messenger.h>
#include <OS.h>
#include <TextControl.h>
#include <headless/HeadlessDisplay.h>

#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "app/Common.h"
#include "app/MorvalenView.h"
#include "app/VPMorvalenWindow.h"
#include "dialogs/PrefsView.h"
#include "dialogs/PrefsWindow.h"
#include "tests/support/FixtureFiles.h"
#include "toolkit/GUIBase.h"

namespace
{

constexpr uint8 kKeyBackspace = 0x1e;
constexpr uint8 kKey5 = 0x16;

double seconds_since(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The main window as the program builds it, passing the preference notices
// on to the viewer.
class BenchWindow : public TBasicWindow
{
public:
    explicit BenchWindow(BRect frame)
        : TBasicWindow(frame, "Main", B_DOCUMENT_WINDOW, B_ASYNCHRONOUS_CONTROLS)
    {
        BMenuBar* bar = new BMenuBar(BRect(0, 0, 0, 0), "MenuBar");
        AddChild(bar);
        bar->AddItem(new BMenu("View"));
        BRect viewerFrame = frame;
        viewerFrame.OffsetTo(B_ORIGIN);
        viewerFrame.top = bar->Frame().Height() + 1;
        fViewer = new TMorvalenView(viewerFrame);
        AddChild(fViewer);
        AddCommonFilter(new TKeyDownFilter(fViewer));
    }

    void MessageReceived(BMessage* message) override
    {
        if (is_pref_notice(message->what)) {
            PostMessage(message, fViewer);
            return;
        }
        TBasicWindow::MessageReceived(message);
    }

    TMorvalenView* fViewer;
};

// Stands in for the application: relays the dialog's notices to the main window.
class Relay : public BLooper
{
public:
    explicit Relay(BWindow* main) : BLooper("relay"), fMain(main) {}
    void MessageReceived(BMessage* message) override
    {
        if (is_pref_notice(message->what))
            BMessenger(fMain).SendMessage(message);
    }

private:
    BWindow* fMain;
};

void report(const char* what, double ours, double proxy, double budget)
{
    const double ratio = ours / proxy;
    printf("%-62s %8.3f ms / %8.3f ms = %5.2f  (budget %.2f) %s\n", what, ours * 1e3, proxy * 1e3,
           ratio, budget, ratio <= budget ? "ok" : "OVER");
}

} // namespace

int main()
{
    std::string folder = (std::filesystem::temp_directory_path() / "dialogs-bench-XXXXXX").string();
    if (mkdtemp(folder.data()) == nullptr) {
        perror("mkdtemp");
        return 1;
    }
    const std::string settings = folder + "/settings";
    mkdir(settings.c_str(), 0700);
    setenv("XDG_CONFIG_HOME", settings.c_str(), 1);
    const std::string image = folder + "/photo.jpg";
    fixture::write_rgb_jpeg(image, 1200, 800, [](int x, int y, uint8* rgb) {
        rgb[0] = static_cast<uint8>(x);
        rgb[1] = static_cast<uint8>(y);
        rgb[2] = static_cast<uint8>(x ^ y);
    });
    {
        FILE* comment = fopen((folder + "/photo.txt").c_str(), "w");
        fputs("A comment of two lines, drawn over the picture\nas a user sees it\n", comment);
        fclose(comment);
    }

    auto& screen = display::headless::Install();
    screen.SetScreenSize(1920, 1080);
    gPrefs.fDisplayOption = kDispOptDontFit;
    BenchWindow* main = new BenchWindow(BRect(50, 50, 1249, 899));
    main->Show();
    // The first window on the screen.
    for (const auto start = std::chrono::steady_clock::now();
         screen.Windows().empty() && seconds_since(start) < 5;)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    if (screen.Windows().empty()) {
        fprintf(stderr, "the main window did not appear\n");
        return 1;
    }
    const display::WindowId mainId = screen.Windows().front();
    Relay* relay = new Relay(main);
    relay->Run();
    {
        entry_ref ref;
        get_ref_for_path(image.c_str(), &ref);
        BMessage open(B_REFS_RECEIVED);
        open.AddRef("refs", &ref);
        main->PostMessage(&open, main->fViewer);
    }
    TPrefsWindow* dialog = new TPrefsWindow(BRect(1300, 100, 1400, 200));
    if (dialog->InitCheck() != B_OK) {
        fprintf(stderr, "no layout resource\n");
        return 1;
    }
    dialog->SetTarget(BMessenger(relay));
    dialog->Show();
    display::WindowId dialogId = display::kNoWindow;
    for (const auto start = std::chrono::steady_clock::now();
         dialogId == display::kNoWindow && seconds_since(start) < 5;
         std::this_thread::sleep_for(std::chrono::milliseconds(1)))
        dialogId = screen.FindWindow("Preferences");
    dialog->Lock();
    dialog->View()->fTxtCtrlCommentMargin->MakeFocus(true);
    dialog->View()->fTxtCtrlCommentMargin->SetText("2");
    dialog->Unlock();
    std::this_thread::sleep_for(std::chrono::milliseconds(500));

    // Typing 5 after the 2 and taking it back, again and again: each key
    // changes the margin between 2 and 25.
    double best = 1e9;
    for (int i = 0; i < 40; i++) {
        const uint8 key = i % 2 == 0 ? kKey5 : kKeyBackspace;
        const int32 before = screen.State(mainId).presents;
        const auto start = std::chrono::steady_clock::now();
        screen.KeyDown(dialogId, key, system_time(), 0, 0);
        while (screen.State(mainId).presents == before && seconds_since(start) < 5)
            std::this_thread::sleep_for(std::chrono::microseconds(20));
        best = std::min(best, seconds_since(start));
        screen.KeyUp(dialogId, key, system_time(), 0);
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }

    const BRect frame = main->Frame();
    const size_t bytes = static_cast<size_t>(frame.Width() + 1) * (frame.Height() + 1) * 4;
    std::vector<uint8> from(bytes, 1), to(bytes);
    double copy = 1e9;
    for (int i = 0; i < 20; i++) {
        const auto start = std::chrono::steady_clock::now();
        memcpy(to.data(), from.data(), from.size());
        copy = std::min(copy, seconds_since(start));
        from[i] = to[i + 1];
    }
    report("keystroke in Margin until the viewer's frame is presented", best, copy, 4.0);

    if (dialog->Lock())
        dialog->Quit();
    if (relay->Lock())
        relay->Quit();
    if (main->Lock())
        main->Quit();
    std::error_code error;
    std::filesystem::remove_all(folder, error);
    return 0;
}
