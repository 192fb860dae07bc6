// TMorvalenView: the key map, scrolling with its edge and timing rules, the
// mouse wheel and the scrolled flag.
#include "app/MorvalenView.h"

#include <AppDefs.h>
#include <Application.h>
#include <InterfaceDefs.h>
#include <Message.h>
#include <OS.h>
#include <Window.h>

#include "app/Common.h"
#include "app/Image.h"

namespace
{

// A press is fresh after a pause longer than this, or when it comes this much
// later than the running rhythm of the repeats.
constexpr bigtime_t kFreshPressPause = 400000;
// Both limits are in microseconds, the unit of system_time(): 0.4 s for the pause and 0.05 s for
// the slack.
constexpr bigtime_t kFreshPressSlack = 50000;

// The modifier combinations the key map tells apart.
enum class KeyMods { None, Command, Control, Other };

KeyMods key_mods()
{
    // The mask drops the lock keys that modifiers() also reports, so Caps Lock or Num Lock does
    // not turn a plain key into Other. The switch compares the whole set: Command with Shift is
    // Other, not Command.
    const uint32 held = modifiers() & (B_SHIFT_KEY | B_COMMAND_KEY | B_CONTROL_KEY | B_OPTION_KEY);
    switch (held) {
    case 0:
        return KeyMods::None;
    case B_COMMAND_KEY:
        return KeyMods::Command;
    case B_CONTROL_KEY:
        return KeyMods::Control;
    default:
        return KeyMods::Other;
    }
}

} // namespace

void TMorvalenView::KeyDown(const char* bytes, int32 numBytes)
{
    // The raw character comes from the window's message because bytes already has the modifiers
    // worked in. Without a message or that field the base class takes the key.
    BMessage* message = Window() != nullptr ? Window()->CurrentMessage() : nullptr;
    int32 raw = 0;
    if (message == nullptr || message->FindInt32("raw_char", &raw) != B_OK) {
        TBasicView::KeyDown(bytes, numBytes);
        return;
    }
    const KeyMods mods = key_mods();
    const bool none = mods == KeyMods::None;
    const bool command = mods == KeyMods::Command;

    switch (raw) {
    case B_SPACE:
        if (none)
            SetNextImage();
        // The return stands outside the test, so a known key with the wrong modifiers is swallowed
        // here and does not reach the base class.
        return;
    case B_BACKSPACE:
        if (none)
            SetPrevImage();
        return;
    case B_HOME:
        if (none)
            SetFirstImage();
        return;
    case B_END:
        if (none)
            SetLastImage();
        return;
    case B_DOWN_ARROW:
    case B_PAGE_DOWN:
        if (none)
            ScrollDown();
        else if (command)
            SetNextImage();
        return;
    case B_UP_ARROW:
    case B_PAGE_UP:
        if (none)
            ScrollUp();
        else if (command)
            SetPrevImage();
        return;
    case B_RIGHT_ARROW:
        if (none)
            ScrollRight();
        else if (command)
            SetNextImage();
        return;
    case B_LEFT_ARROW:
        if (none)
            ScrollLeft();
        else if (command)
            SetPrevImage();
        return;
    case B_ENTER:
        if (none || mods == KeyMods::Control)
            SetFullScreen(!fFullScreen);
        return;
    case B_ESCAPE:
        if (none && fFullScreen)
            SetFullScreen(false);
        return;
    case B_FUNCTION_KEY: {
        // Function keys share one raw character and differ by key code alone. Those other than F5
        // break out of the switch to the base class.
        int32 key = 0;
        if (message->FindInt32("key", &key) != B_OK) {
            TBasicView::KeyDown(bytes, numBytes);
            return;
        }
        if (key == B_F5_KEY) {
            if (none)
                SetFullScreen(!fFullScreen);
            return;
        }
        break;
    }
    case 'a':
        be_app_messenger.SendMessage(B_ABOUT_REQUESTED);
        return;
    case 'h':
    case 'm':
        Window()->Minimize(true);
        return;
    default:
        break;
    }
    TBasicView::KeyDown(bytes, numBytes);
}

void TMorvalenView::DealScrollTime(bool* fresh)
{
    // The rhythm is that of the input as it happened: the time the key was
    // pressed or the wheel turned, carried in the message, not the time it
    // is handled, which a busy machine or a slow step before it delays.
    const bigtime_t now = InputTime();
    const bigtime_t elapsed = now - fLastScrollTime;
    if (elapsed > kFreshPressPause)
        fAverageScrollInterval = 0;
    else if (fAverageScrollInterval == 0)
        fAverageScrollInterval = elapsed;
    else
        fAverageScrollInterval = (fAverageScrollInterval + elapsed) / 2;
    *fresh = elapsed > kFreshPressPause || elapsed > fAverageScrollInterval + kFreshPressSlack;
    fLastScrollTime = now;
    // The keyboard's own repeats are never fresh, however late they come:
    // the first one follows the repeat delay (660 ms on an X server), and
    // any may come late behind a slow operation.
    if (IsKeyRepeat())
        *fresh = false;
}

bigtime_t TMorvalenView::InputTime() const
{
    const BMessage* message = Window() != nullptr ? Window()->CurrentMessage() : nullptr;
    bigtime_t when = 0;
    if (message != nullptr && message->FindInt64("when", &when) == B_OK && when > 0)
        return when;
    return system_time();
}

bool TMorvalenView::IsKeyRepeat() const
{
    const BMessage* message = Window() != nullptr ? Window()->CurrentMessage() : nullptr;
    int32 repeat = 0;
    return message != nullptr && message->what == B_KEY_DOWN &&
           message->FindInt32("be:key_repeat", &repeat) == B_OK && repeat > 0;
}

bool TMorvalenView::IsScrollBarMin(BScrollBar* bar) const
{
    float min = 0;
    float max = 0;
    bar->GetRange(&min, &max);
    return bar->Value() <= min;
}

bool TMorvalenView::IsScrollBarMax(BScrollBar* bar) const
{
    float min = 0;
    float max = 0;
    bar->GetRange(&min, &max);
    return bar->Value() >= max;
}

// The time is recorded before the bar is looked at, so presses that change the image count too. At
// the lower edge a held key stops, because its repeats are not fresh; a new press goes on to the
// next image.
void TMorvalenView::ScrollDown()
{
    bool fresh = false;
    DealScrollTime(&fresh);
    if (fScrollBarV->IsHidden() || (IsScrollBarMax(fScrollBarV) && fresh)) {
        SetNextImage();
        return;
    }
    fScrollBarV->SetValue(fScrollBarV->Value() + ScrollBarVBigStep(fCurrentImage));
}

void TMorvalenView::ScrollRight()
{
    bool fresh = false;
    DealScrollTime(&fresh);
    if (fScrollBarH->IsHidden() || (IsScrollBarMax(fScrollBarH) && fresh)) {
        SetNextImage();
        return;
    }
    fScrollBarH->SetValue(fScrollBarH->Value() + ScrollBarHBigStep(fCurrentImage));
}

void TMorvalenView::ScrollUp()
{
    bool fresh = false;
    DealScrollTime(&fresh);
    // Unlike ScrollDown(), the edge also lets a repeat through while fScrolled is false: an image
    // still unscrolled at its top has nothing to stop for.
    if (fScrollBarV->IsHidden() || (IsScrollBarMin(fScrollBarV) && (fresh || !fScrolled))) {
        SetPrevImage();
        return;
    }
    fScrollBarV->SetValue(fScrollBarV->Value() - ScrollBarVBigStep(fCurrentImage));
}

void TMorvalenView::ScrollLeft()
{
    bool fresh = false;
    DealScrollTime(&fresh);
    if (fScrollBarH->IsHidden() || (IsScrollBarMin(fScrollBarH) && (fresh || !fScrolled))) {
        SetPrevImage();
        return;
    }
    fScrollBarH->SetValue(fScrollBarH->Value() - ScrollBarHBigStep(fCurrentImage));
}

void TMorvalenView::MouseWheelChanged(BMessage* message)
{
    float delta = 0;
    if (message->FindFloat("be:wheel_delta_y", &delta) != B_OK)
        return;
    // The wheel moves sideways just when the horizontal bar is the lone one showing. With both
    // bars hidden the call ends in ScrollUp() or ScrollDown(), which then change the image.
    if (!fScrollBarH->IsHidden() && fScrollBarV->IsHidden()) {
        if (delta < 0)
            ScrollLeft();
        else
            ScrollRight();
    } else if (delta < 0) {
        ScrollUp();
    } else {
        ScrollDown();
    }
}

void TMorvalenView::ScrollTo(BPoint)
{
    // The base class is not called, so the view's own origin stays put and a scroll becomes a full
    // redraw. ResetScrollState() clears the flag again.
    fScrolled = true;
    Invalidate();
}
