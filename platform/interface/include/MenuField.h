// A label and a pop-up menu beside it: the label takes the part left of the
// divider, the menu's button the rest. The button shows the label of the
// menu's marked item (for a menu in radio mode that takes its label from the
// marked item, as a BPopUpMenu does by default), or the menu's name when no
// item is marked, and a small arrow.
//
// A click on the button, or Space, Enter or Down while the field has the
// focus, opens the menu below the button; choosing an item marks it, invokes
// it and redraws the button. The focus shows as a coloured frame around the
// button.
//
// Archive fields (besides the view's "_name", "_frame", "_resize_mode",
// "_flags", "_color"): "_label" string, "_divide" float (the divider),
// "_disable" bool (only when disabled), "_fixed" bool (fixed size). The menu
// is not archived: an unarchived field has an empty pop-up menu named after
// the field, which the program fills.
#pragma once

#include <mutex>
#include <string>

#include <View.h>

class BMenu;
class BMenuItem;

class BMenuField : public BView
{
public:
    // Takes ownership of the menu (a null one is replaced by an empty pop-up).
    BMenuField(BRect frame, const char* name, const char* label, BMenu* menu,
               uint32 resizingMode = B_FOLLOW_LEFT | B_FOLLOW_TOP,
               uint32 flags = B_WILL_DRAW | B_NAVIGABLE);
    BMenuField(BRect frame, const char* name, const char* label, BMenu* menu, bool fixedSize,
               uint32 resizingMode = B_FOLLOW_LEFT | B_FOLLOW_TOP,
               uint32 flags = B_WILL_DRAW | B_NAVIGABLE);
    explicit BMenuField(BMessage* archive);
    ~BMenuField() override;

    static BArchivable* Instantiate(BMessage* archive);
    status_t Archive(BMessage* archive, bool deep = true) const override;

    BMenu* Menu() const { return fMenu; }
    // The item standing for the menu in the field; its label is what the
    // button shows.
    BMenuItem* MenuItem() const { return fMenuItem; }

    virtual void SetLabel(const char* label);
    // Null when empty.
    const char* Label() const { return fLabel.empty() ? nullptr : fLabel.c_str(); }
    virtual void SetEnabled(bool on);
    bool IsEnabled() const { return fEnabled; }
    virtual void SetDivider(float dividingLine);
    float Divider() const { return fDivider; }
    virtual void SetAlignment(alignment label);
    alignment Alignment() const { return fAlign; }
    bool IsFixedSize() const { return fFixedSize; }

    // The button's rectangle, in the field's coordinates.
    BRect MenuFrame() const;
    // Opens the menu below the button and waits for the choice (on the
    // field's window thread); the chosen item or null.
    BMenuItem* OpenMenu();

    void MakeFocus(bool focus = true) override;
    void GetPreferredSize(float* width, float* height) override;
    void AttachedToWindow() override;
    void MessageReceived(BMessage* message) override;
    void Draw(BRect updateRect) override;
    void MouseDown(BPoint where) override;
    void KeyDown(const char* bytes, int32 numBytes) override;

private:
    class FieldItem;
    friend class FieldItem;

    void InitMenu(BMenu* menu);
    // The marked item's label changed. Called on the thread that marked it,
    // which is the menu's own while the menu is open: the field's thread
    // may be drawing meanwhile, so the label it shows is a copy of its own.
    void MarkChanged(const char* label);
    std::string ShownLabel() const;

    std::string fLabel;
    BMenu* fMenu = nullptr;         // owned by fMenuItem
    BMenuItem* fMenuItem = nullptr; // owned
    float fDivider = 0;
    alignment fAlign = B_ALIGN_LEFT;
    bool fEnabled = true;
    bool fFixedSize = false;
    mutable std::mutex fShownLabelLock;
    std::string fShownLabel;
};
