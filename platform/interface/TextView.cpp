/*
 * Keeps an editable text as one UTF-8 string with a single font and colour, and shows it in a
 * rectangle of its view. Edits, font changes and rectangle changes all end in Relayout, which only
 * marks the line table as out of date; Lines() rebuilds it through pango when drawing, hit testing
 * or measuring next asks. Offsets are byte offsets into fText, both in the selection and in the
 * line table. Key presses and clicks are turned into the same Insert, Delete and Select calls that
 * a program makes, and these keep the selection inside the text with its start not after its end.
 */
#include <TextView.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include <pango/pangocairo.h>

#include <Message.h>

#include "TextEngine.h"

MORVALEN_REGISTER_ARCHIVABLE(BTextView)

namespace
{

// Bytes of the form 10xxxxxx continue a UTF-8 character. For "é", stored as C3 A9, C3 & C0 is C0
// and starts the character, while A9 & C0 is 80 and continues it. Caret movement uses this to step
// by whole characters.
bool IsContinuation(char c)
{
    return (static_cast<uint8>(c) & 0xc0) == 0x80;
}

bool IsSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// U+200B ZERO WIDTH SPACE: a place where a line may break, drawn as nothing.
constexpr char kBreakOpportunity[] = "\xe2\x80\x8b";
// Must equal the number of bytes in kBreakOpportunity, since OriginalOffset takes this many off
// for each insertion.
constexpr int32 kBreakOpportunityLength = 3;

// The text as it is laid out: every run of kMaxWordCharacters characters
// without a space gets a break opportunity after it. Breaking a word that
// does not fit its line costs the line breaker time in proportion to the
// rest of the word for every line, so that one long word in a narrow column
// takes time that grows with the square of its length; words of a bounded
// length keep the layout linear. *inserted receives the offsets in the
// result at which a break opportunity begins, in order.
std::string WithBrokenLongWords(const std::string& text, std::vector<int32>* inserted)
{
    // An empty list also means that nothing has been copied yet: out stays empty until the first
    // insertion, and a text without long words is returned as it came.
    inserted->clear();
    std::string out;
    int32 characters = 0;
    for (size_t i = 0; i < text.size(); i++) {
        const char c = text[i];
        if (IsSpace(c)) {
            characters = 0;
        } else if (!IsContinuation(c)) {
            // Tested before the character is counted, so a word of exactly kMaxWordCharacters gets
            // no break; only a further character brings one, placed in front of it. Continuation
            // bytes never reach this test, so no character is split.
            if (characters == BTextView::kMaxWordCharacters) {
                if (inserted->empty()) {
                    out.reserve(text.size() + text.size() / 16);
                    // Catches up with everything before the current byte; from here on the end of
                    // the loop copies byte by byte.
                    out.assign(text, 0, i);
                }
                // Recorded before the append, so it is where the break opportunity begins in the
                // result.
                inserted->push_back(static_cast<int32>(out.size()));
                out += kBreakOpportunity;
                characters = 0;
            }
            characters++;
        }
        if (!inserted->empty())
            out += c;
    }
    return inserted->empty() ? text : out;
}

// The offset in the text of an offset in the text WithBrokenLongWords made.
int32 OriginalOffset(int32 laidOut, const std::vector<int32>& inserted)
{
    // Counts the insertions that begin strictly before the offset. With one break at 10, the laid
    // out offset 10 stays 10 and 13, just behind the break, becomes 13 - 3 = 10. Both sides of a
    // break thus give the same text offset, which Lines() uses to find lines holding nothing else.
    const auto before =
        std::lower_bound(inserted.begin(), inserted.end(), laidOut) - inserted.begin();
    return laidOut - static_cast<int32>(before) * kBreakOpportunityLength;
}

} // namespace

BTextView::BTextView(BRect frame, const char* name, BRect textRect, uint32 resizingMode,
                     uint32 flags)
    : BView(frame, name, resizingMode, flags)
{
    InitText(textRect, nullptr, nullptr);
}

BTextView::BTextView(BRect frame, const char* name, BRect textRect, const BFont* font,
                     const rgb_color* color, uint32 resizingMode, uint32 flags)
    : BView(frame, name, resizingMode, flags)
{
    InitText(textRect, font, color);
}

BTextView::BTextView(BMessage* archive) : BView(archive)
{
    // The view's own bounds serve as the text rectangle when there is no archive to read one from.
    BRect textRect = Bounds();
    if (archive != nullptr)
        archive->FindRect("_trect", &textRect);
    InitText(textRect, nullptr, nullptr);
    const char* text = nullptr;
    if (archive != nullptr && archive->FindString("_text", &text) == B_OK)
        SetText(text);
}

BTextView::~BTextView() = default;

// Shared by the constructors; a null font or colour leaves the member's initial value in place.
void BTextView::InitText(BRect textRect, const BFont* font, const rgb_color* color)
{
    fTextRect = textRect;
    if (font != nullptr)
        fFont = *font;
    if (color != nullptr)
        fColor = *color;
    SetViewColor(255, 255, 255);
    Relayout();
}

BArchivable* BTextView::Instantiate(BMessage* archive)
{
    if (!validate_instantiation(archive, "BTextView"))
        return nullptr;
    return new BTextView(archive);
}

// Adds the text and its rectangle to what BView stores, stopping at the first failure and
// returning it. The text can go out as a C string because SetText and Insert cut their input at
// the first null byte.
status_t BTextView::Archive(BMessage* archive, bool deep) const
{
    status_t status = BView::Archive(archive, deep);
    if (status == B_OK)
        status = archive->AddString("_text", fText.c_str());
    if (status == B_OK)
        status = archive->AddRect("_trect", fTextRect);
    return status;
}

void BTextView::Relayout()
{
    // Laid out when next asked: a caller that changes the text, the
    // rectangle and the font one after another pays for one layout.
    fLinesValid = false;
    Invalidate();
}

// Returns the cached line table, laying the text out first if it is out of date. The vector is
// refilled in place, so a reference into it must not be kept across a change that calls Relayout.
const std::vector<BTextView::Line>& BTextView::Lines() const
{
    if (fLinesValid)
        return fLines;
    using namespace interface_private;
    // OffsetAt(BPoint) already holds this lock when it gets here, which works because the mutex is
    // recursive.
    std::lock_guard lock(TextLock());
    fLines.clear();
    PangoLayout* layout = pango_layout_new(TextContext());
    PangoFontDescription* d = Describe(fFont);
    pango_layout_set_font_description(layout, d);
    // The layout took a copy of the description, so this one can go at once.
    pango_font_description_free(d);
    std::vector<int32> inserted;
    // ValidUtf8 keeps byte offsets and WithBrokenLongWords records where it shifted them, so
    // pango's indices can be led back to offsets in fText.
    const std::string valid = WithBrokenLongWords(ValidUtf8(fText.data(), TextLength()), &inserted);
    pango_layout_set_text(layout, valid.data(), static_cast<int>(valid.size()));
    // Without a width, pango starts a new line only at the line breaks in the text.
    if (fWrap && fTextRect.IsValid()) {
        pango_layout_set_width(layout,
                               static_cast<int>(std::max(0.0f, fTextRect.Width()) * PANGO_SCALE));
        // Breaks between words where it can, and inside a word only when the word does not fit a
        // line by itself.
        pango_layout_set_wrap(layout, PANGO_WRAP_WORD_CHAR);
        PangoAlignment a = fAlignment == B_ALIGN_RIGHT    ? PANGO_ALIGN_RIGHT
                           : fAlignment == B_ALIGN_CENTER ? PANGO_ALIGN_CENTER
                                                          : PANGO_ALIGN_LEFT;
        pango_layout_set_alignment(layout, a);
    }
    // Pango gives even an empty text one line, so the body can run before the first test and the
    // table ends up with at least one entry.
    PangoLayoutIter* it = pango_layout_get_iter(layout);
    float removed = 0; // the height of the lines left out so far
    do {
        PangoLayoutLine* line = pango_layout_iter_get_line_readonly(it);
        PangoRectangle logical;
        pango_layout_iter_get_line_extents(it, nullptr, &logical);
        int y0 = 0, y1 = 0;
        pango_layout_iter_get_line_yrange(it, &y0, &y1);
        PangoRectangle lineLogical;
        pango_layout_line_get_extents(line, nullptr, &lineLogical);
        Line l;
        l.offset = OriginalOffset(line->start_index, inserted);
        l.width = lineLogical.width / float(PANGO_SCALE);
        // Pango counts in 1/1024 of a unit: a y0 of 20480 is 20 units. Heights of dropped lines
        // are taken off, so that later lines move up.
        l.top = y0 / float(PANGO_SCALE) - removed;
        l.height = (y1 - y0) / float(PANGO_SCALE);
        l.baseline = (pango_layout_iter_get_baseline(it) - y0) / float(PANGO_SCALE);
        // With tops 16 and 32 for two lines of the same offset, removed grows by 16 and the second
        // takes the first one's place at 16; a following line at 48 then lands at 32.
        if (!fLines.empty() && fLines.back().offset == l.offset) {
            // A line of nothing but a break opportunity (in a column too
            // narrow for one character): the text has no such line.
            removed += l.top - fLines.back().top;
            l.top = fLines.back().top;
            fLines.back() = l;
        } else {
            fLines.push_back(l);
        }
    } while (pango_layout_iter_next_line(it));
    pango_layout_iter_free(it);
    g_object_unref(layout);
    fLinesValid = true;
    return fLines;
}

void BTextView::Draw(BRect)
{
    // Font, colours and drawing mode are set for this drawing only; PopState at the end gives the
    // caller's state back.
    PushState();
    SetFont(&fFont);
    SetHighColor(fColor);
    SetLowColor(ViewColor());
    SetDrawingMode(B_OP_ALPHA);
    for (int32 i = 0; i < CountLines(); i++) {
        int32 start = OffsetAt(i);
        // For the last line this is the text length, so each line's range ends where the next
        // begins.
        int32 end = OffsetAt(i + 1);
        // Line break characters belong to the line they end, but are not drawn.
        while (end > start && (fText[end - 1] == '\n' || fText[end - 1] == '\r'))
            end--;
        const Line& l = Lines()[i];
        float x = fTextRect.left;
        // With a rectangle 100 wide and a line of 60, room is 40: right alignment moves the line
        // by 40, centring by 20. A line wider than the rectangle starts at its left edge.
        float room = fTextRect.Width() - l.width;
        if (fAlignment == B_ALIGN_RIGHT && room > 0)
            x += room;
        else if (fAlignment == B_ALIGN_CENTER && room > 0)
            x += room / 2;
        if (end > start)
            DrawString(fText.c_str() + start, end - start,
                       BPoint(x, fTextRect.top + l.top + std::round(l.baseline) - 1));
    }
    // The caret stands at the end of the selection. A line of height 16 gets a stroke from y to y
    // + 15, and a height below 1 still gives a single point.
    if (IsFocus() && fEditable) {
        float h = 0;
        BPoint p = PointAt(fSelEnd, &h);
        StrokeLine(p, BPoint(p.x, p.y + std::max(h, 1.0f) - 1));
    }
    PopState();
}

// Edits the text or moves the caret; keys it has no use for, and every key when not editable, go
// to BView::KeyDown, which hands them to the parent.
void BTextView::KeyDown(const char* bytes, int32 numBytes)
{
    if (!fEditable || bytes == nullptr || numBytes <= 0) {
        BView::KeyDown(bytes, numBytes);
        return;
    }
    uint8 c = static_cast<uint8>(bytes[0]);
    switch (c) {
    case B_BACKSPACE:
        if (fSelStart != fSelEnd) {
            Delete();
        } else if (fSelStart > 0) {
            // Goes back over continuation bytes to the start of the character. In "aé" with the
            // caret at 3, from passes 2 and stops at 1, so both bytes of "é" are deleted.
            int32 from = fSelStart - 1;
            while (from > 0 && IsContinuation(fText[from]))
                from--;
            Delete(from, fSelStart);
        }
        return;
    case B_DELETE:
        if (fSelStart != fSelEnd) {
            Delete();
        } else if (fSelEnd < TextLength()) {
            int32 to = fSelEnd + 1;
            while (to < TextLength() && IsContinuation(fText[to]))
                to++;
            Delete(fSelEnd, to);
        }
        return;
    case B_LEFT_ARROW: {
        // With a range selected the arrow only collapses it to its start; otherwise the caret
        // moves back one character. The right arrow does the same towards the end.
        int32 at = std::min(fSelStart, fSelEnd);
        if (fSelStart == fSelEnd && at > 0) {
            at--;
            while (at > 0 && IsContinuation(fText[at]))
                at--;
        }
        Select(at, at);
        return;
    }
    case B_RIGHT_ARROW: {
        int32 at = std::max(fSelStart, fSelEnd);
        if (fSelStart == fSelEnd && at < TextLength()) {
            at++;
            while (at < TextLength() && IsContinuation(fText[at]))
                at++;
        }
        Select(at, at);
        return;
    }
    // Home and End go to the ends of the whole text, not of the line.
    case B_HOME:
        Select(0, 0);
        return;
    case B_END:
        Select(TextLength(), TextLength());
        return;
    case B_TAB:
    case B_ESCAPE:
    case B_UP_ARROW:
    case B_DOWN_ARROW:
    case B_PAGE_UP:
    case B_PAGE_DOWN:
    case B_FUNCTION_KEY:
    case B_INSERT:
        BView::KeyDown(bytes, numBytes);
        return;
    default:
        break;
    }
    // The other control characters are no text; Enter is let through and inserted as a line break.
    if (c < 0x20 && c != B_ENTER) {
        BView::KeyDown(bytes, numBytes);
        return;
    }
    // Delete() leaves the selection collapsed at its former start, which is where the typed bytes
    // then go.
    if (fSelStart != fSelEnd)
        Delete();
    Insert(fSelStart, bytes, numBytes);
}

void BTextView::MouseDown(BPoint where)
{
    if (fEditable || fSelectable) {
        MakeFocus(true);
        int32 at = OffsetAt(where);
        Select(at, at);
    }
}

// Redraws on gain and loss alike, because Draw shows the caret only in the focused view.
void BTextView::MakeFocus(bool focus)
{
    BView::MakeFocus(focus);
    Invalidate();
}

void BTextView::SetText(const char* text)
{
    SetText(text, text != nullptr ? static_cast<int32>(strlen(text)) : 0);
}

void BTextView::SetText(const char* text, int32 length)
{
    if (text == nullptr || length < 0)
        length = 0;
    // The length is an upper limit: the text ends at the first null byte within it, and no byte
    // beyond it is read. A null text empties the view.
    length = static_cast<int32>(strnlen(text != nullptr ? text : "", static_cast<size_t>(length)));
    fText.assign(text != nullptr ? text : "", static_cast<size_t>(length));
    fSelStart = fSelEnd = TextLength();
    Relayout();
}

// Inserts behind the selection without replacing it; the caret then follows the inserted text.
void BTextView::Insert(const char* text)
{
    if (text != nullptr)
        Insert(fSelEnd, text, static_cast<int32>(strlen(text)));
}

void BTextView::Insert(int32 offset, const char* text, int32 length)
{
    if (text == nullptr || length <= 0)
        return;
    length = static_cast<int32>(strnlen(text, static_cast<size_t>(length)));
    // An offset outside the text moves to the nearer end; std::string::insert would throw for one
    // past the end.
    offset = std::clamp(offset, 0, TextLength());
    fText.insert(static_cast<size_t>(offset), text, static_cast<size_t>(length));
    fSelStart = fSelEnd = offset + length;
    Relayout();
}

void BTextView::Delete(int32 startOffset, int32 endOffset)
{
    startOffset = std::clamp(startOffset, 0, TextLength());
    // The end is limited by the already clamped start, so a reversed range such as (5, 2) becomes
    // empty and deletes nothing.
    endOffset = std::clamp(endOffset, startOffset, TextLength());
    if (startOffset == endOffset)
        return;
    fText.erase(static_cast<size_t>(startOffset), static_cast<size_t>(endOffset - startOffset));
    fSelStart = fSelEnd = startOffset;
    Relayout();
}

void BTextView::Delete()
{
    Delete(std::min(fSelStart, fSelEnd), std::max(fSelStart, fSelEnd));
}

// Keeps 0 <= fSelStart <= fSelEnd <= TextLength(): Select(5, 2) gives an empty selection at 5.
// Offsets are not moved to character boundaries, so callers must pass such boundaries.
void BTextView::Select(int32 startOffset, int32 endOffset)
{
    fSelStart = std::clamp(startOffset, 0, TextLength());
    fSelEnd = std::clamp(endOffset, fSelStart, TextLength());
    Invalidate();
}

void BTextView::SelectAll()
{
    Select(0, TextLength());
}

void BTextView::GetSelection(int32* startOffset, int32* endOffset) const
{
    if (startOffset != nullptr)
        *startOffset = fSelStart;
    if (endOffset != nullptr)
        *endOffset = fSelEnd;
}

void BTextView::SetTextRect(BRect rect)
{
    fTextRect = rect;
    Relayout();
}

// Applies to the whole text. The mode picks which attributes of the font are taken over; the
// others keep their present values, and a null font or colour changes nothing.
void BTextView::SetFontAndColor(const BFont* font, uint32 mode, const rgb_color* color)
{
    if (font != nullptr) {
        if ((mode & B_FONT_FAMILY_AND_STYLE) != 0) {
            font_family family;
            font_style style;
            font->GetFamilyAndStyle(&family, &style);
            fFont.SetFamilyAndStyle(family, style);
        }
        if ((mode & B_FONT_SIZE) != 0)
            fFont.SetSize(font->Size());
        if ((mode & B_FONT_FACE) != 0)
            fFont.SetFace(font->Face());
    }
    if (color != nullptr)
        fColor = *color;
    Relayout();
}

void BTextView::GetFontAndColor(BFont* font, rgb_color* color) const
{
    if (font != nullptr)
        *font = fFont;
    if (color != nullptr)
        *color = fColor;
}

void BTextView::SetWordWrap(bool wrap)
{
    fWrap = wrap;
    Relayout();
}

void BTextView::SetAlignment(alignment flag)
{
    fAlignment = flag;
    Relayout();
}

int32 BTextView::CountLines() const
{
    return static_cast<int32>(Lines().size());
}

int32 BTextView::LineAt(int32 offset) const
{
    int32 line = 0;
    for (int32 i = 0; i < CountLines(); i++) {
        if (Lines()[i].offset <= offset)
            line = i;
    }
    return line;
}

int32 BTextView::OffsetAt(int32 line) const
{
    if (line < 0)
        return 0;
    // Lets callers use OffsetAt(line + 1) as the end of any line, the last included.
    if (line >= CountLines())
        return TextLength();
    return Lines()[line].offset;
}

int32 BTextView::OffsetAt(BPoint point) const
{
    using namespace interface_private;
    std::lock_guard lock(TextLock());
    int32 line = 0;
    for (int32 i = 0; i < CountLines(); i++) {
        if (point.y >= fTextRect.top + Lines()[i].top)
            line = i;
    }
    int32 start = OffsetAt(line);
    int32 end = OffsetAt(line + 1);
    while (end > start && (fText[end - 1] == '\n' || fText[end - 1] == '\r'))
        end--;
    // The boundary whose x is nearest.
    float x = point.x - fTextRect.left;
    int32 best = start;
    float bestDistance = std::fabs(x);
    for (int32 at = start; at < end;) {
        int32 next = at + 1;
        while (next < end && IsContinuation(fText[next]))
            next++;
        // Measures the whole beginning of the line each time, since shaping and kerning make it
        // differ from a sum of single characters. With boundaries at 0, 8 and 16, an x of 11 has
        // distances 11, 3 and 5 and picks the middle one; a tie keeps the earlier.
        float w = fFont.StringWidth(fText.c_str() + start, next - start);
        if (std::fabs(x - w) < bestDistance) {
            bestDistance = std::fabs(x - w);
            best = next;
        }
        at = next;
    }
    return best;
}

// Gives the top left corner of the caret at an offset, and the height of its line if asked for.
BPoint BTextView::PointAt(int32 offset, float* height) const
{
    offset = std::clamp(offset, 0, TextLength());
    int32 line = LineAt(offset);
    if (Lines().empty()) {
        if (height != nullptr)
            *height = 0;
        return fTextRect.LeftTop();
    }
    const Line& l = Lines()[line];
    if (height != nullptr)
        *height = l.height;
    float x = fFont.StringWidth(fText.c_str() + l.offset, offset - l.offset);
    return BPoint(fTextRect.left + x, fTextRect.top + l.top);
}

float BTextView::LineWidth(int32 line) const
{
    if (line < 0 || line >= CountLines())
        return 0;
    return Lines()[line].width;
}

float BTextView::LineHeight(int32 line) const
{
    if (line < 0 || line >= CountLines())
        return 0;
    return Lines()[line].height;
}

float BTextView::TextHeight(int32 startLine, int32 endLine) const
{
    startLine = std::max(startLine, 0);
    endLine = std::min(endLine, CountLines() - 1);
    if (startLine > endLine)
        return 0;
    return Lines()[endLine].top + Lines()[endLine].height - Lines()[startLine].top;
}
