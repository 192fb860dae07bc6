// The menu tree without any window: items, submenus, marks, radio mode, labels
// from the marked item, enabled state and shortcuts.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <InterfaceDefs.h>
#include <Menu.h>
#include <MenuItem.h>
#include <Message.h>

namespace
{

// Makes a heap item for the tests below. A `what` of 0 gives the item no message at all, which
// suits tests that only look at labels or marks. The item belongs to the caller until an AddItem
// accepts it; from then on the menu deletes it, so only items that were refused or removed again
// are deleted by hand.
BMenuItem* Item(const char* label, uint32 what = 0, char shortcut = 0, uint32 modifiers = 0)
{
    return new BMenuItem(label, what != 0 ? new BMessage(what) : nullptr, shortcut, modifiers);
}

// Takes the labels in index order, so one comparison checks both the content and the order of a
// menu. Each label goes straight into a std::string, so the menu must hold only items whose
// Label() is not null.
std::vector<std::string> Labels(const BMenu& menu)
{
    std::vector<std::string> labels;
    for (int32 i = 0; i < menu.CountItems(); i++)
        labels.push_back(menu.ItemAt(i)->Label());
    return labels;
}

TEST(MenuItems, AddAtIndexAndRemoveByIndexOrItem)
{
    BMenu menu("File");
    EXPECT_TRUE(menu.AddItem(Item("b")));
    EXPECT_TRUE(menu.AddItem(Item("d")));
    // An index names the place the new item will have, and later items move up: b, d becomes a, b,
    // d, then c at 2 gives a, b, c, d. Index 4 then equals the item count and appends.
    EXPECT_TRUE(menu.AddItem(Item("a"), 0));
    EXPECT_TRUE(menu.AddItem(Item("c"), 2));
    EXPECT_TRUE(menu.AddItem(Item("e"), 4)); // at the end
    EXPECT_EQ(Labels(menu), (std::vector<std::string>{"a", "b", "c", "d", "e"}));

    // With five items the valid insert positions are 0 to 5, so 6 is the first one too far. A
    // refused item stays with the caller, which is why the same one can be tried twice and must be
    // deleted here.
    BMenuItem* bad = Item("x");
    EXPECT_FALSE(menu.AddItem(bad, 6));
    EXPECT_FALSE(menu.AddItem(bad, -1));
    EXPECT_EQ(bad->Menu(), nullptr);
    delete bad;
    // The cast picks the item overload; a bare nullptr would fit the BMenu overload just as well.
    EXPECT_FALSE(menu.AddItem(static_cast<BMenuItem*>(nullptr)));

    // An item already in a menu is refused elsewhere.
    BMenu other("Other");
    EXPECT_FALSE(other.AddItem(menu.ItemAt(0)));

    BMenuItem* c = menu.ItemAt(2);
    EXPECT_EQ(menu.IndexOf(c), 2);
    EXPECT_EQ(c->Menu(), &menu);
    // Removing by pointer only detaches the item. It is still valid afterwards, so its Menu() can
    // be checked, a second removal fails, and the test has to delete it.
    EXPECT_TRUE(menu.RemoveItem(c));
    EXPECT_EQ(c->Menu(), nullptr);
    EXPECT_EQ(menu.IndexOf(c), -1);
    EXPECT_FALSE(menu.RemoveItem(c));
    delete c;

    // A literal 0 is also a null pointer constant, so the cast makes clear that the index overload
    // is meant. This form returns the detached item, or null when the index is out of range.
    BMenuItem* first = menu.RemoveItem(static_cast<int32>(0));
    ASSERT_NE(first, nullptr);
    EXPECT_STREQ(first->Label(), "a");
    delete first;
    EXPECT_EQ(menu.RemoveItem(static_cast<int32>(5)), nullptr);
    EXPECT_EQ(menu.ItemAt(-1), nullptr);
    EXPECT_EQ(menu.ItemAt(menu.CountItems()), nullptr);
    EXPECT_EQ(Labels(menu), (std::vector<std::string>{"b", "d", "e"}));

    // The third argument asks for the removed items to be deleted too, as nobody here holds
    // pointers to b and d. The next call wants five items where one is left; it must fail and
    // leave "e" in place.
    EXPECT_TRUE(menu.RemoveItems(0, 2, true));
    EXPECT_FALSE(menu.RemoveItems(0, 5));
    EXPECT_EQ(Labels(menu), (std::vector<std::string>{"e"}));
}

TEST(MenuItems, SubmenusKnowTheirItemAndMenu)
{
    BMenu bar("bar", B_ITEMS_IN_ROW);
    auto* file = new BMenu("File");
    auto* recent = new BMenu("Open...");
    file->AddItem(Item("Quit", B_QUIT_REQUESTED));
    // Inserting at 0 pushes Quit to index 1, and the lookups below count on that order.
    EXPECT_TRUE(file->AddItem(recent, 0));
    EXPECT_TRUE(bar.AddItem(file));
    EXPECT_FALSE(bar.AddItem(file)); // already someone's submenu

    EXPECT_EQ(bar.SubmenuAt(0), file);
    EXPECT_EQ(bar.SubmenuAt(1), nullptr);
    EXPECT_EQ(file->SubmenuAt(0), recent);
    EXPECT_EQ(file->SubmenuAt(1), nullptr); // a plain item
    ASSERT_NE(file->Superitem(), nullptr);
    EXPECT_STREQ(file->Superitem()->Label(), "File");
    EXPECT_EQ(file->Superitem()->Submenu(), file);
    EXPECT_EQ(file->Supermenu(), &bar);
    EXPECT_EQ(recent->Supermenu(), file);
    EXPECT_EQ(bar.Supermenu(), nullptr);
    // Unlike FindItem, IndexOf looks at direct children only: `recent` sits one level down in
    // `file`, so the bar answers -1.
    EXPECT_EQ(bar.IndexOf(file), 0);
    EXPECT_EQ(bar.IndexOf(recent), -1);

    // Searches go into submenus.
    recent->AddItem(Item("Delete All MRUFs", '_dam'));
    EXPECT_EQ(bar.FindItem('_dam'), recent->ItemAt(0));
    EXPECT_EQ(bar.FindItem("Quit"), file->ItemAt(1));
    EXPECT_EQ(bar.FindItem("missing"), nullptr);
    EXPECT_EQ(bar.FindItem('none'), nullptr);

    // Removing a submenu deletes its item but gives the menu back.
    EXPECT_TRUE(bar.RemoveItem(file));
    EXPECT_EQ(bar.CountItems(), 0);
    EXPECT_EQ(file->Superitem(), nullptr);
    EXPECT_EQ(file->Supermenu(), nullptr);
    // The detached menu keeps its own tree, so the single delete below frees `recent` and the
    // remaining items with it.
    EXPECT_EQ(file->SubmenuAt(0), recent);
    delete file;
}

TEST(MenuItems, DestroyAndRebuildLoopLeavesAnEmptyBar)
{
    // The rebuild of a window's menus takes submenus out one by one.
    BMenu bar("bar", B_ITEMS_IN_ROW);
    for (const char* name : {"File", "View", "Tool", "Help"}) {
        auto* menu = new BMenu(name);
        menu->AddItem(Item("x", 'xxxx'));
        bar.AddItem(menu);
    }
    // Each removal moves the next menu to index 0, and SubmenuAt gives null once the bar is empty,
    // which ends the loop. The ASSERT leaves the test if a removal fails; going on would delete a
    // menu that is still attached.
    while (BMenu* menu = bar.SubmenuAt(0)) {
        ASSERT_TRUE(bar.RemoveItem(menu));
        delete menu;
    }
    EXPECT_EQ(bar.CountItems(), 0);
}

TEST(MenuMarks, MarksAreIndependentOutsideRadioMode)
{
    BMenu view("View");
    for (const char* label : {"0", "1", "2"})
        view.AddItem(Item(label));
    view.ItemAt(0)->SetMarked(true);
    view.ItemAt(2)->SetMarked(true);
    EXPECT_TRUE(view.ItemAt(0)->IsMarked());
    EXPECT_TRUE(view.ItemAt(2)->IsMarked());
    // With several marks set, the search returns the one with the lowest index, here 0 rather than
    // 2.
    EXPECT_EQ(view.FindMarked(), view.ItemAt(0));
    EXPECT_EQ(view.FindMarkedIndex(), 0);
    view.ItemAt(0)->SetMarked(false);
    EXPECT_EQ(view.FindMarked(), view.ItemAt(2));
    view.ItemAt(2)->SetMarked(false);
    EXPECT_EQ(view.FindMarked(), nullptr);
    EXPECT_EQ(view.FindMarkedIndex(), -1);
}

TEST(MenuMarks, RadioModeKeepsOneMarkAndInvokingMarks)
{
    BMenu menu("Encoding");
    menu.SetRadioMode(true);
    for (const char* label : {"UTF-8", "Shift-JIS", "JIS"})
        menu.AddItem(Item(label, 'pcen'));
    menu.ItemAt(0)->SetMarked(true);
    menu.ItemAt(2)->SetMarked(true);
    EXPECT_FALSE(menu.ItemAt(0)->IsMarked());
    EXPECT_TRUE(menu.ItemAt(2)->IsMarked());

    // A marked item added later takes the mark over.
    BMenuItem* added = Item("Auto", 'pcen');
    // The mark is set while the item has no menu, so no radio group can react yet. It is AddItem
    // that must clear the mark on item 2.
    added->SetMarked(true);
    menu.AddItem(added);
    EXPECT_EQ(menu.FindMarked(), added);
    EXPECT_FALSE(menu.ItemAt(2)->IsMarked());

    // Invoking an item marks it even when it has nowhere to send.
    menu.ItemAt(1)->Invoke();
    EXPECT_EQ(menu.FindMarked(), menu.ItemAt(1));
    EXPECT_FALSE(added->IsMarked());

    // Leaving radio mode lets marks be independent again.
    menu.SetRadioMode(false);
    // Switching the mode off clears nothing: item 1 still has its mark from Invoke, so two items
    // are now marked.
    menu.ItemAt(0)->SetMarked(true);
    EXPECT_TRUE(menu.ItemAt(0)->IsMarked());
    EXPECT_TRUE(menu.ItemAt(1)->IsMarked());
}

TEST(MenuMarks, LabelFromMarkedRenamesTheSuperitem)
{
    BMenu field("field", B_ITEMS_IN_ROW);
    auto* popup = new BMenu("Select...");
    for (const char* label : {"Backgrounds", "Comment", "Comment Backgrounds"})
        popup->AddItem(Item(label, 'pclt'));
    field.AddItem(popup);
    // This also turns radio mode on, since the label can follow only one marked item. The popup is
    // already in `field` and so has a superitem to rename; with nothing marked, the old label
    // stays.
    popup->SetLabelFromMarked(true);
    EXPECT_TRUE(popup->IsRadioMode());
    EXPECT_STREQ(popup->Superitem()->Label(), "Select...");

    popup->ItemAt(1)->SetMarked(true);
    EXPECT_STREQ(popup->Superitem()->Label(), "Comment");
    popup->ItemAt(2)->SetMarked(true);
    EXPECT_STREQ(popup->Superitem()->Label(), "Comment Backgrounds");
    EXPECT_FALSE(popup->ItemAt(1)->IsMarked());
}

TEST(MenuEnabled, DisabledMenusDisableTheirItems)
{
    BMenu bar("bar", B_ITEMS_IN_ROW);
    auto* file = new BMenu("File");
    auto* recent = new BMenu("Open...");
    recent->AddItem(Item("a.jpg", '_RRC'));
    file->AddItem(recent);
    file->AddItem(Item("Quit", B_QUIT_REQUESTED));
    bar.AddItem(file);

    BMenuItem* entry = recent->ItemAt(0);
    BMenuItem* quit = file->ItemAt(1);
    EXPECT_TRUE(entry->IsEnabled());

    // An item counts as enabled only if each menu above it is too. `quit` is a direct child and
    // `entry` lies two levels down, yet neither has its own flag changed.
    file->SetEnabled(false);
    EXPECT_FALSE(file->IsEnabled());
    EXPECT_FALSE(quit->IsEnabled());
    EXPECT_FALSE(entry->IsEnabled());
    EXPECT_FALSE(file->Superitem()->IsEnabled());
    // Re-enabling the menu restores the state for the next step, which disables one branch through
    // its superitem and expects the sibling `quit` to be untouched.
    file->SetEnabled(true);

    recent->Superitem()->SetEnabled(false);
    EXPECT_FALSE(entry->IsEnabled());
    EXPECT_FALSE(recent->IsEnabled());
    EXPECT_TRUE(quit->IsEnabled());
    recent->Superitem()->SetEnabled(true);

    quit->SetEnabled(false);
    EXPECT_FALSE(quit->IsEnabled());
    EXPECT_EQ(quit->Invoke(), B_NOT_ALLOWED);
}

TEST(MenuShortcuts, ShownWithThePcModifierNames)
{
    // One shortcut and its expected label. Command is implied and shown as Ctrl, so B_CONTROL_KEY
    // appears as Alt and B_OPTION_KEY as Super.
    struct Case {
        char key;
        uint32 modifiers;
        const char* shown;
    };
    const Case cases[] = {
        {'O', 0, "Ctrl+O"},
        {'o', 0, "Ctrl+O"},
        {'F', B_COMMAND_KEY, "Ctrl+F"},
        {'S', B_SHIFT_KEY, "Ctrl+Shift+S"},
        {'X', B_CONTROL_KEY, "Ctrl+Alt+X"},
        {'Z', B_OPTION_KEY | B_SHIFT_KEY, "Ctrl+Shift+Super+Z"},
        {B_ENTER, B_CONTROL_KEY, "Ctrl+Alt+Enter"},
        {'1', 0, "Ctrl+1"},
        {0, 0, ""},
    };
    for (const Case& c : cases) {
        BMenuItem item("x", nullptr, c.key, c.modifiers);
        EXPECT_EQ(item.ShortcutLabel(), c.shown) << "key " << int(c.key);
        uint32 modifiers = 0;
        // The key comes back as it was given: 'o' stays 'o' although the label shows "O". Command
        // is added to the modifiers only when there is a key, so the {0, 0} case reports none.
        EXPECT_EQ(item.Shortcut(&modifiers), c.key);
        EXPECT_EQ((modifiers & B_COMMAND_KEY) != 0, c.key != 0);
    }
    BMenuItem item("x", nullptr);
    item.SetShortcut('P', 0);
    EXPECT_EQ(item.ShortcutLabel(), "Ctrl+P");
    // A key of 0 removes the shortcut, and the label becomes empty again.
    item.SetShortcut(0, 0);
    EXPECT_EQ(item.ShortcutLabel(), "");
}

TEST(MenuShortcuts, FoundInSubmenusByKeyAndExactModifiers)
{
    BMenu bar("bar", B_ITEMS_IN_ROW);
    auto* file = new BMenu("File");
    auto* view = new BMenu("View");
    file->AddItem(Item("Open...", '_opn', 'O'));
    file->AddItem(Item("Quit", B_QUIT_REQUESTED));
    view->AddItem(Item("First", 'dfri', 'F'));
    view->AddItem(Item("Shifted", 'shft', 'F', B_SHIFT_KEY));
    view->AddItem(Item("Off", 'off ', 'D'));
    view->ItemAt(2)->SetEnabled(false);
    bar.AddItem(file);
    bar.AddItem(view);

    // One key press and the command of the item it should find. Each item with a shortcut has a
    // nonzero command, so 0 can stand for no match. Letter case is ignored, and so are lock and
    // left/right bits, but Shift decides between two items: 'f' finds 'dfri', and with Shift
    // 'shft'.
    struct Case {
        uint32 key;
        uint32 modifiers;
        uint32 found; // 0: none
    };
    const Case cases[] = {
        {'o', B_COMMAND_KEY, '_opn'},
        {'O', B_COMMAND_KEY, '_opn'},
        {'o', 0, '_opn'}, // Command is implied
        {'o', B_COMMAND_KEY | B_CAPS_LOCK | B_LEFT_COMMAND_KEY, '_opn'},
        {'o', B_COMMAND_KEY | B_SHIFT_KEY, 0}, // modifiers must match exactly
        {'f', B_COMMAND_KEY, 'dfri'},
        {'f', B_COMMAND_KEY | B_SHIFT_KEY, 'shft'},
        {'f', B_COMMAND_KEY | B_CONTROL_KEY, 0},
        {'d', B_COMMAND_KEY, 0}, // disabled item
        {'q', B_COMMAND_KEY, 0}, // no shortcut
    };
    for (const Case& c : cases) {
        BMenuItem* item = bar.FindShortcut(c.key, c.modifiers);
        uint32 found = item != nullptr ? item->Command() : 0;
        EXPECT_EQ(found, c.found) << "key " << char(c.key) << " modifiers " << c.modifiers;
    }
    // The items in `view` keep their own enabled flags, but the search skips them because their
    // menu is disabled. `file` is still searched.
    view->SetEnabled(false);
    EXPECT_EQ(bar.FindShortcut('f', B_COMMAND_KEY), nullptr);
    EXPECT_NE(bar.FindShortcut('o', B_COMMAND_KEY), nullptr);
}

TEST(MenuLayout, ColumnsGrowWithLabelsShortcutsAndSubmenus)
{
    BMenu plain("plain");
    plain.AddItem(Item("Quit"));
    float plainWidth = 0;
    float plainHeight = 0;
    // Sizes depend on the font, so the widths are only compared with each other. Either output
    // pointer may be null when that value is not wanted.
    plain.GetPreferredSize(&plainWidth, &plainHeight);

    BMenu wide("wide");
    wide.AddItem(Item("Quit the program at once"));
    float wideWidth = 0;
    wide.GetPreferredSize(&wideWidth, nullptr);
    EXPECT_GT(wideWidth, plainWidth);

    BMenu withShortcut("shortcut");
    // The label is the same as in `plain`, so any extra width comes from the shortcut column.
    withShortcut.AddItem(Item("Quit", 0, 'Q'));
    float shortcutWidth = 0;
    withShortcut.GetPreferredSize(&shortcutWidth, nullptr);
    EXPECT_GT(shortcutWidth, plainWidth);

    // Items stack without gaps; a separator is thinner than an item.
    BMenu column("column");
    column.AddItem(Item("a"));
    column.AddSeparatorItem();
    column.AddItem(Item("b"));
    float height = 0;
    column.GetPreferredSize(nullptr, &height);
    BRect a = column.ItemAt(0)->Frame();
    BRect separator = column.ItemAt(1)->Frame();
    BRect b = column.ItemAt(2)->Frame();
    // BRect edges are inclusive: if one item ends at row 19, the next starts at row 20. The + 1
    // therefore means touching, not a gap.
    EXPECT_EQ(separator.top, a.bottom + 1);
    EXPECT_EQ(b.top, separator.bottom + 1);
    EXPECT_LT(separator.Height(), a.Height());
    EXPECT_EQ(a.Height(), b.Height());
    EXPECT_EQ(column.ItemAtPoint(BPoint(5, (b.top + b.bottom) / 2)), column.ItemAt(2));
    EXPECT_EQ(height, b.bottom + 1); // and a border row below

    // A row puts its items side by side.
    BMenu row("row", B_ITEMS_IN_ROW);
    row.AddItem(Item("File"));
    row.AddItem(Item("View"));
    EXPECT_EQ(row.ItemAt(1)->Frame().left, row.ItemAt(0)->Frame().right + 1);
    EXPECT_EQ(row.ItemAt(1)->Frame().top, row.ItemAt(0)->Frame().top);
}

} // namespace
