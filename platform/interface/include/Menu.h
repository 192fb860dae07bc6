// A list of menu items, laid out in a column (menus, pop-ups) or a row (menu
// bars), with submenus, marks, radio mode and keyboard shortcuts.
//
// A menu owns its items, and an item owns its submenu. A menu that is not a
// menu bar is shown only while it is open: in a borderless window of its own,
// below its menu bar title, beside its superitem, or where a pop-up was asked
// to go. Everything about opening and choosing (the "tracking") is run by the
// root of the tree, the menu bar or pop-up, on its window's thread: the
// windows of open menus pass their mouse and key events on to it.
//
// Tracking: a click on a menu bar title opens its menu; moving over titles and
// items selects them and opens their submenus; a release (or a click) on an
// item chooses it; Up/Down move in a column, Left/Right across the bar and
// into and out of submenus, Enter chooses, Escape closes the innermost open
// menu, and a click outside every open menu closes them all.
//
// Changing a menu while it is open closes the open menus first; all changes
// are made on the thread of the window of the menu bar (with it locked).
#pragma once

#include <memory>
#include <vector>

#include <Messenger.h>
#include <View.h>

class BMenuItem;
class BWindow;

enum menu_layout {
    B_ITEMS_IN_ROW = 0,
    B_ITEMS_IN_COLUMN = 1,
    B_ITEMS_IN_MATRIX = 2,
};

class BMenu : public BView
{
public:
    explicit BMenu(const char* name, menu_layout layout = B_ITEMS_IN_COLUMN);
    ~BMenu() override;

    // The menu takes ownership of the item; false (and the item stays the
    // caller's) for a null item, one that is already in a menu, or a bad index.
    bool AddItem(BMenuItem* item);
    bool AddItem(BMenuItem* item, int32 index);
    // Adds a new item that owns `submenu`, labelled with the submenu's name.
    bool AddItem(BMenu* submenu);
    bool AddItem(BMenu* submenu, int32 index);
    bool AddSeparatorItem();

    // The removed item is given back to the caller, not deleted.
    BMenuItem* RemoveItem(int32 index);
    bool RemoveItem(BMenuItem* item);
    // Removes and deletes the submenu's item; the submenu itself is given back
    // to the caller.
    bool RemoveItem(BMenu* submenu);
    bool RemoveItems(int32 index, int32 count, bool deleteItems = false);

    BMenuItem* ItemAt(int32 index) const;
    BMenu* SubmenuAt(int32 index) const;
    int32 CountItems() const { return static_cast<int32>(fItems.size()); }
    int32 IndexOf(const BMenuItem* item) const;
    int32 IndexOf(const BMenu* submenu) const;
    // Searched in this menu and then, depth first, in its submenus.
    BMenuItem* FindItem(uint32 command) const;
    BMenuItem* FindItem(const char* label) const;
    // The first marked item of this menu (submenus not searched), or null.
    BMenuItem* FindMarked() const;
    int32 FindMarkedIndex() const;
    // The enabled item in this menu or its submenus whose shortcut is `key`
    // (either case for letters) with exactly these modifiers (Command implied;
    // Caps Lock, Num Lock, Scroll Lock and left/right bits ignored), or null.
    BMenuItem* FindShortcut(uint32 key, uint32 modifiers) const;

    BMenu* Supermenu() const;
    BMenuItem* Superitem() const { return fSuperitem; }

    // Sets the target of every item of this menu (not of its submenus).
    virtual status_t SetTargetForItems(BHandler* target);
    virtual status_t SetTargetForItems(BMessenger messenger);

    virtual void SetEnabled(bool enabled);
    bool IsEnabled() const;
    // In radio mode exactly one item is marked once any is: marking an item
    // (or choosing it) unmarks the others.
    virtual void SetRadioMode(bool on);
    bool IsRadioMode() const { return fRadioMode; }
    // The superitem takes the label of the marked item, and the menu's name
    // while none is marked. Implies radio mode.
    virtual void SetLabelFromMarked(bool on);
    bool IsLabelFromMarked() const { return fLabelFromMarked; }

    menu_layout Layout() const { return fLayout; }

    // The size that shows every item.
    void GetPreferredSize(float* width, float* height) override;
    void ResizeToPreferred() override;

    // The item under the point (menu coordinates) or null.
    BMenuItem* ItemAtPoint(BPoint where) const;
    // The highlighted item while the menu is open, or null.
    BMenuItem* SelectedItem() const;
    // True while this menu is shown in a window of its own, or, for a menu bar,
    // while one of its menus is open.
    bool IsOpen() const;

    void Draw(BRect updateRect) override;
    void MessageReceived(BMessage* message) override;
    void AttachedToWindow() override;
    void DetachedFromWindow() override;

protected:
    // For menu bars.
    BMenu(BRect frame, const char* name, uint32 resizingMode, uint32 flags, menu_layout layout,
          bool resizeToFit);

    bool IsResizeToFit() const { return fResizeToFit; }

    // Tracking, for the roots (menu bar, pop-up). StartTracking installs the
    // input capture on the root's window; EndTracking closes every open menu.
    void StartTracking(BPoint screenWhere, bool pressed);
    void EndTracking();
    bool IsTracking() const { return fTracking != nullptr; }
    // Handles one input event of the tracking (on the root's thread). `what`
    // is B_MOUSE_DOWN, B_MOUSE_UP, B_MOUSE_MOVED or B_KEY_DOWN; points are in
    // screen coordinates.
    void TrackInput(uint32 what, BPoint screenWhere, const char* bytes, int32 rawChar);
    // Opens this menu (a pop-up root) in its own window at the screen point.
    bool OpenAsRoot(BPoint screenWhere);
    // Called when tracking ended; `chosen` is the chosen item or null. The
    // item has already been invoked unless the root suppresses it.
    virtual void TrackingEnded(BMenuItem* chosen);
    // Whether choosing an item invokes it (pop-ups may decline).
    virtual bool InvokesChosenItem() const { return true; }

    // Lays the items out again and redraws.
    void InvalidateLayout();
    // Called on the root when an item's shortcut may have changed, or items
    // came or went anywhere in the tree.
    virtual void ShortcutsChanged() {}
    // Asks the root's thread to end the tracking (from any thread).
    void CancelTracking();
    // Passes a key pressed elsewhere on to the tracking (from any thread).
    void ForwardKey(const BMessage* keyDown);
    // Takes the menu out of its window and closes the window.
    void HideWindow();
    // The same from the window's own thread: the window quits after the
    // current message.
    void LeaveWindowLater();

private:
    friend class BMenuItem;
    struct Tracking;
    class MenuWindow;
    class CaptureFilter;

    bool InsertItem(BMenuItem* item, int32 index);
    void ItemRemoved(BMenuItem* item);
    void LayoutItems();
    void MarkChanged(BMenuItem* item);
    // The marked item was unmarked or removed.
    void MarkedGone();
    void ItemChanged(BMenuItem* item, bool layout);
    void UpdateRootShortcuts();
    BMenu* Root();
    // Ends the root's tracking when this menu or its items take part in it.
    void CloseIfTracking();

    // Tracking steps (on the root).
    int32 Level(const BMenu* menu) const;
    BMenu* MenuAt(BPoint screenWhere) const;
    void Select(BMenu* menu, int32 index, bool openSubmenu);
    void CloseAbove(int32 level);
    // Scrolls a menu cut by the screen by wheel notches (items).
    void ScrollMenu(BMenu* menu, float notches);
    bool OpenSubmenu(BMenu* menu, int32 index);
    void Choose(BMenuItem* item);
    void KeyDuringTracking(const char* bytes, int32 rawChar);
    int32 NextSelectable(const BMenu* menu, int32 from, int32 step) const;
    // Puts the menu into a new window (not shown yet) at the screen point.
    void ShowInWindow(BPoint screenWhere, const BMenu* beside);

    std::vector<BMenuItem*> fItems;
    BMenuItem* fSuperitem = nullptr;
    menu_layout fLayout;
    bool fResizeToFit = true;
    bool fEnabled = true;
    bool fRadioMode = false;
    bool fLabelFromMarked = false;
    bool fLayoutValid = false;
    float fPreferredWidth = 0;
    float fPreferredHeight = 0;

    // While open: the highlighted item's index (or -1), the window that shows
    // this menu (null for the root of a menu bar), and the root that tracks.
    int32 fSelected = -1;
    MenuWindow* fMenuWindow = nullptr;
    BMenu* fTrackRoot = nullptr;
    std::unique_ptr<Tracking> fTracking; // on the root only
};
