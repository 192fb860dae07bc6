#include "app/MorvalenApp.h"

#include <cmath>
#include <cstdio>

#include <sys/stat.h>

#include <AppDefs.h>
#include <FilePanel.h>
#include <Font.h>
#include <Locale.h>
#include <Message.h>
#include <Messenger.h>
#include <Screen.h>
#include <String.h>
#include <Window.h>

#include "app/Comment.h"
#include "app/Common.h"
#include "app/Image.h"
#include "app/MorvalenView.h"
#include "app/MorvalenWindow.h"
#include "app/OpeningAhead.h"
#include "app/ProgramIcon.h"
#include "app/VPMorvalenView.h"
#include "dialogs/PrefsWindow.h"
#include "dialogs/PropertyWindow.h"
#include "toolkit/VELTRAAbout.h"
#include "toolkit/AppPrivacy.h"
#include "toolkit/MiscUtils.h"
#include "toolkit/StringUtils.h"
#include "toolkit/VELTRAIAPs.h"

namespace
{

// How long the Open command waits for the main window to learn which folder
// the panel starts in.
constexpr bigtime_t kPanelFolderLockTimeout = 200000;

// How long the main window waits, before it shows, for the image decoded
// ahead to learn its size.
constexpr bigtime_t kFirstImageWait = 10000;

std::string product_text(const char* key)
{
    BString text = be_locale->GetString(key);
    text.ReplaceAll("%AppName%", be_locale->GetString(gAppNameE));
    return text.String();
}

// A one-button warning about something the user must know of; a hint key
// adds a second line.
void show_warning(const char* key, const char* hintKey = nullptr)
{
    const std::string format = acc_key_format();
    const std::string title = product_text("* %AppName% *");
    const std::string button =
        merge_accelerator_key(format, "U", be_locale->GetString("Understand"));
    std::string text = be_locale->GetString(key);
    if (hintKey != nullptr)
        text = text + "\n" + be_locale->GetString(hintKey);
    show_alert(title.c_str(), text.c_str(), button.c_str(), nullptr, nullptr, -1, B_WARNING_ALERT);
}

bool is_finite(BRect r)
{
    return std::isfinite(r.left) && std::isfinite(r.top) && std::isfinite(r.right) &&
           std::isfinite(r.bottom);
}

} // namespace

BRect usable_main_window_frame(BRect stored, BRect screen)
{
    // A frame larger than the screen in either direction was not left by
    // this program's window (which leaves full screen before it records its
    // frame); it would only ask for a framebuffer larger than any screen.
    if (is_finite(stored) && stored.IsValid() && stored.Intersects(screen) &&
        stored.Width() <= screen.Width() && stored.Height() <= screen.Height())
        return stored;
    return TExitStates().fWindowFrame;
}

status_t forward_to_window(BMessage* message, BWindow* window)
{
    if (window == nullptr)
        return B_BAD_VALUE;
    return BMessenger(window).SendMessage(message);
}

TMorvalenApp::TMorvalenApp() : BApplication(gAppSignature)
{
    set_program_icon();
    // The frame it had at quit, on whichever monitor it was.
    BRect frame = usable_main_window_frame(gExitStates.fWindowFrame, BScreen().Frame());
    for (BScreen other; other.SetToNext() == B_OK;) {
        if (frame == TExitStates().fWindowFrame)
            frame = usable_main_window_frame(gExitStates.fWindowFrame, other.Frame());
    }
    fMainWindow = new TMorvalenWindow(frame);
    // When the first image is decoded by now, or in a moment, the window
    // comes up at the frame it will have for it, rather than at the stored
    // frame to change a moment later.
    BRect imageBounds;
    if (TOpeningAhead::FirstImageBounds(kFirstImageWait, &imageBounds) && fMainWindow->Lock()) {
        fMainWindow->Viewer()->FitWindowAhead(imageBounds);
        fMainWindow->Unlock();
    }
    fMainWindow->Show();
}

TMorvalenApp::~TMorvalenApp()
{
    delete fOpenPanel;
}

void TMorvalenApp::MessageReceived(BMessage* message)
{
    switch (message->what) {
    case kMsgOpenPanel:
        MenuOpenClicked();
        break;
    case kMsgShowHelp:
        MItemHelpClicked();
        break;
    case kMsgShowImageInfo:
        MItemShowImageInfoClicked();
        break;
    case kMsgShowCommonPrefs:
        MItemVELTRACommonPrefsClicked();
        break;
    case kMsgShowPrefs:
        MItemPrefsClicked();
        break;
    case B_CANCEL:
        OpenPanelClosed(message);
        break;
    case kMsgIAPChanged:
        IAPChanged(message);
        break;
    case B_SIMPLE_DATA:
        // Dropped on a window that does not take files (a dialog): the
        // viewer opens them, as when they are dropped on it.
        forward_to_window(message, fMainWindow);
        break;
    default:
        if (const pref_notice* notice = find_pref_notice(message->what)) {
            PrefChanged(message, *notice);
            break;
        }
        BApplication::MessageReceived(message);
        break;
    }
}

void TMorvalenApp::RefsReceived(BMessage* message)
{
    forward_to_window(message, fMainWindow);
}

void TMorvalenApp::PrefChanged(BMessage* message, const pref_notice& notice)
{
    if (notice.reach & kPrefReachMainWindow)
        forward_to_window(message, fMainWindow);
    if (notice.reach & kPrefReachPrefsDialog)
        RelayToPrefsWindow(message);
}

void TMorvalenApp::RelayToPrefsWindow(BMessage* message)
{
    // The dialog may itself be waiting for room in this application's queue
    // (it sends its notices without a time limit): waiting here for room in
    // its queue could hold both for ever, so a full queue drops the relay.
    if (fPrefsWindow != nullptr && fPrefsWindow->InitCheck() == B_OK)
        BMessenger(fPrefsWindow).SendMessage(message, static_cast<BHandler*>(nullptr), 0);
}

void TMorvalenApp::IAPChanged(BMessage* message)
{
    // A notice from another of the maker's applications is applied like one
    // of our own: the item decides whether it writes the shared file.
    gIAPs.SetValue(*message);
    forward_to_window(message, fMainWindow);
    RelayToPrefsWindow(message);
}

bool TMorvalenApp::QuitRequested()
{
    if (fMainWindow == nullptr || !fMainWindow->Lock())
        return true;
    const bool agreed = fMainWindow->QuitRequested();
    fMainWindow->Unlock();
    return agreed;
}

void TMorvalenApp::Quit()
{
    if (fAboutWindow != nullptr && fAboutWindow->Lock())
        fAboutWindow->Quit();
    fAboutWindow = nullptr;
    if (fMainWindow != nullptr && fMainWindow->Lock()) {
        fMainWindow->Hide();
        fMainWindow->Quit(); // records the frame in gExitStates
    }
    fMainWindow = nullptr;
    BApplication::Quit();
}

// #pragma mark - the Open panel

void TMorvalenApp::MenuOpenClicked()
{
    if (fOpenPanel == nullptr) {
        BMessenger target(this);
        fOpenPanel = new BFilePanel(B_OPEN_PANEL, &target, nullptr,
                                    B_FILE_NODE | B_SYMLINK_NODE | B_DIRECTORY_NODE, true, nullptr,
                                    nullptr, false, true);
        SetOpenPanelLabels();
    } else {
        set_file_panel_priority(fOpenPanel, kOpenPanelShownPriority);
    }
    // The panel shows the folder of the image on display, where the next
    // file is most likely to be. A main window busy elsewhere (asking a
    // question, say) is not waited for: the panel keeps its folder.
    std::string folder;
    if (fMainWindow != nullptr && fMainWindow->LockWithTimeout(kPanelFolderLockTimeout) == B_OK) {
        if (const TImage* image = fMainWindow->CurrentImage())
            folder = extract_file_folder_path_kernel(image->FileName(), 0);
        fMainWindow->Unlock();
    }
    if (!folder.empty())
        fOpenPanel->SetPanelDirectory(folder.c_str());
    fOpenPanel->Show();
}

void TMorvalenApp::SetOpenPanelLabels()
{
    if (fOpenPanel == nullptr || fOpenPanel->Window() == nullptr)
        return;
    const std::string title = product_text("%AppName%: Open");
    if (fOpenPanel->Window()->Lock()) {
        fOpenPanel->Window()->SetTitle(title.c_str());
        fOpenPanel->Window()->Unlock();
    }
}

void TMorvalenApp::OpenPanelClosed(BMessage* message)
{
    void* source = nullptr;
    if (message->FindPointer("source", &source) != B_OK || source == nullptr)
        return;
    // Only our own panel's thread is touched, whatever the pointer says.
    if (source == fOpenPanel)
        set_file_panel_priority(fOpenPanel, kOpenPanelHiddenPriority);
}

// #pragma mark - the dialogs

BRect TMorvalenApp::DialogFrame() const
{
    BRect frame(50, 70, 350, 300);
    if (fMainWindow != nullptr && fMainWindow->Lock()) {
        frame = fMainWindow->Frame();
        fMainWindow->Unlock();
        frame.top += kDialogOffset;
    }
    return frame;
}

void TMorvalenApp::MItemPrefsClicked()
{
    if (fPrefsWindow == nullptr) {
        const BRect frame = DialogFrame();
        fPrefsWindow = new TPrefsWindow(frame);
        if (fPrefsWindow->InitCheck() == B_OK) {
            fPrefsWindow->IntelligentMoveTo(frame.LeftTop());
            fPrefsWindow->SetTarget(BMessenger(this));
        }
    }
    if (fPrefsWindow->InitCheck() != B_OK) {
        show_warning("@Err_Cannot_Show_Prefs_Win@", "@Hint_Excutable_Maybe_Broken@");
        return;
    }
    if (fPrefsWindow->Lock()) {
        fPrefsWindow->Appear();
        fPrefsWindow->Unlock();
    }
}

void TMorvalenApp::AboutRequested()
{
    if (fAboutWindow == nullptr) {
        const BRect frame = DialogFrame();
        fAboutWindow = new TVELTRAAboutWindow(frame, nullptr);
        fAboutWindow->IntelligentMoveTo(frame.LeftTop());
        fAboutWindow->SetAppInfo(gAppNameE, gAppVer, gCright);
    }
    if (fAboutWindow->Lock()) {
        fAboutWindow->Appear();
        fAboutWindow->Unlock();
    }
}

void TMorvalenApp::MItemShowImageInfoClicked()
{
    const BRect frame = DialogFrame();
    TPropertyWindow* window = nullptr;
    bool noImage = true;
    // The dialog copies what it shows while the viewer holds still.
    if (fMainWindow != nullptr && fMainWindow->Lock()) {
        if (const TImage* image = fMainWindow->CurrentImage()) {
            noImage = false;
            window = new TPropertyWindow(frame, image);
        }
        fMainWindow->Unlock();
    }
    if (noImage) {
        show_warning("@Err_No_Image_Is_Displayed@");
        return;
    }
    if (window->InitCheck() != B_OK) {
        delete window;
        show_warning("@Err_Cannot_Show_Image_Info_Win@", "@Hint_Excutable_Maybe_Broken@");
        return;
    }
    window->IntelligentMoveTo(frame.LeftTop());
    window->Appear();
}

void TMorvalenApp::MItemVELTRACommonPrefsClicked()
{
    gIAPs.ShowWindow(DialogFrame());
}

// #pragma mark - help

void TMorvalenApp::MItemHelpClicked()
{
    const std::string path = gAppPrivacy.ExePath() + be_locale->GetString("ReadMe_Eng.txt");
    if (show_help(path.c_str()) != B_OK)
        show_warning("@Err_Cannot_Show_Help@");
}

// #pragma mark - main

int morvalen_main(int argc, char** argv)
{
    // The entry opened first is listed and its image decoded while the
    // display comes up; the viewer takes the result when it opens it.
    for (int i = 1; i < argc; i++) {
        struct stat st;
        if (argv[i] != nullptr && stat(argv[i], &st) == 0) {
            TOpeningAhead::Start(argv[i]);
            break;
        }
    }
    // The fonts of the main window's menus and status texts are read while
    // the display comes up (the settings wait for it: the chord that resets
    // them is read from the keyboard).
    const BFont statusFont = TStatusView::TextFont();
    const BFont* fonts[] = {be_plain_font, be_bold_font, &statusFont};
    const std::shared_future<void> menuFontsRead = prepare_fonts(fonts, 3);
    gAppPrivacy.AnalyzeExePath(argc > 0 ? argv[0] : nullptr);
    gExitStates.LoadFromFile();
    gPrefs.LoadFromFile();
    // The comment's font is known now; it is needed once the image is shown.
    const BFont commentFont = TComment::PreferredFont();
    const BFont* commentFonts[] = {&commentFont};
    const std::shared_future<void> commentFontRead = prepare_fonts(commentFonts, 1);
    // The readers end before the program does: the text libraries free
    // their own tables as the process ends, under a reader still at work.
    auto await_font_readers = [&] {
        menuFontsRead.wait();
        commentFontRead.wait();
    };
    gIAPs.SetAppSignatureRef(gAppSignature);
    gIAPs.AddItem(new TIAPItemAccKeyFormat);
    gIAPs.AddItem(new TIAPItemFlatToolBar);

    // Without a screen the viewer would run where nobody can see or quit it.
    if (!BScreen().IsValid()) {
        fprintf(stderr, "morvalen: no display to show windows on (is DISPLAY set?)\n");
        TOpeningAhead::Discard();
        await_font_readers();
        return 1;
    }

    BApplication::SetArguments(argc, argv);
    TMorvalenApp* app = new TMorvalenApp;
    app->Run();
    delete app;
    TOpeningAhead::Discard();
    await_font_readers();

    gExitStates.SaveToFile();
    return 0;
}
