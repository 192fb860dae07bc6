/*
 * Turns raw window, mouse and key messages into hooks that derived windows and views override. A
 * press starts in MouseDown, which stores the buttons, click count and position; MouseMoved and
 * MouseUp read them to report either one drag or a click, and MouseUp ends the press. A dialog
 * window passes its key messages to its first child, a TDialogView, which searches the views below
 * it for a control whose label carries that accelerator and activates it.
 */
#include "toolkit/GUIBase.h"

#include <AppDefs.h>
#include <Button.h>
#include <CheckBox.h>
#include <Control.h>
#include <MenuField.h>
#include <RadioButton.h>
#include <InterfaceDefs.h>
#include <Message.h>
#include <OS.h>
#include <Screen.h>

#include "toolkit/MiscUtils.h"
#include "toolkit/ShortCutFilter.h"

namespace
{

// How far windows are kept from the right and bottom screen edges.
constexpr float kScreenMargin = 5.0f;

// The squared distance a press must move to become a drag.
constexpr float kDragThresholdSquared = 10.0f;

// These are compared with ==, so a press of both buttons (1 + 2 = 3) matches neither and calls no
// hook.
enum {
    kButtonLeft = 1,
    kButtonRight = 2,
};

// 1: first click of a series, 2: second, 0: third (ignored).
int32 click_phase(int32 clicks)
{
    // Click 4 starts over as 1. A count of 0, as when the message has none, is ignored like the
    // third.
    return clicks % 3;
}

BRect main_screen_frame()
{
    // Asked anew on each call, so a changed screen resolution is taken into account.
    return BScreen(B_MAIN_SCREEN_ID).Frame();
}

} // namespace

// --- TBasicWindow ---

TBasicWindow::TBasicWindow(BRect frame, const char* title, window_look look, window_feel feel,
                           uint32 flags, uint32 workspaces)
    : BWindow(frame, title, look, feel, flags, workspaces)
{
    // During construction this reaches TBasicWindow's own Init, not one in a derived class.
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
    // There is no current message when the function is called directly instead of from the message
    // loop; only then may the window really go. A close request that arrives as a message hides
    // the window, so that Appear can show it again.
    if (CurrentMessage() == nullptr)
        return true;
    // Hide calls nest: hiding a hidden window again would take a second Show to undo.
    if (!IsHidden())
        Hide();
    return false;
}

// Shows a hidden window; one that is already shown is activated instead.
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
    // Bounds start at 0, so bounds.right is the width. With a screen.right of 1023 and a
    // bounds.right of 299, an x of 900 would reach 1199, past 1018, and becomes 1023 - 299 - 5 =
    // 719.
    if (where.x + bounds.right > screen.right - kScreenMargin)
        where.x = screen.right - bounds.right - kScreenMargin;
    if (where.y + bounds.bottom > screen.bottom - kScreenMargin)
        where.y = screen.bottom - bounds.bottom - kScreenMargin;
    // Left and top are checked last so that they win: a window larger than the screen keeps its
    // top left corner visible and runs over at the right and bottom.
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
    // With the same 1023 and 299, x is 362. Nothing is clamped here, so a window larger than the
    // screen gets a negative position.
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
    // Zero means that no press is under way; MouseMoved and MouseUp then return at once. That is
    // why fMouseDownPoint needs no value here.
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
    // The buttons and the click count are not arguments and have to come from the message being
    // handled. Without one both stay 0, and the press calls no hook.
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
    // Keeps pointer events coming to this view until the button is released, even outside its
    // frame; otherwise the MouseUp that ends the press could be missed. Without history, old moves
    // are dropped when the view falls behind.
    SetMouseEventMask(B_POINTER_EVENTS, B_NO_POINTER_HISTORY);
}

void TBasicView::MouseMoved(BPoint where, uint32 /*transit*/, const BMessage* /*dragMessage*/)
{
    // Once a drag was reported, the rest of the moves of this press are ignored.
    if (fPressedButtons == 0 || fDragging)
        return;
    const float dx = where.x - fMouseDownPoint.x;
    const float dy = where.y - fMouseDownPoint.y;
    // Squares are compared, which saves a root. A move by 3 and 1 gives 10 and is not yet a drag;
    // 3 and 2 gives 13 and is.
    if (dx * dx + dy * dy <= kDragThresholdSquared)
        return;
    // Also tells MouseUp that this press is no click.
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
    // A double click reports both hooks in turn: its first release calls the single-click hook,
    // its second the double-click one. A single-click hook must therefore do nothing that a
    // following double click could not bear.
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

// --- TDialogWindow ---

TDialogWindow::TDialogWindow(BRect frame, const char* title, window_type type, uint32 flags,
                             uint32 workspaces)
    : TBasicWindow(frame, title, type, flags, workspaces)
{
    // The window owns the filter from here on and deletes it.
    AddCommonFilter(new TShortCutFilter(nullptr));
}

TDialogWindow::~TDialogWindow()
{
    delete fMessage;
}

// The base of the default case is BWindow, not TBasicWindow, so the language change has to be
// handled here as well.
void TDialogWindow::MessageReceived(BMessage* message)
{
    switch (message->what) {
    case B_KEY_DOWN:
        KeyDown(message);
        break;
    case B_LANGUAGE_CHANGED:
        LanguageChanged();
        break;
    default:
        BWindow::MessageReceived(message);
        break;
    }
}

void TDialogWindow::Show()
{
    // A window has no thread until its first Show, and its id is negative until then. A running
    // thread is raised before the window appears, a new one right after Show has started it.
    const bool running = Thread() >= 0;
    if (running)
        set_thread_priority(Thread(), kDialogShownPriority);
    BWindow::Show();
    // The first Show starts the thread.
    if (!running && Thread() >= 0)
        set_thread_priority(Thread(), kDialogShownPriority);
}

void TDialogWindow::Hide()
{
    BWindow::Hide();
    // A dialog that was not shown yet has no thread to lower.
    if (Thread() >= 0)
        set_thread_priority(Thread(), kDialogHiddenPriority);
}

void TDialogWindow::KeyDown(BMessage* message)
{
    // Only the first child is asked; if it is not a TDialogView, the key is dropped.
    TDialogView* view = dynamic_cast<TDialogView*>(ChildAt(0));
    if (view == nullptr)
        return;
    int32 rawChar = 0;
    int32 key = 0;
    message->FindInt32("raw_char", &rawChar);
    message->FindInt32("key", &key);
    view->ShortCutDown(rawChar, key);
}

// Takes ownership of message; the one held before is deleted. Null just clears it.
void TDialogWindow::SetMessage(BMessage* message)
{
    // Without this, setting the same message again would delete it and keep a dangling pointer.
    if (message == fMessage)
        return;
    delete fMessage;
    fMessage = message;
}

status_t TDialogWindow::Invoke(BMessage* message)
{
    // A message passed in takes precedence over the stored one. Sending does not give either away:
    // the argument stays the caller's, fMessage the dialog's.
    if (message == nullptr)
        message = fMessage;
    if (message == nullptr)
        return B_BAD_VALUE;
    // With an infinite timeout the call blocks while the target's message queue is full.
    return fTarget.SendMessage(message, static_cast<BHandler*>(nullptr), B_INFINITE_TIMEOUT);
}

// --- TDialogView ---

TDialogView::TDialogView(BRect frame, const char* name, uint32 resizingMode, uint32 flags)
    : TBasicView(frame, name, resizingMode, flags)
{
    SetViewColor(ui_color(B_PANEL_BACKGROUND_COLOR));
}

TDialogView::TDialogView(BMessage* archive) : TBasicView(archive) {}

TDialogView::~TDialogView() = default;

void TDialogView::ShortCutDown(int32 rawChar, int32 key) const
{
    if (rawChar == B_ENTER) {
        if (Window() == nullptr)
            return;
        // When the focus is on something other than a button, such as a text field, the cast gives
        // null and Enter goes to the default button.
        BButton* focus = dynamic_cast<BButton*>(Window()->CurrentFocus());
        click_button(focus != nullptr ? focus : Window()->DefaultButton());
        return;
    }
    ApplyShortCut(this, rawChar, key);
}

namespace
{

bool label_matches(const char* label, int32 rawChar)
{
    const char shortcut = short_cut_from_label(label != nullptr ? label : "");
    // 0 stands for a label without accelerator. Without that test a key message lacking raw_char,
    // which KeyDown passes on as 0, would match every such label. The cast to signed char makes
    // the comparison the same whether char is signed or not: byte 0xE9 becomes -23.
    return shortcut != 0 && static_cast<int32>(static_cast<signed char>(shortcut)) == rawChar;
}

// Activates child when its accelerator is rawChar; true when it did.
bool activate_by_shortcut(BView* child, int32 rawChar)
{
    if (BButton* button = dynamic_cast<BButton*>(child)) {
        if (!label_matches(button->Label(), rawChar))
            return false;
        click_button(button);
        return true;
    }
    if (BCheckBox* box = dynamic_cast<BCheckBox*>(child)) {
        if (!label_matches(box->Label(), rawChar))
            return false;
        box->MakeFocus(true);
        // SetValue changes the state and Invoke then sends the message, so the target finds the
        // new value, as after a mouse click.
        box->SetValue(box->Value() == B_CONTROL_OFF ? B_CONTROL_ON : B_CONTROL_OFF);
        box->Invoke();
        return true;
    }
    if (BMenuField* field = dynamic_cast<BMenuField*>(child)) {
        if (!label_matches(field->Label(), rawChar))
            return false;
        // Gets the focus only; the menu is not opened.
        field->MakeFocus(true);
        return true;
    }
    if (BRadioButton* radio = dynamic_cast<BRadioButton*>(child)) {
        if (!label_matches(radio->Label(), rawChar))
            return false;
        radio->MakeFocus(true);
        // Set on, not toggled: pressing the key again leaves the radio button on.
        radio->SetValue(B_CONTROL_ON);
        radio->Invoke();
        return true;
    }
    // Must stay after the button, check box and radio button cases. They are BControls too and
    // would otherwise get the focus without being activated.
    if (BControl* control = dynamic_cast<BControl*>(child)) {
        if (!label_matches(control->Label(), rawChar))
            return false;
        control->MakeFocus(true);
        return true;
    }
    return false;
}

} // namespace

// Searches depth first: a child is tried before its own children, and these before its next
// sibling. When two labels share an accelerator, the first in this order wins. B_ERROR means that
// nothing below view matched.
status_t TDialogView::ApplyShortCut(const BView* view, int32 rawChar, int32 key) const
{
    if (view == nullptr)
        return B_ERROR;
    for (int32 i = 0; i < view->CountChildren(); i++) {
        BView* child = view->ChildAt(i);
        if (activate_by_shortcut(child, rawChar))
            return B_OK;
        if (ApplyShortCut(child, rawChar, key) == B_OK)
            return B_OK;
    }
    return B_ERROR;
}

// Makes this view the target of every BControl at or below view. It reaches the children present
// at the time of the call, so controls added later keep their own target.
void TDialogView::SetTargetToThis(BView* view) const
{
    if (view == nullptr)
        return;
    if (BControl* control = dynamic_cast<BControl*>(view))
        control->SetTarget(this, nullptr);
    for (int32 i = 0; i < view->CountChildren(); i++)
        SetTargetToThis(view->ChildAt(i));
}
