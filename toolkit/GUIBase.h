// The bases of the program's windows and top-level views.
//
// TBasicWindow settles, for every window of the program, what the close box
// does (the window hides and lives on until the application quits), how a
// hidden window comes back (Appear), how a window is placed so that it stays
// on the screen, and that the language-changed notice becomes a call of
// LanguageChanged().
//
// TBasicView turns mouse presses into single and double clicks, presses and
// drags of the left or right button, and the language-changed notice into
// LanguageChanged(). The notice is sent to windows, not to views: a view that
// shows localised text installs a TLanguageChangedFilter aimed at itself when
// it is attached (see LanguageChangedFilter.h).
//
// TDialogWindow and TDialogView drive a dialog from the keyboard: Enter
// presses the focused button or else the default button, and a key pressed
// with Control (Alt on a PC keyboard), Escape or a function key reaches the
// dialog view's ShortCutDown, which activates the control whose label carries
// that accelerator letter. A dialog window's first child is its dialog view.
//
// The hooks run on the window's thread with the window locked.
#pragma once

#include <Messenger.h>
#include <Point.h>
#include <View.h>
#include <Window.h>

class TBasicWindow : public BWindow
{
public:
    TBasicWindow(BRect frame, const char* title, window_look look, window_feel feel, uint32 flags,
                 uint32 workspaces = B_CURRENT_WORKSPACE);
    TBasicWindow(BRect frame, const char* title, window_type type, uint32 flags,
                 uint32 workspaces = B_CURRENT_WORKSPACE);
    ~TBasicWindow() override;

    void MessageReceived(BMessage* message) override;
    // Asked from the window's own loop (the close box), hides the window and
    // answers false; asked directly, with no message being handled (the
    // application quitting), answers true.
    bool QuitRequested() override;
    // Shows the window when it is hidden, else brings it to the front.
    virtual void Appear();
    // Called when the user-interface language has changed; does nothing here.
    virtual void LanguageChanged();

    // Moves the window to where, held 5 pixels inside the right and bottom
    // screen edges and then to x, y >= 0 (a window larger than the screen
    // shows its left and top edges); returns the point used.
    BPoint IntelligentMoveTo(BPoint where);
    // Moves the window to the middle of the screen; returns the point used.
    BPoint IntelligentCentering();

private:
    void Init();
};

class TBasicView : public BView
{
public:
    TBasicView(BRect frame, const char* name, uint32 resizingMode, uint32 flags);
    TBasicView(BMessage* archive);
    ~TBasicView() override;

    void MessageReceived(BMessage* message) override;
    void MouseDown(BPoint where) override;
    void MouseUp(BPoint where) override;
    void MouseMoved(BPoint where, uint32 transit, const BMessage* dragMessage) override;

    // Called when the user-interface language has changed; does nothing here.
    virtual void LanguageChanged();

    // Gesture hooks, in view coordinates; they do nothing here. Button 1 is
    // the left button, 2 the right one; other buttons (and both together) are
    // tracked but fire no hook. Clicks count in threes: the first press of a
    // series fires the down hook and, released, the single-click hook; the
    // second fires only the double-click hook when released; the third fires
    // nothing, the fourth counts as a first again. A press that moves more
    // than sqrt(10) pixels from where it started fires the drag hook once and
    // no click hook.
    virtual void MouseClickLeftDouble(BPoint where);
    virtual void MouseClickLeftSingle(BPoint where);
    virtual void MouseClickRightDouble(BPoint where);
    virtual void MouseClickRightSingle(BPoint where);
    virtual void MouseDownLeft(BPoint where);
    virtual void MouseDownRight(BPoint where);
    virtual void MouseDragLeft(BPoint where);
    virtual void MouseDragRight(BPoint where);

private:
    void Init();

    bool fDragging;
    int32 fPressedButtons; // 0: no press in progress
    int32 fClickCount;
    BPoint fMouseDownPoint;
};

// The thread priorities of a dialog while it is shown and while it is hidden.
inline constexpr int32 kDialogShownPriority = 15;
inline constexpr int32 kDialogHiddenPriority = 5;

class TDialogWindow : public TBasicWindow
{
public:
    // Adds a TShortCutFilter aimed at the window itself.
    TDialogWindow(BRect frame, const char* title, window_type type, uint32 flags,
                  uint32 workspaces = B_CURRENT_WORKSPACE);
    ~TDialogWindow() override;

    // Key-down messages (sent here by the filter) go to KeyDown.
    void MessageReceived(BMessage* message) override;
    // Raise the window's thread to the display priority before showing, and
    // lower it after hiding.
    void Show() override;
    void Hide() override;
    // Hands the key to the dialog view (the first child) when there is one.
    virtual void KeyDown(BMessage* message);

    // Where Invoke sends, and where the dialog's owner wants its notices.
    BMessenger Target() const { return fTarget; }
    void SetTarget(const BMessenger& target) { fTarget = target; }
    // The stored message stays the window's; SetMessage takes ownership and
    // deletes the one before.
    BMessage* Message() const { return fMessage; }
    void SetMessage(BMessage* message);
    // Sends message, or the stored one when null, to the target; the send's
    // status (B_BAD_VALUE with neither).
    status_t Invoke(BMessage* message = nullptr);

private:
    BMessenger fTarget;
    BMessage* fMessage = nullptr;
};

class TDialogView : public TBasicView
{
public:
    // Panel-coloured.
    TDialogView(BRect frame, const char* name, uint32 resizingMode, uint32 flags);
    // Keeps the archived colour.
    explicit TDialogView(BMessage* archive);
    ~TDialogView() override;

    // Enter (10) presses the focused button, else the window's default
    // button; any other key goes to ApplyShortCut over this view's tree.
    // Dialogs override it to give Escape and the function keys a meaning.
    virtual void ShortCutDown(int32 rawChar, int32 key) const;

    // Walks the children of view depth first, in child order, and activates
    // the first control whose label's accelerator is rawChar: a button is
    // clicked, a check box toggled and invoked, a radio button switched on
    // and invoked, a menu field or any other control given the focus. B_OK
    // when one was activated, B_ERROR when none matched.
    status_t ApplyShortCut(const BView* view, int32 rawChar, int32 key) const;
    // Makes this view the target of view, when it is a control, and of every
    // control below it.
    void SetTargetToThis(BView* view) const;
};
