#include "toolkit/GUIBase.h"

#include <AppDefs.h>
#include <Message.h>
#include <Screen.h>

namespace
{

// How far windows are kept from the right and bottom screen edges.
constexpr float kScreenMargin = 5.0f;

// The squared distance a press must move to become a drag.
constexpr float kDragThresholdSquared = 10.0f;

enum {
    kButtonLeft = 1,
    kButtonRight = 2,
};

// 1: first click of a series, 2: second, 0: third (ignored).
int32 click_phase(int32 clicks)
{
    return clicks % 3;
}

BRect main_screen_frame()
{
    return BScreen(B_MAIN_SCREEN_ID).Frame();
}

} // namespace

// --- TBasicWindow ---

TBasicWindow::TBasicWindow(BRect frame, const char* title, window_look look, window_feel feel,
                           uint32 flags, uint32 workspaces)
    : BWindow(frame, title, look, feel, flags, workspaces)
{
    Init();
}

TBasicWindow::TBasicWindow(BRect frame, const char* title, window_type type, uint32 flags,
                           uint32 workspaces)
    : BWindow(frame, title, type, flags, workspaces)
{
    Init();
}

TBasicWindow::~TBasicWindow() = default;

void TBasicWindow::Init() {}

void TBasicWindow::MessageReceived(BMessage* message)
{
    if (message->what == B_LANGUAGE_CHANGED)
        LanguageChanged();
    else
        BWindow::MessageReceived(message);
}

bool TBasicWindow::QuitRequested()
{
    if (CurrentMessage() == nullptr)
        return true;
    if (!IsHidden())
        Hide();
    return false;
}

void TBasicWindow::Appear()
{
    if (IsHidden())
        Show();
    else
        Activate(true);
}

void TBasicWindow::LanguageChanged() {}

BPoint TBasicWindow::IntelligentMoveTo(BPoint where)
{
    const BRect screen = main_screen_frame();
    const BRect bounds = Bounds();
    if (where.x + bounds.right > screen.right - kScreenMargin)
        where.x = screen.right - bounds.right - kScreenMargin;
    if (where.y + bounds.bottom > screen.bottom - kScreenMargin)
        where.y = screen.bottom - bounds.bottom - kScreenMargin;
    if (where.x < 0)
        where.x = 0;
    if (where.y < 0)
        where.y = 0;
    MoveTo(where);
    return where;
}

BPoint TBasicWindow::IntelligentCentering()
{
    const BRect screen = main_screen_frame();
    const BRect bounds = Bounds();
    const BPoint where((screen.right - bounds.right) * 0.5f,
                       (screen.bottom - bounds.bottom) * 0.5f);
    MoveTo(where);
    return where;
}

// --- TBasicView ---

TBasicView::TBasicView(BRect frame, const char* name, uint32 resizingMode, uint32 flags)
    : BView(frame, name, resizingMode, flags)
{
    Init();
}

TBasicView::TBasicView(BMessage* archive) : BView(archive)
{
    Init();
}

TBasicView::~TBasicView() = default;

void TBasicView::Init()
{
    fDragging = false;
    fPressedButtons = 0;
    fClickCount = 0;
}

void TBasicView::MessageReceived(BMessage* message)
{
    if (message->what == B_LANGUAGE_CHANGED)
        LanguageChanged();
    else
        BView::MessageReceived(message);
}

void TBasicView::MouseDown(BPoint where)
{
    fDragging = false;
    int32 buttons = 0;
    int32 clicks = 0;
    if (Window() != nullptr && Window()->CurrentMessage() != nullptr) {
        Window()->CurrentMessage()->FindInt32("buttons", &buttons);
        Window()->CurrentMessage()->FindInt32("clicks", &clicks);
    }
    fPressedButtons = buttons;
    fClickCount = clicks;
    fMouseDownPoint = where;
    if (click_phase(clicks) == 1) {
        if (buttons == kButtonLeft)
            MouseDownLeft(where);
        else if (buttons == kButtonRight)
            MouseDownRight(where);
    }
    SetMouseEventMask(B_POINTER_EVENTS, B_NO_POINTER_HISTORY);
}

void TBasicView::MouseMoved(BPoint where, uint32 /*transit*/, const BMessage* /*dragMessage*/)
{
    if (fPressedButtons == 0 || fDragging)
        return;
    const float dx = where.x - fMouseDownPoint.x;
    const float dy = where.y - fMouseDownPoint.y;
    if (dx * dx + dy * dy <= kDragThresholdSquared)
        return;
    fDragging = true;
    if (fPressedButtons == kButtonLeft)
        MouseDragLeft(where);
    else if (fPressedButtons == kButtonRight)
        MouseDragRight(where);
}

void TBasicView::MouseUp(BPoint where)
{
    if (fPressedButtons == 0)
        return;
    if (!fDragging) {
        const int32 phase = click_phase(fClickCount);
        if (fPressedButtons == kButtonLeft) {
            if (phase == 1)
                MouseClickLeftSingle(where);
            else if (phase == 2)
                MouseClickLeftDouble(where);
        } else if (fPressedButtons == kButtonRight) {
            if (phase == 1)
                MouseClickRightSingle(where);
            else if (phase == 2)
                MouseClickRightDouble(where);
        }
    }
    fPressedButtons = 0;
    fDragging = false;
}

void TBasicView::LanguageChanged() {}
void TBasicView::MouseClickLeftDouble(BPoint) {}
void TBasicView::MouseClickLeftSingle(BPoint) {}
void TBasicView::MouseClickRightDouble(BPoint) {}
void TBasicView::MouseClickRightSingle(BPoint) {}
void TBasicView::MouseDownLeft(BPoint) {}
void TBasicView::MouseDownRight(BPoint) {}
void TBasicView::MouseDragLeft(BPoint) {}
void TBasicView::MouseDragRight(BPoint) {}
