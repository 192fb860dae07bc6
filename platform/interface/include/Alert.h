// A modal message window with an icon, a text and up to three buttons.
//
// Go() shows the alert and blocks the calling thread until a button is
// pressed, then the alert deletes itself and Go() returns the button's index
// (0 for the first). Other windows keep running meanwhile; when Go() is called
// on a window's thread, that window keeps drawing (its other messages wait
// until Go() returns). Go(invoker) does not block: the invoker's message, with
// "which" (int32) added, is sent when a button is pressed.
//
// The buttons stand in a row at the bottom right, the first leftmost; the last
// is the default button (Enter presses it). A button's shortcut is a key that
// presses it, typed alone or with Alt (Escape included); letters match either
// case.
//
// Closed by the user (the window manager's close box: B_QUIT_REQUESTED
// posted to the alert), it answers as the button whose shortcut is Escape
// would, else as the first button (never the last, which callers give the
// action). Quit or deleted unanswered (with the
// application, say), or given up because the program is asked to end by a
// signal, it answers -1.
#pragma once

#include <InterfaceDefs.h>

#include <memory>
#include <string>
#include <vector>

#include <Window.h>

class BButton;
class BInvoker;

enum alert_type {
    B_EMPTY_ALERT = 0,
    B_INFO_ALERT,
    B_IDEA_ALERT,
    B_WARNING_ALERT,
    B_STOP_ALERT,
};

enum button_spacing {
    B_EVEN_SPACING = 0,
    B_OFFSET_SPACING, // the first button stands apart at the left
};

class BAlert : public BWindow
{
public:
    // Null labels after the first mean fewer buttons.
    BAlert(const char* title, const char* text, const char* button0, const char* button1 = nullptr,
           const char* button2 = nullptr, button_width widthStyle = B_WIDTH_AS_USUAL,
           alert_type type = B_INFO_ALERT);
    BAlert(const char* title, const char* text, const char* button0, const char* button1,
           const char* button2, button_width widthStyle, button_spacing spacing,
           alert_type type = B_INFO_ALERT);
    ~BAlert() override;

    // key 0 removes the shortcut.
    void SetShortcut(int32 index, char key);
    char Shortcut(int32 index) const;

    // Returns the index of the pressed button, or -1 when the alert could not
    // be shown. The alert is gone when it returns.
    int32 Go();
    // Takes no ownership of the invoker, which must outlive the alert.
    status_t Go(BInvoker* invoker);

    BButton* ButtonAt(int32 index) const;
    int32 CountButtons() const { return static_cast<int32>(fButtons.size()); }
    alert_type Type() const { return fType; }
    const char* Text() const { return fText.c_str(); }

    void MessageReceived(BMessage* message) override;
    void DispatchMessage(BMessage* message, BHandler* target) override;

private:
    struct Waiter;
    class AlertView;

    void Build(const char* const labels[3], button_width widthStyle, button_spacing spacing);
    void Pressed(int32 index);
    // Gives the answer once (-1: none); false when it was already given.
    bool Answer(int32 index);
    int32 CloseAnswer() const;

    std::string fText;
    alert_type fType;
    std::vector<BButton*> fButtons;
    char fShortcuts[3] = {0, 0, 0};
    std::shared_ptr<Waiter> fWaiter;
    BInvoker* fInvoker = nullptr;
    bool fAnswered = false;
};
