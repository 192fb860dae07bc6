// TMorvalenWindow: the main window, a menu bar across the top and the viewer
// filling the rest.
//
// The window builds the menu tree (File, View, Tool, Help) with labels in the
// shared accelerator format, keeps the marks of the display options and of
// "Enable Comment" in step with gPrefs, passes the preference notices and the
// opened files on to the viewer, owns the recent-files list that fills the
// "Open..." submenu, rebuilds its menus when the language or the accelerator
// format changes, and records its frame in gExitStates when it quits.
//
// Receivers: the File menu's items (Quit, Delete All MRUFs, the recent files)
// come to the window; the View menu's go to the viewer; the Open item, the
// Tool and Help menus go to the application.
//
// Everything runs on the window's thread with the window locked. The menu
// pointers below are valid only until the next rebuild.
#pragma once

#include <string>

#include <Rect.h>
#include <SupportDefs.h>

#include "app/Common.h"
#include "toolkit/GUIBase.h"
#include "toolkit/MRUF.h"

class BMenu;
class BMenuBar;
class BMenuItem;
class BMessage;
class TImage;
class TMorvalenView;

// Menu commands for the application and the window.
inline constexpr uint32 kMsgOpenPanel = '_opn';
inline constexpr uint32 kMsgShowHelp = '_hlp';
inline constexpr uint32 kMsgShowPrefs = '_prf';
inline constexpr uint32 kMsgShowImageInfo = 'simi';
inline constexpr uint32 kMsgShowCommonPrefs = '_Ssp';
inline constexpr uint32 kMsgDeleteAllMRUFs = '_dam';

inline constexpr char kMRUFFileName[] = "Morvalen_MRUFs.arc";
inline constexpr int32 kMainWindowMRUFs = 10;
// The narrowest the main window gets when its menu bar is narrower still.
inline constexpr float kMinWidth = 70;

class TMorvalenWindow : public TBasicWindow
{
public:
    // frame: the window's frame on the screen. The window is made hidden.
    explicit TMorvalenWindow(BRect frame);
    ~TMorvalenWindow() override;

    void MessageReceived(BMessage* message) override;
    // Records the frame (as a window, not full screen) in gExitStates.
    void Quit() override;
    // Asks the application to quit, then answers as TBasicWindow does: from
    // the window's own loop it hides and refuses, asked directly it agrees.
    bool QuitRequested() override;
    // Rebuilds every menu with the texts of the new language.
    void LanguageChanged() override;

    // The smallest width is the menu bar's whole width, and at least
    // kMinWidth; called whenever the menus are built.
    void FitSizeLimitsToMenuBar();
    void CreateMenu();
    void DestroyMenu();
    void UpdateDisplayOptionCompos();
    void UpdateEnableCommentCompos();
    void PrefDisplayOptionChanged() { UpdateDisplayOptionCompos(); }
    void PrefEnableCommentChanged() { UpdateEnableCommentCompos(); }
    void IAPChanged(BMessage* message);
    // Stretches the menu bar over the window's width.
    void RefsReceived();
    // The image the viewer shows, or null.
    const TImage* CurrentImage() const;

    // The recent files.
    void GenerateMenuMRUF();
    void MItemDelAllMRUFClicked();
    void AddHistoryRqtd(BMessage* message);
    void RemoveHistoryRqtd(BMessage* message);

    TMorvalenView* Viewer() const { return fViewer; }
    BMenuBar* MenuBar() const { return fMenuBar; }
    BMenu* MRUFMenu() const { return fMRUFMenu; }
    const TMRUF& MRUF() const { return fMRUF; }

private:
    // The current shared accelerator format.
    static std::string AccFormat();

    BMenu* fMRUFMenu = nullptr;
    BMenuBar* fMenuBar = nullptr;
    BMenuItem* fDispOptItems[kDispOptCount] = {};
    BMenuItem* fEnableCommentItem = nullptr;
    TMRUF fMRUF;
    TMorvalenView* fViewer = nullptr;
};
