/*
 * Shows a scrolling column of items and lets the mouse and keyboard select among them. The
 * vertical layout lives in fTops, the running sum of the item heights rounded up, which hit
 * testing, drawing and scrolling read; whatever changes items or font must bring it up to date
 * before calling FixupScrollBar. Input handlers turn an event into an index, then into a vector
 * with one wanted flag per item, which ApplySelection compares with the items, redrawing the
 * differences and calling Notify once. The anchor (fixed end of a range), the caret (its moving
 * end) and the last clicked row are indexes, with -1 for none, and have to be shifted when items
 * come or go.
 */
#include <ListView.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include <AppDefs.h>
#include <InterfaceDefs.h>
#include <ListItem.h>
#include <Message.h>
#include <OS.h>
#include <ScrollBar.h>
#include <StringItem.h>
#include <Window.h>

namespace
{

// The scroll step when the list has no items to measure one by.
constexpr float kDefaultStep = 16;
// Letters typed closer together than this make one prefix.
constexpr bigtime_t kTypeAheadPause = 1000000;

// Folds the ASCII capitals alone, so the bytes of multi-byte UTF-8 characters pass through
// unchanged and can still be compared one by one.
char FoldAscii(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

} // namespace

BListView::BListView(BRect frame, const char* name, list_view_type type, uint32 resizingMode,
                     uint32 flags)
    : BView(frame, name, resizingMode, flags), fListType(type)
{
    // fTops holds one entry more than there are items: entry i is the top of item i and the last
    // entry is the height of the whole list. With this first 0 in place, an empty list has height
    // 0 and AddItem can read back() without a check.
    fTops.push_back(0);
}

BListView::~BListView()
{
    // The items outlive the list (their owner deletes them); they belong to
    // no list any more.
    for (BListItem* item : fItems)
        item->fOwner = nullptr;
    delete fSelectionMessage;
}

// --- items ---

bool BListView::AddItem(BListItem* item)
{
    return AddItem(item, CountItems());
}

// Fails without touching the item when the index lies outside 0 to CountItems(); an index equal to
// the count appends.
bool BListView::AddItem(BListItem* item, int32 index)
{
    // An item lies in one list at most, once.
    if (item == nullptr || index < 0 || index > CountItems() || item->fOwner != nullptr)
        return false;
    item->fOwner = this;
    BFont font;
    GetFont(&font);
    // The item gets the list's font before its width and height are read below.
    item->Update(this, &font);
    const bool appended = index == CountItems();
    fItems.insert(fItems.begin() + index, item);
    fWidest = std::max(fWidest, item->Width());
    // Indexes at or after the insertion point move with their items: with the caret on 3,
    // inserting at 2 makes it 4. A value of -1 is below any valid index and stays.
    if (fAnchor >= index)
        fAnchor++;
    if (fCaret >= index)
        fCaret++;
    if (fLastClicked >= index)
        fLastClicked++;
    if (appended)
        fTops.push_back(fTops.back() + std::ceil(item->Height())); // filling a list stays linear
    else
        Recompute();
    FixupScrollBar();
    Invalidate();
    // An item that arrives already selected changes the list's selection, so listeners are told.
    if (item->IsSelected())
        Notify();
    return true;
}

// IndexOf gives -1 for a null item or one of another list, and RemoveItem(int32) turns that into a
// null result, so this returns false.
bool BListView::RemoveItem(BListItem* item)
{
    return RemoveItem(IndexOf(item)) != nullptr;
}

// The item is detached but not deleted; the caller gets the pointer back.
BListItem* BListView::RemoveItem(int32 index)
{
    BListItem* item = ItemAt(index);
    if (item == nullptr)
        return nullptr;
    RemoveItems(index, 1);
    return item;
}

// Takes out a run of items without deleting them. A count reaching past the end is cut to what is
// there, while a bad start or a count below 1 returns false. Listeners hear of it once at most,
// however many selected items went.
bool BListView::RemoveItems(int32 index, int32 count)
{
    if (index < 0 || count <= 0 || index >= CountItems())
        return false;
    count = std::min(count, CountItems() - index);
    bool selectionChanged = false;
    for (int32 i = index; i < index + count; i++) {
        BListItem* item = fItems[static_cast<size_t>(i)];
        item->fOwner = nullptr;
        if (item->IsSelected()) {
            item->Deselect();
            selectionChanged = true;
        }
    }
    fItems.erase(fItems.begin() + index, fItems.begin() + index + count);
    // Removing 3 items from index 2 turns a stored 6 into 3, a stored 4 into -1 because its item
    // has gone, and leaves 1 alone.
    auto adjust = [index, count](int32& at) {
        if (at >= index + count)
            at -= count;
        else if (at >= index)
            at = -1;
    };
    adjust(fAnchor);
    adjust(fCaret);
    adjust(fLastClicked);
    // The erase has already happened, so equality here means nothing followed the removed run.
    // Emptying the list also comes this way and leaves fTops with its single 0.
    if (index == CountItems()) {
        // The tail went: the tops before it stand, the widest is found again
        // only when a horizontal bar needs it.
        fTops.resize(static_cast<size_t>(index) + 1);
        // fWidest may now be larger than any item left. FixupScrollBar calls Recompute before
        // using it for a horizontal bar.
        fWidestKnown = false;
    } else {
        Recompute();
    }
    FixupScrollBar();
    Invalidate();
    if (selectionChanged)
        Notify();
    return true;
}

void BListView::MakeEmpty()
{
    if (fItems.empty())
        return;
    RemoveItems(0, CountItems());
}

BListItem* BListView::ItemAt(int32 index) const
{
    if (index < 0 || index >= CountItems())
        return nullptr;
    return fItems[static_cast<size_t>(index)];
}

int32 BListView::IndexOf(const BListItem* item) const
{
    // The owner check spares a search through the whole list for an item that is not in it.
    if (item == nullptr || item->fOwner != this)
        return -1;
    auto it = std::find(fItems.begin(), fItems.end(), item);
    return it == fItems.end() ? -1 : static_cast<int32>(it - fItems.begin());
}

// Finds the row by height alone; x plays no part. Returns -1 above the first item, and at or below
// the end of the last.
int32 BListView::IndexOf(BPoint point) const
{
    if (fItems.empty() || point.y < 0 || point.y >= fTops.back())
        return -1;
    // The last top at or above the point.
    auto it = std::upper_bound(fTops.begin(), fTops.end(), point.y);
    // upper_bound finds the first top beyond the point, and the row wanted is the one before it.
    // With tops 0, 16, 32, a y of 16 finds position 2 and gives row 1, while 15.5 finds position 1
    // and gives row 0.
    return static_cast<int32>(it - fTops.begin()) - 1;
}

// The row spans the visible width, even when scrolled sideways. An index without an item yields an
// invalid rectangle, which callers test with IsValid(); that is why InvalidateItem may be handed a
// caret of -1.
BRect BListView::ItemFrame(int32 index) const
{
    BListItem* item = ItemAt(index);
    if (item == nullptr)
        return BRect();
    BRect bounds = Bounds();
    float top = fTops[static_cast<size_t>(index)];
    // Rectangle edges are inclusive, hence the -1: a row with top 16 and height 16 covers 16 to
    // 31, and the next one starts at 32.
    return BRect(bounds.left, top, bounds.right, top + std::ceil(item->Height()) - 1);
}

void BListView::InvalidateItem(int32 index)
{
    BRect frame = ItemFrame(index);
    if (frame.IsValid())
        Invalidate(frame);
}

float BListView::DataHeight() const
{
    return fTops.back();
}

// Rebuilds the tops and the widest width from the items' present sizes, a pass over the whole
// list. The rounding has to match the one in AddItem and ItemFrame, or rows would overlap or leave
// gaps.
void BListView::Recompute()
{
    fTops.assign(1, 0);
    fTops.reserve(fItems.size() + 1);
    float top = 0;
    fWidest = 0;
    for (BListItem* item : fItems) {
        top += std::ceil(item->Height());
        fTops.push_back(top);
        fWidest = std::max(fWidest, item->Width());
    }
    fWidestKnown = true;
}

// --- selection ---

void BListView::SetListType(list_view_type type)
{
    if (type == fListType)
        return;
    fListType = type;
    // A single selection list can't keep several selected items, so the first one stays and the
    // others are dropped.
    if (type == B_SINGLE_SELECTION_LIST) {
        int32 keep = CurrentSelection(0);
        if (keep >= 0)
            DeselectExcept(keep, keep);
    }
}

std::vector<bool> BListView::CurrentFlags() const
{
    std::vector<bool> flags;
    flags.reserve(fItems.size());
    for (BListItem* item : fItems)
        flags.push_back(item->IsSelected());
    return flags;
}

// Brings the items in line with the wanted flags, of which there must be one per item. Unchanged
// items are neither called nor redrawn, and when nothing differs no notification goes out, so
// repeating a selection is silent.
bool BListView::ApplySelection(const std::vector<bool>& wanted)
{
    bool changed = false;
    for (size_t i = 0; i < fItems.size(); i++) {
        BListItem* item = fItems[i];
        if (item->IsSelected() == wanted[i])
            continue;
        if (wanted[i])
            item->Select();
        else
            item->Deselect();
        InvalidateItem(static_cast<int32>(i));
        changed = true;
    }
    if (changed)
        Notify();
    return changed;
}

// The extend flag counts in a multiple selection list only; otherwise the item replaces the whole
// selection. A bad index changes nothing.
void BListView::Select(int32 index, bool extend)
{
    if (ItemAt(index) == nullptr)
        return;
    std::vector<bool> wanted = extend && fListType == B_MULTIPLE_SELECTION_LIST
                                   ? CurrentFlags()
                                   : std::vector<bool>(fItems.size(), false);
    wanted[static_cast<size_t>(index)] = true;
    // The caret frame is redrawn at both its old and its new row, since ApplySelection only
    // redraws rows whose selection changes. The caret is set before ApplySelection, so
    // SelectionChanged already sees the new position.
    InvalidateItem(fCaret);
    fAnchor = fCaret = index;
    InvalidateItem(fCaret);
    ApplySelection(wanted);
}

// The ends may come in either order; the anchor goes to the first and the caret to the second. A
// single selection list takes the first end alone.
void BListView::Select(int32 from, int32 to, bool extend)
{
    if (fListType == B_SINGLE_SELECTION_LIST) {
        Select(from, false);
        return;
    }
    if (ItemAt(from) == nullptr || ItemAt(to) == nullptr)
        return;
    std::vector<bool> wanted = extend ? CurrentFlags() : std::vector<bool>(fItems.size(), false);
    for (int32 i = std::min(from, to); i <= std::max(from, to); i++)
        wanted[static_cast<size_t>(i)] = true;
    InvalidateItem(fCaret);
    fAnchor = from;
    fCaret = to;
    InvalidateItem(fCaret);
    ApplySelection(wanted);
}

// Replaces the selection with the enabled items between anchor and index, both of which must be
// valid. fAnchor stays put, so a range can turn about it: from anchor 2, going to 5 selects 2 to
// 5, and then going to 1 selects 1 to 2.
void BListView::SelectFromTo(int32 anchor, int32 index)
{
    std::vector<bool> wanted(fItems.size(), false);
    for (int32 i = std::min(anchor, index); i <= std::max(anchor, index); i++)
        wanted[static_cast<size_t>(i)] = fItems[static_cast<size_t>(i)]->IsEnabled();
    InvalidateItem(fCaret);
    fCaret = index;
    InvalidateItem(fCaret);
    ApplySelection(wanted);
}

void BListView::Deselect(int32 index)
{
    if (ItemAt(index) == nullptr)
        return;
    std::vector<bool> wanted = CurrentFlags();
    wanted[static_cast<size_t>(index)] = false;
    ApplySelection(wanted);
}

void BListView::DeselectAll()
{
    ApplySelection(std::vector<bool>(fItems.size(), false));
}

// Clears everything outside the range; items inside keep their state and are not selected by this.
void BListView::DeselectExcept(int32 from, int32 to)
{
    if (from > to)
        std::swap(from, to);
    std::vector<bool> wanted = CurrentFlags();
    for (int32 i = 0; i < CountItems(); i++) {
        if (i < from || i > to)
            wanted[static_cast<size_t>(i)] = false;
    }
    ApplySelection(wanted);
}

bool BListView::IsItemSelected(int32 index) const
{
    BListItem* item = ItemAt(index);
    return item != nullptr && item->IsSelected();
}

// Returns the index of the n-th selected item, counted from 0, or -1 when there are fewer.
int32 BListView::CurrentSelection(int32 n) const
{
    if (n < 0)
        return -1;
    for (int32 i = 0; i < CountItems(); i++) {
        // n goes down only on selected items. With 1, 4 and 6 selected and n = 1, item 1 lowers n
        // to 0 and item 4 is returned.
        if (fItems[static_cast<size_t>(i)]->IsSelected() && n-- == 0)
            return i;
    }
    return -1;
}

void BListView::SelectionChanged() {}

void BListView::Notify()
{
    SelectionChanged();
    // Without this test Invoke would fall back on the invocation message and send it for a mere
    // change of selection.
    if (fSelectionMessage != nullptr)
        Invoke(fSelectionMessage);
}

// Scrolls just far enough to show the caret's row, or the first selected one when there is no
// caret; a row in full view causes no movement.
void BListView::ScrollToSelection()
{
    int32 index = fCaret >= 0 ? fCaret : CurrentSelection(0);
    BRect frame = ItemFrame(index);
    if (!frame.IsValid())
        return;
    BRect bounds = Bounds();
    if (frame.top < bounds.top)
        ScrollTo(BPoint(bounds.left, frame.top));
    else if (frame.bottom > bounds.bottom)
        ScrollTo(BPoint(bounds.left, frame.bottom - bounds.Height()));
}

// --- messages ---

void BListView::SetSelectionMessage(BMessage* message)
{
    // Setting the same message again must not delete it, as the list owns it and would be left
    // with a dangling pointer.
    if (message == fSelectionMessage)
        return;
    delete fSelectionMessage;
    fSelectionMessage = message;
}

uint32 BListView::SelectionCommand() const
{
    return fSelectionMessage != nullptr ? fSelectionMessage->what : 0;
}

// Sends a copy of the given message, or of the invoker's own when null, with the time, this list
// and one "index" entry per selected item in ascending order.
status_t BListView::Invoke(BMessage* message)
{
    BMessage* source = message != nullptr ? message : Message();
    if (source == nullptr)
        return B_BAD_VALUE;
    BMessage copy(*source);
    // Fields of these names already in the source would otherwise stay in front of the new values,
    // and a receiver reading the first entry would get the old one.
    copy.RemoveName("when");
    copy.RemoveName("source");
    copy.RemoveName("index");
    copy.AddInt64("when", system_time());
    copy.AddPointer("source", this);
    for (int32 i = 0; i < CountItems(); i++) {
        if (fItems[static_cast<size_t>(i)]->IsSelected())
            copy.AddInt32("index", i);
    }
    return BInvoker::Invoke(&copy);
}

// --- scrolling ---

BScrollBar* BListView::ScrollBarFor(orientation direction) const
{
    if (Parent() == nullptr)
        return nullptr;
    for (int32 i = 0; i < Parent()->CountChildren(); i++) {
        auto* bar = dynamic_cast<BScrollBar*>(Parent()->ChildAt(i));
        if (bar != nullptr && bar->Target() == this && bar->Orientation() == direction)
            return bar;
    }
    return nullptr;
}

void BListView::FixupScrollBar()
{
    BRect bounds = Bounds();
    // Height() is the distance between inclusive edges, one less than the number of pixel rows.
    // With 100 rows visible and 160 of data, the range ends at 60 and the proportion is 0.625.
    float visible = bounds.Height() + 1;
    float data = DataHeight();
    float maxY = std::max(0.0f, data - visible);
    float step = fItems.empty() ? kDefaultStep : std::max(1.0f, std::ceil(fItems[0]->Height()));
    if (BScrollBar* bar = ScrollBarFor(B_VERTICAL)) {
        bar->SetRange(0, maxY);
        bar->SetProportion(data > 0 ? std::min(1.0f, visible / data) : 1.0f);
        // The large step is a page less one row, so a row of the old page stays in sight: 100
        // visible and rows of 16 give 84.
        bar->SetSteps(step, std::max(step, visible - step));
    }
    BScrollBar* horizontal = ScrollBarFor(B_HORIZONTAL);
    // This may reset fWidest, so it must come before the value is read below.
    if (horizontal != nullptr && !fWidestKnown)
        Recompute();
    const float widest = fWidest;
    float visibleWidth = bounds.Width() + 1;
    float maxX = horizontal != nullptr ? std::max(0.0f, widest - visibleWidth) : 0.0f;
    if (BScrollBar* bar = horizontal) {
        bar->SetRange(0, maxX);
        bar->SetProportion(widest > 0 ? std::min(1.0f, visibleWidth / widest) : 1.0f);
        bar->SetSteps(kDefaultStep, std::max(kDefaultStep, visibleWidth - kDefaultStep));
    }
    // After items went or the view grew, the old position may lie past the end; this pulls it
    // back. Without a horizontal bar maxX is 0, which returns the list to its left edge.
    if (bounds.top > maxY || bounds.left > maxX)
        ScrollTo(BPoint(std::min(bounds.left, maxX), std::min(bounds.top, maxY)));
}

void BListView::ScrollTo(BPoint where)
{
    BRect bounds = Bounds();
    float maxY = std::max(0.0f, DataHeight() - (bounds.Height() + 1));
    where.y = std::round(std::clamp(where.y, 0.0f, maxY));
    where.x = std::round(std::max(0.0f, where.x));
    BView::ScrollTo(where);
    if (BScrollBar* bar = ScrollBarFor(B_VERTICAL))
        bar->SetValue(where.y);
    if (BScrollBar* bar = ScrollBarFor(B_HORIZONTAL))
        bar->SetValue(where.x);
}

void BListView::SetFont(const BFont* font, uint32 mask)
{
    // The mask may change only some attributes, so the complete font is read back before the items
    // get it. They must be updated before Recompute, which reads their sizes.
    BView::SetFont(font, mask);
    BFont current;
    GetFont(&current);
    for (BListItem* item : fItems)
        item->Update(this, &current);
    Recompute();
    FixupScrollBar();
    Invalidate();
}

// --- hooks ---

void BListView::AttachedToWindow()
{
    // A target chosen before attaching is kept; otherwise messages go to the window.
    if (!HasExplicitTarget() && Window() != nullptr)
        BInvoker::SetTarget(Window());
    FixupScrollBar();
    BView::AttachedToWindow();
}

void BListView::FrameResized(float /*width*/, float /*height*/)
{
    FixupScrollBar();
}

void BListView::Draw(BRect updateRect)
{
    SetLowColor(ViewColor() == B_TRANSPARENT_COLOR ? make_color(255, 255, 255) : ViewColor());
    // IndexOf gives -1 both above and below the items. Above means starting with row 0; below
    // means there is nothing to draw, so the start becomes the count and the loop is skipped.
    int32 first = updateRect.top < 0 ? 0 : IndexOf(BPoint(0, updateRect.top));
    if (first < 0)
        first = CountItems();
    for (int32 i = first; i < CountItems(); i++) {
        BRect frame = ItemFrame(i);
        if (frame.top > updateRect.bottom)
            break;
        // Colours, font or clipping an item sets while drawing are undone before the next one.
        PushState();
        fItems[static_cast<size_t>(i)]->DrawItem(this, frame, true);
        PopState();
    }
    // The caret comes after the rows, which would otherwise paint over it.
    BRect caret = ItemFrame(fCaret);
    if (IsFocus() && caret.IsValid()) {
        SetHighColor(ui_color(B_KEYBOARD_NAVIGATION_COLOR));
        StrokeRect(caret);
    }
}

void BListView::MakeFocus(bool focus)
{
    if (Window() != nullptr && focus) {
        BView* old = Window()->CurrentFocus();
        if (old != nullptr && old != this)
            old->MakeFocus(false);
    }
    // Compared before the base class changes the state; afterwards the two would no longer differ
    // and the caret frame would not be redrawn.
    bool changed = focus != IsFocus();
    BView::MakeFocus(focus);
    if (changed)
        InvalidateItem(fCaret);
}

void BListView::MouseDown(BPoint where)
{
    MakeFocus(true);
    int32 mods = 0;
    int32 clicks = 1;
    if (Window() != nullptr && Window()->CurrentMessage() != nullptr) {
        Window()->CurrentMessage()->FindInt32("modifiers", &mods);
        Window()->CurrentMessage()->FindInt32("clicks", &clicks);
    }
    const bool multiple = fListType == B_MULTIPLE_SELECTION_LIST;
    int32 index = IndexOf(where);
    if (index < 0) {
        fLastClicked = -1;
        // A click below the items clears the selection, except with Shift or Command in a multiple
        // selection list, where the user is adding to it.
        if (!multiple || (mods & (B_SHIFT_KEY | B_COMMAND_KEY)) == 0)
            DeselectAll();
        return;
    }
    if (!ItemAt(index)->IsEnabled())
        return;
    // Both clicks must hit the same, still selected row, so two quick clicks on different rows
    // don't invoke.
    if (clicks >= 2 && index == fLastClicked && IsItemSelected(index)) {
        // A later click of the same burst counts as a fresh first click.
        fLastClicked = -1;
        Invoke();
        return;
    }
    fLastClicked = index;
    if (multiple && (mods & B_SHIFT_KEY) != 0 && fAnchor >= 0) {
        SelectFromTo(fAnchor, index);
    } else if (multiple && (mods & B_COMMAND_KEY) != 0) {
        // Command toggles this row alone and makes it the anchor for a later Shift click.
        std::vector<bool> wanted = CurrentFlags();
        wanted[static_cast<size_t>(index)] = !wanted[static_cast<size_t>(index)];
        InvalidateItem(fCaret);
        fAnchor = fCaret = index;
        InvalidateItem(fCaret);
        ApplySelection(wanted);
    } else {
        Select(index);
        // Only a plain click starts a drag. The event mask keeps pointer moves coming after the
        // pointer leaves the view, which MouseMoved needs to scroll.
        fTracking = true;
        SetMouseEventMask(B_POINTER_EVENTS, B_NO_POINTER_HISTORY);
    }
}

void BListView::MouseMoved(BPoint where, uint32 /*transit*/, const BMessage* /*dragMessage*/)
{
    if (!fTracking || fItems.empty())
        return;
    // A pointer above or below the items counts as on the first or last row: three rows of 16 give
    // a height of 48, and any larger y becomes 47, in row 2.
    float y = std::clamp(where.y, 0.0f, DataHeight() - 1);
    int32 index = IndexOf(BPoint(0, y));
    if (index < 0 || index == fCaret)
        return;
    if (fListType == B_MULTIPLE_SELECTION_LIST && fAnchor >= 0)
        SelectFromTo(fAnchor, index);
    else if (ItemAt(index)->IsEnabled())
        Select(index);
    ScrollToSelection();
}

void BListView::MouseUp(BPoint /*where*/)
{
    fTracking = false;
}

// Walks from a row in steps of 1 or -1 and returns the row a page away, stopping at the ends of
// the list. In a view 100 high with rows of 16, six rows use 96 and a seventh would need 112, so
// row 0 leads to row 6.
int32 BListView::PageRows(int32 from, int32 direction) const
{
    // As many rows as fit in the visible height, at least one.
    float room = Bounds().Height() + 1;
    int32 at = from;
    float used = 0;
    while (true) {
        int32 next = at + direction;
        BListItem* item = ItemAt(next);
        if (item == nullptr)
            break;
        used += std::ceil(item->Height());
        if (used > room && at != from)
            break;
        at = next;
    }
    return at;
}

// Adds a letter to the typed prefix and returns the next enabled string item that starts with it,
// ignoring ASCII case, or -1. The search begins at the caret and wraps round.
int32 BListView::TypeAhead(char c, bigtime_t when)
{
    if (fItems.empty())
        return -1;
    // A time earlier than the last one also starts a new prefix, since the pause can't be
    // measured.
    if (when - fTypedWhen > kTypeAheadPause || when < fTypedWhen)
        fTyped.clear();
    fTypedWhen = when;
    fTyped += FoldAscii(c);
    // One letter typed again and again steps through the items starting
    // with it; other letters extend the prefix, which the current item may
    // already have.
    const bool sameLetter = fTyped.find_first_not_of(fTyped[0]) == std::string::npos;
    const std::string prefix = sameLetter ? fTyped.substr(0, 1) : fTyped;
    const int32 count = CountItems();
    const int32 start = fCaret >= 0 ? fCaret : -1;
    // A repeated letter starts one past the caret and reaches the caret's own item last; a longer
    // prefix tests that item first. The second modulo keeps the index from going negative: start
    // -1, step 0 and 5 items give 4.
    for (int32 step = sameLetter ? 1 : 0; step <= count; step++) {
        const int32 i = ((start + step) % count + count) % count;
        auto* item = dynamic_cast<BStringItem*>(fItems[static_cast<size_t>(i)]);
        if (item == nullptr || !item->IsEnabled())
            continue;
        const char* text = item->Text();
        size_t k = 0;
        while (k < prefix.size() && text[k] != '\0' && FoldAscii(text[k]) == prefix[k])
            k++;
        if (k == prefix.size())
            return i;
    }
    return -1;
}

// Clamps the index, so callers may pass one step beyond either end and the caret stops there.
// Scrolling follows the selection because it goes by the new caret.
void BListView::MoveCaret(int32 index, bool extend)
{
    if (fItems.empty())
        return;
    index = std::clamp<int32>(index, 0, CountItems() - 1);
    if (extend && fListType == B_MULTIPLE_SELECTION_LIST) {
        if (fAnchor < 0)
            fAnchor = index;
        SelectFromTo(fAnchor, index);
    } else {
        Select(index);
    }
    ScrollToSelection();
}

void BListView::KeyDown(const char* bytes, int32 numBytes)
{
    // Multi-byte characters, and keys for an empty list, are left to the base class; the cases
    // below can rely on a valid last row.
    if (numBytes != 1 || fItems.empty()) {
        BView::KeyDown(bytes, numBytes);
        return;
    }
    int32 mods = 0;
    if (Window() != nullptr && Window()->CurrentMessage() != nullptr)
        Window()->CurrentMessage()->FindInt32("modifiers", &mods);
    const bool extend = (mods & B_SHIFT_KEY) != 0;
    const int32 last = CountItems() - 1;
    switch (static_cast<uint8>(bytes[0])) {
    case B_UP_ARROW:
        // With no caret yet, Up enters the list from the bottom and Down from the top.
        MoveCaret(fCaret < 0 ? last : fCaret - 1, extend);
        return;
    case B_DOWN_ARROW:
        MoveCaret(fCaret < 0 ? 0 : fCaret + 1, extend);
        return;
    case B_HOME:
        MoveCaret(0, extend);
        return;
    case B_END:
        MoveCaret(last, extend);
        return;
    case B_PAGE_UP:
        MoveCaret(PageRows(std::max<int32>(fCaret, 0), -1), extend);
        return;
    case B_PAGE_DOWN:
        MoveCaret(PageRows(std::max<int32>(fCaret, 0), 1), extend);
        return;
    case B_ENTER:
        if (CurrentSelection(0) >= 0) {
            Invoke();
            return;
        }
        break;
    default: {
        const uint8 c = static_cast<uint8>(bytes[0]);
        // Visible ASCII without the space takes part in type-ahead. A character that matches no
        // item falls through to the base class.
        if (c > 0x20 && c < 0x7f) {
            BMessage* message = Window() != nullptr ? Window()->CurrentMessage() : nullptr;
            bigtime_t when = 0;
            // The time the key was pressed is preferred to the present, so a delay in handling
            // doesn't split a quickly typed prefix.
            if (message == nullptr || message->FindInt64("when", &when) != B_OK)
                when = system_time();
            int32 found = TypeAhead(bytes[0], when);
            if (found >= 0) {
                MoveCaret(found, false);
                return;
            }
        }
        break;
    }
    }
    BView::KeyDown(bytes, numBytes);
}

void BListView::MessageReceived(BMessage* message)
{
    if (message->what == B_MOUSE_WHEEL_CHANGED) {
        // With a vertical bar the wheel message is handed to it; otherwise the list scrolls by the
        // height of its first row per unit of wheel delta.
        if (BScrollBar* bar = ScrollBarFor(B_VERTICAL)) {
            bar->MessageReceived(message);
        } else {
            float dy = 0;
            message->FindFloat("be:wheel_delta_y", &dy);
            float step = fItems.empty() ? kDefaultStep : std::ceil(fItems[0]->Height());
            ScrollBy(0, dy * step);
        }
        return;
    }
    BView::MessageReceived(message);
}
