// A vertical list of items (BListItem) in which the user selects one item or
// several, with the mouse and the keyboard, and invokes the selection with a
// double click or Enter.
//
// Mouse: a click selects the item under the pointer (and gives the list the
// focus); in a multiple-selection list Shift+click selects the range from the
// last plain click, Command (Ctrl)+click adds or removes one item, and
// dragging with the button held selects the range swept. A click below the
// last item deselects everything. A second click on the same item (the
// display's "clicks" = 2) invokes the list. The wheel scrolls.
//
// Keyboard (while the list is the focus view): Up and Down move the
// selection, Home and End go to the ends, Page Up and Page Down by a page;
// with Shift in a multiple-selection list they extend the selection from
// its anchor. Enter invokes. A printable character selects the next item
// whose text starts with it. Other keys go on to the parent view.
//
// The selection message (SetSelectionMessage) is sent after every change of
// the set of selected items, made by the user or by a call; the invocation
// message (BInvoker's, SetInvocationMessage) on invocation. Both copies carry
// "when" (int64), "source" (the list) and "index" (int32, every selected
// index in ascending order).
//
// Scrolling: a BScrollBar among the list's siblings whose target is the list
// (the one a BScrollView makes) is kept in step with the items: its range is
// the items' height beyond the visible part, its proportion the visible part.
//
// The list does not own its items: whoever removes them (or destroys the
// list) deletes them. Every call is made on the window's thread or with the
// window locked.
#pragma once

#include <string>
#include <vector>

#include <Invoker.h>
#include <View.h>

class BListItem;
class BScrollBar;

enum list_view_type {
    B_SINGLE_SELECTION_LIST = 0,
    B_MULTIPLE_SELECTION_LIST = 1,
};

class BListView : public BView, public BInvoker
{
public:
    BListView(BRect frame, const char* name, list_view_type type = B_SINGLE_SELECTION_LIST,
              uint32 resizingMode = B_FOLLOW_LEFT | B_FOLLOW_TOP,
              uint32 flags = B_WILL_DRAW | B_FRAME_EVENTS | B_NAVIGABLE);
    ~BListView() override;

    // Items. The add calls measure the item with the list's font; an index
    // beyond the end (or below 0), or an item that is in a list already,
    // makes them fail. Appending and removing from the end cost no more
    // than the item itself, so a list of many thousand entries fills fast.
    virtual bool AddItem(BListItem* item);
    virtual bool AddItem(BListItem* item, int32 index);
    virtual bool RemoveItem(BListItem* item);
    // The removed item (now the caller's), or null.
    virtual BListItem* RemoveItem(int32 index);
    virtual bool RemoveItems(int32 index, int32 count);
    // Removes every item without deleting any.
    virtual void MakeEmpty();
    int32 CountItems() const { return static_cast<int32>(fItems.size()); }
    bool IsEmpty() const { return fItems.empty(); }
    BListItem* ItemAt(int32 index) const;
    BListItem* FirstItem() const { return ItemAt(0); }
    BListItem* LastItem() const { return ItemAt(CountItems() - 1); }
    bool HasItem(const BListItem* item) const { return IndexOf(item) >= 0; }
    int32 IndexOf(const BListItem* item) const;
    // The item under a point of the list's coordinates, or -1.
    int32 IndexOf(BPoint point) const;
    // The row of an item, in the list's coordinates (invalid for a bad index).
    BRect ItemFrame(int32 index) const;
    void InvalidateItem(int32 index);

    // Selection.
    virtual void SetListType(list_view_type type);
    list_view_type ListType() const { return fListType; }
    // Selects one item; without extend, the others are deselected. A
    // single-selection list never extends.
    void Select(int32 index, bool extend = false);
    // Selects the range from..to (in either order) of a multiple-selection
    // list; a single-selection list selects `from` alone.
    void Select(int32 from, int32 to, bool extend = false);
    void Deselect(int32 index);
    void DeselectAll();
    // Deselects every item outside from..to.
    void DeselectExcept(int32 from, int32 to);
    bool IsItemSelected(int32 index) const;
    // The n-th selected index in ascending order, or -1.
    int32 CurrentSelection(int32 n = 0) const;
    // Called after every change of the selection, before the selection
    // message is sent.
    virtual void SelectionChanged();
    // Scrolls so that the item the keyboard is at (the last selected) is wholly visible.
    void ScrollToSelection();

    // Messages. Each takes ownership of the message (null: none).
    virtual void SetSelectionMessage(BMessage* message);
    BMessage* SelectionMessage() const { return fSelectionMessage; }
    uint32 SelectionCommand() const;
    virtual void SetInvocationMessage(BMessage* message) { SetMessage(message); }
    BMessage* InvocationMessage() const { return Message(); }
    uint32 InvocationCommand() const { return Command(); }
    // Sends `message` (or the invocation message) with the fields above.
    status_t Invoke(BMessage* message = nullptr) override;

    void ScrollTo(BPoint where) override;
    using BView::ScrollTo;
    void SetFont(const BFont* font, uint32 mask = B_FONT_ALL) override;

    void AttachedToWindow() override;
    void Draw(BRect updateRect) override;
    void MouseDown(BPoint where) override;
    void MouseMoved(BPoint where, uint32 transit, const BMessage* dragMessage) override;
    void MouseUp(BPoint where) override;
    void KeyDown(const char* bytes, int32 numBytes) override;
    void MakeFocus(bool focus = true) override;
    void FrameResized(float width, float height) override;
    void MessageReceived(BMessage* message) override;

    // The items' heights together.
    float DataHeight() const;

private:
    // Replaces the selection by `wanted` (one flag per item); notifies when
    // anything changed. Returns whether it did.
    bool ApplySelection(const std::vector<bool>& wanted);
    std::vector<bool> CurrentFlags() const;
    void Notify();
    void Recompute();
    void FixupScrollBar();
    BScrollBar* ScrollBarFor(orientation direction) const;
    void MoveCaret(int32 index, bool extend);
    void SelectFromTo(int32 anchor, int32 index);
    // The item that typing c finds: letters typed within a second of each
    // other make a prefix; one letter typed again steps through the items
    // that start with it.
    int32 TypeAhead(char c, bigtime_t when);
    int32 PageRows(int32 from, int32 direction) const;

    std::vector<BListItem*> fItems;
    std::vector<float> fTops; // top of each item; fTops[CountItems()] is the total
    float fWidest = 0;        // the widest item's width, when fWidestKnown
    bool fWidestKnown = true;
    list_view_type fListType;
    BMessage* fSelectionMessage = nullptr;
    int32 fAnchor = -1;       // where Shift ranges start
    int32 fCaret = -1;        // the item the keyboard moves from
    std::string fTyped;       // the letters typed so far, folded
    bigtime_t fTypedWhen = 0; // when the last of them was
    int32 fLastClicked = -1;
    bool fTracking = false;
};
