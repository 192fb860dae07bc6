// Tabs across the top of a frame, each showing one view below them.
//
// A BTab holds one view (owned) and shows the view's name as its label, so a
// tab is relabelled by renaming its view (SetLabel does that). A BTabView owns
// its tabs. Only the selected tab's view is in the tree, inside the tab
// view's container view (ContainerView(): the area below the tabs, inset by
// the border, following all sides); the other tabs' views are kept aside, so
// FindView on the tab view finds the controls of the selected tab only (look
// in BTab::View() for the others).
//
// A click on a tab selects it; with the focus on the tab view Left and Right
// select the neighbouring tab. The focus shows as a line under the selected
// tab's label.
//
// Archive fields of BTab: "_disable" bool (only when disabled) and "_view"
// message (the deep archive of its view).
// Archive fields of BTabView (besides the view's "_name", "_frame",
// "_resize_mode", "_flags", "_color"; the container and the tab views are not
// in "_views", and children found there are dropped): "_high" float (the tab height), "_sel" int32
// (the selected tab), "_but_width" int32 (button_width) and "_l_items" message, one per tab in
// order (each the archive of a BTab).
#pragma once

#include <InterfaceDefs.h>

#include <string>
#include <vector>

#include <Archivable.h>
#include <View.h>

class BTabView;

enum tab_position {
    B_TAB_FIRST = 999,
    B_TAB_FRONT = 1000,
    B_TAB_ANY = 1001,
};

class BTab : public BArchivable
{
public:
    // Takes ownership of the view (may be null).
    explicit BTab(BView* contents = nullptr);
    explicit BTab(BMessage* archive);
    ~BTab() override;

    static BArchivable* Instantiate(BMessage* archive);
    status_t Archive(BMessage* archive, bool deep = true) const override;

    // The view's name; empty without a view.
    const char* Label() const;
    // Renames the view and redraws the tab.
    virtual void SetLabel(const char* label);

    bool IsSelected() const;
    virtual void Select(BView* owner);
    virtual void Deselect();

    virtual void SetEnabled(bool enabled);
    bool IsEnabled() const { return fEnabled; }

    // Replaces (and deletes) the view.
    virtual void SetView(BView* view);
    BView* View() const { return fView; }

private:
    friend class BTabView;

    BView* fView = nullptr;
    BTabView* fTabView = nullptr;
    bool fEnabled = true;
    bool fSelected = false;
};

class BTabView : public BView
{
public:
    BTabView(BRect frame, const char* name, button_width width = B_WIDTH_AS_USUAL,
             uint32 resizingMode = B_FOLLOW_ALL,
             uint32 flags = B_FULL_UPDATE_ON_RESIZE | B_WILL_DRAW | B_NAVIGABLE_JUMP |
                            B_FRAME_EVENTS | B_NAVIGABLE);
    explicit BTabView(BMessage* archive);
    ~BTabView() override;

    static BArchivable* Instantiate(BMessage* archive);
    status_t Archive(BMessage* archive, bool deep = true) const override;

    // Takes ownership of the view; the tab is made when null.
    virtual void AddTab(BView* target, BTab* tab = nullptr);
    // The tab is given back to the caller (its view with it).
    virtual BTab* RemoveTab(int32 index);
    BTab* TabAt(int32 index) const;
    int32 CountTabs() const { return static_cast<int32>(fTabs.size()); }
    int32 IndexOf(const BTab* tab) const;
    BView* ViewForTab(int32 index) const;

    // Shows that tab's view; a disabled tab or a bad index changes nothing.
    virtual void Select(int32 index);
    int32 Selection() const { return fSelection; }

    void SetTabHeight(float height);
    float TabHeight() const { return fTabHeight; }
    void SetTabWidth(button_width width);
    button_width TabWidth() const { return fTabWidth; }
    BView* ContainerView() const { return fContainer; }
    // The tab's rectangle in the tab view's coordinates.
    virtual BRect TabFrame(int32 index) const;

    void SetFocusTab(int32 index, bool focus);
    int32 FocusTab() const { return fSelection; }

    void AttachedToWindow() override;
    void Draw(BRect updateRect) override;
    void MouseDown(BPoint where) override;
    void KeyDown(const char* bytes, int32 numBytes) override;
    void MakeFocus(bool focus = true) override;
    void FrameResized(float width, float height) override;

private:
    friend class BTab;

    void MakeContainer();
    BRect ContainerFrame() const;
    void TabChanged(BTab* tab);

    std::vector<BTab*> fTabs;
    BView* fContainer = nullptr;
    float fTabHeight = 20;
    button_width fTabWidth = B_WIDTH_AS_USUAL;
    int32 fSelection = -1;
};
