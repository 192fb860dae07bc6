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
// The hooks run on the window's thread with the window locked.
#pragma once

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
