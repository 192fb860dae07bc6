// List views: selection by calls, mouse and keys in single- and multiple-
// selection lists, the selection and invocation messages, item geometry,
// scrolling with the bar of a scroll view, and the scroll view's frames.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include <InterfaceDefs.h>
#include <ListView.h>
#include <ScrollBar.h>
#include <ScrollView.h>
#include <StringItem.h>
#include <Window.h>
#include <headless/HeadlessDisplay.h>

#include "tests/support/HeadlessWindowTest.h"
#include "tests/support/WindowTestSupport.h"
#include "tests/support/KeyCodes.h"

using namespace window_test;

namespace
{

using test_support::kKeyB;
using test_support::kKeyC;
using test_support::kKeyDown;
using test_support::kKeyEnd;
using test_support::kKeyEnter;
using test_support::kKeyHome;
using test_support::kKeyL;
using test_support::kKeyPageDown;
using test_support::kKeyUp;

// The two codes differ so that IndexesOfLast and WaitFor can tell a selection message from an
// invocation when the recorder holds both.
constexpr uint32 kMsgSelection = 'lsel';
constexpr uint32 kMsgInvocation = 'linv';

// Key codes of the headless keyboard.

// Counts SelectionChanged calls.
class CountingList : public BListView
{
public:
    explicit CountingList(list_view_type type)
        : BListView(BRect(0, 0, 99, 99), "list", type, B_FOLLOW_NONE)
    {
    }

    // Counts calls, not items: selecting five items in one call should add one. The base method is
    // not called.
    void SelectionChanged() override { changes++; }

    int32 changes = 0;
};

// Asks for the n-th selected index from 0 upwards until the answer is negative, so it relies on -1
// for an n past the end. A list attached to a window must be read with that window locked, as
// Selected() does.
std::vector<int32> Selection(const BListView& list)
{
    std::vector<int32> selected;
    for (int32 n = 0; list.CurrentSelection(n) >= 0; n++)
        selected.push_back(list.CurrentSelection(n));
    return selected;
}

// The temporary string lives until the end of the AddItem statement, so the c_str() pointer is
// valid while BStringItem is being constructed. The items are released later by DeleteItems.
void Fill(BListView& list, int32 count, const char* prefix = "item ")
{
    for (int32 i = 0; i < count; i++)
        list.AddItem(new BStringItem((prefix + std::to_string(i)).c_str()));
}

// The list does not delete its items, so each test using bare lists ends with this. Taking from
// the end keeps the other indexes unchanged. On an empty list the index becomes -1, for which
// RemoveItem returns null, and that ends the loop.
void DeleteItems(BListView& list)
{
    while (BListItem* item = list.RemoveItem(list.CountItems() - 1))
        delete item;
}

TEST(ListSelection, CallsInSingleAndMultipleLists)
{
    // Each case runs its calls on a fresh list of six items, 0 to 5. The member single is the
    // whole expected selection in ascending order, for both list types.
    struct Case {
        const char* what;
        list_view_type type;
        std::function<void(BListView&)> calls;
        std::vector<int32> single;
    };
    const Case cases[] = {
        {"one item", B_SINGLE_SELECTION_LIST, [](BListView& l) { l.Select(3); }, {3}},
        {"another replaces it",
         B_SINGLE_SELECTION_LIST,
         [](BListView& l) {
             l.Select(3);
             l.Select(1);
         },
         {1}},
        {"a single list never extends",
         B_SINGLE_SELECTION_LIST,
         [](BListView& l) {
             l.Select(3);
             // The extend flag is ignored in a single-selection list: 3 is dropped and 1 alone
             // remains.
             l.Select(1, true);
         },
         {1}},
        {"a single list's range is its start",
         B_SINGLE_SELECTION_LIST,
         [](BListView& l) { l.Select(2, 4); },
         {2}},
        {"extending adds",
         B_MULTIPLE_SELECTION_LIST,
         [](BListView& l) {
             l.Select(3);
             l.Select(1, true);
         },
         {1, 3}},
        {"a range in either order",
         B_MULTIPLE_SELECTION_LIST,
         [](BListView& l) { l.Select(4, 2); },
         {2, 3, 4}},
        {"a range extending",
         B_MULTIPLE_SELECTION_LIST,
         [](BListView& l) {
             l.Select(0);
             // With extend set the range is added to what is there, so 0 survives beside 3 and 4;
             // without it the range would replace 0.
             l.Select(3, 4, true);
         },
         {0, 3, 4}},
        {"deselect one",
         B_MULTIPLE_SELECTION_LIST,
         [](BListView& l) {
             l.Select(1, 4);
             l.Deselect(2);
         },
         {1, 3, 4}},
        {"deselect except",
         B_MULTIPLE_SELECTION_LIST,
         [](BListView& l) {
             l.Select(0, 5);
             // The bounds may come in either order here too: 4, 2 keeps 2 to 4 and drops 0, 1 and
             // 5.
             l.DeselectExcept(4, 2);
         },
         {2, 3, 4}},
        {"deselect all",
         B_MULTIPLE_SELECTION_LIST,
         [](BListView& l) {
             l.Select(0, 5);
             l.DeselectAll();
         },
         {}},
        {"bad indexes change nothing",
         B_MULTIPLE_SELECTION_LIST,
         [](BListView& l) {
             l.Select(2);
             l.Select(-1);
             l.Select(6, true);
             // A range with one end outside the list is refused as a whole, not cut to 1 to 5, so
             // the earlier selection of 2 stays.
             l.Select(1, 9, true);
             l.Deselect(17);
         },
         {2}},
        {"to single keeps the first",
         B_MULTIPLE_SELECTION_LIST,
         [](BListView& l) {
             l.Select(1, 3);
             // Of the selected 1, 2 and 3 the lowest index stays, since a single-selection list
             // can hold just one.
             l.SetListType(B_SINGLE_SELECTION_LIST);
         },
         {1}},
    };
    for (const Case& c : cases) {
        CountingList list(c.type);
        Fill(list, 6);
        c.calls(list);
        EXPECT_EQ(Selection(list), c.single) << c.what;
        // The selection can be read from the list's enumeration, from IsItemSelected and from the
        // flag in the item itself. All three have to agree for selected and unselected items
        // alike.
        for (int32 i = 0; i < list.CountItems(); i++) {
            bool wanted = std::find(c.single.begin(), c.single.end(), i) != c.single.end();
            EXPECT_EQ(list.IsItemSelected(i), wanted) << c.what << " item " << i;
            EXPECT_EQ(list.ItemAt(i)->IsSelected(), wanted) << c.what << " item " << i;
        }
        // Asks one past the last selected entry: for {1, 3} that is n = 2, and for an empty
        // selection n = 0. Selection() depends on the -1 returned here.
        EXPECT_EQ(list.CurrentSelection(static_cast<int32>(c.single.size())), -1) << c.what;
        DeleteItems(list);
    }
}

TEST(ListSelection, NotifiesOncePerChangeAndNeverWithoutOne)
{
    CountingList list(B_MULTIPLE_SELECTION_LIST);
    Fill(list, 5);
    // The count goes to 1 here, to 2 with the first DeselectAll and to 3 with the range. Selecting
    // 1 again, deselecting the unselected 3 and clearing an empty selection must each leave it
    // alone.
    list.Select(1);
    EXPECT_EQ(list.changes, 1);
    list.Select(1); // already so
    list.Deselect(3);
    list.DeselectAll();
    EXPECT_EQ(list.changes, 2);
    list.DeselectAll();
    list.Select(0, 4); // five items at once: one change
    EXPECT_EQ(list.changes, 3);
    DeleteItems(list);
}

TEST(ListItems, SelectionFollowsItemsAddedAndRemoved)
{
    CountingList list(B_MULTIPLE_SELECTION_LIST);
    Fill(list, 5);
    // The pointer is kept because the item's index changes during the test: 2 at first, 3 after
    // the insertion at the front, and 2 again once that front item is gone.
    BListItem* third = list.ItemAt(2);
    list.Select(2);
    list.Select(4, true);
    int32 changes = list.changes;

    // An item put in front moves the selected ones down.
    auto* first = new BStringItem("first");
    EXPECT_TRUE(list.AddItem(first, 0));
    EXPECT_EQ(Selection(list), (std::vector<int32>{3, 5}));
    EXPECT_EQ(list.IndexOf(third), 3);
    // The indexes moved from {2, 4} to {3, 5}, but the same items are selected, so
    // SelectionChanged is not called.
    EXPECT_EQ(list.changes, changes);

    // Removing an unselected item changes no selection; a selected one does.
    delete list.RemoveItem(int32(0));
    EXPECT_EQ(list.changes, changes);
    // With the front item removed the selection is back at {2, 4}. Taking out item 2 leaves the
    // other selected item, which slides from 4 to 3.
    EXPECT_EQ(list.RemoveItem(2), third);
    // Removal clears the item's own flag, so that it would not enter another list already
    // selected. It has to be read before the delete.
    EXPECT_FALSE(third->IsSelected());
    delete third;
    EXPECT_EQ(Selection(list), (std::vector<int32>{3}));
    EXPECT_EQ(list.changes, changes + 1);

    // What cannot be added or removed is refused.
    BStringItem stray("stray");
    // Index 99 lies far beyond the four items present. The item lives on the stack, so a list that
    // accepted it would make DeleteItems delete an object that was never allocated with new.
    EXPECT_FALSE(list.AddItem(&stray, 99));
    EXPECT_FALSE(list.AddItem(nullptr));
    // An item belongs to at most one list and appears there once. If it were accepted twice, here
    // or in the other list below, deleting the items of both would free it twice.
    EXPECT_FALSE(list.AddItem(list.ItemAt(0))); // already there
    CountingList other(B_SINGLE_SELECTION_LIST);
    EXPECT_FALSE(other.AddItem(list.ItemAt(0))); // in another list
    EXPECT_EQ(other.IndexOf(list.ItemAt(0)), -1);
    EXPECT_FALSE(list.RemoveItem(&stray));
    EXPECT_EQ(list.RemoveItem(int32(-1)), nullptr);
    EXPECT_FALSE(list.RemoveItems(7, 1));
    // Five items, one added and two removed make four; the refused calls must not have altered the
    // count.
    EXPECT_EQ(list.CountItems(), 4);

    DeleteItems(list);
    EXPECT_TRUE(list.IsEmpty());
    EXPECT_EQ(list.CurrentSelection(), -1);
}

TEST(ListGeometry, ItemsStackWithoutGapsAndPointsFindThem)
{
    BListView list(BRect(0, 0, 149, 99), "list");
    list.AddItem(new BStringItem("a"));
    list.AddItem(new BStringItem("b"));
    // An item taller than its text.
    class TallItem : public BStringItem
    {
    public:
        TallItem() : BStringItem("tall") {}
        void Update(BView* owner, const BFont* font) override
        {
            BStringItem::Update(owner, font);
            // Set after the base Update, so that 40 is the height left standing whatever the base
            // call worked out from the font.
            SetHeight(40);
        }
    };
    list.AddItem(new TallItem);
    list.AddItem(new BStringItem("d"));
    // BRect::Height() is bottom minus top, one less than the number of pixel rows. A 40-row item
    // therefore has a Height() of 39, hence the + 1 here and in the other size checks.
    EXPECT_EQ(list.ItemFrame(2).Height() + 1, 40);

    BRect a = list.ItemFrame(0);
    ASSERT_TRUE(a.IsValid());
    EXPECT_EQ(a.left, 0);
    EXPECT_EQ(a.right, 149);
    EXPECT_EQ(a.top, 0);
    EXPECT_EQ(a.Height() + 1, list.ItemAt(0)->Height());
    for (int32 i = 1; i < list.CountItems(); i++)
        EXPECT_EQ(list.ItemFrame(i).top, list.ItemFrame(i - 1).bottom + 1) << i;
    // Frames start at 0 and each begins one row below the previous one, so the last bottom plus 1
    // is the total height. That makes DataHeight() also the first y below the items.
    EXPECT_EQ(list.DataHeight(), list.ItemFrame(3).bottom + 1);
    EXPECT_FALSE(list.ItemFrame(4).IsValid());
    EXPECT_FALSE(list.ItemFrame(-1).IsValid());

    for (int32 i = 0; i < list.CountItems(); i++) {
        BRect f = list.ItemFrame(i);
        EXPECT_EQ(list.IndexOf(BPoint(5, f.top)), i);
        // A fractional y between one item's bottom and the next one's top still belongs to the
        // upper item. With a bottom of 15, for example, 15.5 is in this item and 16 in the next.
        EXPECT_EQ(list.IndexOf(BPoint(5, f.bottom + 0.5f)), i);
    }
    EXPECT_EQ(list.IndexOf(BPoint(5, -1)), -1);
    EXPECT_EQ(list.IndexOf(BPoint(5, list.DataHeight())), -1);
    DeleteItems(list);
}

TEST(ScrollViewGeometry, BorderAndBarsLieOutsideTheTarget)
{
    // The expected frame is the target grown by the border on all sides, 2 for fancy, 1 for plain
    // and 0 for none, plus 14 for a bar. With a fancy border and a vertical bar the right edge is
    // 406 + 2 + 14 = 422; a horizontal bar moves the bottom to 225 + 2 + 14 = 241.
    struct Case {
        border_style border;
        bool horizontal;
        bool vertical;
        BRect frame;
    };
    // A target at (310, 170, 406, 225), as in a dialog.
    const Case cases[] = {
        {B_FANCY_BORDER, false, true, BRect(308, 168, 422, 227)},
        {B_PLAIN_BORDER, false, true, BRect(309, 169, 421, 226)},
        {B_NO_BORDER, false, true, BRect(310, 170, 420, 225)},
        {B_FANCY_BORDER, true, true, BRect(308, 168, 422, 241)},
        {B_NO_BORDER, false, false, BRect(310, 170, 406, 225)},
    };
    for (const Case& c : cases) {
        BView parent(BRect(0, 0, 429, 269), "tab", B_FOLLOW_NONE, 0);
        // The target is created with the place it should have in the parent. The scroll view
        // computes its own frame from that and takes the target as its child, so the target's
        // Frame() is afterwards relative to the scroll view.
        auto* target = new BListView(BRect(310, 170, 406, 225), "list");
        auto* scroll = new BScrollView("scroll", target, 0, 0, c.horizontal, c.vertical, c.border);
        parent.AddChild(scroll);
        EXPECT_EQ(scroll->Frame(), c.frame) << c.border;
        // The target keeps its place in the parent's coordinates.
        EXPECT_EQ(scroll->ConvertToParent(target->Frame()), BRect(310, 170, 406, 225)) << c.border;
        EXPECT_EQ(target->Parent(), scroll);
        EXPECT_EQ(scroll->Target(), target);
        EXPECT_EQ(scroll->ScrollBar(B_VERTICAL) != nullptr, c.vertical);
        EXPECT_EQ(scroll->ScrollBar(B_HORIZONTAL) != nullptr, c.horizontal);
        if (BScrollBar* bar = scroll->ScrollBar(B_VERTICAL)) {
            EXPECT_EQ(bar->Target(), target);
            EXPECT_EQ(bar->Frame().Width() + 1, B_V_SCROLL_BAR_WIDTH);
            // The bar touches the target without a gap and spans exactly its height, so the border
            // encloses both and does not run between them.
            EXPECT_EQ(bar->Frame().left, target->Frame().right + 1);
            EXPECT_EQ(bar->Frame().top, target->Frame().top);
            EXPECT_EQ(bar->Frame().bottom, target->Frame().bottom);
        }
        if (BScrollBar* bar = scroll->ScrollBar(B_HORIZONTAL)) {
            EXPECT_EQ(bar->Frame().top, target->Frame().bottom + 1);
            EXPECT_EQ(bar->Frame().left, target->Frame().left);
            EXPECT_EQ(bar->Frame().right, target->Frame().right);
        }
    }
}

// A list of 40 items in a scroll view in a headless window, its messages
// going to a recorder.
class ListInWindow : public test_support::HeadlessWindowTest<>
{
protected:
    // Only the recorder is started here. The window waits for Make, because each test chooses its
    // own list type and item count.
    void SetUp() override
    {
        HeadlessWindowTest::SetUp();
        fRecorder = new Recorder();
        fRecorder->Run();
    }

    // Builds the window, the list and its scroll view, and shows the window last, when all is in
    // place. The first five items have names for the letter-key tests, two of them starting with b
    // at indexes 1 and 3; later ones are called "item 5" and so on.
    void Make(list_view_type type, int32 count = 40)
    {
        Take(new BWindow(BRect(50, 50, 249, 249), "Lists", B_TITLED_WINDOW, 0));
        fList = new BListView(BRect(12, 12, 150, 150), "list", type, B_FOLLOW_ALL_SIDES);
        fList->SetSelectionMessage(new BMessage(kMsgSelection));
        fList->SetInvocationMessage(new BMessage(kMsgInvocation));
        // Sends both messages to the recorder, so that the tests can examine them from their own
        // thread.
        fList->SetTarget(BMessenger(fRecorder));
        const char* names[] = {"apple", "banana", "cherry", "blueberry", "damson"};
        for (int32 i = 0; i < count; i++)
            fList->AddItem(
                new BStringItem(i < 5 ? names[i] : ("item " + std::to_string(i)).c_str()));
        fScroll = new BScrollView("scroll", fList, B_FOLLOW_ALL_SIDES, 0, false, true);
        fWindow->AddChild(fScroll);
        ShowWindow();
    }

    void TearDown() override
    {
        // The window is null when Make has not run since the last SetUp. LockTarget also fails if
        // the window is already gone. The items are deleted under the lock and before Quit, since
        // the list goes with the window but does not free them.
        if (fWindow != nullptr && fMessenger.LockTarget()) {
            DeleteItems(*fList);
            fWindow->Quit();
        }
        // Cleared before the base TearDown runs, so that no pointer to the window that has quit is
        // left for it.
        fWindow = nullptr;
        HeadlessWindowTest::TearDown();
        fScreen->ReleaseAll();
        // The recorder goes after the window whose list sends to it. Quit needs the looper locked,
        // and the null pointer lets SetUp start afresh.
        if (fRecorder != nullptr && fRecorder->Lock())
            fRecorder->Quit();
        fRecorder = nullptr;
    }

    // Gives a point in the middle of the row's height, 20 to the right of its left edge, in window
    // coordinates. The result depends on the scroll position at the time of the call, so it must
    // be fetched again after scrolling. It takes the window lock itself.
    BPoint ItemPoint(int32 index)
    {
        fWindow->Lock();
        BRect f = fList->ItemFrame(index);
        BPoint p = InWindow(fList, BPoint(f.left + 20, (f.top + f.bottom) / 2));
        fWindow->Unlock();
        return p;
    }

    void Click(int32 index, uint32 modifiers = 0, int32 clicks = 1)
    {
        BPoint p = ItemPoint(index);
        Click(p, modifiers, clicks);
    }

    // The value of clicks is handed on with the press as it is; a double click is a Click with 1
    // followed by one with 2 at the same place. Waiting at the barrier lets the caller read the
    // selection right afterwards. A failed ASSERT_TRUE leaves this helper but not the calling
    // test.
    void Click(BPoint p, uint32 modifiers = 0, int32 clicks = 1)
    {
        fScreen->MouseDown(fId, p.x, p.y, B_PRIMARY_MOUSE_BUTTON, clicks, fWhen++, modifiers);
        fScreen->MouseUp(fId, p.x, p.y, fWhen++, modifiers);
        ASSERT_TRUE(fBarrier.Through());
    }

    // Press and release advance the event time by only 1 each, so successive keys count as typed
    // at once unless a test adds a pause to fWhen.
    void Key(uint8 key, uint32 modifiers = 0)
    {
        fScreen->KeyDown(fId, key, fWhen++, 0, modifiers);
        fScreen->KeyUp(fId, key, fWhen++, modifiers);
        ASSERT_TRUE(fBarrier.Through());
    }

    std::vector<int32> Selected()
    {
        fWindow->Lock();
        std::vector<int32> s = Selection(*fList);
        fWindow->Unlock();
        return s;
    }

    // The "index" fields of the last message of this code.
    std::vector<int32> IndexesOfLast(uint32 what)
    {
        std::vector<int32> indexes;
        for (const BMessage& m : fRecorder->Messages()) {
            if (m.what != what)
                continue;
            // Emptied at each matching message, so only the indexes of the last one remain. The
            // result is empty both when no such message came and when the last one carried no
            // indexes.
            indexes.clear();
            int32 index = 0;
            for (int32 i = 0; m.FindInt32("index", i, &index) == B_OK; i++)
                indexes.push_back(index);
        }
        return indexes;
    }

    Recorder* fRecorder = nullptr;
    BListView* fList = nullptr;
    BScrollView* fScroll = nullptr;
    // Event time in microseconds, passed with each simulated input. The tests advance it
    // themselves, so the gaps between keys do not depend on how fast the test runs.
    bigtime_t fWhen = 1000;
};

TEST_F(ListInWindow, MouseSelectsInAMultipleList)
{
    Make(B_MULTIPLE_SELECTION_LIST);
    Click(2);
    EXPECT_EQ(Selected(), (std::vector<int32>{2}));
    Click(5, B_SHIFT_KEY);
    EXPECT_EQ(Selected(), (std::vector<int32>{2, 3, 4, 5}));
    // The command key toggles one row and leaves the others: 3 goes out of 2 to 5, and the next
    // click brings 0 in.
    Click(3, B_COMMAND_KEY);
    EXPECT_EQ(Selected(), (std::vector<int32>{2, 4, 5}));
    Click(0, B_COMMAND_KEY);
    EXPECT_EQ(Selected(), (std::vector<int32>{0, 2, 4, 5}));
    // Shift ranges start where the last plain or Ctrl click was.
    Click(1, B_SHIFT_KEY);
    EXPECT_EQ(Selected(), (std::vector<int32>{0, 1}));
    Click(4);
    EXPECT_EQ(Selected(), (std::vector<int32>{4}));

    // The selection message came with every change and carries the indexes.
    ASSERT_TRUE(fRecorder->WaitFor(kMsgSelection, 6));
    EXPECT_EQ(IndexesOfLast(kMsgSelection), (std::vector<int32>{4}));
    for (const BMessage& m : fRecorder->Messages()) {
        void* source = nullptr;
        EXPECT_EQ(m.FindPointer("source", &source), B_OK);
        EXPECT_EQ(source, fList);
    }
}

TEST_F(ListInWindow, DraggingSweepsARangeOrMovesASingleSelection)
{
    for (list_view_type type : {B_MULTIPLE_SELECTION_LIST, B_SINGLE_SELECTION_LIST}) {
        Make(type);
        BPoint from = ItemPoint(1);
        BPoint to = ItemPoint(4);
        fScreen->MouseDown(fId, from.x, from.y, B_PRIMARY_MOUSE_BUTTON, 1, fWhen++, 0);
        // Only one stop lies between rows 1 and 4, so rows the pointer never rested on must be
        // selected too: the range is filled from the pressed row to the current one.
        fScreen->MouseMoved(fId, to.x, (from.y + to.y) / 2, B_PRIMARY_MOUSE_BUTTON, fWhen++, 0);
        fScreen->MouseMoved(fId, to.x, to.y, B_PRIMARY_MOUSE_BUTTON, fWhen++, 0);
        fScreen->MouseUp(fId, to.x, to.y, fWhen++, 0);
        ASSERT_TRUE(fBarrier.Through());
        if (type == B_MULTIPLE_SELECTION_LIST)
            EXPECT_EQ(Selected(), (std::vector<int32>{1, 2, 3, 4}));
        else
            EXPECT_EQ(Selected(), (std::vector<int32>{4}));
        // Moving after the release selects nothing more.
        BPoint later = ItemPoint(6);
        fScreen->MouseMoved(fId, later.x, later.y, 0, fWhen++, 0);
        ASSERT_TRUE(fBarrier.Through());
        EXPECT_EQ(Selected().back(), 4);
        // Gives the second list type a new window and recorder. After the last round SetUp has run
        // without Make, and the framework's own TearDown then meets a null fWindow.
        TearDown();
        SetUp();
    }
}

TEST_F(ListInWindow, ASingleListKeepsOneAndABlankClickClears)
{
    // Three items leave blank space at the bottom of the list, which the last click needs.
    Make(B_SINGLE_SELECTION_LIST, 3);
    Click(1);
    // Neither command nor shift adds to a single-selection list; the clicked row replaces the old
    // one.
    Click(2, B_COMMAND_KEY);
    EXPECT_EQ(Selected(), (std::vector<int32>{2}));
    Click(0, B_SHIFT_KEY);
    EXPECT_EQ(Selected(), (std::vector<int32>{0}));
    // Below the last item.
    fWindow->Lock();
    BPoint blank = InWindow(fList, BPoint(20, fList->DataHeight() + 10));
    fWindow->Unlock();
    Click(blank);
    EXPECT_TRUE(Selected().empty());
}

TEST_F(ListInWindow, DoubleClickAndEnterInvokeWithTheSelection)
{
    Make(B_MULTIPLE_SELECTION_LIST);
    Click(3);
    // The first click has selected row 3; this one, with a count of 2 on the same row, sends the
    // invocation.
    Click(3, 0, 2);
    ASSERT_TRUE(fRecorder->WaitFor(kMsgInvocation));
    EXPECT_EQ(IndexesOfLast(kMsgInvocation), (std::vector<int32>{3}));

    // A second click on another item is a fresh click, not an invocation.
    Click(5, 0, 2);
    EXPECT_EQ(Selected(), (std::vector<int32>{5}));

    // The click on 5 also set the start of the range, so shift on 7 gives 5 to 7, and Enter sends
    // all three in one message.
    Click(7, B_SHIFT_KEY);
    Key(kKeyEnter);
    ASSERT_TRUE(fRecorder->WaitFor(kMsgInvocation, 2));
    EXPECT_EQ(IndexesOfLast(kMsgInvocation), (std::vector<int32>{5, 6, 7}));

    // Enter with nothing selected invokes nothing.
    fWindow->Lock();
    fList->DeselectAll();
    fWindow->Unlock();
    Key(kKeyEnter);
    // A later invocation shows that nothing came between (messages from one
    // sender arrive in order).
    Click(4);
    Click(4, 0, 2);
    ASSERT_TRUE(fRecorder->WaitFor(kMsgInvocation, 3));
    int32 invocations = 0;
    for (uint32 code : fRecorder->Codes())
        invocations += code == kMsgInvocation;
    // Three in all: the double click on 3, Enter with 5 to 7, and the double click on 4. One sent
    // by Enter on the empty selection would have arrived before the last and made it four.
    EXPECT_EQ(invocations, 3);
    EXPECT_EQ(IndexesOfLast(kMsgInvocation), (std::vector<int32>{4}));
}

TEST_F(ListInWindow, KeysMoveAndExtendTheSelection)
{
    Make(B_MULTIPLE_SELECTION_LIST);
    Click(1);
    struct Step {
        uint8 key;
        uint32 modifiers;
        // An empty vector stands for all 40 rows, so this table cannot express an expected empty
        // selection.
        std::vector<int32> selected;
    };
    // Shift keeps the start of the range and moves its other end: from 2 down to 4 and back to 3.
    // A plain key then moves from that moving end, so Up from {2, 3} gives 2, not 1. Shift with
    // Home after End runs from 39 to 0 and takes every row.
    const Step steps[] = {
        {kKeyDown, 0, {2}},
        {kKeyDown, B_SHIFT_KEY, {2, 3}},
        {kKeyDown, B_SHIFT_KEY, {2, 3, 4}},
        {kKeyUp, B_SHIFT_KEY, {2, 3}},
        {kKeyUp, 0, {2}},
        {kKeyUp, 0, {1}},
        {kKeyHome, 0, {0}},
        {kKeyUp, 0, {0}}, // stays at the top
        {kKeyEnd, 0, {39}},
        {kKeyDown, 0, {39}},         // and at the bottom
        {kKeyHome, B_SHIFT_KEY, {}}, // filled in below: everything
        {kKeyB, 0, {1}},             // "banana": the next item starting with b
        {kKeyB, 0, {3}},             // "blueberry"
        {kKeyB, 0, {1}},             // and round again
    };
    std::vector<int32> all;
    for (int32 i = 0; i < 40; i++)
        all.push_back(i);
    for (const Step& s : steps) {
        Key(s.key, s.modifiers);
        EXPECT_EQ(Selected(), s.selected.empty() ? all : s.selected)
            << "key " << int(s.key) << " modifiers " << s.modifiers;
    }
    // Page Down moves by about a visible page and keeps the item in view.
    Key(kKeyHome);
    Key(kKeyPageDown);
    std::vector<int32> selected = Selected();
    ASSERT_EQ(selected.size(), 1u);
    fWindow->Lock();
    BRect item = fList->ItemFrame(selected[0]);
    BRect bounds = fList->Bounds();
    // Usually not a whole number, as the last visible row may be cut off. Page Down started at row
    // 0, so the selected index is the distance moved, and one row either way is accepted.
    float visibleRows = (bounds.Height() + 1) / (fList->ItemFrame(0).Height() + 1);
    fWindow->Unlock();
    EXPECT_GE(selected[0], int32(visibleRows) - 1);
    EXPECT_LE(selected[0], int32(visibleRows) + 1);
    // With both corners inside the bounds the whole row is visible, not just part of it.
    EXPECT_TRUE(bounds.Contains(item.LeftTop()) && bounds.Contains(item.RightBottom()));
}

TEST_F(ListInWindow, LettersTypedTogetherChooseByTheirPrefix)
{
    // apple, banana, cherry, blueberry, damson, item 5 ...
    Make(B_SINGLE_SELECTION_LIST);
    Click(0); // the list takes the keyboard
    struct Step {
        bigtime_t pause; // before the key
        uint8 key;
        int32 selected;
        const char* what;
    };
    // A gap of 0.1 s joins a letter to the one before, and 1.5 s starts a new prefix. So b, l
    // looks for "bl" and finds blueberry. The last two b's would make "bb", which matches no item,
    // and the search steps from 3 round to the next b at 1.
    const Step steps[] = {
        {0, kKeyB, 1, "b: banana"},
        {100000, kKeyL, 3, "then l: blueberry, not the next l"},
        {1500000, kKeyC, 2, "after a pause c starts again: cherry"},
        {1500000, kKeyB, 3, "b after a pause: the next b"},
        {100000, kKeyB, 1, "b again at once steps on through the b's"},
    };
    for (const Step& s : steps) {
        // The pause is only added to the event time; nothing sleeps.
        fWhen += s.pause;
        Key(s.key);
        EXPECT_EQ(Selected(), std::vector<int32>{s.selected}) << s.what;
    }
}

TEST_F(ListInWindow, TheScrollBarFollowsTheItemsAndTheKeyboard)
{
    Make(B_SINGLE_SELECTION_LIST);
    BScrollBar* bar = fScroll->ScrollBar(B_VERTICAL);
    fWindow->Lock();
    float visible = fList->Bounds().Height() + 1;
    float data = fList->DataHeight();
    float min = -1;
    float max = -1;
    bar->GetRange(&min, &max);
    EXPECT_EQ(min, 0);
    // The value is the list's top offset, so its maximum is the offset that puts the last row at
    // the bottom of the view. With 600 rows of pixels and 139 visible it would be 461.
    EXPECT_EQ(max, data - visible);
    EXPECT_NEAR(bar->Proportion(), visible / data, 1e-4);
    fWindow->Unlock();

    // End shows the last item at the bottom; the bar's value follows.
    Click(0); // the list takes the focus
    Key(kKeyEnd);
    fWindow->Lock();
    EXPECT_EQ(fList->Bounds().bottom, fList->ItemFrame(39).bottom);
    // Bar and list must agree whichever of them started the scrolling: here a key in the list,
    // next a value set on the bar.
    EXPECT_EQ(bar->Value(), fList->Bounds().top);
    fWindow->Unlock();

    // Moving the bar scrolls the list.
    fWindow->Lock();
    bar->SetValue(20);
    EXPECT_EQ(fList->Bounds().top, 20);
    fWindow->Unlock();

    // The wheel over the list scrolls it down by whole items.
    BPoint p = ItemPoint(2);
    // The wheel acts on the view under the pointer, so the pointer is first brought over the list.
    // ItemPoint was called after the scroll to 20 and allows for it.
    fScreen->MouseMoved(fId, p.x, p.y, 0, fWhen++, 0);
    fScreen->Wheel(fId, 0, 2, fWhen++, 0);
    ASSERT_TRUE(fBarrier.Through());
    fWindow->Lock();
    // Checks only the direction, because the distance depends on the row height and so on the
    // font.
    EXPECT_GT(fList->Bounds().top, 20);
    EXPECT_EQ(bar->Value(), fList->Bounds().top);

    // Fewer items than fit: no range, back at the top.
    while (fList->CountItems() > 3)
        delete fList->RemoveItem(fList->CountItems() - 1);
    bar->GetRange(&min, &max);
    // The list is still scrolled down when the items go. The range shrinks to 0 to 0 and must pull
    // the view back to the top, or the three remaining rows could lie out of sight.
    EXPECT_EQ(max, 0);
    EXPECT_EQ(fList->Bounds().top, 0);
    fWindow->Unlock();
}

TEST_F(ListInWindow, SelectedRowsAreDrawnHighlighted)
{
    Make(B_MULTIPLE_SELECTION_LIST, 4);
    Click(1);
    BPoint selected = ItemPoint(1);
    BPoint plain = ItemPoint(2);
    // Away from the text, at the row's right end.
    fWindow->Lock();
    // Only x is used from this point; the rows come from the two ItemPoint results.
    float right = InWindow(fList, BPoint(fList->Bounds().right - 3, 0)).x;
    fWindow->Unlock();
    uint32 on = fScreen->Pixel(fId, int32(right), int32(selected.y));
    uint32 off = fScreen->Pixel(fId, int32(right), int32(plain.y));
    EXPECT_EQ(off, 0xffffffu);
    EXPECT_NE(on, off);
    // Compares the lowest byte, blue, with the one at bits 16 to 23, red. The exact highlight
    // colour is left open.
    EXPECT_GT(on & 0xff, (on >> 16) & 0xff) << std::hex << on; // bluish
}

} // namespace
