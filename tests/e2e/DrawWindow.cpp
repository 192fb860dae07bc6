// A window that draws known pixels, for the end-to-end test of the display:
// a red block and a blue line on the panel colour. Each key typed shows in
// the title as "key <bytes> <raw_char> <key> <modifiers>" (modifiers
// reduced to Shift, Command, Control and Option). Ends when the window is closed or
// after a minute. The key "f" makes the window full screen. With the
// argument "full", the window starts so: it covers the whole
// screen with 20 pixels to spare above and below, as the viewer's full-screen
// mode does (menu bar above the top edge, status bar below the bottom).
// Once the window is shown, the program prints the activation token its
// environment still holds ("activation token: none" when it has none), that
// programs it would start would be given.
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <InterfaceDefs.h>
#include <Message.h>
#include <OS.h>
#include <Screen.h>
#include <View.h>
#include <Window.h>

#include "tests/support/Watchdog.h"

namespace
{

class DrawView : public BView
{
public:
    DrawView(BRect frame) : BView(frame, "draw", B_FOLLOW_ALL_SIDES, B_WILL_DRAW) {}

    void Draw(BRect) override
    {
        SetHighColor(255, 0, 0);
        FillRect(BRect(20, 20, 99, 59));
        SetHighColor(0, 0, 255);
        StrokeLine(BPoint(0, 100), BPoint(199, 100));
    }
    void KeyDown(const char* bytes, int32) override
    {
        int32 raw = 0, key = 0, mods = 0;
        Window()->CurrentMessage()->FindInt32("raw_char", &raw);
        Window()->CurrentMessage()->FindInt32("key", &key);
        Window()->CurrentMessage()->FindInt32("modifiers", &mods);
        // "f" switches to full screen, as the viewer does while it runs.
        if (strcmp(bytes, "f") == 0) {
            BRect screen = BScreen().Frame();
            Window()->MoveTo(screen.left, screen.top - 20);
            Window()->ResizeTo(screen.Width(), screen.Height() + 40);
        }
        char codes[32];
        snprintf(codes, sizeof(codes), " %d 0x%x 0x%x", static_cast<int>(raw),
                 static_cast<unsigned>(key),
                 static_cast<unsigned>(
                     mods & (B_SHIFT_KEY | B_COMMAND_KEY | B_CONTROL_KEY | B_OPTION_KEY)));
        std::string title = "key " + std::string(bytes) + codes;
        Window()->SetTitle(title.c_str());
    }
};

class DrawWindow : public BWindow
{
public:
    explicit DrawWindow(BRect frame) : BWindow(frame, "Morvalen e2e", B_TITLED_WINDOW, 0)
    {
        auto* view = new DrawView(Bounds());
        view->SetViewColor(ui_color(B_PANEL_BACKGROUND_COLOR));
        AddChild(view);
        view->MakeFocus();
    }
    bool QuitRequested() override
    {
        closed = true;
        return true;
    }
    static inline std::atomic<bool> closed{false};
};

} // namespace

int main(int argc, char** argv)
{
    BRect frame(40, 40, 239, 159);
    if (argc > 1 && strcmp(argv[1], "full") == 0) {
        BRect screen = BScreen().Frame();
        frame = BRect(screen.left, screen.top - 20, screen.right, screen.bottom + 20);
    }
    auto* window = new DrawWindow(frame);
    window->Show();
    const char* token = getenv("XDG_ACTIVATION_TOKEN");
    printf("activation token: %s\n", token != nullptr ? token : "none");
    fflush(stdout);
    // Until the window is closed; the watchdog ends a forgotten one.
    test_support::WaitUntil([] { return DrawWindow::closed.load(); });
    return 0;
}
