// The row of menu titles across the top of a window.
//
// Attached to a window, a bar that resizes to fit takes its natural height and
// the window's width, becomes the window's key menu bar, and registers the
// shortcuts of every item in its tree with the window; they are registered
// again whenever items or shortcuts change. A shortcut chooses its item as a
// click would, without opening any menu; a disabled item (or one in a
// disabled menu) is not chosen.
#pragma once

#include <utility>
#include <vector>

#include <Menu.h>

class BMenuBar : public BMenu
{
public:
    BMenuBar(BRect frame, const char* name,
             uint32 resizingMode = B_FOLLOW_LEFT_RIGHT | B_FOLLOW_TOP,
             menu_layout layout = B_ITEMS_IN_ROW, bool resizeToFit = true);
    ~BMenuBar() override;

    // Chooses the enabled item with this shortcut (Command implied, and
    // exactly these other modifiers). True when one was chosen.
    bool InvokeShortcut(uint32 key, uint32 modifiers);
    // Opens the first menu from the keyboard, with its first item selected
    // (its window calls it for F10); the arrows, Enter, Escape and the
    // accelerators of the labels go on from there.
    void TrackFromKeyboard();

    void AttachedToWindow() override;
    void DetachedFromWindow() override;
    void MouseDown(BPoint where) override;
    void MessageReceived(BMessage* message) override;

protected:
    void ShortcutsChanged() override;

private:
    void RegisterShortcuts();
    void UnregisterShortcuts();

    // (key, modifiers) pairs registered with the window.
    std::vector<std::pair<uint32, uint32>> fRegistered;
};
