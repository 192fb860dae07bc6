// The base of every control: a view with a label, an integer value, an enabled
// state, and a message sent to a target when the control is invoked.
//
// A control without an explicit target sends to its window (filled in when it
// is attached). Invoke() sends a copy of the message with "when" (int64,
// system time), "source" (pointer to the control) and "be:value" (int32) added.
// Archives carry "_label" (string), "_val" (int32), "_msg" (message) and
// "_disable" (bool, only when disabled) besides the view's own fields.
#pragma once

#include <string>

#include <Invoker.h>
#include <View.h>

enum {
    B_CONTROL_OFF = 0,
    B_CONTROL_ON = 1,
};

class BControl : public BView, public BInvoker
{
public:
    // Takes ownership of `message` (may be null).
    BControl(BRect frame, const char* name, const char* label, BMessage* message,
             uint32 resizingMode, uint32 flags);
    explicit BControl(BMessage* archive);
    ~BControl() override;

    static BArchivable* Instantiate(BMessage* archive);
    status_t Archive(BMessage* archive, bool deep = true) const override;

    virtual void SetLabel(const char* label);
    const char* Label() const { return fLabel.c_str(); }

    // Setting a different value redraws the control; it does not invoke it.
    virtual void SetValue(int32 value);
    int32 Value() const { return fValue; }
    // Changes the value without redrawing.
    void SetValueNoUpdate(int32 value) { fValue = value; }

    // A disabled control ignores the mouse and the keyboard and is drawn dimmed.
    virtual void SetEnabled(bool enabled);
    bool IsEnabled() const { return fEnabled; }

    status_t Invoke(BMessage* message = nullptr) override;

    void AttachedToWindow() override;
    void MakeFocus(bool focus = true) override;
    void KeyDown(const char* bytes, int32 numBytes) override;

protected:
    bool IsTracking() const { return fTracking; }
    void SetTracking(bool tracking) { fTracking = tracking; }

private:
    std::string fLabel;
    int32 fValue = B_CONTROL_OFF;
    bool fEnabled = true;
    bool fTracking = false;
};
