// A window that draws known pixels, for the end-to-end test of the display:
// a red block and a blue line on the panel colour. Each key typed shows in
// the title as "key <bytes> <raw_char>". Ends when the window is closed or
// after a minute.
#include <cstdio>
#include <string>

#include <InterfaceDefs.h>
#include <Message.h>
#include <OS.h>
#include <View.h>
#include <Window.h>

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
        int32 raw = 0;
        Window()->CurrentMessage()->FindInt32("raw_char", &raw);
        std::string title = "key " + std::string(bytes) + " " + std::to_string(raw);
        Window()->SetTitle(title.c_str());
    }
};

class DrawWindow : public BWindow
{
public:
    DrawWindow() : BWindow(BRect(40, 40, 239, 159), "Morvalen e2e", B_TITLED_WINDOW, 0)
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
    static inline volatile bool closed = false;
};

} // namespace

int main()
{
    auto* window = new DrawWindow();
    window->Show();
    for (int i = 0; i < 600 && !DrawWindow::closed; i++)
        snooze(100000);
    return 0;
}
