// TMorvalenApp: the application object, and morvalen_main, the program's
// start-up and shutdown.
//
// The application owns the main window and the Open panel. It handles the
// menu commands aimed at it (Open, Help), forwards opened files and the
// preference notices to the main window, applies the maker's shared
// preference notices ('_Sic') to gIAPs before forwarding them, and quits when
// the main window agrees.
//
// Everything here runs on the application's thread (the main thread).
#pragma once

#include <Application.h>
#include <Rect.h>

class BFilePanel;
class BMessage;
class BWindow;
class TMorvalenWindow;
class TPrefsWindow;
class TVELTRAAboutWindow;
struct pref_notice;

// The Open panel's thread priority while it is shown and while it is hidden.
inline constexpr int32 kOpenPanelShownPriority = 15;
inline constexpr int32 kOpenPanelHiddenPriority = 5;

// How far below the main window's top the dialogs open.
inline constexpr float kDialogOffset = 20;

class TMorvalenApp : public BApplication
{
public:
    // Creates the main window at the frame of gExitStates and shows it.
    TMorvalenApp();
    ~TMorvalenApp() override;

    void MessageReceived(BMessage* message) override;
    // Hides and quits the main window, then ends the application.
    void Quit() override;
    // What the main window answers.
    bool QuitRequested() override;
    // Passes the message unchanged to the main window.
    void RefsReceived(BMessage* message) override;

    // Shows the About box, made on the first request.
    void AboutRequested() override;
    // Shows a new information dialog for the image on show, or an alert.
    void MItemShowImageInfoClicked();
    // Shows the common-preferences window of the maker's applications, or
    // brings it to the front wherever it runs.
    void MItemVELTRACommonPrefsClicked();
    // Shows the preferences dialog, made on the first request; an alert when
    // it cannot be built (at every request).
    void MItemPrefsClicked();

    void MenuOpenClicked();
    void SetOpenPanelLabels();
    void MItemHelpClicked();

    TMorvalenWindow* MainWindow() const { return fMainWindow; }
    BFilePanel* OpenPanel() const { return fOpenPanel; }
    TVELTRAAboutWindow* AboutWindow() const { return fAboutWindow; }
    TPrefsWindow* PrefsWindow() const { return fPrefsWindow; }

private:
    void OpenPanelClosed(BMessage* message);
    void IAPChanged(BMessage* message);
    // Forwards a preference notice where its row of PREF_NOTICES says.
    void PrefChanged(BMessage* message, const pref_notice& notice);
    void RelayToPrefsWindow(BMessage* message);

    // The rectangle dialogs are made with: the main window's frame with its
    // top 20 pixels lower; its top-left corner is where they are placed.
    BRect DialogFrame() const;

    BFilePanel* fOpenPanel = nullptr;
    TMorvalenWindow* fMainWindow = nullptr;
    TPrefsWindow* fPrefsWindow = nullptr;
    TVELTRAAboutWindow* fAboutWindow = nullptr;
};

// The frame the main window is made with: the stored frame, unless it cannot
// be shown (a coordinate that is not a finite number, an empty rectangle, or
// no part of it on the screen), in which case the default frame.
BRect usable_main_window_frame(BRect stored, BRect screen);

// Sends a copy of message to the window; nothing when the window is null.
status_t forward_to_window(BMessage* message, BWindow* window);

// The program: analyses its path, loads the exit states and the preferences,
// sets up the shared preference items, runs the application with the given
// arguments (whose documents arrive as B_REFS_RECEIVED) and saves the exit
// states when it has quit. Returns the exit status (0).
int morvalen_main(int argc, char** argv);
