/*
 * Draws a label with a boxed button beside it, and pops up a menu from that button on a click or
 * key press. InitMenu wraps the menu in a FieldItem, whose label changes flow through MarkChanged
 * into fShownLabel, a mutex-guarded copy that drawing and measuring read. MenuFrame turns the
 * divider, font and item widths into the button rectangle, which painting, hit testing and menu
 * placement share. The constructors must run InitMenu, since later methods use fMenu without a
 * check.
 */
#include <MenuField.h>

#include <algorithm>
#include <cmath>

#include <Archivable.h>
#include <InterfaceDefs.h>
#include <Menu.h>
#include <MenuItem.h>
#include <Message.h>
#include <Messenger.h>
#include <PopUpMenu.h>
#include <Window.h>

namespace
{

constexpr rgb_color kFace = {236, 236, 236, 255};
constexpr rgb_color kFaceDisabled = {226, 226, 226, 255};
constexpr rgb_color kBorder = {112, 112, 112, 255};
constexpr rgb_color kBorderDisabled = {176, 176, 176, 255};
constexpr rgb_color kShine = {255, 255, 255, 255};
constexpr rgb_color kShade = {196, 196, 196, 255};
constexpr rgb_color kText = {0, 0, 0, 255};
constexpr rgb_color kTextDisabled = {150, 150, 150, 255};

// Asks the field to redraw after its label changed on another thread.
constexpr uint32 kMsgRedraw = '_mfr';

// MenuFrame and GetPreferredSize add these to the text width and Draw subtracts them again, so the
// three must stay in step or labels that should fit get cut.
constexpr float kArrowRoom = 18;
constexpr float kTextInset = 6;

} // namespace

// The item that owns the field's menu. Its label follows the marked item.
class BMenuField::FieldItem : public BMenuItem
{
public:
    FieldItem(BMenuField* field, BMenu* menu) : BMenuItem(menu), fField(field) {}

    // Passes on Label(), the text the item holds after the base call, rather than the raw
    // argument.
    void SetLabel(const char* label) override
    {
        BMenuItem::SetLabel(label);
        fField->MarkChanged(Label());
    }

private:
    BMenuField* fField;
};

BMenuField::BMenuField(BRect frame, const char* name, const char* label, BMenu* menu,
                       uint32 resizingMode, uint32 flags)
    : BView(frame, name, resizingMode, flags), fLabel(label != nullptr ? label : "")
{
    InitMenu(menu);
}

BMenuField::BMenuField(BRect frame, const char* name, const char* label, BMenu* menu,
                       bool fixedSize, uint32 resizingMode, uint32 flags)
    : BView(frame, name, resizingMode, flags), fLabel(label != nullptr ? label : ""),
      fFixedSize(fixedSize)
{
    InitMenu(menu);
}

// Missing archive fields leave the members' defaults in place, and a divider that is not finite is
// dropped. The menu itself is not restored: InitMenu supplies an empty pop-up.
BMenuField::BMenuField(BMessage* archive) : BView(archive)
{
    const char* label = nullptr;
    if (archive->FindString("_label", &label) == B_OK && label != nullptr)
        fLabel = label;
    float divider = 0;
    if (archive->FindFloat("_divide", &divider) == B_OK && std::isfinite(divider))
        fDivider = divider;
    bool flag = false;
    if (archive->FindBool("_disable", &flag) == B_OK)
        fEnabled = !flag;
    if (archive->FindBool("_fixed", &flag) == B_OK)
        fFixedSize = flag;
    InitMenu(nullptr);
}

BMenuField::~BMenuField()
{
    // The item deletes its submenu along with itself, so fMenu must not be deleted here as well.
    delete fMenuItem;
}

void BMenuField::InitMenu(BMenu* menu)
{
    if (menu == nullptr)
        menu = new BPopUpMenu(Name() != nullptr ? Name() : "");
    fMenu = menu;
    fMenuItem = new FieldItem(this, menu);
    // The qualified call bypasses FieldItem's override, so MarkChanged does not run during
    // construction; fShownLabel is filled directly just below.
    if (BMenuItem* marked = menu->FindMarked(); marked != nullptr && menu->IsLabelFromMarked())
        fMenuItem->BMenuItem::SetLabel(marked->Label());
    fShownLabel = fMenuItem->Label();
    // A zero divider counts as unset when there is a label: a frame of width 151 gets a divider of
    // 75. Without a label it stays zero and the button starts at the left edge.
    if (fDivider == 0 && !fLabel.empty())
        fDivider = std::floor(Frame().Width() / 2);
}

BArchivable* BMenuField::Instantiate(BMessage* archive)
{
    if (!validate_instantiation(archive, "BMenuField"))
        return nullptr;
    return new BMenuField(archive);
}

// Stops at the first failing step and returns its status. The deep flag is ignored, so children
// are never archived, and "_disable" is written only for a disabled field.
status_t BMenuField::Archive(BMessage* archive, bool) const
{
    status_t status = BView::Archive(archive, false);
    if (status == B_OK)
        status = archive->AddString("_label", fLabel.c_str());
    if (status == B_OK)
        status = archive->AddFloat("_divide", fDivider);
    if (status == B_OK && !fEnabled)
        status = archive->AddBool("_disable", true);
    if (status == B_OK)
        status = archive->AddBool("_fixed", fFixedSize);
    return status;
}

void BMenuField::SetLabel(const char* label)
{
    std::string text = label != nullptr ? label : "";
    if (text == fLabel)
        return;
    fLabel = std::move(text);
    Invalidate();
}

void BMenuField::SetEnabled(bool on)
{
    if (on == fEnabled)
        return;
    fEnabled = on;
    fMenu->SetEnabled(on);
    // Giving up focus still works with fEnabled already false, because MakeFocus refuses only
    // requests to gain it.
    if (!on && IsFocus())
        MakeFocus(false);
    Invalidate();
}

void BMenuField::SetDivider(float dividingLine)
{
    if (!std::isfinite(dividingLine))
        return;
    // Negative values become 0 and fractions are dropped, so 80.7 gives 80. At 0, Draw leaves the
    // label out.
    fDivider = std::floor(std::max(0.0f, dividingLine));
    Invalidate();
}

void BMenuField::SetAlignment(alignment label)
{
    fAlign = label;
    Invalidate();
}

BRect BMenuField::MenuFrame() const
{
    BRect bounds = Bounds();
    font_height fh;
    GetFontHeight(&fh);
    float height = std::ceil(fh.ascent + fh.descent) + 6;
    height = std::min(height, bounds.Height() + 1);
    // Centres the button in whole pixels, the +1 turning a coordinate span into a pixel count.
    // With ascent 9.3 and descent 2.5 the height is 12 + 6 = 18; in bounds from 0 to 24 the top is
    // floor(7 / 2) = 3 and the bottom 20.
    float top = std::floor(bounds.top + (bounds.Height() + 1 - height) / 2);
    float left = bounds.left + fDivider;
    float right = bounds.right;
    if (!fFixedSize) {
        // A field that is not of fixed size is as wide as its longest item
        // needs, within its frame.
        float widest = StringWidth(ShownLabel().c_str());
        for (int32 i = 0; i < fMenu->CountItems(); i++)
            widest = std::max(widest, StringWidth(fMenu->ItemAt(i)->Label()));
        right = std::min(right, left + std::ceil(widest) + 2 * kTextInset + kArrowRoom);
    }
    return BRect(left, top, right, top + height - 1);
}

void BMenuField::MakeFocus(bool focus)
{
    if (focus && !fEnabled)
        return;
    // Must be read before the base call, which changes what IsFocus returns.
    bool changed = focus != IsFocus();
    BView::MakeFocus(focus);
    if (changed)
        Invalidate();
}

// Uses the same sum as MenuFrame but without the limit of the frame: divider 100 and widest text
// 40.2 give 100 + 41 + 12 + 18 = 171. Either pointer may be null.
void BMenuField::GetPreferredSize(float* width, float* height)
{
    font_height fh;
    GetFontHeight(&fh);
    float widest = StringWidth(ShownLabel().c_str());
    for (int32 i = 0; i < fMenu->CountItems(); i++)
        widest = std::max(widest, StringWidth(fMenu->ItemAt(i)->Label()));
    if (width != nullptr)
        *width = fDivider + std::ceil(widest) + 2 * kTextInset + kArrowRoom;
    if (height != nullptr)
        *height = std::ceil(fh.ascent + fh.descent) + 6;
}

void BMenuField::AttachedToWindow()
{
    BView::AttachedToWindow();
    if (Parent() != nullptr && Parent()->ViewColor() != B_TRANSPARENT_COLOR) {
        SetViewColor(Parent()->ViewColor());
        SetLowColor(Parent()->ViewColor());
    }
}

void BMenuField::MessageReceived(BMessage* message)
{
    if (message->what == kMsgRedraw) {
        Invalidate();
        return;
    }
    BView::MessageReceived(message);
}

// Returns a copy made under the lock, so callers can use the text while another thread replaces
// it.
std::string BMenuField::ShownLabel() const
{
    std::lock_guard lock(fShownLabelLock);
    return fShownLabel;
}

// May run on a thread other than the window's. The text is stored first, even with no window, and
// the lock is released before any redraw is requested.
void BMenuField::MarkChanged(const char* label)
{
    {
        std::lock_guard lock(fShownLabelLock);
        fShownLabel = label != nullptr ? label : "";
    }
    BWindow* window = Window();
    if (window == nullptr)
        return;
    // IsLocked is true only if the calling thread holds the window's lock, which Invalidate needs.
    // Other threads post a message, and MessageReceived invalidates from the window's own thread.
    if (window->IsLocked()) {
        Invalidate();
        return;
    }
    BMessenger(this).SendMessage(kMsgRedraw);
}

void BMenuField::Draw(BRect)
{
    BRect bounds = Bounds();
    font_height fh;
    GetFontHeight(&fh);
    float baseline = std::floor(bounds.top + (bounds.Height() + 1 + fh.ascent - fh.descent) / 2);

    if (!fLabel.empty() && fDivider > 0) {
        float width = StringWidth(fLabel.c_str());
        float x = bounds.left;
        if (fAlign == B_ALIGN_RIGHT)
            x = bounds.left + fDivider - 4 - width;
        else if (fAlign == B_ALIGN_CENTER)
            x = bounds.left + std::floor((fDivider - width) / 2);
        SetHighColor(fEnabled ? kText : kTextDisabled);
        DrawString(fLabel.c_str(), BPoint(x, baseline));
    }

    BRect button = MenuFrame();
    // A divider beyond the right edge, such as 120 in bounds ending at 100, leaves no button; the
    // label has already been drawn.
    if (!button.IsValid())
        return;
    SetHighColor(fEnabled ? kFace : kFaceDisabled);
    FillRect(button);
    bool focused = IsFocus() && fEnabled;
    SetHighColor(focused    ? ui_color(B_KEYBOARD_NAVIGATION_COLOR)
                 : fEnabled ? kBorder
                            : kBorderDisabled);
    StrokeRect(button);
    BRect inner = button.InsetByCopy(1, 1);
    if (focused) {
        // Focus shows as a second ring inside the border, in the same colour, replacing the bevel.
        StrokeRect(inner);
    } else if (fEnabled && inner.IsValid()) {
        SetHighColor(kShine);
        StrokeLine(inner.LeftBottom(), inner.LeftTop());
        StrokeLine(inner.LeftTop(), inner.RightTop());
        SetHighColor(kShade);
        StrokeLine(inner.RightTop(), inner.RightBottom());
        StrokeLine(inner.RightBottom(), inner.LeftBottom());
    }

    // The arrow at the right, and the label left of it, cut to whole
    // characters that fit.
    float arrowX = button.right - kArrowRoom / 2 - 1;
    float arrowY = std::floor((button.top + button.bottom) / 2) - 1;
    SetHighColor(fEnabled ? kText : kTextDisabled);
    FillTriangle(BPoint(arrowX - 4, arrowY - 2), BPoint(arrowX + 4, arrowY - 2),
                 BPoint(arrowX, arrowY + 2));

    std::string text = ShownLabel();
    float room = button.Width() - kTextInset - kArrowRoom;
    while (!text.empty() && StringWidth(text.c_str()) > room) {
        size_t cut = text.size() - 1;
        // Steps back over UTF-8 continuation bytes (10xxxxxx) to the character's first byte. For
        // "é", C3 A9, it moves from A9 to C3 and removes both, so no partial character is drawn.
        while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xc0) == 0x80)
            cut--;
        text.erase(cut);
    }
    SetLowColor(fEnabled ? kFace : kFaceDisabled);
    DrawString(text.c_str(), BPoint(button.left + kTextInset, baseline));
}

// Returns the chosen item, or null if nothing was picked or the menu cannot open, which includes a
// menu that is not a BPopUpMenu.
BMenuItem* BMenuField::OpenMenu()
{
    auto* popUp = dynamic_cast<BPopUpMenu*>(fMenu);
    if (popUp == nullptr || !fEnabled || Window() == nullptr)
        return nullptr;
    BRect button = MenuFrame();
    BPoint where = ConvertToScreen(BPoint(button.left, button.bottom + 1));
    // The last argument makes Go synchronous: it returns after the menu closes, so the redraw that
    // follows shows the final label.
    BMenuItem* chosen = popUp->Go(where, true, true, ConvertToScreen(button), false);
    Invalidate();
    return chosen;
}

void BMenuField::MouseDown(BPoint where)
{
    if (!fEnabled || !MenuFrame().Contains(where))
        return;
    if ((Flags() & B_NAVIGABLE) != 0 && !IsFocus())
        MakeFocus(true);
    // Paints the pending focus change now, because OpenMenu blocks until the menu closes.
    if (Window() != nullptr)
        Window()->UpdateIfNeeded();
    OpenMenu();
}

void BMenuField::KeyDown(const char* bytes, int32 numBytes)
{
    // Only single-byte keys can open the menu; other keys, and all keys while disabled, go to
    // BView.
    if (fEnabled && numBytes == 1 &&
        (bytes[0] == B_SPACE || bytes[0] == B_ENTER || bytes[0] == B_DOWN_ARROW)) {
        OpenMenu();
        return;
    }
    BView::KeyDown(bytes, numBytes);
}

MORVALEN_REGISTER_ARCHIVABLE(BMenuField)
