#include <Menu.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cmath>
#include <cstring>

#include <AppDefs.h>
#include <MenuItem.h>
#include <MessageFilter.h>
#include <Messenger.h>
#include <Screen.h>
#include <Window.h>

namespace
{

// Input of the tracking, passed on from the windows involved to the root.
constexpr uint32 kMsgTrackInput = 'mtin';
constexpr uint32 kMsgTrackCancel = 'mtcn';

constexpr rgb_color kColumnBorder = {140, 140, 140, 255};
constexpr rgb_color kBarLine = {160, 160, 160, 255};

// Modifier bits that take part in matching a shortcut.
constexpr uint32 kShortcutModifiers = B_SHIFT_KEY | B_COMMAND_KEY | B_CONTROL_KEY | B_OPTION_KEY;

// Folds ASCII only: 'S' becomes 's', while codes from 128 up pass unchanged, which also keeps
// tolower within the range it accepts.
uint32 LowerKey(uint32 key)
{
    return key < 128 ? static_cast<uint32>(std::tolower(static_cast<int>(key))) : key;
}

// A point of a mouse message in screen coordinates.
bool ScreenWhere(const BMessage* message, BPoint* where)
{
    return message->FindPoint("screen_where", where) == B_OK;
}

// Copies the input fields the tracking needs into a message for the root.
void FillTrackInput(BMessage* forward, const BMessage* input, int32 serial)
{
    forward->AddInt32("serial", serial);
    forward->AddInt32("input", static_cast<int32>(input->what));
    BPoint where;
    if (ScreenWhere(input, &where))
        forward->AddPoint("screen_where", where);
    const char* bytes = nullptr;
    if (input->FindString("bytes", &bytes) == B_OK)
        forward->AddString("bytes", bytes);
    int32 value = 0;
    if (input->FindInt32("raw_char", &value) == B_OK)
        forward->AddInt32("raw_char", value);
    bool active = false;
    if (input->FindBool("active", &active) == B_OK)
        forward->AddBool("active", active);
    float delta = 0;
    if (input->FindFloat("be:wheel_delta_y", &delta) == B_OK)
        forward->AddFloat("be:wheel_delta_y", delta);
    bigtime_t when = 0;
    if (input->FindInt64("when", &when) == B_OK)
        forward->AddInt64("when", when);
}

} // namespace

// The state of one tracking, kept by the root menu. chain[0] is the root;
// every further entry is the submenu of the previous one's selected item, shown
// in a window of its own whose screen frame is kept beside it.
struct BMenu::Tracking {
    int32 serial = 0;
    std::vector<BMenu*> chain;
    std::vector<BRect> frames;
    BPoint pointer;
    // When the newest pointer move handled was made. Every menu window
    // passes its input on from its own thread, so a move made over the menu
    // the pointer has just left may arrive after one made over the next.
    bigtime_t lastMoveWhen = 0;
    // True only while StartTracking feeds in the press that began the tracking, so that this press
    // is not taken for a second click on an open title.
    bool starting = false;
    // Stays null unless Choose sets it; EndTracking hands it to TrackingEnded, so null means that
    // nothing was chosen.
    BMenuItem* chosen = nullptr;
    BMessageFilter* capture = nullptr; // on the root's window, owned by it
};

// Catches the input of a window while a menu is tracked and passes it on to the
// root menu, by message so that the root handles it outside the filter loop.
class BMenu::CaptureFilter : public BMessageFilter
{
public:
    CaptureFilter(BMenu* root, int32 serial)
        : BMessageFilter(B_ANY_DELIVERY, B_ANY_SOURCE), fRoot(root), fSerial(serial)
    {
    }

    filter_result Filter(BMessage* message, BHandler** /*target*/) override
    {
        switch (message->what) {
        case B_MOUSE_DOWN:
        case B_MOUSE_UP:
        case B_MOUSE_MOVED:
        case B_KEY_DOWN:
        case B_MOUSE_WHEEL_CHANGED:
            break;
        case B_WINDOW_ACTIVATED:
            Forward(message);
            return B_DISPATCH_MESSAGE;
        default:
            return B_DISPATCH_MESSAGE;
        }
        Forward(message);
        return B_SKIP_MESSAGE;
    }

    // A pop-up is the root of its own window and can only be reached once it
    // is in it.
    void SetRoot(BMenu* root) { fRoot = BMessenger(root); }

private:
    void Forward(const BMessage* message)
    {
        BMessage forward(kMsgTrackInput);
        FillTrackInput(&forward, message, fSerial);
        // Never wait for the root: a full queue loses a mouse move rather than
        // blocking a menu window that the root may be waiting for.
        fRoot.SendMessage(&forward, static_cast<BHandler*>(nullptr), 0);
    }

    BMessenger fRoot;
    // Fixed at construction, so what this filter sends is accepted only by the tracking it was
    // made for.
    int32 fSerial;
};

// The borderless window an open menu is shown in. It never owns the menu: the
// menu is taken out again before the window goes.
class BMenu::MenuWindow : public BWindow
{
public:
    // B_AVOID_FOCUS asks that opening a menu leave the keyboard focus where it is, and
    // B_WILL_ACCEPT_FIRST_CLICK lets a click on the inactive window count as input straight away.
    MenuWindow(BRect frame, const char* title, BMenu* root, int32 serial)
        : BWindow(frame, title != nullptr ? title : "", B_NO_BORDER_WINDOW_LOOK,
                  B_FLOATING_ALL_WINDOW_FEEL,
                  B_NOT_MOVABLE | B_NOT_CLOSABLE | B_NOT_RESIZABLE | B_NOT_ZOOMABLE |
                      B_NOT_MINIMIZABLE | B_AVOID_FOCUS | B_WILL_ACCEPT_FIRST_CLICK)
    {
        fCapture = new CaptureFilter(root, serial);
        AddCommonFilter(fCapture);
    }

    CaptureFilter* Capture() const { return fCapture; }

    bool QuitRequested() override
    {
        GiveMenusBack();
        return true;
    }

    // The application ending quits every window left without asking, from
    // its own thread, while the menu may still be open: the menu is not
    // ours to delete, and whoever waits for its choice gets none.
    void Quit() override
    {
        GiveMenusBack();
        BWindow::Quit();
    }

private:
    // Takes the menus out; one still open ends its tracking without a
    // choice.
    void GiveMenusBack()
    {
        while (CountChildren() > 0) {
            BView* child = ChildAt(0);
            RemoveChild(child);
            BMenu* menu = dynamic_cast<BMenu*>(child);
            if (menu == nullptr)
                continue;
            menu->fMenuWindow = nullptr;
            if (menu->fTracking != nullptr)
                menu->EndTracking(); // a pop-up: its tracking ran here
            else if (menu->fTrackRoot != nullptr)
                menu->fTrackRoot->CancelTracking(); // a submenu: its root's window ends it
        }
    }

    // Belongs to the window through its list of common filters; the pointer is kept only so that
    // ShowInWindow can reach SetRoot.
    CaptureFilter* fCapture;
};

namespace
{

// Holds the lock of the window that shows a menu, if it is shown in one.
class WindowLock
{
public:
    // Null is allowed and locks nothing, which suits a menu without a menu window of its own. When
    // Lock() fails the pointer is dropped, so the destructor does not release a lock that was
    // never taken.
    explicit WindowLock(BWindow* window) : fWindow(window)
    {
        if (fWindow != nullptr && !fWindow->Lock())
            fWindow = nullptr;
    }
    ~WindowLock()
    {
        if (fWindow != nullptr)
            fWindow->Unlock();
    }
    WindowLock(const WindowLock&) = delete;
    WindowLock& operator=(const WindowLock&) = delete;

private:
    BWindow* fWindow;
};

// Tells the input of one tracking from that of an earlier one. Roots on
// different threads take numbers from it.
std::atomic<int32> gNextSerial{1};

bool is_trigger_character(char c)
{
    // Plain ASCII ranges do not depend on the locale, and a negative char simply fails all three
    // tests.
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

char upper_ascii(char c)
{
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

// The accelerator a label shows, which typing chooses the item by while its
// menu is open: the letter or digit of the first "(X)" ("Open(O)..."), or
// of a leading "X)" ("0) a.jpg"); 0 when it shows none. Upper case.
char label_trigger(const char* label)
{
    if (label == nullptr)
        return 0;
    const size_t length = strlen(label);
    // Written as i + 2 < length because length - 2 would wrap round for labels shorter than two
    // characters. For "(X)", of length 3, only i = 0 is tried.
    for (size_t i = 0; i + 2 < length; i++) {
        if (label[i] == '(' && is_trigger_character(label[i + 1]) && label[i + 2] == ')')
            return upper_ascii(label[i + 1]);
    }
    // Reached only if no "(X)" was found, so "1) Open(O)" gives 'O' and not '1'.
    if (length >= 2 && is_trigger_character(label[0]) && label[1] == ')')
        return upper_ascii(label[0]);
    return 0;
}

} // namespace

// Starts with an empty frame; ShowInWindow sets the real size each time the menu is opened in a
// window.
BMenu::BMenu(const char* name, menu_layout layout)
    : BView(BRect(0, 0, 0, 0), name, B_FOLLOW_LEFT | B_FOLLOW_TOP, B_WILL_DRAW), fLayout(layout)
{
    SetViewColor(ui_color(B_MENU_BACKGROUND_COLOR));
    SetLowColor(ViewColor());
}

BMenu::BMenu(BRect frame, const char* name, uint32 resizingMode, uint32 flags, menu_layout layout,
             bool resizeToFit)
    : BView(frame, name, resizingMode, flags), fLayout(layout), fResizeToFit(resizeToFit)
{
    SetViewColor(ui_color(B_MENU_BACKGROUND_COLOR));
    SetLowColor(ViewColor());
}

BMenu::~BMenu()
{
    if (fTracking != nullptr)
        EndTracking();
    // Covers the trackings this menu does not run itself: one it is open in as a submenu, and one
    // that has a submenu of its items open.
    CloseIfTracking();
    HideWindow();
    // The list is emptied and each item's fMenu cleared before the delete, so that an item being
    // destroyed no longer points back at a menu that is going away too.
    std::vector<BMenuItem*> items;
    items.swap(fItems);
    for (BMenuItem* item : items) {
        item->fMenu = nullptr;
        delete item;
    }
}

bool BMenu::AddItem(BMenuItem* item)
{
    return InsertItem(item, CountItems());
}

bool BMenu::AddItem(BMenuItem* item, int32 index)
{
    return InsertItem(item, index);
}

bool BMenu::AddItem(BMenu* submenu)
{
    return AddItem(submenu, CountItems());
}

// Wraps the submenu in a new item. Refused are null, a menu that already hangs under an item, and
// this menu itself.
bool BMenu::AddItem(BMenu* submenu, int32 index)
{
    if (submenu == nullptr || submenu->fSuperitem != nullptr || submenu == this)
        return false;
    auto* item = new BMenuItem(submenu);
    if (!InsertItem(item, index)) {
        // Both links are cut before the item is deleted, so after a failure the submenu is still
        // the caller's and can be added elsewhere.
        item->fSubmenu = nullptr;
        submenu->fSuperitem = nullptr;
        delete item;
        return false;
    }
    return true;
}

bool BMenu::AddSeparatorItem()
{
    return AddItem(new BSeparatorItem());
}

// Every way of adding an item ends here. The index may equal the count: with 3 items, 3 appends
// and 4 is refused. An item that already has a menu is refused too, so it cannot sit in two lists.
// Ownership passes to the menu only when this returns true.
bool BMenu::InsertItem(BMenuItem* item, int32 index)
{
    if (item == nullptr || item->fMenu != nullptr || index < 0 || index > CountItems())
        return false;
    // An open menu relies on its item frames and on fSelected, an index that the insertion could
    // shift, so the tracking ends before the list changes.
    CloseIfTracking();
    fItems.insert(fItems.begin() + index, item);
    item->fMenu = this;
    // In radio mode an item that arrives already marked takes the mark away from the others.
    if (fRadioMode && item->IsMarked())
        MarkChanged(item);
    InvalidateLayout();
    UpdateRootShortcuts();
    return true;
}

// Hands the item back to the caller, who then owns it; null for an index out of range.
BMenuItem* BMenu::RemoveItem(int32 index)
{
    if (index < 0 || index >= CountItems())
        return nullptr;
    BMenuItem* item = fItems[index];
    CloseIfTracking();
    fItems.erase(fItems.begin() + index);
    ItemRemoved(item);
    return item;
}

bool BMenu::RemoveItem(BMenuItem* item)
{
    int32 index = IndexOf(item);
    return index >= 0 && RemoveItem(index) != nullptr;
}

// The counterpart of adding a submenu: the wrapping item is unlinked from it and deleted, while
// the submenu goes back to the caller.
bool BMenu::RemoveItem(BMenu* submenu)
{
    int32 index = IndexOf(submenu);
    if (index < 0)
        return false;
    BMenuItem* item = RemoveItem(index);
    item->fSubmenu = nullptr;
    submenu->fSuperitem = nullptr;
    delete item;
    return true;
}

// The range must fit entirely, or nothing is removed. Without deleteItems the removed items belong
// to the caller, who needs pointers of its own because none are returned here.
bool BMenu::RemoveItems(int32 index, int32 count, bool deleteItems)
{
    if (index < 0 || count < 0 || index + count > CountItems())
        return false;
    for (int32 i = 0; i < count; i++) {
        // The same index each time, since the later items move down: index 1 and count 2 on A B C
        // D removes B, then C.
        BMenuItem* item = RemoveItem(index);
        if (deleteItems)
            delete item;
    }
    return true;
}

void BMenu::ItemRemoved(BMenuItem* item)
{
    item->fMenu = nullptr;
    if (fSelected >= CountItems())
        fSelected = -1;
    if (item->IsMarked())
        MarkedGone();
    InvalidateLayout();
    UpdateRootShortcuts();
}

BMenuItem* BMenu::ItemAt(int32 index) const
{
    if (index < 0 || index >= CountItems())
        return nullptr;
    return fItems[index];
}

BMenu* BMenu::SubmenuAt(int32 index) const
{
    BMenuItem* item = ItemAt(index);
    return item != nullptr ? item->Submenu() : nullptr;
}

int32 BMenu::IndexOf(const BMenuItem* item) const
{
    auto it = std::find(fItems.begin(), fItems.end(), item);
    return it == fItems.end() ? -1 : static_cast<int32>(it - fItems.begin());
}

int32 BMenu::IndexOf(const BMenu* submenu) const
{
    if (submenu == nullptr)
        return -1;
    for (int32 i = 0; i < CountItems(); i++) {
        if (fItems[i]->Submenu() == submenu)
            return i;
    }
    return -1;
}

// Searches this level completely before going into any submenu, so an item here wins over one with
// the same command further down. Among equals on one level the first in the list is returned.
BMenuItem* BMenu::FindItem(uint32 command) const
{
    for (BMenuItem* item : fItems) {
        if (item->Message() != nullptr && item->Message()->what == command)
            return item;
    }
    for (BMenuItem* item : fItems) {
        if (item->Submenu() != nullptr) {
            if (BMenuItem* found = item->Submenu()->FindItem(command))
                return found;
        }
    }
    return nullptr;
}

// Uses the same order as the search by command; the label has to match exactly, including case.
BMenuItem* BMenu::FindItem(const char* label) const
{
    if (label == nullptr)
        return nullptr;
    for (BMenuItem* item : fItems) {
        if (std::strcmp(item->Label(), label) == 0)
            return item;
    }
    for (BMenuItem* item : fItems) {
        if (item->Submenu() != nullptr) {
            if (BMenuItem* found = item->Submenu()->FindItem(label))
                return found;
        }
    }
    return nullptr;
}

BMenuItem* BMenu::FindMarked() const
{
    for (BMenuItem* item : fItems) {
        if (item->IsMarked())
            return item;
    }
    return nullptr;
}

int32 BMenu::FindMarkedIndex() const
{
    return IndexOf(FindMarked());
}

BMenuItem* BMenu::FindShortcut(uint32 key, uint32 modifiers) const
{
    if (!fEnabled || key == 0)
        return nullptr;
    // Command is always added, so callers may leave it out: Shift alone finds an item set to Shift
    // and Command. Bits outside kShortcutModifiers, such as caps lock, are masked off on both
    // sides.
    uint32 wanted = (modifiers | B_COMMAND_KEY) & kShortcutModifiers;
    for (BMenuItem* item : fItems) {
        uint32 itemModifiers = 0;
        char shortcut = item->Shortcut(&itemModifiers);
        // The cast to uint8 stops a char above 127 from being sign-extended into a huge key value
        // that could not match.
        if (shortcut != 0 && LowerKey(static_cast<uint8>(shortcut)) == LowerKey(key) &&
            (itemModifiers & kShortcutModifiers) == wanted && item->IsEnabled())
            return item;
    }
    for (BMenuItem* item : fItems) {
        // A disabled item shuts off everything below it. A submenu that is disabled itself is
        // caught by the test at the top of the recursive call.
        if (item->Submenu() != nullptr && item->fEnabled) {
            if (BMenuItem* found = item->Submenu()->FindShortcut(key, modifiers))
                return found;
        }
    }
    return nullptr;
}

BMenu* BMenu::Supermenu() const
{
    return fSuperitem != nullptr ? fSuperitem->Menu() : nullptr;
}

// Carries on after a failure, so one bad item does not keep the rest from getting the target; the
// result is the last error met.
status_t BMenu::SetTargetForItems(BHandler* target)
{
    status_t result = B_OK;
    for (BMenuItem* item : fItems) {
        status_t status = item->SetTarget(target);
        if (status != B_OK)
            result = status;
    }
    return result;
}

status_t BMenu::SetTargetForItems(BMessenger messenger)
{
    for (BMenuItem* item : fItems)
        item->SetTarget(messenger);
    return B_OK;
}

void BMenu::SetEnabled(bool enabled)
{
    if (enabled == fEnabled)
        return;
    // Open submenus read the state while they draw: close them first.
    CloseIfTracking();
    fEnabled = enabled;
    {
        // The inner scope releases this window's lock before the superitem is told, so that call
        // does not run with the lock held.
        WindowLock lock(fMenuWindow);
        Invalidate();
    }
    if (fSuperitem != nullptr)
        fSuperitem->Changed(false);
}

// Gives the effective state: a menu whose own flag is on still counts as disabled while the item
// it hangs under is.
bool BMenu::IsEnabled() const
{
    if (!fEnabled)
        return false;
    if (fSuperitem != nullptr)
        return fSuperitem->IsEnabled();
    return true;
}

// A label taken from the marked item needs a single mark, so leaving radio mode switches that off
// too, just as SetLabelFromMarked(true) switches radio mode on. Marks already set are left alone.
void BMenu::SetRadioMode(bool on)
{
    fRadioMode = on;
    if (!on)
        fLabelFromMarked = false;
}

void BMenu::SetLabelFromMarked(bool on)
{
    fLabelFromMarked = on;
    if (on) {
        fRadioMode = true;
        // Applies an existing mark at once, which clears further marks and updates the label; with
        // no marked item the label stays as it is.
        if (BMenuItem* marked = FindMarked())
            MarkChanged(marked);
    }
}

void BMenu::MarkedGone()
{
    // With nothing marked, the superitem shows the menu's own name again.
    if (fLabelFromMarked && fSuperitem != nullptr && FindMarked() == nullptr)
        fSuperitem->SetLabel(Name() != nullptr ? Name() : "");
}

void BMenu::MarkChanged(BMenuItem* item)
{
    if (!item->IsMarked()) {
        MarkedGone();
        return;
    }
    if (fRadioMode) {
        for (BMenuItem* other : fItems) {
            if (other != item && other->IsMarked()) {
                other->fMarked = false;
                other->Changed(false);
            }
        }
    }
    if (fLabelFromMarked && fSuperitem != nullptr)
        fSuperitem->SetLabel(item->Label());
}

// With layout set, the item's size may have changed and every frame is recomputed; otherwise
// redrawing the item's own frame is enough.
void BMenu::ItemChanged(BMenuItem* item, bool layout)
{
    WindowLock lock(fMenuWindow);
    if (layout) {
        InvalidateLayout();
    } else {
        BRect frame = item->Frame();
        // An item that was never laid out may have no valid frame, and then there is nothing to
        // redraw yet.
        if (frame.IsValid())
            Invalidate(frame);
    }
}

// Normally just marks the layout as stale; GetPreferredSize, Draw and AttachedToWindow recompute
// it when they next need it. Only a row menu with fResizeToFit that sits in an ordinary window is
// laid out immediately.
void BMenu::InvalidateLayout()
{
    fLayoutValid = false;
    WindowLock lock(fMenuWindow);
    if (fResizeToFit && Window() != nullptr && fMenuWindow == nullptr &&
        fLayout == B_ITEMS_IN_ROW) {
        LayoutItems();
    }
    Invalidate();
}

// Sets the frame of every item and the preferred size. BRect edges are inclusive, so a span of n
// pixels ends at start + n - 1, and that is where the - 1 and + 1 terms come from.
void BMenu::LayoutItems()
{
    BFont font;
    GetFont(&font);
    font_height fh;
    font.GetHeight(&fh);
    float textHeight = std::ceil(fh.ascent + fh.descent);
    float itemHeight = textHeight + 2 * BMenuItem::kVerticalPadding;

    if (fLayout == B_ITEMS_IN_ROW) {
        float x = 0;
        for (BMenuItem* item : fItems) {
            float width = 0;
            item->GetContentSize(&width, nullptr);
            // If the first item takes 50 pixels with its padding, its frame runs from 0 to 49 and
            // the next one starts at 50.
            item->fFrame = BRect(x, 0, x + width + 2 * BMenuItem::kRowPadding - 1, itemHeight - 1);
            x = item->fFrame.right + 1;
        }
        // Without items x is 0, and the lower bound keeps the width from becoming -1.
        fPreferredWidth = std::max(x - 1, 0.0f);
        // One more row at the bottom for the bar's edge line.
        fPreferredHeight = itemHeight;
        fLayoutValid = true;
        return;
    }

    float labelWidth = 0;
    float shortcutWidth = 0;
    bool anySubmenu = false;
    for (BMenuItem* item : fItems) {
        float width = 0;
        item->GetContentSize(&width, nullptr);
        labelWidth = std::max(labelWidth, width);
        std::string shortcut = item->ShortcutLabel();
        // The shortcut column is as wide as its widest entry. If no item has a shortcut the width
        // stays 0 and the column and its gap are left out; the arrow column likewise needs at
        // least one submenu.
        if (!shortcut.empty())
            shortcutWidth = std::max(shortcutWidth, std::ceil(font.StringWidth(shortcut.c_str())));
        anySubmenu = anySubmenu || item->Submenu() != nullptr;
    }
    float width = BMenuItem::kMarkColumn + labelWidth + BMenuItem::kRightMargin;
    if (shortcutWidth > 0)
        width += BMenuItem::kShortcutGap + shortcutWidth;
    if (anySubmenu)
        width += BMenuItem::kArrowColumn;
    width = std::max(width, 40.0f);

    // A one-pixel border surrounds the items.
    float y = 1;
    for (BMenuItem* item : fItems) {
        float height = item->IsSeparator() ? BMenuItem::kSeparatorHeight : itemHeight;
        item->fFrame = BRect(1, y, width, y + height - 1);
        y += height;
    }
    // The preferred size is the last coordinate, not a count. Two items of height 20 take rows 1
    // to 20 and 21 to 40, y ends at 41, and row 41 is the lower border. An empty menu gets 2,
    // enough for both borders.
    fPreferredWidth = width + 1;
    fPreferredHeight = std::max(y, 2.0f);
    fLayoutValid = true;
}

void BMenu::GetPreferredSize(float* width, float* height)
{
    if (!fLayoutValid)
        LayoutItems();
    if (width != nullptr)
        *width = fPreferredWidth;
    if (height != nullptr)
        *height = fPreferredHeight;
}

void BMenu::ResizeToPreferred()
{
    float width = 0;
    float height = 0;
    GetPreferredSize(&width, &height);
    ResizeTo(width, height);
}

// Expects a point in this view's coordinates, scroll offset included, and uses the frames of the
// last layout. Separators and disabled items are returned too; TrackInput sorts them out.
BMenuItem* BMenu::ItemAtPoint(BPoint where) const
{
    for (BMenuItem* item : fItems) {
        if (item->fFrame.Contains(where))
            return item;
    }
    return nullptr;
}

BMenuItem* BMenu::SelectedItem() const
{
    return ItemAt(fSelected);
}

// A menu in a window of its own is open by definition. A bar never has one, so it counts as open
// only while a submenu follows it in the chain.
bool BMenu::IsOpen() const
{
    if (fMenuWindow != nullptr)
        return true;
    return fTracking != nullptr && fTracking->chain.size() > 1;
}

void BMenu::Draw(BRect updateRect)
{
    if (!fLayoutValid)
        LayoutItems();
    BRect bounds = Bounds();
    SetHighColor(ui_color(B_MENU_BACKGROUND_COLOR));
    FillRect(bounds);
    if (fLayout == B_ITEMS_IN_ROW) {
        SetHighColor(kBarLine);
        StrokeLine(bounds.LeftBottom(), bounds.RightBottom());
    } else {
        SetHighColor(kColumnBorder);
        // Bounds() moves with the scroll position, so the border goes round the visible part and
        // not round the whole list.
        StrokeRect(bounds);
    }
    for (int32 i = 0; i < CountItems(); i++) {
        BMenuItem* item = fItems[i];
        if (item->fFrame.Intersects(updateRect))
            item->Draw(this, i == fSelected);
    }
}

void BMenu::MessageReceived(BMessage* message)
{
    if (message->what == kMsgTrackCancel) {
        EndTracking();
        return;
    }
    if (message->what != kMsgTrackInput) {
        BView::MessageReceived(message);
        return;
    }
    int32 serial = 0;
    if (fTracking == nullptr || message->FindInt32("serial", &serial) != B_OK ||
        serial != fTracking->serial)
        return; // from a tracking that has ended
    int32 input = 0;
    message->FindInt32("input", &input);
    if (static_cast<uint32>(input) == B_WINDOW_ACTIVATED) {
        bool active = true;
        message->FindBool("active", &active);
        // The root's window losing the focus to another program ends the
        // tracking, unless the pointer was last over one of the open menus
        // (whose own windows may have taken the focus).
        if (!active && MenuAt(fTracking->pointer) == nullptr)
            EndTracking();
        return;
    }
    if (static_cast<uint32>(input) == B_MOUSE_WHEEL_CHANGED) {
        // The wheel scrolls the menu under the pointer, if it is too tall for
        // the screen.
        float delta = 0;
        message->FindFloat("be:wheel_delta_y", &delta);
        if (BMenu* menu = MenuAt(fTracking->pointer))
            ScrollMenu(menu, delta);
        return;
    }
    if (static_cast<uint32>(input) == B_MOUSE_MOVED) {
        bigtime_t when = 0;
        if (message->FindInt64("when", &when) == B_OK) {
            if (when < fTracking->lastMoveWhen)
                return; // overtaken: the pointer is elsewhere by now
            fTracking->lastMoveWhen = when;
        }
    }
    BPoint where = fTracking->pointer;
    message->FindPoint("screen_where", &where);
    const char* bytes = "";
    message->FindString("bytes", &bytes);
    int32 rawChar = 0;
    message->FindInt32("raw_char", &rawChar);
    TrackInput(static_cast<uint32>(input), where, bytes, rawChar);
}

void BMenu::AttachedToWindow()
{
    if (!fLayoutValid)
        LayoutItems();
    BView::AttachedToWindow();
}

void BMenu::DetachedFromWindow()
{
    // A bar's tracking has a filter on this window that EndTracking must take off, so it has to
    // end here, while Window() still returns the window.
    if (fTracking != nullptr && fMenuWindow == nullptr)
        EndTracking();
    BView::DetachedFromWindow();
}

// Called as the last step of EndTracking, with the chosen item or null; fTracking is already gone
// by then.
void BMenu::TrackingEnded(BMenuItem*) {}

// Climbs the tree of items and submenus. This can differ from fTrackRoot, which names the menu
// running the current tracking and is null when there is none.
BMenu* BMenu::Root()
{
    BMenu* menu = this;
    while (menu->Supermenu() != nullptr)
        menu = menu->Supermenu();
    return menu;
}

void BMenu::UpdateRootShortcuts()
{
    Root()->ShortcutsChanged();
}

// Only queues the request: the tracking is still running when this returns and ends once the
// menu's window thread handles the message.
void BMenu::CancelTracking()
{
    BMessenger(this).SendMessage(kMsgTrackCancel);
}

// Sends a key down the same path as the filters' input, so it keeps its place among the messages
// already queued. With a timeout of 0 it is dropped, not waited for, when the queue is full.
void BMenu::ForwardKey(const BMessage* keyDown)
{
    if (fTracking == nullptr)
        return;
    BMessage forward(kMsgTrackInput);
    FillTrackInput(&forward, keyDown, fTracking->serial);
    BMessenger(this).SendMessage(&forward, static_cast<BHandler*>(nullptr), 0);
}

// Ends the tracking that involves this menu, in three steps: the one it runs itself, the one it is
// open in, and one in which a submenu of its items is open. The first case returns at once because
// the menu may not survive EndTracking.
void BMenu::CloseIfTracking()
{
    if (fTracking != nullptr) {
        EndTracking();
        return;
    }
    if (fTrackRoot != nullptr && fTrackRoot->fTracking != nullptr)
        fTrackRoot->EndTracking();
    for (BMenuItem* item : fItems) {
        if (item->Submenu() != nullptr && item->Submenu()->fTrackRoot != nullptr)
            item->Submenu()->CloseIfTracking();
    }
}

// Tracking ---------------------------------------------------------------

void BMenu::StartTracking(BPoint screenWhere, bool pressed)
{
    // A tracking that is already running is kept, and the new call has no effect.
    if (fTracking != nullptr)
        return;
    fTracking = std::make_unique<Tracking>();
    fTracking->serial = gNextSerial++;
    fTracking->chain.push_back(this);
    fTracking->frames.push_back(fMenuWindow != nullptr ? fMenuWindow->Frame()
                                                       : ConvertToScreen(Bounds()));
    fTracking->pointer = screenWhere;
    fTrackRoot = this;
    if (fMenuWindow == nullptr && Window() != nullptr) {
        // A menu bar: its window's input is the tracking's while it lasts.
        fTracking->capture = new CaptureFilter(this, fTracking->serial);
        Window()->AddCommonFilter(fTracking->capture);
        Window()->MenusBeginning();
    }
    if (pressed) {
        fTracking->starting = true;
        TrackInput(B_MOUSE_DOWN, screenWhere, "", 0);
        // The press may itself have ended the tracking, for instance by landing on no title or on
        // one that is chosen at once, so fTracking has to be tested again.
        if (fTracking != nullptr)
            fTracking->starting = false;
    }
}

// The order matters. Submenus close while the chain still exists, the results are copied out, and
// the state is reset before any callback, so a nested call returns at once. TrackingEnded comes
// last because the menu may be deleted in it.
void BMenu::EndTracking()
{
    if (fTracking == nullptr)
        return;
    // Level 0 stays, so a pop-up root is still in its window after this; leaving it is up to
    // HideWindow or LeaveWindowLater.
    CloseAbove(0);
    {
        WindowLock lock(fMenuWindow);
        fSelected = -1;
        Invalidate();
    }
    BMenuItem* chosen = fTracking->chosen;
    BMessageFilter* capture = fTracking->capture;
    fTracking.reset();
    fTrackRoot = nullptr;
    // Only a bar's tracking has a capture filter, so MenusEnded is paired with the MenusBeginning
    // of StartTracking and is not called for pop-ups.
    if (capture != nullptr && Window() != nullptr) {
        Window()->RemoveCommonFilter(capture);
        delete capture;
        Window()->MenusEnded();
    }
    TrackingEnded(chosen);
}

// The position in the chain of open menus: 0 for the root, 1 for its open submenu, and -1 for a
// menu that is not part of this tracking.
int32 BMenu::Level(const BMenu* menu) const
{
    if (fTracking == nullptr)
        return -1;
    auto it = std::find(fTracking->chain.begin(), fTracking->chain.end(), menu);
    return it == fTracking->chain.end() ? -1 : static_cast<int32>(it - fTracking->chain.begin());
}

BMenu* BMenu::MenuAt(BPoint screenWhere) const
{
    if (fTracking == nullptr)
        return nullptr;
    // Goes from the innermost menu outwards, because a submenu may cover part of the menu it came
    // from and must win there.
    for (size_t i = fTracking->chain.size(); i-- > 0;) {
        if (fTracking->frames[i].Contains(screenWhere))
            return fTracking->chain[i];
    }
    return nullptr;
}

// Steps through the items with wrap-around, skipping separators and disabled ones. With 4 items,
// from 3 and step 1 reach 4, which wraps to 0; from -1, step 1 begins at 0 and step -1 at 3. After
// count tries every item has been seen, including the starting one, so -1 means that none can be
// selected.
int32 BMenu::NextSelectable(const BMenu* menu, int32 from, int32 step) const
{
    int32 count = menu->CountItems();
    if (count == 0)
        return -1;
    int32 index = from;
    for (int32 tries = 0; tries < count; tries++) {
        index += step;
        if (index < 0)
            index = count - 1;
        if (index >= count)
            index = 0;
        BMenuItem* item = menu->ItemAt(index);
        if (!item->IsSeparator() && item->IsEnabled())
            return index;
    }
    return -1;
}

// Moves the highlight of one open menu; -1 clears it. A menu outside the chain is ignored.
void BMenu::Select(BMenu* menu, int32 index, bool openSubmenu)
{
    int32 level = Level(menu);
    if (level < 0)
        return;
    // An unchanged index leaves the open submenus alone, so moving the pointer within one item
    // does not close and reopen its submenu.
    if (menu->fSelected != index) {
        CloseAbove(level);
        WindowLock lock(menu->fMenuWindow);
        BMenuItem* old = menu->SelectedItem();
        menu->fSelected = index;
        if (old != nullptr)
            menu->Invalidate(old->Frame());
        if (BMenuItem* item = menu->SelectedItem()) {
            menu->Invalidate(item->Frame());
            // A menu cut by the screen scrolls to show the selected item.
            BRect bounds = menu->Bounds();
            BRect frame = item->Frame();
            if (frame.top < bounds.top)
                menu->ScrollTo(0, std::max(frame.top - 1, 0.0f));
            else if (frame.bottom > bounds.bottom)
                menu->ScrollTo(0, frame.bottom + 1 - bounds.Height());
        }
    }
    // Opens only from the innermost menu; if the chain already goes deeper, the submenu of this
    // item is open.
    if (openSubmenu && index >= 0 && static_cast<int32>(fTracking->chain.size()) == level + 1)
        OpenSubmenu(menu, index);
}

void BMenu::ScrollMenu(BMenu* menu, float notches)
{
    if (menu->fLayout == B_ITEMS_IN_ROW || notches == 0)
        return;
    WindowLock lock(menu->fMenuWindow);
    BRect bounds = menu->Bounds();
    // How far the view can scroll: a preferred height of 900 in a view of 600 leaves 300, so top
    // stays between 0 and 300. With nothing hidden the wheel does nothing.
    float hidden = menu->fPreferredHeight - bounds.Height();
    if (hidden <= 0)
        return;
    BMenuItem* first = menu->ItemAt(0);
    // One notch moves by the height of the first item; + 1 because Height() is the distance
    // between inclusive edges.
    float step = first != nullptr ? first->Frame().Height() + 1 : 16;
    float top = std::clamp(bounds.top + notches * step, 0.0f, hidden);
    if (top != bounds.top) {
        menu->ScrollTo(0, top);
        // The border is drawn at the visible edge and would be carried along with the scrolled
        // pixels, so everything is redrawn.
        menu->Invalidate();
    }
}

// Closes from the innermost menu outwards until level is the last one left; CloseAbove(0) keeps
// only the root. Each closed menu loses its selection and fTrackRoot, so it starts fresh when
// opened again.
void BMenu::CloseAbove(int32 level)
{
    if (fTracking == nullptr)
        return;
    while (static_cast<int32>(fTracking->chain.size()) > level + 1) {
        BMenu* top = fTracking->chain.back();
        fTracking->chain.pop_back();
        fTracking->frames.pop_back();
        top->HideWindow();
        top->fSelected = -1;
        top->fTrackRoot = nullptr;
    }
}

// Runs on the root, while menu is the innermost open one. Returns false, with the chain unchanged,
// if the item has no submenu, is disabled, or no window came about.
bool BMenu::OpenSubmenu(BMenu* menu, int32 index)
{
    BMenuItem* item = menu->ItemAt(index);
    if (item == nullptr || item->Submenu() == nullptr || !item->IsEnabled())
        return false;
    BMenu* submenu = item->Submenu();
    BPoint where;
    BRect beside;
    {
        WindowLock lock(menu->fMenuWindow);
        BRect frame = item->Frame();
        if (menu->fLayout == B_ITEMS_IN_ROW)
            where = menu->ConvertToScreen(BPoint(frame.left, menu->Bounds().bottom + 1));
        else
            where = menu->ConvertToScreen(BPoint(menu->Bounds().right + 1, frame.top - 1));
        // A default BRect is invalid, which below means that a submenu of a bar has no menu to
        // flip beside.
        beside = menu->fLayout == B_ITEMS_IN_ROW ? BRect() : menu->ConvertToScreen(menu->Bounds());
    }
    submenu->fSelected = -1;
    // Must be set before ShowInWindow, which takes the root and the serial for the new window's
    // filter from it.
    submenu->fTrackRoot = this;
    submenu->ShowInWindow(where, beside.IsValid() ? menu : nullptr);
    if (submenu->fMenuWindow == nullptr) {
        submenu->fTrackRoot = nullptr;
        return false;
    }
    // The chain and frames are complete before the window becomes visible and can receive input.
    fTracking->chain.push_back(submenu);
    fTracking->frames.push_back(submenu->fMenuWindow->Frame());
    submenu->fMenuWindow->Show();
    return true;
}

// Places the menu in a new window that stays hidden until the caller shows it. The frame is first
// moved to fit the screen and cut only if it is still too tall.
void BMenu::ShowInWindow(BPoint screenWhere, const BMenu* beside)
{
    if (fMenuWindow != nullptr)
        return;
    LayoutItems();
    float width = fPreferredWidth;
    float height = fPreferredHeight;
    BRect screen = BScreen().Frame();
    BRect frame(screenWhere.x, screenWhere.y, screenWhere.x + width, screenWhere.y + height);
    if (frame.right > screen.right) {
        float left = screen.right - width;
        // Flips to the other side of the parent: with the parent at 800 and a width of 200, left
        // is 599 and the right edge 799, just touching it. Otherwise the menu is only pushed in
        // from the screen's right edge.
        if (beside != nullptr && beside->fMenuWindow != nullptr)
            left = beside->fMenuWindow->Frame().left - width - 1;
        frame.OffsetTo(std::max(left, screen.left), frame.top);
    }
    if (frame.bottom > screen.bottom)
        frame.OffsetTo(frame.left, std::max(screen.bottom - height, screen.top));
    // A menu taller than the screen is cut at the bottom and scrolls, with
    // the wheel or as the keyboard selects its hidden items.
    // FIXME: nothing shows that more items lie beyond the cut.
    if (frame.bottom > screen.bottom)
        frame.bottom = screen.bottom;
    if (frame.left < screen.left)
        frame.OffsetTo(screen.left, frame.top);

    BMenu* root = fTrackRoot != nullptr ? fTrackRoot : this;
    int32 serial = root->fTracking != nullptr ? root->fTracking->serial : 0;
    auto* window = new MenuWindow(frame, Name(), root, serial);
    MoveTo(0, 0);
    ResizeTo(frame.Width(), frame.Height());
    window->Lock();
    window->AddChild(this);
    fMenuWindow = window;
    if (root == this)
        window->Capture()->SetRoot(this);
    window->Unlock();
}

// Closes the window but keeps the menu. Quit() has to be called with the window locked and takes
// the lock away with the window, so no Unlock follows.
void BMenu::HideWindow()
{
    MenuWindow* window = fMenuWindow;
    if (window == nullptr)
        return;
    window->Lock();
    fMenuWindow = nullptr;
    window->RemoveChild(this);
    window->Quit();
}

bool BMenu::OpenAsRoot(BPoint screenWhere)
{
    // A menu may stand for a control through an item that is in no menu (a
    // menu field's); one that is a submenu opens from its menu only.
    if (fTracking != nullptr || fMenuWindow != nullptr ||
        (fSuperitem != nullptr && fSuperitem->Menu() != nullptr))
        return false;
    fTracking = std::make_unique<Tracking>();
    fTracking->serial = gNextSerial++;
    fTrackRoot = this;
    // A menu of choices opens on the one made, so that the arrows move on
    // from it and Enter keeps it.
    fSelected = -1;
    if (BMenuItem* marked = FindMarked();
        fRadioMode && marked != nullptr && !marked->IsSeparator() && marked->IsEnabled())
        fSelected = IndexOf(marked);
    ShowInWindow(screenWhere, nullptr);
    if (fMenuWindow == nullptr) {
        fTracking.reset();
        fTrackRoot = nullptr;
        return false;
    }
    fTracking->chain.push_back(this);
    fTracking->frames.push_back(fMenuWindow->Frame());
    fTracking->pointer = screenWhere;
    // From here on the window's thread runs the tracking.
    fMenuWindow->Show();
    return true;
}

void BMenu::Choose(BMenuItem* item)
{
    if (item->Menu() != nullptr && item->Menu()->IsRadioMode()) {
        // The item's menu may be drawn by a menu window of its own at this
        // moment: mark it under that window's lock (menus lock downwards).
        BWindow* window = item->Menu()->Window();
        const bool locked = window != nullptr && window->Lock();
        // In radio mode choosing an item also marks it, before it is invoked, so whoever handles
        // the invocation finds the mark already moved.
        item->SetMarked(true);
        if (locked)
            window->Unlock();
    }
    if (fTracking != nullptr)
        fTracking->chosen = item;
    // If InvokesChosenItem() is false the item is not invoked here and is only handed on through
    // TrackingEnded.
    if (InvokesChosenItem())
        item->Invoke();
    // Last: a pop-up may delete itself when its tracking ends.
    EndTracking();
}

// For use in the menu window's own thread, where Quit() would not return. The menu takes itself
// out and the window quits later from its message queue, finding no child left to hand back.
void BMenu::LeaveWindowLater()
{
    MenuWindow* window = fMenuWindow;
    if (window == nullptr)
        return;
    fMenuWindow = nullptr;
    RemoveSelf();
    window->PostMessage(B_QUIT_REQUESTED);
}

void BMenu::TrackInput(uint32 what, BPoint where, const char* bytes, int32 rawChar)
{
    if (fTracking == nullptr)
        return;
    if (what == B_KEY_DOWN) {
        KeyDuringTracking(bytes, rawChar);
        return;
    }
    fTracking->pointer = where;
    BMenu* menu = MenuAt(where);
    BMenuItem* item = nullptr;
    int32 index = -1;
    if (menu != nullptr) {
        BRect frame = fTracking->frames[Level(menu)];
        item = menu->ItemAtPoint(where - frame.LeftTop() + menu->Bounds().LeftTop());
        if (item != nullptr && !item->IsSeparator() && item->IsEnabled())
            index = menu->IndexOf(item);
        else
            item = nullptr;
    }
    bool bar = fLayout == B_ITEMS_IN_ROW;

    switch (what) {
    case B_MOUSE_MOVED:
        if (menu == nullptr) {
            // Off every menu: the innermost one loses its highlight unless it
            // leads into an open submenu.
            BMenu* deepest = fTracking->chain.back();
            if (deepest != this || !bar)
                Select(deepest, -1, false);
            return;
        }
        if (menu == this && bar) {
            // Over the bar: another title takes over only while a menu is open.
            if (index >= 0 && fTracking->chain.size() > 1)
                Select(this, index, true);
            return;
        }
        if (index < 0 && Level(menu) + 1 < static_cast<int32>(fTracking->chain.size())) {
            // Over no item (the edge, a separator, a disabled item) of a menu
            // whose submenu is open, as on the way into that submenu: it
            // stays open until another item is chosen.
            return;
        }
        Select(menu, index, true);
        return;

    case B_MOUSE_DOWN:
        if (menu == nullptr) {
            EndTracking();
            return;
        }
        if (menu == this && bar) {
            if (index < 0) {
                EndTracking();
                return;
            }
            // A second click on the open title closes its menu.
            if (!fTracking->starting && index == fSelected && fTracking->chain.size() > 1) {
                EndTracking();
                return;
            }
            Select(this, index, true);
            if (fTracking != nullptr && fTracking->chain.size() == 1 && SelectedItem() != nullptr &&
                SelectedItem()->Submenu() == nullptr) {
                // A title without a menu is chosen at once.
                Choose(SelectedItem());
            }
            return;
        }
        Select(menu, index, true);
        return;

    case B_MOUSE_UP:
        if (menu == nullptr) {
            // Released away from every menu after a drag: nothing is chosen.
            EndTracking();
            return;
        }
        if (menu == this && bar)
            return; // released on a title: its menu stays open
        if (item == nullptr)
            return;
        if (item->Submenu() != nullptr && item->Message() == nullptr)
            return; // a submenu's item only opens it
        Choose(item);
        return;

    default:
        return;
    }
}

// Needs a running tracking, which TrackInput has checked. Keys act on the innermost open menu, and
// left and right may also move along the bar.
void BMenu::KeyDuringTracking(const char* bytes, int32 rawChar)
{
    // The first byte of the typed text decides; raw_char is used only if there is none.
    char key = bytes != nullptr && bytes[0] != '\0' ? bytes[0] : static_cast<char>(rawChar);
    bool bar = fLayout == B_ITEMS_IN_ROW;
    int32 level = static_cast<int32>(fTracking->chain.size()) - 1;
    BMenu* deepest = fTracking->chain.back();

    // Moves the bar's selection to the next or previous title, keeping a menu
    // open if one was.
    auto acrossBar = [&](int32 step) {
        // Has to be read before Select, which closes the open menu when the title changes.
        bool wasOpen = fTracking->chain.size() > 1;
        int32 next = NextSelectable(this, fSelected, step);
        if (next < 0)
            return;
        Select(this, next, wasOpen);
    };
    auto openAndEnter = [&](BMenu* menu, int32 index) {
        if (OpenSubmenu(menu, index)) {
            BMenu* submenu = fTracking->chain.back();
            // Starting from -1 selects the first usable item, or nothing if there is none.
            Select(submenu, NextSelectable(submenu, -1, 1), false);
        }
    };
    // Takes the selected item of the innermost menu: an item that only leads
    // to a submenu (or a title of the bar) opens it, any other is chosen.
    auto takeSelected = [&] {
        BMenuItem* item = deepest->SelectedItem();
        if (item == nullptr)
            return;
        if (item->Submenu() != nullptr && (item->Message() == nullptr || (deepest == this && bar)))
            openAndEnter(deepest, deepest->fSelected);
        else
            Choose(item);
    };

    switch (key) {
    case B_ESCAPE:
        // Escape goes back one menu, but a menu directly under the bar ends the whole tracking:
        // level 2 drops to level 1 in either layout, while level 1 drops to level 0 only when the
        // root is a column.
        if (level >= 2 || (level == 1 && !bar))
            CloseAbove(level - 1);
        else
            EndTracking();
        return;

    case B_UP_ARROW:
    case B_DOWN_ARROW: {
        int32 step = key == B_UP_ARROW ? -1 : 1;
        if (deepest == this && bar) {
            // On the bar, down opens the selected title's menu and enters it; up does nothing.
            if (key == B_DOWN_ARROW && fSelected >= 0)
                openAndEnter(this, fSelected);
            return;
        }
        Select(deepest, NextSelectable(deepest, deepest->fSelected, step), false);
        return;
    }

    case B_RIGHT_ARROW: {
        BMenuItem* item = deepest->SelectedItem();
        if (deepest->fLayout != B_ITEMS_IN_ROW && item != nullptr && item->Submenu() != nullptr) {
            openAndEnter(deepest, deepest->fSelected);
            return;
        }
        if (bar)
            acrossBar(1);
        return;
    }

    case B_LEFT_ARROW:
        // At level 2 or deeper, left returns to the menu before; directly under the bar it moves
        // to the previous title instead.
        if (level >= 2) {
            CloseAbove(level - 1);
            return;
        }
        if (bar)
            acrossBar(-1);
        return;

    case B_ENTER:
    case B_SPACE:
        takeSelected();
        return;

    default: {
        // An item's accelerator chooses it (or opens its submenu), as Enter
        // would once the item is selected.
        const char trigger = upper_ascii(key);
        // Also keeps out a key of 0, which would otherwise equal the 0 that label_trigger returns
        // for labels without an accelerator.
        if (!is_trigger_character(trigger))
            return;
        for (int32 i = 0; i < deepest->CountItems(); i++) {
            BMenuItem* item = deepest->ItemAt(i);
            if (item->IsSeparator() || !item->IsEnabled() ||
                label_trigger(item->Label()) != trigger)
                continue;
            // Must come before takeSelected, which works on the current selection. If several
            // labels share a letter, the first usable item in the list is taken.
            Select(deepest, i, false);
            takeSelected();
            return;
        }
        return;
    }
    }
}
