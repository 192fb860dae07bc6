// A menu that opens where it is asked to, for menu fields and context menus.
//
// Go() opens the menu with its top-left corner at a point of the screen and,
// unless asynchronous, blocks the calling thread until an item is chosen or
// the menu is closed (Escape, or a click outside it, also in the caller's
// window). Called from a window's thread, that window keeps drawing meanwhile
// and its key presses steer the menu. It returns the chosen item (still owned
// by the menu), or null; with deliversMessage the item is also invoked.
// Asynchronous, Go() returns null at once and the menu deletes itself after
// closing when AsyncAutoDestruct() is set.
#pragma once

#include <condition_variable>
#include <mutex>

#include <Menu.h>

class BPopUpMenu : public BMenu
{
public:
    explicit BPopUpMenu(const char* name, bool radioMode = true, bool labelFromMarked = true,
                        menu_layout layout = B_ITEMS_IN_COLUMN);
    ~BPopUpMenu() override;

    BMenuItem* Go(BPoint where, bool deliversMessage = false, bool openAnyway = false,
                  bool async = false);
    BMenuItem* Go(BPoint where, bool deliversMessage, bool openAnyway, BRect clickToOpen,
                  bool async = false);

    void SetAsyncAutoDestruct(bool on) { fAutoDestruct = on; }
    bool AsyncAutoDestruct() const { return fAutoDestruct; }

protected:
    void TrackingEnded(BMenuItem* chosen) override;
    bool InvokesChosenItem() const override { return fDeliversMessage; }

private:
    // While Go() waits on a window's thread: draws that window and passes its
    // keys on to the menu; a click in it closes the menu.
    void ServeCaller(BWindow* caller);

    std::mutex fLock;
    std::condition_variable fClosed;
    bool fDone = true;
    BMenuItem* fChosen = nullptr;
    bool fDeliversMessage = false;
    bool fAsync = false;
    bool fAutoDestruct = false;
};
