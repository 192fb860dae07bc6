/*
 * Builds the main window, a menu bar above the image viewer, and passes messages between the
 * menus, the viewer, the application and the recent-files list. Menu commands go straight to their
 * targets, while preference notices and opened files arrive at the window, which updates its own
 * marks or bar first and then posts them on to the viewer. The viewer answers an opening by
 * posting a history request back, which changes the list, its submenu and its file on disk
 * together. Menus are never edited for a new language or accelerator format but destroyed and
 * built anew, so CreateMenu has to follow each DestroyMenu.
 */
#include "app/MorvalenWindow.h"

#include <algorithm>
#include <cmath>

#include <AppDefs.h>
#include <Application.h>
#include <Entry.h>
#include <EntryRef.h>
#include <Locale.h>
#include <Menu.h>
#include <MenuBar.h>
#include <MenuItem.h>
#include <Message.h>
#include <Path.h>
#include <String.h>

#include "app/Common.h"
#include "app/MorvalenView.h"
#include "app/VPMorvalenWindow.h"
#include "toolkit/MiscUtils.h"
#include "toolkit/VELTRAIAPs.h"
#include "toolkit/VELTRAUtils.h"

namespace
{

// One entry of a menu: its text key, accelerator letter, shortcut (with
// Command) and message code. A null key stands for a separator.
struct MenuEntry {
    const char* key;
    const char* letter;
    // Zero gives the item no shortcut; the accelerator letter in its label still applies.
    char shortcut;
    uint32 what;
};

constexpr MenuEntry kNavigationEntries[] = {
    {"First Image [Home]", "F", 'F', kMsgDisplayFirstImage},
    {"Previous Image [Backspace]", "P", 0, kMsgDisplayPrevImage},
    {"Next Image [Space]", "N", 0, kMsgDisplayNextImage},
    {"Last Image [End]", "L", 'L', kMsgDisplayLastImage},
    {nullptr, nullptr, 0, 0},
    {"Full Screen [Enter]", "U", 0, kMsgFullScreen},
    {nullptr, nullptr, 0, 0},
};

constexpr MenuEntry kToolEntries[] = {
    {"Show Image Information...", "I", 'I', kMsgShowImageInfo},
    {nullptr, nullptr, 0, 0},
    {"Preferences...", "P", 'P', kMsgShowPrefs},
    {"VELTRA Common Preferences...", "S", 0, kMsgShowCommonPrefs},
};

constexpr MenuEntry kHelpEntries[] = {
    {"Help", "H", 0, kMsgShowHelp},
    {"About...", "A", 0, B_ABOUT_REQUESTED},
};

std::string label(const std::string& format, const char* letter, const char* key)
{
    return merge_accelerator_key(format, letter, be_locale->GetString(key));
}

BMenu* new_menu(const std::string& format, const char* letter, const char* key)
{
    return new BMenu(label(format, letter, key).c_str(), B_ITEMS_IN_COLUMN);
}

template <size_t N>
void add_entries(BMenu* menu, const std::string& format, const MenuEntry (&entries)[N])
{
    for (const MenuEntry& entry : entries) {
        if (entry.key == nullptr)
            menu->AddSeparatorItem();
        else
            menu->AddItem(new BMenuItem(label(format, entry.letter, entry.key).c_str(),
                                        new BMessage(entry.what), entry.shortcut));
    }
}

// Adding and removing both name a file through this function, so one ref gives the same text in
// either case. If the ref cannot be resolved to a path, the ref's own full path is used.
std::string path_of(const entry_ref& ref)
{
    BPath path(&ref);
    if (path.InitCheck() == B_OK && path.Path() != nullptr)
        return path.Path();
    return ref.FullPath();
}

} // namespace

TMorvalenWindow::TMorvalenWindow(BRect frame)
    : TBasicWindow(frame, "", B_DOCUMENT_WINDOW, B_ASYNCHRONOUS_CONTROLS, B_CURRENT_WORKSPACE)
{
    // The empty frame is only a start: with the last argument true the bar sizes itself to its
    // items.
    fMenuBar = new BMenuBar(BRect(0, 0, 0, 0), "MenuBar", B_FOLLOW_LEFT_RIGHT | B_FOLLOW_TOP,
                            B_ITEMS_IN_ROW, true);
    AddChild(fMenuBar);
    // The height limits set here last, since FitSizeLimitsToMenuBar later replaces the minimum
    // width alone.
    SetSizeLimits(kMinWidth, 10000, fMenuBar->Bounds().Height() + 84, 10000);

    BRect viewerFrame = frame;
    viewerFrame.OffsetTo(B_ORIGIN);
    // A frame's height is bottom minus top, so a bar of height 20 covers rows 0 to 20 and the
    // viewer starts at row 21.
    viewerFrame.top = fMenuBar->Frame().Height() + 1;
    fViewer = new TMorvalenView(viewerFrame);
    AddChild(fViewer);
    AddCommonFilter(new TKeyDownFilter(fViewer));

    fMRUF.SetShowSC(true);
    fMRUF.SetMaxMRUF(kMainWindowMRUFs);
    fMRUF.SetTgtHandler(this);
    // The list must have its format and its stored entries before CreateMenu runs: that ends in
    // GenerateMenuMRUF, which saves to this same file and would write over it a list that had not
    // been read yet.
    fMRUF.SetAccFormat(AccFormat());
    BEntry entry;
    if (get_settings_entry(kSettingsFolderName, kMRUFFileName, &entry) == B_OK)
        fMRUF.Load(entry);

    CreateMenu();
}

TMorvalenWindow::~TMorvalenWindow() = default;

std::string TMorvalenWindow::AccFormat()
{
    return acc_key_format();
}

// #pragma mark - menus

void TMorvalenWindow::CreateMenu()
{
    // Expects a bar without menus, as in the constructor or after DestroyMenu; a second call in a
    // row would add every menu twice.
    const std::string format = AccFormat();

    // File, with the recent files inside "Open...".
    BMenu* file = new_menu(format, "F", "File");
    fMRUFMenu = new_menu(format, "O", "Open...");
    // This separator and "Delete All MRUFs" stay at the end, with the recent files before them.
    // With three files the separator is at index 3 and the delete item at 4, which is the index
    // GenerateMenuMRUF computes.
    fMRUFMenu->AddSeparatorItem();
    fMRUFMenu->AddItem(new BMenuItem(label(format, "D", "Delete All MRUFs").c_str(),
                                     new BMessage(kMsgDeleteAllMRUFs)));
    file->AddItem(fMRUFMenu);
    // The submenu has a superitem only once it has been added to the File menu, so this cannot
    // move up. Giving that item a message lets "Open..." be chosen itself, besides opening its
    // list.
    BMenuItem* open = fMRUFMenu->Superitem();
    open->SetMessage(new BMessage(kMsgOpenPanel));
    open->SetShortcut('O', B_COMMAND_KEY);
    open->SetTarget(be_app);
    file->AddSeparatorItem();
    file->AddItem(
        new BMenuItem(label(format, "Q", "Quit").c_str(), new BMessage(B_QUIT_REQUESTED)));
    fMenuBar->AddItem(file);

    // View: the moves, full screen, the display options and the comment.
    BMenu* view = new_menu(format, "V", "View");
    add_entries(view, format, kNavigationEntries);
    for (int32 option = 0; option < kDispOptCount; option++) {
        fDispOptItems[option] =
            new BMenuItem(label(format, ACC_KEY_DO[option], LKK_MITEM_DO[option]).c_str(),
                          create_display_option_message(kMsgDisplayOption, option));
        view->AddItem(fDispOptItems[option]);
    }
    view->AddSeparatorItem();
    fEnableCommentItem = new BMenuItem(label(format, "C", "Enable Comment").c_str(),
                                       new BMessage(kMsgEnableComment));
    view->AddItem(fEnableCommentItem);
    // Targets are set only on the items already in the menu, so this comes after the last one is
    // added.
    view->SetTargetForItems(fViewer);
    fMenuBar->AddItem(view);

    BMenu* tool = new_menu(format, "T", "Tool");
    add_entries(tool, format, kToolEntries);
    tool->SetTargetForItems(be_app);
    fMenuBar->AddItem(tool);

    BMenu* help = new_menu(format, "H", "Help");
    add_entries(help, format, kHelpEntries);
    help->SetTargetForItems(be_app);
    fMenuBar->AddItem(help);

    // New items carry no marks, so both marks are taken from gPrefs after every build.
    UpdateDisplayOptionCompos();
    UpdateEnableCommentCompos();
    fMRUF.SetTgtMenu(fMRUFMenu);
    GenerateMenuMRUF();
    // Measured last, when the bar holds all its titles.
    FitSizeLimitsToMenuBar();
}

void TMorvalenWindow::FitSizeLimitsToMenuBar()
{
    // Never narrower than the menu bar's titles, however small the image
    // the window is fitted to: a cut bar hides whole menus.
    float barWidth = 0;
    float barHeight = 0;
    fMenuBar->GetPreferredSize(&barWidth, &barHeight);
    // Rounded up so that no fraction of a title is cut: a bar of 212.4 gives 213, while one of 50
    // gives kMinWidth, 70.
    const float minWidth = std::max(kMinWidth, std::ceil(barWidth));
    float oldMin, maxWidth, minHeight, maxHeight;
    GetSizeLimits(&oldMin, &maxWidth, &minHeight, &maxHeight);
    SetSizeLimits(minWidth, maxWidth, minHeight, maxHeight);
    if (Bounds().Width() < minWidth)
        ResizeTo(minWidth, Bounds().Height());
}

void TMorvalenWindow::DestroyMenu()
{
    // Each removal moves the next menu to index 0, so the loop ends when the bar is empty.
    // Deleting a menu deletes its items too.
    while (BMenu* menu = fMenuBar->SubmenuAt(0)) {
        fMenuBar->RemoveItem(menu);
        delete menu;
    }
    // These pointed into the menus just deleted. Null makes the update methods and
    // GenerateMenuMRUF pass over them until the next build, and the list must let go of its menu
    // as well.
    fMRUFMenu = nullptr;
    for (BMenuItem*& item : fDispOptItems)
        item = nullptr;
    fEnableCommentItem = nullptr;
    fMRUF.SetTgtMenu(nullptr);
}

void TMorvalenWindow::UpdateDisplayOptionCompos()
{
    // A display option outside the six (a damaged preferences file) marks
    // none of them.
    for (int32 option = 0; option < kDispOptCount; option++) {
        if (fDispOptItems[option] != nullptr)
            fDispOptItems[option]->SetMarked(option == gPrefs.fDisplayOption);
    }
}

void TMorvalenWindow::UpdateEnableCommentCompos()
{
    if (fEnableCommentItem != nullptr)
        fEnableCommentItem->SetMarked(gPrefs.fEnableComment);
}

void TMorvalenWindow::LanguageChanged()
{
    DestroyMenu();
    CreateMenu();
}

void TMorvalenWindow::IAPChanged(BMessage* message)
{
    const char* item = nullptr;
    if (message->FindString(kFieldIAPSrcItem, &item) != B_OK || item == nullptr)
        return;
    if (std::string(item) != kIAPAccKeyFormat)
        return; // the flat-tool-bar flag does not concern this window
    // The recent-files list keeps its own format, which must be renewed before CreateMenu has it
    // fill the submenu.
    fMRUF.SetAccFormat(AccFormat());
    DestroyMenu();
    CreateMenu();
}

void TMorvalenWindow::RefsReceived()
{
    fMenuBar->ResizeTo(Bounds().Width() + 1, fMenuBar->Bounds().Height());
}

const TImage* TMorvalenWindow::CurrentImage() const
{
    return fViewer->CurrentImage();
}

// #pragma mark - recent files

void TMorvalenWindow::GenerateMenuMRUF()
{
    // Called after every change to the list and every menu build, so submenu and settings file
    // both follow the list in memory.
    fMRUF.GenerateMenu();
    if (fMRUFMenu != nullptr) {
        if (BMenuItem* deleteAll = fMRUFMenu->ItemAt(fMRUF.CountMRUFs() + 1))
            deleteAll->SetEnabled(fMRUF.CountMRUFs() > 0);
    }
    BEntry entry;
    if (get_settings_entry(kSettingsFolderName, kMRUFFileName, &entry) == B_OK)
        fMRUF.Save(entry);
}

void TMorvalenWindow::MItemDelAllMRUFClicked()
{
    const std::string format = AccFormat();
    BString title = be_locale->GetString("* %AppName% *");
    // The name goes in after translation, so each language can place it where it likes.
    title.ReplaceAll("%AppName%", be_locale->GetString(gAppNameE));
    const std::string text = std::string(be_locale->GetString("@Ask_Del_All_MRUFs@")) + "\n\n" +
                             be_locale->GetString("@Hint_Del_One_MRUF@");
    const std::string no = label(format, "N", "No");
    const std::string deleteAll = label(format, "A", "Delete All");
    // Only the "Delete All" button clears the list: an alert that could not
    // be shown (-1) is no consent.
    if (show_alert(title.String(), text.c_str(), no.c_str(), deleteAll.c_str(), nullptr, -1,
                   B_INFO_ALERT) != 1)
        return;
    // This empties only the list; the menu and the file follow with the next call.
    fMRUF.ClearMRUF();
    GenerateMenuMRUF();
}

void TMorvalenWindow::AddHistoryRqtd(BMessage* message)
{
    entry_ref ref;
    if (message->FindRef("refs", &ref) != B_OK)
        return;
    fMRUF.AddMRUF(path_of(ref).c_str());
    GenerateMenuMRUF();
}

void TMorvalenWindow::RemoveHistoryRqtd(BMessage* message)
{
    entry_ref ref;
    if (message->FindRef("refs", &ref) != B_OK)
        return;
    fMRUF.RemoveMRUF(path_of(ref).c_str());
    GenerateMenuMRUF();
}

// #pragma mark - messages and quitting

void TMorvalenWindow::MessageReceived(BMessage* message)
{
    switch (message->what) {
    case kMsgPrefDisplayOptionChanged:
        // The mark is read from gPrefs and not from the message, so gPrefs must already hold the
        // new value when the notice arrives.
        PrefDisplayOptionChanged();
        PostMessage(message, fViewer);
        break;
    case kMsgPrefEnableCommentChanged:
        PrefEnableCommentChanged();
        PostMessage(message, fViewer);
        break;
    case B_REFS_RECEIVED:
        RefsReceived();
        // The viewer does the opening, then posts kMsgAddHistory to this window, or
        // kMsgRemoveHistory if Control was held and the question was answered with yes.
        PostMessage(message, fViewer);
        break;
    case B_SIMPLE_DATA:
        // Dropped on the menu bar, or anywhere the viewer did not see it.
        PostMessage(message, fViewer);
        break;
    case kMsgAddHistory:
        AddHistoryRqtd(message);
        break;
    case kMsgRemoveHistory:
        RemoveHistoryRqtd(message);
        break;
    case kMsgDeleteAllMRUFs:
        MItemDelAllMRUFClicked();
        break;
    case kMsgIAPChanged:
        IAPChanged(message);
        break;
    default:
        // The other preference notices are the viewer's alone.
        if (is_pref_notice(message->what)) {
            PostMessage(message, fViewer);
            break;
        }
        TBasicWindow::MessageReceived(message);
        break;
    }
}

bool TMorvalenWindow::QuitRequested()
{
    if (be_app != nullptr)
        be_app->PostMessage(B_QUIT_REQUESTED);
    return TBasicWindow::QuitRequested();
}

void TMorvalenWindow::Quit()
{
    // A window quit while it covers the screen would come back next time as
    // a window with its menu bar above the screen's top edge: what is
    // recorded is the frame it has as a window.
    if (fViewer->IsFullScreen())
        fViewer->SetFullScreen(false);
    // Read after full screen has been left and before BWindow::Quit, which deletes this object; no
    // member may be used after that call.
    gExitStates.fWindowFrame = Frame();
    BWindow::Quit();
}
