/*
 * Keeps the state of one menu entry, draws it, and turns a choice into a message. Most setters
 * store the new value and report it through Changed to the holding menu; an item in no menu just
 * keeps the value. fMenu points up to the menu that holds the item and fSubmenu down to the one it
 * owns, whose fSuperitem points back, and the destructor undoes these links. Invoke and Draw both
 * ask IsEnabled, which looks at the whole chain of menus above.
 */
#include <MenuItem.h>

#include <cctype>
#include <cmath>

#include <InterfaceDefs.h>
#include <Menu.h>
#include <OS.h>
#include <Window.h>

namespace
{

constexpr rgb_color kDisabledText = {144, 144, 144, 255};
constexpr rgb_color kSeparatorShadow = {152, 152, 152, 255};
constexpr rgb_color kSeparatorShine = {255, 255, 255, 255};

// Names of the keys that have no printable character of their own.
struct KeyName {
    char key;
    const char* name;
};
// ShortcutLabel searches this table first; a key without a row is shown as its own character in
// upper case.
constexpr KeyName kKeyNames[] = {
    {B_ENTER, "Enter"},         {B_ESCAPE, "Esc"},        {B_TAB, "Tab"},
    {B_BACKSPACE, "Backspace"}, {B_DELETE, "Del"},        {B_INSERT, "Ins"},
    {B_HOME, "Home"},           {B_END, "End"},           {B_PAGE_UP, "PgUp"},
    {B_PAGE_DOWN, "PgDn"},      {B_UP_ARROW, "Up"},       {B_DOWN_ARROW, "Down"},
    {B_LEFT_ARROW, "Left"},     {B_RIGHT_ARROW, "Right"}, {B_SPACE, "Space"},
};

} // namespace

// Command is stored with any shortcut, so 'S' with B_SHIFT_KEY keeps B_SHIFT_KEY | B_COMMAND_KEY.
// Without a shortcut the modifiers are dropped.
BMenuItem::BMenuItem(const char* label, BMessage* message, char shortcut, uint32 modifiers)
    : BInvoker(message, nullptr, nullptr), fLabel(label != nullptr ? label : ""),
      fShortcut(shortcut), fModifiers(shortcut != 0 ? modifiers | B_COMMAND_KEY : 0)
{
}

BMenuItem::BMenuItem(BMenu* submenu, BMessage* message)
    : BInvoker(message, nullptr, nullptr), fSubmenu(submenu)
{
    if (submenu != nullptr) {
        if (submenu->Name() != nullptr)
            fLabel = submenu->Name();
        submenu->fSuperitem = this;
    }
}

BMenuItem::~BMenuItem()
{
    // An item deleted while still in a menu takes itself out first, or the menu would keep a
    // dangling pointer.
    if (fMenu != nullptr)
        fMenu->RemoveItem(this);
    if (fSubmenu != nullptr) {
        // The back link is cut before the delete, so that the submenu's destructor cannot reach
        // this half-destroyed item.
        fSubmenu->fSuperitem = nullptr;
        delete fSubmenu;
    }
}

void BMenuItem::SetLabel(const char* label)
{
    // The text is copied before fLabel changes, so `label` may even point into the current label.
    std::string text = label != nullptr ? label : "";
    if (text == fLabel)
        return;
    fLabel = std::move(text);
    Changed(true);
}

void BMenuItem::SetEnabled(bool enabled)
{
    if (enabled == fEnabled)
        return;
    // An open submenu reads its superitem's state while it draws.
    if (fSubmenu != nullptr)
        fSubmenu->CloseIfTracking();
    fEnabled = enabled;
    Changed(false);
}

// Worked out on each call from the flags up the tree, so disabling a title disables everything
// below it without touching those items.
bool BMenuItem::IsEnabled() const
{
    if (!fEnabled)
        return false;
    if (fSubmenu != nullptr && !fSubmenu->fEnabled)
        return false;
    for (BMenu* menu = fMenu; menu != nullptr; menu = menu->Supermenu()) {
        if (!menu->fEnabled)
            return false;
        if (menu->Superitem() != nullptr && !menu->Superitem()->fEnabled)
            return false;
    }
    return true;
}

void BMenuItem::SetMarked(bool marked)
{
    if (marked == fMarked)
        return;
    // Set before the menu is told, so that it finds this item already marked when it deals with
    // the others.
    fMarked = marked;
    if (fMenu != nullptr)
        fMenu->MarkChanged(this);
    Changed(false);
}

void BMenuItem::SetShortcut(char shortcut, uint32 modifiers)
{
    fShortcut = shortcut;
    fModifiers = shortcut != 0 ? modifiers | B_COMMAND_KEY : 0;
    // The shortcut's text takes up room in a column menu, hence the new layout.
    Changed(true);
    // Comes after both fields are stored, because a menu bar at the root reads them back to
    // register its shortcuts again.
    if (fMenu != nullptr)
        fMenu->UpdateRootShortcuts();
}

char BMenuItem::Shortcut(uint32* modifiers) const
{
    if (modifiers != nullptr)
        *modifiers = fModifiers;
    return fShortcut;
}

// Modifiers appear under the names of the PC keys they stand for: B_LEFT_ARROW with B_CONTROL_KEY
// holds Command and Control, which gives "Ctrl+Alt+Left".
std::string BMenuItem::ShortcutLabel() const
{
    if (fShortcut == 0)
        return std::string();
    std::string text;
    if (fModifiers & B_COMMAND_KEY)
        text += "Ctrl+";
    if (fModifiers & B_CONTROL_KEY)
        text += "Alt+";
    if (fModifiers & B_SHIFT_KEY)
        text += "Shift+";
    if (fModifiers & B_OPTION_KEY)
        text += "Super+";
    for (const KeyName& name : kKeyNames) {
        if (name.key == fShortcut)
            return text + name.name;
    }
    text += static_cast<char>(std::toupper(static_cast<unsigned char>(fShortcut)));
    return text;
}

bool BMenuItem::IsSelected() const
{
    return fMenu != nullptr && fMenu->SelectedItem() == this;
}

status_t BMenuItem::Invoke(BMessage* message)
{
    if (!IsEnabled())
        return B_NOT_ALLOWED;
    // Marking comes before the message is looked for, so an item without one still changes the
    // radio mark and then returns B_BAD_VALUE.
    if (fMenu != nullptr && fMenu->IsRadioMode())
        SetMarked(true);
    BMessage* source = message != nullptr ? message : Message();
    if (source == nullptr)
        return B_BAD_VALUE;

    // The item's own message stays as it was. Old fields of these names are removed first because
    // adding to an existing name appends a second value, and a receiver reading the first would
    // get the old one.
    BMessage copy(*source);
    copy.RemoveName("when");
    copy.RemoveName("source");
    copy.RemoveName("index");
    copy.AddInt64("when", system_time());
    copy.AddPointer("source", this);
    copy.AddInt32("index", fMenu != nullptr ? fMenu->IndexOf(this) : -1);

    if (HasExplicitTarget())
        return BInvoker::Invoke(&copy);
    // Without a target the item speaks to the window its menu tree lives in.
    BMenu* root = fMenu;
    // An open submenu sits in a borderless window of its own, so the climb goes to the root to
    // find the window that should get the message.
    while (root != nullptr && root->Supermenu() != nullptr)
        root = root->Supermenu();
    if (root == nullptr || root->Window() == nullptr)
        return B_BAD_VALUE;
    // The cast selects the overload that takes a reply handler; none is named.
    return BMessenger(root->Window())
        .SendMessage(&copy, static_cast<BHandler*>(nullptr), Timeout());
}

// Sizes are rounded up to whole pixels: ascent 9.3 and descent 2.4 give a height of 12. An item in
// no menu is measured with a default BFont.
void BMenuItem::GetContentSize(float* width, float* height)
{
    BFont font;
    if (fMenu != nullptr)
        fMenu->GetFont(&font);
    font_height fh;
    font.GetHeight(&fh);
    if (width != nullptr)
        *width = std::ceil(font.StringWidth(fLabel.c_str()));
    if (height != nullptr)
        *height = std::ceil(fh.ascent + fh.descent);
}

void BMenuItem::Draw(BView* view, bool selected)
{
    BRect frame = fFrame;
    bool enabled = IsEnabled();
    bool row = fMenu != nullptr && fMenu->Layout() == B_ITEMS_IN_ROW;
    rgb_color background = ui_color(B_MENU_BACKGROUND_COLOR);
    // A disabled item gets no highlight even when selected. Without the highlight nothing is
    // filled, so the menu background must already be there.
    if (selected && enabled) {
        background = ui_color(B_MENU_SELECTION_BACKGROUND_COLOR);
        view->SetHighColor(background);
        view->FillRect(frame);
    }
    rgb_color text = !enabled   ? kDisabledText
                     : selected ? ui_color(B_MENU_SELECTED_ITEM_TEXT_COLOR)
                                : ui_color(B_MENU_ITEM_TEXT_COLOR);
    font_height fh;
    view->GetFontHeight(&fh);
    float baseline = std::floor(frame.top + kVerticalPadding + fh.ascent);
    // Smoothed text edges blend towards the low colour, so it has to match what lies behind the
    // label.
    view->SetLowColor(background);
    view->SetHighColor(text);

    // Items in a row show the label alone, without mark, arrow or shortcut.
    if (row) {
        view->DrawString(fLabel.c_str(), BPoint(frame.left + kRowPadding, baseline));
        return;
    }

    if (fMarked) {
        // A tick in the mark column, two pixels thick.
        float cy = std::floor((frame.top + frame.bottom) / 2);
        // With frame.left 0 and cy 11 the tick runs from (5, 11) to (8, 14) and up to (14, 8),
        // inside the 20 pixels of the mark column.
        float x = frame.left + 5;
        for (float d = 0; d < 2; d++) {
            view->StrokeLine(BPoint(x, cy + d), BPoint(x + 3, cy + 3 + d));
            view->StrokeLine(BPoint(x + 3, cy + 3 + d), BPoint(x + 9, cy - 3 + d));
        }
    }
    view->DrawString(fLabel.c_str(), BPoint(frame.left + kMarkColumn, baseline));

    // The right end of the shortcut text. For frame.right 200 it is 190; with a submenu the arrow
    // covers 188 to 192 and the text ends at 184.
    float right = frame.right - kRightMargin;
    if (fSubmenu != nullptr) {
        float cy = std::floor((frame.top + frame.bottom) / 2);
        float x = frame.right - kArrowColumn + 2;
        view->FillTriangle(BPoint(x, cy - 4), BPoint(x + 4, cy), BPoint(x, cy + 4));
        right = frame.right - kArrowColumn - 2;
    }
    std::string shortcut = ShortcutLabel();
    if (!shortcut.empty()) {
        float width = view->StringWidth(shortcut.c_str());
        view->DrawString(shortcut.c_str(), BPoint(std::floor(right - width), baseline));
    }
}

void BMenuItem::Changed(bool layout)
{
    if (fMenu != nullptr)
        fMenu->ItemChanged(this, layout);
}

BSeparatorItem::BSeparatorItem() : BMenuItem("", nullptr)
{
    // The base version is named because the override ignores its argument and would leave the
    // separator enabled.
    BMenuItem::SetEnabled(false);
}

BSeparatorItem::~BSeparatorItem() = default;

// Ignored, so a separator stays disabled and Invoke answers B_NOT_ALLOWED.
void BSeparatorItem::SetEnabled(bool) {}

void BSeparatorItem::GetContentSize(float* width, float* height)
{
    if (width != nullptr)
        *width = 0;
    // 8 - 2 * 3 leaves 2; with the padding above and below the separator is kSeparatorHeight tall
    // again.
    if (height != nullptr)
        *height = kSeparatorHeight - 2 * kVerticalPadding;
}

void BSeparatorItem::Draw(BView* view, bool)
{
    BRect frame = Frame();
    // A frame from 40 to 47 puts the dark line at 43 and the light one at 44, which together look
    // like a groove.
    float y = std::floor((frame.top + frame.bottom) / 2);
    view->SetHighColor(kSeparatorShadow);
    view->StrokeLine(BPoint(frame.left + 2, y), BPoint(frame.right - 2, y));
    view->SetHighColor(kSeparatorShine);
    view->StrokeLine(BPoint(frame.left + 2, y + 1), BPoint(frame.right - 2, y + 1));
}
