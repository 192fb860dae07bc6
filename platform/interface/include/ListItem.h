// One row of a BListView: its height and width, whether it is selected and
// enabled, and how it draws itself.
//
// An item belongs to the list it is added to and is deleted by whoever
// removes it (a list never deletes its items, not even in its destructor:
// the owner of the list does, as with the platform's lists). The list asks
// an item to measure itself (Update) when it is added and when the list's
// font changes, and reads its height only then; it asks it to draw itself
// (DrawItem) on the list's window thread.
#pragma once

#include <SupportDefs.h>

class BFont;
class BListView;
class BView;
class BRect;

class BListItem
{
public:
    explicit BListItem(uint32 outlineLevel = 0, bool expanded = true);
    virtual ~BListItem();
    BListItem(const BListItem&) = delete;
    BListItem& operator=(const BListItem&) = delete;

    // Draws the item into frame, in owner's coordinates. `complete` asks for
    // the background too even when the item is not selected.
    virtual void DrawItem(BView* owner, BRect frame, bool complete = false) = 0;
    // Measures the item for the owner's font; the default keeps the size.
    virtual void Update(BView* owner, const BFont* font);

    // Height in pixels (the row is Height() pixels high); width likewise.
    float Height() const { return fHeight; }
    float Width() const { return fWidth; }
    void SetHeight(float height) { fHeight = height; }
    void SetWidth(float width) { fWidth = width; }

    // Selection as the list keeps it; call the list's Select() to change it
    // so that the list redraws and notifies.
    bool IsSelected() const { return fSelected; }
    void Select() { fSelected = true; }
    void Deselect() { fSelected = false; }

    // A disabled item is drawn dimmed and cannot be selected by the user.
    virtual void SetEnabled(bool enabled) { fEnabled = enabled; }
    bool IsEnabled() const { return fEnabled; }

    uint32 OutlineLevel() const { return fOutlineLevel; }
    bool IsExpanded() const { return fExpanded; }
    void SetExpanded(bool expanded) { fExpanded = expanded; }

private:
    friend class BListView;

    const BListView* fOwner = nullptr; // the list the item is in, if any
    float fHeight = 0;
    float fWidth = 0;
    uint32 fOutlineLevel;
    bool fExpanded;
    bool fSelected = false;
    bool fEnabled = true;
};
