/*
 * Holds the state that controls share and sends their message. Setters compare first and redraw
 * only on a change. Invoke stamps a copy of the message and hands it to BInvoker, whose target
 * AttachedToWindow sets to the window if none was chosen.
 */
#include <Control.h>

#include <Archivable.h>
#include <InterfaceDefs.h>
#include <OS.h>
#include <Window.h>

BControl::BControl(BRect frame, const char* name, const char* label, BMessage* message,
                   uint32 resizingMode, uint32 flags)
    : BView(frame, name, resizingMode, flags), BInvoker(message, nullptr, nullptr),
      fLabel(label != nullptr ? label : "")
{
}

BControl::BControl(BMessage* archive) : BView(archive)
{
    // Each field is optional: a missing one keeps the member's default, so an archive without
    // "_disable" gives an enabled control.
    const char* label = nullptr;
    if (archive->FindString("_label", &label) == B_OK && label != nullptr)
        fLabel = label;
    int32 value = 0;
    if (archive->FindInt32("_val", &value) == B_OK)
        fValue = value;
    bool disabled = false;
    if (archive->FindBool("_disable", &disabled) == B_OK)
        fEnabled = !disabled;
    BMessage message;
    if (archive->FindMessage("_msg", &message) == B_OK)
        SetMessage(new BMessage(message));
}

BControl::~BControl() = default;

BArchivable* BControl::Instantiate(BMessage* archive)
{
    if (!validate_instantiation(archive, "BControl"))
        return nullptr;
    return new BControl(archive);
}

status_t BControl::Archive(BMessage* archive, bool deep) const
{
    status_t status = BView::Archive(archive, deep);
    if (status == B_OK)
        status = archive->AddString("_label", fLabel.c_str());
    if (status == B_OK)
        status = archive->AddInt32("_val", fValue);
    if (status == B_OK && !fEnabled)
        status = archive->AddBool("_disable", true);
    if (status == B_OK && Message() != nullptr)
        status = archive->AddMessage("_msg", Message());
    return status;
}

void BControl::SetLabel(const char* label)
{
    std::string text = label != nullptr ? label : "";
    if (text == fLabel)
        return;
    fLabel = std::move(text);
    Invalidate();
}

void BControl::SetValue(int32 value)
{
    if (value == fValue)
        return;
    fValue = value;
    Invalidate();
}

void BControl::SetEnabled(bool enabled)
{
    if (enabled == fEnabled)
        return;
    fEnabled = enabled;
    // Focus is dropped after fEnabled is cleared; MakeFocus refuses a disabled control only when
    // it would gain focus.
    if (!fEnabled && IsFocus())
        MakeFocus(false);
    Invalidate();
}

status_t BControl::Invoke(BMessage* message)
{
    // A message passed in replaces the control's own for this one call. With neither, nothing is
    // sent and B_BAD_VALUE is returned.
    BMessage* source = message != nullptr ? message : Message();
    if (source == nullptr)
        return B_BAD_VALUE;
    BMessage copy(*source);
    // Adding to a name that exists appends a second value, and readers would find the old one
    // first. Removing the names leaves one fresh value in each.
    copy.RemoveName("when");
    copy.RemoveName("source");
    copy.RemoveName("be:value");
    copy.AddInt64("when", system_time());
    copy.AddPointer("source", this);
    copy.AddInt32("be:value", fValue);
    return BInvoker::Invoke(&copy);
}

void BControl::AttachedToWindow()
{
    if (!HasExplicitTarget() && Window() != nullptr)
        BInvoker::SetTarget(Window());
    if (Parent() != nullptr) {
        // Takes on the parent's background so the control blends in; a transparent parent has no
        // colour to pass on.
        rgb_color color = Parent()->ViewColor();
        if (color != B_TRANSPARENT_COLOR) {
            SetViewColor(color);
            SetLowColor(color);
        }
    }
    BView::AttachedToWindow();
}

void BControl::MakeFocus(bool focus)
{
    if (focus && !fEnabled)
        return;
    // Read before the base call, which may change what IsFocus() returns.
    bool changed = focus != IsFocus();
    BView::MakeFocus(focus);
    if (changed)
        Invalidate();
}

void BControl::KeyDown(const char* bytes, int32 numBytes)
{
    if (fEnabled && numBytes == 1 && bytes[0] == B_SPACE) {
        // Every nonzero value counts as on: 5 becomes 0, and the next Space makes it 1.
        SetValue(Value() ? B_CONTROL_OFF : B_CONTROL_ON);
        Invoke();
        return;
    }
    BView::KeyDown(bytes, numBytes);
}

MORVALEN_REGISTER_ARCHIVABLE(BControl)
