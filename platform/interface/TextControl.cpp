/*
 * Implements a single-line editable text field with an optional label on its left. The text is one
 * UTF-8 string; the anchor and the caret are byte offsets into it, and the selection lies between
 * them, in either order. Typing, pasting and deleting go through ReplaceSelection, which drops the
 * cached character positions, scrolls the caret into view and then reports the change. Drawing and
 * mouse hits both go through XAt, so what is clicked matches what is drawn. A change not yet
 * reported by Enter is reported when the focus leaves.
 */
#include <TextControl.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include <pango/pango.h>

#include <Archivable.h>
#include <Display.h>
#include <InterfaceDefs.h>
#include <Window.h>

#include "TextEngine.h"

namespace
{

constexpr rgb_color kFieldFace = {255, 255, 255, 255};
constexpr rgb_color kFieldFaceDisabled = {232, 232, 232, 255};
constexpr rgb_color kBorder = {112, 112, 112, 255};
constexpr rgb_color kBorderDisabled = {176, 176, 176, 255};
constexpr rgb_color kText = {0, 0, 0, 255};
constexpr rgb_color kTextDisabled = {150, 150, 150, 255};
constexpr rgb_color kSelection = {170, 200, 240, 255};

// Room between the field's border and its text.
constexpr float kTextInset = 3;

// UTF-8 bytes of the form 10xxxxxx follow a lead byte, so a caret in front of one would split a
// character.
bool IsContinuation(char c)
{
    return (static_cast<unsigned char>(c) & 0xc0) == 0x80;
}

// The offset of the character boundary before or after `offset`.
int32 PreviousBoundary(const std::string& text, int32 offset)
{
    if (offset <= 0)
        return 0;
    // With the bytes 'a', C3, A9 and offset 3, A9 is a continuation byte, so i moves from 2 to 1
    // and stops at C3. The limit of four bytes bounds the walk when the text holds a run of stray
    // continuation bytes.
    int32 i = offset - 1;
    while (i > 0 && IsContinuation(text[i]) && offset - i < 4)
        i--;
    return i;
}

int32 NextBoundary(const std::string& text, int32 offset)
{
    int32 size = static_cast<int32>(text.size());
    if (offset >= size)
        return size;
    // From offset 1 in 'a', C3, A9 this steps over A9 and returns 3. At the end of the text the
    // size itself comes back, so a loop that advances with this must test for the end.
    int32 i = offset + 1;
    while (i < size && IsContinuation(text[i]) && i - offset < 4)
        i++;
    return i;
}

// What may go into one line: control characters are dropped, line breaks
// and tabs become spaces.
std::string OneLine(const char* text, int32 length)
{
    std::string out;
    out.reserve(length);
    // Stops at a NUL even when length goes further. Bytes of 0x80 and above pass through
    // untouched, which keeps multi-byte characters whole. A CR LF pair becomes two spaces, as each
    // byte is handled on its own.
    for (int32 i = 0; i < length && text[i] != '\0'; i++) {
        auto c = static_cast<unsigned char>(text[i]);
        if (c == '\n' || c == '\r' || c == '\t')
            out += ' ';
        else if (c >= 0x20 && c != 0x7f)
            out += static_cast<char>(c);
    }
    return out;
}

} // namespace

BTextControl::BTextControl(BRect frame, const char* name, const char* label, const char* text,
                           BMessage* message, uint32 resizingMode, uint32 flags)
    : BControl(frame, name, label, message, resizingMode, flags),
      fText(text != nullptr ? OneLine(text, static_cast<int32>(strlen(text))) : "")
{
    // A labelled control gives the left half to the label: a width of 201 puts the divider at 100.
    // Without a label the field takes the full width. TextChanged is not called here, so the
    // initial text sends no modification message.
    fDivider = label != nullptr && label[0] != '\0' ? std::floor(frame.Width() / 2) : 0;
    fAnchor = fCaret = TextLength();
}

BTextControl::BTextControl(BMessage* archive) : BControl(archive)
{
    const char* text = nullptr;
    // Archived text is filtered like any other input, so the field stays on one line whatever the
    // message holds.
    if (archive->FindString("_text", &text) == B_OK && text != nullptr)
        fText = OneLine(text, static_cast<int32>(strlen(text)));
    float divider = 0;
    if (archive->FindFloat("_divide", &divider) == B_OK && std::isfinite(divider))
        fDivider = divider;
    BMessage modification;
    // The control deletes its modification message in the destructor, so it needs a heap copy and
    // not the local one.
    if (archive->FindMessage("_mod_msg", &modification) == B_OK)
        fModificationMessage = new BMessage(modification);
    int32 align = 0;
    // The range is checked before the cast, so a number outside the enum leaves the alignment as
    // it was.
    if (archive->FindInt32("_a_label", &align) == B_OK && align >= B_ALIGN_LEFT &&
        align <= B_ALIGN_CENTER)
        fLabelAlign = static_cast<alignment>(align);
    if (archive->FindInt32("_a_text", &align) == B_OK && align >= B_ALIGN_LEFT &&
        align <= B_ALIGN_CENTER)
        fTextAlign = static_cast<alignment>(align);
    fAnchor = fCaret = TextLength();
}

BTextControl::~BTextControl()
{
    delete fModificationMessage;
}

BArchivable* BTextControl::Instantiate(BMessage* archive)
{
    if (!validate_instantiation(archive, "BTextControl"))
        return nullptr;
    return new BTextControl(archive);
}

status_t BTextControl::Archive(BMessage* archive, bool deep) const
{
    // Each step runs only while the status is still B_OK, so the first failure is what the caller
    // gets. The field names have to match those the archive constructor looks up.
    status_t status = BControl::Archive(archive, deep);
    if (status == B_OK)
        status = archive->AddString("_text", fText.c_str());
    if (status == B_OK)
        status = archive->AddFloat("_divide", fDivider);
    if (status == B_OK && fModificationMessage != nullptr)
        status = archive->AddMessage("_mod_msg", fModificationMessage);
    if (status == B_OK)
        status = archive->AddInt32("_a_label", fLabelAlign);
    if (status == B_OK)
        status = archive->AddInt32("_a_text", fTextAlign);
    return status;
}

void BTextControl::SetText(const char* text)
{
    std::string line = text != nullptr ? OneLine(text, static_cast<int32>(strlen(text))) : "";
    // Compared after filtering, so setting text that reduces to what is already shown moves no
    // caret and sends no message.
    if (line == fText)
        return;
    fText = std::move(line);
    // This has to precede ScrollToCaret, which measures the text through the cached positions;
    // stale ones would have the old text's length.
    fOffsetsValid = false;
    fAnchor = fCaret = TextLength();
    fScroll = 0;
    ScrollToCaret();
    Invalidate();
    TextChanged();
}

void BTextControl::SetModificationMessage(BMessage* message)
{
    // Takes ownership of the message. Handing in the one already held must do nothing, or the
    // delete below would free the object that is then kept.
    if (message == fModificationMessage)
        return;
    delete fModificationMessage;
    fModificationMessage = message;
}

void BTextControl::SetDivider(float dividingLine)
{
    if (!std::isfinite(dividingLine))
        return;
    // Moving the divider changes the width of the field, so the scroll position has to be worked
    // out again.
    fDivider = std::floor(dividingLine);
    ScrollToCaret();
    Invalidate();
}

void BTextControl::SetAlignment(alignment label, alignment text)
{
    // No scrolling is needed here: alignment only shares out spare room, and when there is spare
    // room the scroll is zero.
    fLabelAlign = label;
    fTextAlign = text;
    Invalidate();
}

void BTextControl::GetAlignment(alignment* label, alignment* text) const
{
    if (label != nullptr)
        *label = fLabelAlign;
    if (text != nullptr)
        *text = fTextAlign;
}

// The first argument becomes the anchor and the second the caret, so start may be greater than
// end; that is how a selection grows to the left.
void BTextControl::Select(int32 start, int32 end)
{
    int32 size = TextLength();
    // Clamping comes first so that the loops below index inside the text. In 'a', C3, A9 an offset
    // of 2 then moves back to 1, the start of the character.
    start = std::clamp(start, 0, size);
    end = std::clamp(end, 0, size);
    // Never inside a character.
    while (start > 0 && start < size && IsContinuation(fText[start]))
        start--;
    while (end > 0 && end < size && IsContinuation(fText[end]))
        end--;
    fAnchor = start;
    fCaret = end;
    ScrollToCaret();
    Invalidate();
}

void BTextControl::GetSelection(int32* start, int32* end) const
{
    if (start != nullptr)
        *start = std::min(fAnchor, fCaret);
    if (end != nullptr)
        *end = std::max(fAnchor, fCaret);
}

BRect BTextControl::TextRect() const
{
    BRect bounds = Bounds();
    // A negative divider counts as zero, so the field never begins left of the view. A divider
    // beyond the right edge gives an invalid rectangle, which Draw tests for.
    return BRect(bounds.left + std::max(0.0f, fDivider), bounds.top, bounds.right, bounds.bottom);
}

void BTextControl::SetLabel(const char* label)
{
    BControl::SetLabel(label);
}

void BTextControl::SetEnabled(bool enabled)
{
    BControl::SetEnabled(enabled);
}

void BTextControl::MakeFocus(bool focus)
{
    BControl::MakeFocus(focus);
    bool now = IsFocus();
    // Only a real change of focus goes on from here; a repeated call would otherwise select
    // everything again while the user is editing.
    if (now == fHadFocus)
        return;
    fHadFocus = now;
    if (now) {
        // Coming in by the keyboard selects the whole text, as fields do.
        SelectAll();
    } else if (fChangedSinceInvoke) {
        // Cleared before Invoke so that the same edit is reported once, even if focus changes
        // again as a result.
        fChangedSinceInvoke = false;
        Invoke();
    }
    Invalidate();
}

void BTextControl::GetPreferredSize(float* width, float* height)
{
    font_height fh;
    GetFontHeight(&fh);
    float textHeight = std::ceil(fh.ascent + fh.descent);
    // Never asks for less than the present width. The height is the rounded-up line height plus an
    // inset above and below: ascent 11.2 and descent 2.9 give 15, and so 21.
    if (width != nullptr)
        *width = std::max(Bounds().Width(), std::ceil(StringWidth(Label())) + 40);
    if (height != nullptr)
        *height = textHeight + 2 * kTextInset;
}

void BTextControl::ResizeToPreferred()
{
    float width = 0;
    float height = 0;
    GetPreferredSize(&width, &height);
    ResizeTo(width, height);
}

// Returns the x position of each character start, in pixels from the start of the text, indexed by
// byte offset. The result is kept until fOffsetsValid is cleared, which has to happen whenever the
// text or font changes.
const std::vector<float>& BTextControl::Offsets() const
{
    if (fOffsetsValid)
        return fOffsetX;
    // One layout of the whole line gives every character's place, shaped as
    // it is drawn; measuring each prefix on its own would cost a layout per
    // character.
    auto size = static_cast<int32>(fText.size());
    // One entry per byte plus one for the end. Bytes inside a character keep the value 0, so only
    // boundary offsets give a meaningful position.
    fOffsetX.assign(static_cast<size_t>(size) + 1, 0);
    if (size > 0) {
        BFont font;
        GetFont(&font);
        // Held until the layout is released, because MakeLayout hands out layouts that other
        // threads may share.
        std::lock_guard lock(interface_private::TextLock());
        // Bad bytes are replaced one for one, so an index into this copy is also an index into
        // fText.
        std::string valid = interface_private::ValidUtf8(fText.c_str(), size);
        PangoLayout* layout = interface_private::MakeLayout(font, valid.c_str(), size);
        PangoRectangle logical;
        pango_layout_get_extents(layout, nullptr, &logical);
        for (int32 i = 0; i < size; i = NextBoundary(fText, i)) {
            PangoRectangle place;
            pango_layout_index_to_pos(layout, i, &place);
            // Right-to-left runs give a negative width: the leading edge.
            fOffsetX[i] = std::min(place.x, place.x + place.width) / float(PANGO_SCALE);
        }
        fOffsetX[size] = logical.width / float(PANGO_SCALE);
        g_object_unref(layout);
    }
    fOffsetsValid = true;
    return fOffsetX;
}

float BTextControl::PrefixWidth(int32 offset) const
{
    const std::vector<float>& x = Offsets();
    // Clamping guards the range only; the caller still has to pass a character boundary.
    offset = std::clamp<int32>(offset, 0, TextLength());
    return x[offset];
}

void BTextControl::SetFont(const BFont* font, uint32 mask)
{
    BControl::SetFont(font, mask);
    // The cached positions belong to the old font, so they go before ScrollToCaret measures again.
    fOffsetsValid = false;
    ScrollToCaret();
}

// Turns a byte offset into an x coordinate of the view, with alignment and scrolling applied.
float BTextControl::XAt(int32 offset) const
{
    BRect field = TextRect();
    float textWidth = PrefixWidth(TextLength());
    float inner = field.Width() - 2 * kTextInset;
    float start = field.left + kTextInset;
    // Alignment applies only when there is room to spare. With an inner width of 100 and text 40
    // wide, centring moves the start by 30 and right alignment by 60.
    if (textWidth < inner) {
        if (fTextAlign == B_ALIGN_RIGHT)
            start += inner - textWidth;
        else if (fTextAlign == B_ALIGN_CENTER)
            start += std::floor((inner - textWidth) / 2);
    }
    return start - fScroll + PrefixWidth(offset);
}

int32 BTextControl::OffsetAt(float x) const
{
    // The nearest character boundary.
    int32 best = 0;
    float bestDistance = std::fabs(XAt(0) - x);
    // Tries each boundary, the end of the text included. On a tie the earlier one wins, since the
    // comparison is strict.
    for (int32 i = NextBoundary(fText, 0); i <= TextLength();) {
        float distance = std::fabs(XAt(i) - x);
        if (distance < bestDistance) {
            best = i;
            bestDistance = distance;
        }
        // NextBoundary returns the size again at the end, so without this break the loop would not
        // finish.
        if (i == TextLength())
            break;
        i = NextBoundary(fText, i);
    }
    return best;
}

void BTextControl::ScrollToCaret()
{
    BRect field = TextRect();
    float inner = field.Width() - 2 * kTextInset;
    // A field too narrow for its insets has nothing to scroll, and the clamp further down needs a
    // positive width.
    if (inner <= 0) {
        fScroll = 0;
        return;
    }
    float textWidth = PrefixWidth(TextLength());
    float caret = PrefixWidth(fCaret);
    if (textWidth <= inner) {
        fScroll = 0;
        return;
    }
    // Scrolls no further than needed. With an inner width of 100, text 250 wide and the caret at
    // 180, a scroll of 0 becomes 80.
    if (caret - fScroll > inner)
        fScroll = caret - inner;
    if (caret - fScroll < 0)
        fScroll = caret;
    // After a deletion the old scroll may lie past the end of the shorter text; this pulls it back
    // so that no gap opens on the right.
    fScroll = std::clamp(fScroll, 0.0f, textWidth - inner);
}

void BTextControl::ReplaceSelection(const std::string& text)
{
    int32 start = std::min(fAnchor, fCaret);
    int32 end = std::max(fAnchor, fCaret);
    // Nothing to remove and nothing to insert, as with Backspace at the start of the text:
    // returning here keeps a modification message from being sent.
    if (start == end && text.empty())
        return;
    fText.replace(start, end - start, text);
    fOffsetsValid = false;
    // The caret goes behind the inserted text and the selection collapses. Both offsets must be
    // set before ScrollToCaret, since the old ones may now lie beyond the end.
    fAnchor = fCaret = start + static_cast<int32>(text.size());
    ScrollToCaret();
    Invalidate();
    TextChanged();
}

void BTextControl::TextChanged()
{
    // MakeFocus reads this flag to decide whether leaving the field should invoke the control.
    fChangedSinceInvoke = true;
    if (fModificationMessage != nullptr)
        Invoke(fModificationMessage);
}

void BTextControl::Copy() const
{
    int32 start = std::min(fAnchor, fCaret);
    int32 end = std::max(fAnchor, fCaret);
    // An empty selection leaves the clipboard's contents alone.
    if (start < end)
        display::Get().SetClipboardText(fText.substr(start, end - start));
}

void BTextControl::Draw(BRect)
{
    BRect bounds = Bounds();
    bool enabled = IsEnabled();
    font_height fh;
    GetFontHeight(&fh);
    // Centres the line in the view. The 1 is there because a BRect of height 20 covers 21 rows:
    // with ascent 11 and descent 3 the baseline falls at 14.
    float baseline = std::floor(bounds.top + (bounds.Height() + 1 + fh.ascent - fh.descent) / 2);

    if (fDivider > 0 && Label()[0] != '\0') {
        float width = StringWidth(Label());
        float x = bounds.left;
        // Right alignment leaves 4 pixels between the label and the field.
        if (fLabelAlign == B_ALIGN_RIGHT)
            x = bounds.left + fDivider - 4 - width;
        else if (fLabelAlign == B_ALIGN_CENTER)
            x = bounds.left + std::floor((fDivider - width) / 2);
        SetHighColor(enabled ? kText : kTextDisabled);
        DrawString(Label(), BPoint(x, baseline));
    }

    BRect field = TextRect();
    if (!field.IsValid())
        return;
    rgb_color face = enabled ? kFieldFace : kFieldFaceDisabled;
    SetHighColor(face);
    FillRect(field);
    bool focused = IsFocus() && enabled;
    if (focused) {
        SetHighColor(ui_color(B_KEYBOARD_NAVIGATION_COLOR));
        StrokeRect(field);
        StrokeRect(field.InsetByCopy(1, 1));
    } else {
        SetHighColor(enabled ? kBorder : kBorderDisabled);
        StrokeRect(field);
    }

    // The text is clipped to the inside of the border by drawing into a
    // child-free area only: characters outside are left out whole.
    BRect inner = field.InsetByCopy(2, 2);
    int32 start = std::min(fAnchor, fCaret);
    int32 end = std::max(fAnchor, fCaret);
    // The selection shows while the field has the focus.
    if (start < end && focused) {
        // Edges of a BRect are inclusive, so the selection stops one pixel before the next
        // character starts. Both sides are limited to the inside of the border when the selection
        // is partly scrolled away.
        BRect selection(std::max(inner.left, XAt(start)), inner.top,
                        std::min(inner.right, XAt(end) - 1), inner.bottom);
        if (selection.IsValid()) {
            SetHighColor(kSelection);
            FillRect(selection);
        }
    }
    SetHighColor(enabled ? kText : kTextDisabled);
    SetLowColor(face);
    // Draw whole characters that fit inside.
    int32 first = 0;
    while (first < TextLength() && XAt(first) < inner.left - 0.5f)
        first = NextBoundary(fText, first);
    // Grows the run while the following boundary still fits, so the string goes out in one call
    // and keeps its shaping within the run.
    int32 last = first;
    while (last < TextLength()) {
        int32 next = NextBoundary(fText, last);
        if (XAt(next) > inner.right + 1)
            break;
        last = next;
    }
    if (last > first) {
        // Over mode lets the selection colour show behind the glyphs; copy mode is put back for
        // whatever is drawn next.
        SetDrawingMode(B_OP_OVER);
        DrawString(fText.c_str() + first, last - first, BPoint(XAt(first), baseline));
        SetDrawingMode(B_OP_COPY);
    }
    if (focused) {
        float x = std::clamp(std::floor(XAt(fCaret)), inner.left, inner.right);
        // Worked out even while a range is selected, when no caret line is drawn, because the
        // input method needs the place either way.
        BRect caret(x, baseline - std::ceil(fh.ascent), x, baseline + std::ceil(fh.descent) - 1);
        if (start == end) {
            SetHighColor(kText);
            StrokeLine(caret.LeftTop(), caret.LeftBottom());
        }
        // The input method shows what is being composed beside the caret.
        if (Window() != nullptr)
            Window()->SetTextInputArea(ConvertToScreen(caret).OffsetByCopy(-Window()->Frame().left,
                                                                           -Window()->Frame().top));
    }
}

void BTextControl::MouseDown(BPoint where)
{
    if (!IsEnabled())
        return;
    if (!IsFocus()) {
        // A click places the caret instead of selecting everything.
        BControl::MakeFocus(true);
        // Recording the focus here, after going round this class's own MakeFocus, keeps a later
        // call from taking it for a fresh arrival and selecting everything.
        fHadFocus = IsFocus();
        Invalidate();
    }
    // A click on the label puts the caret at the start and begins no drag.
    if (!TextRect().Contains(where) && where.x < TextRect().left) {
        Select(0, 0);
        return;
    }
    int32 clicks = 1;
    int32 mods = 0;
    if (Window() != nullptr && Window()->CurrentMessage() != nullptr) {
        Window()->CurrentMessage()->FindInt32("clicks", &clicks);
        Window()->CurrentMessage()->FindInt32("modifiers", &mods);
    }
    if (clicks >= 2) {
        SelectAll();
        return;
    }
    int32 offset = OffsetAt(where.x);
    // Shift keeps the anchor and moves only the caret, which extends the selection to the click.
    if ((mods & B_SHIFT_KEY) != 0)
        Select(fAnchor, offset);
    else
        Select(offset, offset);
    fSelecting = true;
    // Asks for pointer events outside the view too, so a drag can go past the edge and its release
    // still ends the selection.
    SetMouseEventMask(B_POINTER_EVENTS, B_NO_POINTER_HISTORY);
}

void BTextControl::MouseMoved(BPoint where, uint32, const BMessage*)
{
    if (!fSelecting)
        return;
    int32 offset = OffsetAt(where.x);
    // Skips the redraw while the pointer stays nearest to the same boundary.
    if (offset != fCaret)
        Select(fAnchor, offset);
}

void BTextControl::MouseUp(BPoint)
{
    fSelecting = false;
}

void BTextControl::KeyDown(const char* bytes, int32 numBytes)
{
    if (!IsEnabled() || numBytes <= 0) {
        BView::KeyDown(bytes, numBytes);
        return;
    }
    int32 mods = 0;
    int32 rawChar = 0;
    if (Window() != nullptr && Window()->CurrentMessage() != nullptr) {
        Window()->CurrentMessage()->FindInt32("modifiers", &mods);
        Window()->CurrentMessage()->FindInt32("raw_char", &rawChar);
    }
    bool shift = (mods & B_SHIFT_KEY) != 0;
    int32 start = std::min(fAnchor, fCaret);
    int32 end = std::max(fAnchor, fCaret);

    if ((mods & B_COMMAND_KEY) != 0) {
        // The raw character is preferred when the message has one. Lower-casing it makes the
        // shortcuts work with Shift or Caps Lock as well.
        char key = static_cast<char>(rawChar > 0 ? rawChar : bytes[0]);
        if (key >= 'A' && key <= 'Z')
            key = static_cast<char>(key - 'A' + 'a');
        switch (key) {
        case 'a':
            SelectAll();
            return;
        case 'c':
            Copy();
            return;
        case 'x':
            // Copying has to come first, since the replacement removes the text. With no selection
            // both calls do nothing.
            Copy();
            ReplaceSelection(std::string());
            return;
        case 'v': {
            std::string text = display::Get().ClipboardText();
            std::string line = OneLine(text.c_str(), static_cast<int32>(text.size()));
            // With a selection, an empty clipboard still removes the selected text; without one
            // nothing changes.
            if (!line.empty() || start != end)
                ReplaceSelection(line);
            return;
        }
        default:
            // Other keys with Command are shortcuts, which the window has
            // already looked for.
            return;
        }
    }

    if (numBytes == 1) {
        switch (bytes[0]) {
        case B_LEFT_ARROW:
            // With Shift only the caret moves. Without it a selection first collapses to its near
            // edge, and only a bare caret steps by one character.
            if (shift)
                Select(fAnchor, PreviousBoundary(fText, fCaret));
            else if (start != end)
                Select(start, start);
            else
                Select(PreviousBoundary(fText, fCaret), PreviousBoundary(fText, fCaret));
            return;
        case B_RIGHT_ARROW:
            if (shift)
                Select(fAnchor, NextBoundary(fText, fCaret));
            else if (start != end)
                Select(end, end);
            else
                Select(NextBoundary(fText, fCaret), NextBoundary(fText, fCaret));
            return;
        case B_HOME:
        case B_UP_ARROW:
            Select(shift ? fAnchor : 0, 0);
            return;
        case B_END:
        case B_DOWN_ARROW:
            Select(shift ? fAnchor : TextLength(), TextLength());
            return;
        case B_BACKSPACE:
            // With no selection, the character before the caret is made the selection and then
            // removed. In 'a', C3, A9 with the caret at 3 the anchor goes to 1, so both bytes go
            // together.
            if (start == end)
                fAnchor = PreviousBoundary(fText, fCaret);
            ReplaceSelection(std::string());
            return;
        case B_DELETE:
            if (start == end)
                fAnchor = NextBoundary(fText, fCaret);
            ReplaceSelection(std::string());
            return;
        case B_ENTER:
            // Enter reports the text now, so leaving the field afterwards without another edit
            // does not invoke it a second time.
            fChangedSinceInvoke = false;
            Invoke();
            return;
        default:
            break;
        }
    }
    // Typed text, or text from an input method: anything printable.
    std::string text = OneLine(bytes, numBytes);
    // The first byte is tested as well because OneLine turns a tab into a space, which would be
    // inserted instead of reaching BView.
    if (text.empty() || static_cast<unsigned char>(bytes[0]) < 0x20) {
        BView::KeyDown(bytes, numBytes);
        return;
    }
    ReplaceSelection(text);
}

void BTextControl::FrameResized(float, float)
{
    // A wider field may now fit the whole text and a narrower one may hide the caret, so the
    // scroll is settled before redrawing.
    ScrollToCaret();
    Invalidate();
}

MORVALEN_REGISTER_ARCHIVABLE(BTextControl)
