// One entry of a menu: a label with an optional mark, keyboard shortcut and
// submenu, and a message sent to a target when the item is chosen.
//
// An item belongs to the menu it was added to (which deletes it) and owns its
// submenu and its message. Without an explicit target the message goes to the
// window of the menu bar (or pop-up) the item belongs to. Invoke() sends a copy
// with "when" (int64), "source" (pointer to the item) and "index" (int32, the
// item's index in its menu) added; a disabled item is not invoked.
//
// Shortcuts always include the Command modifier (the Ctrl key); `modifiers`
// may add B_SHIFT_KEY, B_CONTROL_KEY (Alt) and B_OPTION_KEY (Super). They are
// shown as "Ctrl+O", "Ctrl+Shift+O" and so on.
#pragma once

#include <string>

#include <Invoker.h>
#include <Rect.h>

class BMenu;
class BView;

class BMenuItem : public BInvoker
{
public:
    // Takes ownership of `message` (may be null).
    BMenuItem(const char* label, BMessage* message, char shortcut = 0, uint32 modifiers = 0);
    // Takes ownership of the submenu; the label is the submenu's name.
    explicit BMenuItem(BMenu* submenu, BMessage* message = nullptr);
    ~BMenuItem() override;

    virtual void SetLabel(const char* label);
    const char* Label() const { return fLabel.c_str(); }

    // An item is enabled when it and the menus above it are, and, for a
    // submenu's item, when the submenu is.
    virtual void SetEnabled(bool enabled);
    bool IsEnabled() const;

    // In a radio-mode menu marking one item unmarks the others.
    virtual void SetMarked(bool marked);
    bool IsMarked() const { return fMarked; }

    // `shortcut` 0 removes it.
    virtual void SetShortcut(char shortcut, uint32 modifiers);
    char Shortcut(uint32* modifiers = nullptr) const;
    // "Ctrl+O" for shortcut 'O' (or 'o'); empty without a shortcut.
    std::string ShortcutLabel() const;

    BMenu* Submenu() const { return fSubmenu; }
    // The menu that holds the item, or null.
    BMenu* Menu() const { return fMenu; }
    // In the menu's coordinates; set when the menu lays its items out.
    BRect Frame() const { return fFrame; }
    bool IsSelected() const;

    status_t Invoke(BMessage* message = nullptr) override;

protected:
    // The size of the label part (without mark, shortcut and arrow columns).
    virtual void GetContentSize(float* width, float* height);
    // Draws the item into its menu at Frame(); `selected` when highlighted.
    virtual void Draw(BView* menu, bool selected);

private:
    friend class BMenu;
    friend class BSeparatorItem;

    // Columns of an item in a column menu: the mark, the label, the shortcut
    // and the submenu arrow; items in a row have padding on both sides; text
    // has room above and below.
    static constexpr float kMarkColumn = 20;
    static constexpr float kShortcutGap = 24;
    static constexpr float kRightMargin = 10;
    static constexpr float kArrowColumn = 14;
    static constexpr float kRowPadding = 8;
    static constexpr float kVerticalPadding = 3;
    static constexpr float kSeparatorHeight = 8;

    virtual bool IsSeparator() const { return false; }
    // Redraws the item (and lays the menu out again if its size may change).
    void Changed(bool layout);

    std::string fLabel;
    BMenu* fSubmenu = nullptr;
    BMenu* fMenu = nullptr;
    BRect fFrame;
    char fShortcut = 0;
    uint32 fModifiers = 0;
    bool fMarked = false;
    bool fEnabled = true;
};

// A line between groups of items; it is never selected nor invoked.
class BSeparatorItem : public BMenuItem
{
public:
    BSeparatorItem();
    ~BSeparatorItem() override;

    void SetEnabled(bool enabled) override;

protected:
    void GetContentSize(float* width, float* height) override;
    void Draw(BView* menu, bool selected) override;

private:
    bool IsSeparator() const override { return true; }
};
