/*
 * Shows a row of tabs above a container that holds the view of the selected one. A BTab owns its
 * view and uses the view's name as its label; BTabView owns the tabs and keeps the selected index
 * in fSelection, -1 when there is none. Select is where the selection changes: it takes the old
 * view out of the container and puts the new one in, so hidden views have no parent. A tab reports
 * changes to its label, view or enabled state through TabChanged, which redraws. TabFrame gives
 * the geometry for both drawing and clicks.
 */
#include <TabView.h>

#include <algorithm>
#include <cmath>

#include <InterfaceDefs.h>
#include <Message.h>
#include <Window.h>

namespace
{

constexpr rgb_color kPanel = {216, 216, 216, 255};
constexpr rgb_color kTabBack = {200, 200, 200, 255};
constexpr rgb_color kBorder = {112, 112, 112, 255};
constexpr rgb_color kShine = {255, 255, 255, 255};
constexpr rgb_color kShade = {160, 160, 160, 255};
constexpr rgb_color kText = {0, 0, 0, 255};
constexpr rgb_color kTextDisabled = {150, 150, 150, 255};

// The first tab's distance from the left edge, and the room around a label.
constexpr float kTabsLeft = 6;
constexpr float kLabelPadding = 12;
constexpr float kMinTabWidth = 48;
// An unselected tab sits this much lower than the selected one.
constexpr float kUnselectedDrop = 2;

} // namespace

// --- BTab ---

BTab::BTab(BView* contents) : fView(contents) {}

BTab::BTab(BMessage* archive)
{
    bool disabled = false;
    if (archive->FindBool("_disable", &disabled) == B_OK)
        fEnabled = !disabled;
    BMessage viewArchive;
    // If the object made from the archive is not a BView, the cast gives null and the tab has no
    // view.
    if (archive->FindMessage("_view", &viewArchive) == B_OK)
        fView = dynamic_cast<BView*>(instantiate_object(&viewArchive));
}

// Deletes the view, taking it out of its parent first so that the parent is not left with a
// pointer to a deleted child.
BTab::~BTab()
{
    if (fView != nullptr && fView->Parent() != nullptr)
        fView->RemoveSelf();
    delete fView;
}

BArchivable* BTab::Instantiate(BMessage* archive)
{
    if (!validate_instantiation(archive, "BTab"))
        return nullptr;
    return new BTab(archive);
}

status_t BTab::Archive(BMessage* archive, bool deep) const
{
    status_t status = BArchivable::Archive(archive, deep);
    // Written only for a disabled tab; the archive constructor leaves fEnabled alone when the
    // field is missing.
    if (status == B_OK && !fEnabled)
        status = archive->AddBool("_disable", true);
    if (status == B_OK && fView != nullptr) {
        BMessage viewArchive;
        status = fView->Archive(&viewArchive, deep);
        if (status == B_OK)
            status = archive->AddMessage("_view", &viewArchive);
    }
    return status;
}

// Gives an empty string rather than null for a tab without a view or name, so callers can measure
// and draw the result directly.
const char* BTab::Label() const
{
    if (fView == nullptr || fView->Name() == nullptr)
        return "";
    return fView->Name();
}

// The label is stored as the view's name, so a tab without a view cannot take one.
void BTab::SetLabel(const char* label)
{
    if (fView == nullptr)
        return;
    fView->SetName(label);
    if (fTabView != nullptr)
        fTabView->TabChanged(this);
}

bool BTab::IsSelected() const
{
    return fSelected;
}

// Marks the tab as selected and puts its view into owner. The parent check keeps a view that is
// already there from being added twice.
void BTab::Select(BView* owner)
{
    fSelected = true;
    if (owner != nullptr && fView != nullptr && fView->Parent() != owner)
        owner->AddChild(fView);
}

// Only detaches the view; the tab still owns it and can show it again later.
void BTab::Deselect()
{
    fSelected = false;
    if (fView != nullptr && fView->Parent() != nullptr)
        fView->RemoveSelf();
}

// Changes how the tab looks and whether Select accepts it. Disabling the selected tab does not
// move the selection.
void BTab::SetEnabled(bool enabled)
{
    fEnabled = enabled;
    if (fTabView != nullptr)
        fTabView->TabChanged(this);
}

// Takes ownership of the new view and deletes the old one, so pointers to the old view are invalid
// afterwards. Setting the same view again does nothing, which keeps it from being deleted.
void BTab::SetView(BView* view)
{
    if (view == fView)
        return;
    BView* owner = nullptr;
    if (fView != nullptr) {
        // The parent has to be read before RemoveSelf clears it; it is where the new view goes if
        // this tab is showing.
        owner = fView->Parent();
        if (owner != nullptr)
            fView->RemoveSelf();
        delete fView;
    }
    fView = view;
    if (fSelected && owner != nullptr && fView != nullptr)
        owner->AddChild(fView);
    if (fTabView != nullptr)
        fTabView->TabChanged(this);
}

// --- BTabView ---

BTabView::BTabView(BRect frame, const char* name, button_width width, uint32 resizingMode,
                   uint32 flags)
    : BView(frame, name, resizingMode, flags), fTabWidth(width)
{
    MakeContainer();
}

BTabView::BTabView(BMessage* archive) : BView(archive)
{
    float height = 20;
    // A height that is not finite, not positive or not below 1000 is ignored, as it would put the
    // container at a useless place.
    if (archive->FindFloat("_high", &height) == B_OK && std::isfinite(height) && height > 0 &&
        height < 1000)
        fTabHeight = height;
    int32 width = B_WIDTH_AS_USUAL;
    if (archive->FindInt32("_but_width", &width) == B_OK && width >= B_WIDTH_AS_USUAL &&
        width <= B_WIDTH_FROM_LABEL)
        fTabWidth = static_cast<button_width>(width);
    // The container and the tabs' views are made from the tab fields; any
    // children an archive brought along in "_views" are not the tab view's.
    while (CountChildren() > 0) {
        BView* child = ChildAt(0);
        RemoveChild(child);
        delete child;
    }
    // Needs fTabHeight, which sets the container's top, and must come before AddTab, which may
    // already place a view in the container.
    MakeContainer();
    BMessage tabArchive;
    for (int32 i = 0; archive->FindMessage("_l_items", i, &tabArchive) == B_OK; i++) {
        auto* tab = new BTab(&tabArchive);
        AddTab(nullptr, tab);
    }
    // Adding the tabs tries to select the first one, so this matters when another was saved. An
    // index with no tab, such as -1 for no selection, is skipped.
    int32 selection = 0;
    archive->FindInt32("_sel", &selection);
    if (selection >= 0 && selection < CountTabs())
        Select(selection);
}

// This body runs before BView's destructor deletes the container. BTab's destructor takes its view
// out of the container first, so the selected view is deleted once and not again as a child.
BTabView::~BTabView()
{
    // The selected view is in the container; each tab deletes its own.
    for (BTab* tab : fTabs)
        delete tab;
}

BArchivable* BTabView::Instantiate(BMessage* archive)
{
    if (!validate_instantiation(archive, "BTabView"))
        return nullptr;
    return new BTabView(archive);
}

status_t BTabView::Archive(BMessage* archive, bool deep) const
{
    // Shallow on purpose: a deep archive would also write the container as a child, while the
    // views are saved through their tabs below.
    status_t status = BView::Archive(archive, false);
    if (status == B_OK)
        status = archive->AddFloat("_high", fTabHeight);
    if (status == B_OK)
        status = archive->AddInt32("_sel", fSelection);
    if (status == B_OK)
        status = archive->AddInt32("_but_width", fTabWidth);
    for (const BTab* tab : fTabs) {
        if (status != B_OK)
            break;
        BMessage tabArchive;
        status = tab->Archive(&tabArchive, deep);
        if (status == B_OK)
            status = archive->AddMessage("_l_items", &tabArchive);
    }
    return status;
}

// The area inside the body's one-pixel frame, below the tabs. With bounds from 0,0 to 300,200 and
// a tab height of 20 it is 1,22 to 299,199, so the frame's top line is row 21, which is also the
// bottom row of the tabs.
BRect BTabView::ContainerFrame() const
{
    BRect bounds = Bounds();
    return BRect(bounds.left + 1, bounds.top + std::ceil(fTabHeight) + 2, bounds.right - 1,
                 bounds.bottom - 1);
}

void BTabView::MakeContainer()
{
    // Follows all sides, so the container grows and shrinks with the tab view without any work in
    // FrameResized.
    fContainer = new BView(ContainerFrame(), "view container", B_FOLLOW_ALL, B_WILL_DRAW);
    fContainer->SetViewColor(kPanel);
    AddChild(fContainer);
}

// Takes ownership of the tab, or makes one for target if tab is null. When both are given, target
// replaces the view the tab had, and that old view is deleted.
void BTabView::AddTab(BView* target, BTab* tab)
{
    if (tab == nullptr)
        tab = new BTab(target);
    else if (target != nullptr)
        tab->SetView(target);
    tab->fTabView = this;
    tab->fSelected = false;
    fTabs.push_back(tab);
    // Without a selection, the first tab is tried. Select refuses a disabled tab, and fSelection
    // then stays -1.
    if (fSelection < 0)
        Select(0);
    Invalidate();
}

// Hands the tab, with its view, back to the caller, who now owns both. Returns null for an index
// out of range.
BTab* BTabView::RemoveTab(int32 index)
{
    if (index < 0 || index >= CountTabs())
        return nullptr;
    BTab* tab = fTabs[index];
    tab->Deselect();
    tab->fTabView = nullptr;
    fTabs.erase(fTabs.begin() + index);
    if (fSelection == index) {
        // Cleared first, because Select returns early when the index equals fSelection, and the
        // next tab has just moved into this one's place. Removing the last of three tabs, index 2,
        // selects min(2, 1) = 1.
        fSelection = -1;
        if (!fTabs.empty())
            Select(std::min(index, CountTabs() - 1));
    } else if (fSelection > index) {
        // The same tab stays selected, but it has moved one place down: removing tab 1 while 3 is
        // selected leaves 2.
        fSelection--;
    }
    Invalidate();
    return tab;
}

BTab* BTabView::TabAt(int32 index) const
{
    if (index < 0 || index >= CountTabs())
        return nullptr;
    return fTabs[index];
}

int32 BTabView::IndexOf(const BTab* tab) const
{
    for (int32 i = 0; i < CountTabs(); i++) {
        if (fTabs[i] == tab)
            return i;
    }
    return -1;
}

BView* BTabView::ViewForTab(int32 index) const
{
    BTab* tab = TabAt(index);
    return tab != nullptr ? tab->View() : nullptr;
}

void BTabView::Select(int32 index)
{
    BTab* tab = TabAt(index);
    if (tab == nullptr || !tab->IsEnabled() || index == fSelection)
        return;
    // Focus inside the view that leaves goes with it; the tab view keeps it
    // for the keyboard.
    bool focusInside = false;
    // Has to be checked before Deselect, since taking the old view out of the window also takes
    // its focus away. The walk goes up the parents from the focused view to see whether it lies in
    // the container.
    if (Window() != nullptr && Window()->CurrentFocus() != nullptr) {
        for (BView* v = Window()->CurrentFocus(); v != nullptr; v = v->Parent()) {
            if (v == fContainer)
                focusInside = true;
        }
    }
    if (BTab* old = TabAt(fSelection))
        old->Deselect();
    fSelection = index;
    tab->Select(fContainer);
    if (focusInside)
        MakeFocus(true);
    Invalidate();
}

// The container's top depends on the height, so it is moved and resized along with it. Heights
// that are not finite or not positive are ignored.
void BTabView::SetTabHeight(float height)
{
    if (!std::isfinite(height) || height <= 0)
        return;
    fTabHeight = height;
    BRect frame = ContainerFrame();
    fContainer->MoveTo(frame.LeftTop());
    fContainer->ResizeTo(frame.Width(), frame.Height());
    Invalidate();
}

void BTabView::SetTabWidth(button_width width)
{
    fTabWidth = width;
    Invalidate();
}

// Finds a tab's place by adding up the widths of those before it. Neighbours share one column,
// hence the -1: labels 30 and 60 wide give tabs of 54 and 84, the first from 6 to 59 and the
// second from 59 to 142. With B_WIDTH_FROM_WIDEST both would be 84 wide. An index out of range
// gives an empty BRect.
BRect BTabView::TabFrame(int32 index) const
{
    if (index < 0 || index >= CountTabs())
        return BRect();
    auto width = [this](int32 i) {
        return std::max(kMinTabWidth,
                        std::ceil(StringWidth(fTabs[i]->Label())) + 2 * kLabelPadding);
    };
    float widest = 0;
    if (fTabWidth == B_WIDTH_FROM_WIDEST) {
        for (int32 i = 0; i < CountTabs(); i++)
            widest = std::max(widest, width(i));
    }
    float left = Bounds().left + kTabsLeft;
    for (int32 i = 0; i < index; i++)
        left += (fTabWidth == B_WIDTH_FROM_WIDEST ? widest : width(i)) - 1;
    float w = fTabWidth == B_WIDTH_FROM_WIDEST ? widest : width(index);
    float bottom = ContainerFrame().top - 1;
    return BRect(left, Bounds().top, left + w - 1, bottom);
}

void BTabView::SetFocusTab(int32 index, bool focus)
{
    if (focus)
        Select(index);
    MakeFocus(focus);
}

void BTabView::AttachedToWindow()
{
    BView::AttachedToWindow();
    // Takes on the parent's colour so that the strip beside the tabs blends in; a transparent
    // parent has no colour to copy.
    if (Parent() != nullptr && Parent()->ViewColor() != B_TRANSPARENT_COLOR) {
        SetViewColor(Parent()->ViewColor());
        SetLowColor(Parent()->ViewColor());
    }
}

void BTabView::Draw(BRect)
{
    BRect bounds = Bounds();
    BRect body = ContainerFrame().InsetByCopy(-1, -1);
    font_height fh;
    GetFontHeight(&fh);

    // The body's frame: light on the top and left, dark on the bottom and
    // right.
    SetHighColor(kShine);
    StrokeLine(body.LeftBottom(), body.LeftTop());
    StrokeLine(body.LeftTop(), body.RightTop());
    SetHighColor(kBorder);
    StrokeLine(body.RightTop(), body.RightBottom());
    StrokeLine(body.RightBottom(), body.LeftBottom());

    // Unselected tabs first, the selected one over them, joined to the body.
    for (int32 pass = 0; pass < 2; pass++) {
        for (int32 i = 0; i < CountTabs(); i++) {
            bool selected = i == fSelection;
            // Pass 0 takes the unselected tabs and pass 1 the selected one, which thus wins the
            // columns it shares with its neighbours.
            if (selected != (pass == 1))
                continue;
            BRect tab = TabFrame(i);
            if (!selected)
                tab.top += kUnselectedDrop;
            SetHighColor(selected ? kPanel : kTabBack);
            FillRect(
                BRect(tab.left + 1, tab.top + 1, tab.right - 1, tab.bottom + (selected ? 1 : 0)));
            SetHighColor(kShine);
            StrokeLine(BPoint(tab.left, tab.bottom), BPoint(tab.left, tab.top + 2));
            StrokeLine(BPoint(tab.left + 2, tab.top), BPoint(tab.right - 2, tab.top));
            // Start and end are the same point: a single pixel that cuts the corner, as on the
            // right side below.
            StrokeLine(BPoint(tab.left + 1, tab.top + 1), BPoint(tab.left + 1, tab.top + 1));
            SetHighColor(kBorder);
            StrokeLine(BPoint(tab.right - 1, tab.top + 1), BPoint(tab.right - 1, tab.top + 1));
            StrokeLine(BPoint(tab.right, tab.top + 2), BPoint(tab.right, tab.bottom));
            if (!selected) {
                SetHighColor(kShade);
                StrokeLine(BPoint(tab.left, tab.bottom), BPoint(tab.right, tab.bottom));
                SetHighColor(kShine);
                StrokeLine(BPoint(tab.left, tab.bottom + 1), BPoint(tab.right, tab.bottom + 1));
            } else {
                // The selected tab opens into the body.
                SetHighColor(kPanel);
                // Paints over the light line of the body's frame drawn earlier, leaving out the
                // tab's two side edges.
                StrokeLine(BPoint(tab.left + 1, body.top), BPoint(tab.right - 1, body.top));
            }

            const char* label = fTabs[i]->Label();
            float width = StringWidth(label);
            // Width() is one less than the number of columns, hence the + 1. A tab from 6 to 59
            // with a label 30 wide gives 6 + (54 - 30) / 2 = 18.
            float x = std::floor(tab.left + (tab.Width() + 1 - width) / 2);
            float y =
                std::floor(tab.top + (tab.bottom - tab.top + 1 + fh.ascent - fh.descent) / 2) + 1;
            // Matches the fill under the label, so that the smoothed edges of the text blend into
            // it.
            SetLowColor(selected ? kPanel : kTabBack);
            SetHighColor(fTabs[i]->IsEnabled() ? kText : kTextDisabled);
            DrawString(label, BPoint(x, y));
            if (selected && IsFocus()) {
                SetHighColor(ui_color(B_KEYBOARD_NAVIGATION_COLOR));
                StrokeLine(BPoint(x, y + 2), BPoint(x + width, y + 2));
            }
        }
    }
    (void)bounds;
}

void BTabView::MouseDown(BPoint where)
{
    for (int32 i = 0; i < CountTabs(); i++) {
        // In a column shared by two tabs the left one wins, as the search stops at the first hit.
        // A click on a disabled tab ends here too, with Select doing nothing.
        if (TabFrame(i).Contains(where)) {
            Select(i);
            return;
        }
    }
}

void BTabView::KeyDown(const char* bytes, int32 numBytes)
{
    if (numBytes == 1 && (bytes[0] == B_LEFT_ARROW || bytes[0] == B_RIGHT_ARROW)) {
        int32 step = bytes[0] == B_LEFT_ARROW ? -1 : 1;
        // Skips disabled tabs and stops at either end without wrapping around. With no selection,
        // -1, the right arrow starts at tab 0 and the left arrow finds nothing.
        for (int32 i = fSelection + step; i >= 0 && i < CountTabs(); i += step) {
            if (fTabs[i]->IsEnabled()) {
                Select(i);
                break;
            }
        }
        return;
    }
    BView::KeyDown(bytes, numBytes);
}

void BTabView::MakeFocus(bool focus)
{
    BView::MakeFocus(focus);
    // Focus shows only as a line under the selected label, so redrawing the tab strip is enough.
    Invalidate(BRect(Bounds().left, Bounds().top, Bounds().right, ContainerFrame().top));
}

void BTabView::FrameResized(float, float)
{
    Invalidate();
}

void BTabView::TabChanged(BTab*)
{
    // Redraws everything, not just the one tab, because a new label can change its width and move
    // the tabs after it.
    Invalidate();
}

MORVALEN_REGISTER_ARCHIVABLE(BTabView)
MORVALEN_REGISTER_ARCHIVABLE(BTab)
