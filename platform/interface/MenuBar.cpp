/*
 * Mirrors the shortcuts of a menu tree into its window and starts the tracking from a click or the
 * keyboard. Each pair of key and modifiers is registered with a kMsgShortcut message aimed at the
 * bar; when that arrives, MessageReceived hands the pair to InvokeShortcut, which looks the item
 * up afresh, so no item pointer is kept in between. fRegistered records what the window was given,
 * and UnregisterShortcuts must empty it before RegisterShortcuts fills it again.
 */
#include <MenuBar.h>

#include <cctype>

#include <MenuItem.h>
#include <Message.h>
#include <Window.h>

namespace
{

constexpr uint32 kMsgShortcut = 'mbsc';
// Command is left out because BMenuItem adds it to every shortcut, so it tells no two entries
// apart.
constexpr uint32 kOtherModifiers = B_SHIFT_KEY | B_CONTROL_KEY | B_OPTION_KEY;

// Walks the tree depth first and skips pairs already in `into`. Letters are folded to lower case:
// 'S' and 's', both with Shift, give the single entry ('s', B_SHIFT_KEY). Disabled items are
// collected too, since whether an item may be chosen is decided when the shortcut is used.
void CollectShortcuts(const BMenu* menu, std::vector<std::pair<uint32, uint32>>* into)
{
    for (int32 i = 0; i < menu->CountItems(); i++) {
        BMenuItem* item = menu->ItemAt(i);
        uint32 modifiers = 0;
        char key = item->Shortcut(&modifiers);
        if (key != 0) {
            uint32 lower = static_cast<uint32>(std::tolower(static_cast<unsigned char>(key)));
            std::pair<uint32, uint32> entry(lower, modifiers & kOtherModifiers);
            bool known = false;
            for (const auto& have : *into)
                known = known || have == entry;
            if (!known)
                into->push_back(entry);
        }
        if (item->Submenu() != nullptr)
            CollectShortcuts(item->Submenu(), into);
    }
}

} // namespace

BMenuBar::BMenuBar(BRect frame, const char* name, uint32 resizingMode, menu_layout layout,
                   bool resizeToFit)
    : BMenu(frame, name, resizingMode, B_WILL_DRAW | B_FRAME_EVENTS, layout, resizeToFit)
{
}

BMenuBar::~BMenuBar()
{
    if (IsTracking())
        EndTracking();
}

bool BMenuBar::InvokeShortcut(uint32 key, uint32 modifiers)
{
    if (!IsEnabled())
        return false;
    BMenuItem* item = FindShortcut(key, modifiers);
    if (item == nullptr)
        return false;
    if (IsTracking())
        EndTracking();
    // An item without a message gives false here, although in a radio mode menu it has been marked
    // by then.
    return item->Invoke() == B_OK;
}

void BMenuBar::AttachedToWindow()
{
    BMenu::AttachedToWindow();
    if (IsResizeToFit()) {
        float width = 0;
        float height = 0;
        GetPreferredSize(&width, &height);
        // A bar that follows both side edges spans its parent.
        if ((ResizingMode() & 0xf0f0) == B_FOLLOW_LEFT_RIGHT) {
            BRect parent = Parent() != nullptr ? Parent()->Bounds() : Window()->Bounds();
            width = parent.right - Frame().left;
        }
        ResizeTo(width, height);
    }
    // A key menu bar set earlier keeps its role; this bar still registers its shortcuts.
    if (Window()->KeyMenuBar() == nullptr)
        Window()->SetKeyMenuBar(this);
    RegisterShortcuts();
}

void BMenuBar::DetachedFromWindow()
{
    // The window's entries name this bar as their target, so they are taken out while Window() can
    // still be reached.
    UnregisterShortcuts();
    if (Window() != nullptr && Window()->KeyMenuBar() == this)
        Window()->SetKeyMenuBar(nullptr);
    BMenu::DetachedFromWindow();
}

void BMenuBar::MouseDown(BPoint where)
{
    if (!IsEnabled() || IsTracking())
        return;
    StartTracking(ConvertToScreen(where), true);
}

void BMenuBar::TrackFromKeyboard()
{
    if (!IsEnabled() || IsTracking())
        return;
    const BPoint where = ConvertToScreen(Bounds().LeftTop());
    StartTracking(where, false);
    // As the keys would: Right selects the first title, Down opens its menu.
    const char right[] = {static_cast<char>(B_RIGHT_ARROW), '\0'};
    const char down[] = {static_cast<char>(B_DOWN_ARROW), '\0'};
    TrackInput(B_KEY_DOWN, where, right, B_RIGHT_ARROW);
    TrackInput(B_KEY_DOWN, where, down, B_DOWN_ARROW);
}

void BMenuBar::MessageReceived(BMessage* message)
{
    if (message->what == kMsgShortcut) {
        int32 key = 0;
        int32 modifiers = 0;
        // A message that lacks either field is dropped without reaching the base class.
        if (message->FindInt32("key", &key) == B_OK &&
            message->FindInt32("modifiers", &modifiers) == B_OK)
            InvokeShortcut(static_cast<uint32>(key), static_cast<uint32>(modifiers));
        return;
    }
    BMenu::MessageReceived(message);
}

void BMenuBar::ShortcutsChanged()
{
    // Items added before the bar has a window need nothing here: AttachedToWindow registers the
    // whole tree.
    if (Window() == nullptr)
        return;
    UnregisterShortcuts();
    RegisterShortcuts();
}

void BMenuBar::RegisterShortcuts()
{
    if (Window() == nullptr)
        return;
    CollectShortcuts(this, &fRegistered);
    for (const auto& [key, modifiers] : fRegistered) {
        auto* message = new BMessage(kMsgShortcut);
        message->AddInt32("key", static_cast<int32>(key));
        message->AddInt32("modifiers", static_cast<int32>(modifiers));
        Window()->AddShortcut(key, modifiers, message, this);
    }
}

void BMenuBar::UnregisterShortcuts()
{
    if (Window() != nullptr) {
        for (const auto& [key, modifiers] : fRegistered)
            Window()->RemoveShortcut(key, modifiers);
    }
    fRegistered.clear();
}
