// The common-preferences window: one window for all the maker's running
// applications, shown by the process that asked for it first.
//
// That process's window runs a port thread (TIAPPortManager) that owns the
// kernel port "VELTRAIAPPort"; every application (the owner included) finds
// the port by name and writes its requests there as flattened messages:
// 'iawr' (show or bring to the front), 'iacr' (add the configuration
// components of the sender's items) and '_QRQ' (close, as the close box
// does). The window shows one component per item name, from whichever
// application offered it first, and keeps three descriptions per item:
// committed (entry 0), current (entry 1) and default (entry 2).
//
// A component description is the deep archive of an item's configuration
// view with the item's change-notice fields added, so it is also a change
// notice: every change is broadcast to every running application at once.
//
// Requests come from other processes and are not trusted: the port thread
// drops requests larger than kMaxIAPRequestSize and messages it cannot read,
// and the window builds a component only from the kit's own view and control
// classes (a fixed list), with bounded nesting, count and size; any other
// component is skipped.
#pragma once

#include <atomic>
#include <string>

#include <Message.h>
#include <Messenger.h>
#include <OS.h>

#include "toolkit/GUIBase.h"
#include "toolkit/Thread.h"
#include "toolkit/VELTRAIAPs.h"

class BButton;
class BMenuField;

inline constexpr char kIAPPortName[] = "VELTRAIAPPort";
inline constexpr int32 kIAPPortCapacity = 100;
// TIAPPortManager::Port() before the port exists, and after creating it
// failed.
inline constexpr port_id kIAPPortNone = -400;
inline constexpr port_id kIAPPortFailed = -500;

// Requests written to the port.
inline constexpr uint32 kMsgIAPActivateWindow = 'iawr';
inline constexpr uint32 kMsgIAPAddComponents = 'iacr';
// The window's buttons.
inline constexpr uint32 kMsgIAPDefaults = '_dfl';
inline constexpr uint32 kMsgIAPCancel = '_cnc';
inline constexpr uint32 kMsgIAPOK = 0x005F6F6B; // a zero byte and "_ok"

// The largest request the port thread reads; a larger one is dropped unread.
// Two components are a few kilobytes.
inline constexpr ssize_t kMaxIAPRequestSize = 256 * 1024;
// How long a writer waits for room on a full port before it gives up.
inline constexpr bigtime_t kIAPWriteTimeout = 2000000;
// Bounds of one component: views in it, levels of nesting, its size.
inline constexpr int32 kMaxIAPComponentViews = 16;
inline constexpr int32 kMaxIAPComponentDepth = 4;
inline constexpr float kMaxIAPComponentWidth = 1000;
inline constexpr float kMaxIAPComponentHeight = 300;
// The most components one window shows.
inline constexpr int32 kMaxIAPComponents = 32;

// True when the archive may be made into a component: every view in it is
// of one of the kit's own view and control classes, there are at most
// kMaxIAPComponentViews of them, nested at most kMaxIAPComponentDepth deep,
// and the top view's frame is within the component size bounds.
bool is_acceptable_component(const BMessage& description);

// The port thread: creates the port, then reads request after request and
// sends each to the target (the window's view). Deleting the object ends the
// thread, which deletes the port.
class TIAPPortManager : public TThread
{
public:
    // Created suspended; Resume() starts it.
    explicit TIAPPortManager(const BMessenger& target);
    ~TIAPPortManager() override;

    int32 Execute() override;

    // Wakes the thread if it waits for a request (a zero-byte write). B_OK.
    status_t PreventBlocking() const;
    // The port, kIAPPortNone until it exists, kIAPPortFailed when it could
    // not be made. Read from any thread.
    port_id Port() const { return fPort.load(); }

private:
    std::atomic<port_id> fPort{kIAPPortNone};
    BMessenger fTarget;
};

class TIAPView : public TDialogView
{
public:
    explicit TIAPView(BRect frame);
    ~TIAPView() override;

    void MessageReceived(BMessage* message) override;
    void AttachedToWindow() override;
    void LanguageChanged() override;
    // Escape presses Cancel; the other keys follow the dialog rules.
    void ShortCutDown(int32 rawChar, int32 key) const override;

    // Makes a component from the description at (10, y) and adds it; null
    // when the description makes no view.
    BView* AddComponent(BMessage description, float y);
    // Rebuilds every shown component from entry index of its values, makes
    // that entry the current value and broadcasts it.
    void SetComponents(int32 index);
    void SetViewLabels();
    void IAPAddComponentsRqtd(BMessage* message);
    void IAPControlChanged(BMessage* message);
    void IAPActivateWindowRqtd();
    void ButtonOKClicked();
    void ButtonCancelClicked();
    void ButtonDefaultsClicked();
    // Broadcasts the notice to every running application, this one included.
    void SendMessage(BMessage* message);

    // The values of an item shown (committed, current, default), for tests
    // and the window; B_ERROR when the item is not shown.
    status_t GetValues(const char* name, int32 index, BMessage* value) const;
    const TInterAppPrefs& OwnStore() const { return fOwnStore; }

private:
    BView* FindComponent(const char* name) const;
    void RestoreMenu(BMenuField* field, const BMessage& description);
    void SetValueEntry(const char* name, int32 index, const BMessage& value);

    BButton* fButtonCancel = nullptr;
    BButton* fButtonDefaults = nullptr;
    BButton* fButtonOK = nullptr;
    BMessage fValues;
    BView* fButtonContainer = nullptr;
    BView* fLastComponent = nullptr;
    TInterAppPrefs fOwnStore;
};

class TIAPWindow : public TDialogWindow
{
public:
    explicit TIAPWindow(BRect frame);
    // Ends the port thread, which deletes the port.
    ~TIAPWindow() override;

    // From the window's own loop (close box, '_QRQ'): hides the window and
    // goes back to the committed values; the window lives on. Asked
    // directly (the application quitting): agrees.
    bool QuitRequested() override;
    // The first call starts the port thread.
    void Show() override;
    void LanguageChanged() override;

    void SetWindowTitle();
    port_id Port() const;
    TIAPView* View() const { return fView; }

private:
    TIAPPortManager* fPortThread = nullptr;
    TIAPView* fView = nullptr;
};
