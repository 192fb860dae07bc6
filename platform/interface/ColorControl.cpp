/*
 * Shows a palette of 256 fixed colours with three number fields beside it, and keeps the chosen
 * colour in the control's value as red, green, blue and a last byte of 255. Clicks, drags and
 * arrow keys all end in ChooseCell, which sets the value and calls Invoke if it changed. SetValue
 * carries a new value into the fields; an edit in a field comes back as a message, and
 * MessageReceived turns the three texts into a value. The fields must exist before SetValue,
 * SetEnabled or LayoutFields runs, so both constructors make them last.
 */
#include <ColorControl.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include <Archivable.h>
#include <InterfaceDefs.h>
#include <Message.h>
#include <TextControl.h>
#include <Window.h>

namespace
{

constexpr rgb_color kBorder = {112, 112, 112, 255};
constexpr rgb_color kBorderDisabled = {176, 176, 176, 255};
constexpr rgb_color kDisabledVeil = {216, 216, 216, 160};

// Between the palette and the fields, and the fields' width.
constexpr float kFieldGap = 4;
constexpr float kFieldWidth = 69;

// Sent by the three fields on every change of their text.
constexpr uint32 kMsgFieldChanged = '_ccf';

constexpr int32 kCellCount = 256;

uint8 ToByte(double v)
{
    // Rounds to the nearest step, so 0.35 gives 89.25 and then 89; the clamp keeps the cast from
    // wrapping.
    return static_cast<uint8>(std::clamp(std::lround(v * 255), 0L, 255L));
}

rgb_color FromHsv(double hue, double saturation, double value)
{
    // The circle is cut into six sectors of 60 degrees, and f is the way through the current one.
    // Hue 45 at full saturation and value gives sector 0, f = 0.75 and t = 0.75, so the result is
    // 255, 191, 0. The hue must not be negative; PaletteColor passes 0 to 348.75.
    double h = std::fmod(hue, 360.0) / 60.0;
    int sector = static_cast<int>(h);
    double f = h - sector;
    double p = value * (1 - saturation);
    double q = value * (1 - saturation * f);
    double t = value * (1 - saturation * (1 - f));
    double r = value, g = t, b = p;
    switch (sector) {
    case 0:
        r = value, g = t, b = p;
        break;
    case 1:
        r = q, g = value, b = p;
        break;
    case 2:
        r = p, g = value, b = t;
        break;
    case 3:
        r = p, g = q, b = value;
        break;
    case 4:
        r = t, g = p, b = value;
        break;
    default:
        r = value, g = p, b = q;
        break;
    }
    return rgb_color{ToByte(r), ToByte(g), ToByte(b), 255};
}

int32 Pack(rgb_color c)
{
    // The shifts are done unsigned because a red of 128 or more reaches the sign bit. Such colours
    // are negative as int32, so values may be compared for equality but not for order.
    return static_cast<int32>((static_cast<uint32>(c.red) << 24) |
                              (static_cast<uint32>(c.green) << 16) |
                              (static_cast<uint32>(c.blue) << 8) | 255u);
}

// A field's text read as a colour part: the leading digits, held to 0..255.
uint8 PartOf(const char* text)
{
    long value = 0;
    for (const char* p = text; *p >= '0' && *p <= '9'; p++) {
        value = value * 10 + (*p - '0');
        // Stopping here gives 255 for "300" and also keeps a long run of digits from overflowing.
        // Text without a leading digit, such as "" or "-5", gives 0.
        if (value > 255)
            return 255;
    }
    return static_cast<uint8>(value);
}

bool IsLayout(int32 value)
{
    // The layout's number serves as the column count and as a divisor of kCellCount, so every
    // layout that is stored has to pass this test first.
    return value == B_CELLS_4x64 || value == B_CELLS_8x32 || value == B_CELLS_16x16 ||
           value == B_CELLS_32x8 || value == B_CELLS_64x4;
}

BRect InitialFrame(BPoint leftTop, color_control_layout layout, float cellSize)
{
    // The + 2 is a border pixel on each side, and 66 rows leave 22 for each of the three fields.
    // With 32 columns and cells of 8 the palette is 258 wide and 66 high, and the frame's right
    // edge lies at 258 + 4 + 69 - 1 = 330 from the left.
    float width = static_cast<float>(layout) * cellSize + 2;
    float height = std::max((kCellCount / layout) * cellSize + 2, 66.0f);
    return BRect(leftTop.x, leftTop.y, leftTop.x + width + kFieldGap + kFieldWidth - 1,
                 leftTop.y + height - 1);
}

} // namespace

BColorControl::BColorControl(BPoint leftTop, color_control_layout layout, float cellSize,
                             const char* name, BMessage* message, bool)
    : BControl(InitialFrame(leftTop, IsLayout(layout) ? layout : B_CELLS_32x8,
                            std::clamp(cellSize, 1.0f, 64.0f)),
               name, nullptr, message, B_FOLLOW_LEFT | B_FOLLOW_TOP,
               B_WILL_DRAW | B_NAVIGABLE | B_FRAME_EVENTS),
      fLayout(IsLayout(layout) ? layout : B_CELLS_32x8),
      fCellSize(std::clamp(cellSize, 1.0f, 64.0f))
{
    // SetValue would go on to UpdateFields, which reads field pointers that MakeFields has not set
    // yet.
    SetValueNoUpdate(Pack(rgb_color{0, 0, 0, 255}));
    MakeFields();
}

BColorControl::BColorControl(BMessage* archive) : BControl(archive)
{
    int32 layout = B_CELLS_32x8;
    if (archive->FindInt32("_layout", &layout) == B_OK && IsLayout(layout))
        fLayout = static_cast<color_control_layout>(layout);
    float size = 8;
    // The clamp alone would let a NaN through, and every cell position is computed from this size.
    if (archive->FindFloat("_csize", &size) == B_OK && std::isfinite(size))
        fCellSize = std::clamp(size, 1.0f, 64.0f);
    // Pack sets the low byte to 255, so a value without it would never match a palette colour.
    SetValueNoUpdate(Value() | 255);
    // The fields are the control's own: any children an archive brought
    // along would stand beside them.
    while (CountChildren() > 0) {
        BView* child = ChildAt(0);
        RemoveChild(child);
        delete child;
    }
    MakeFields();
}

BColorControl::~BColorControl() = default;

BArchivable* BColorControl::Instantiate(BMessage* archive)
{
    if (!validate_instantiation(archive, "BColorControl"))
        return nullptr;
    return new BColorControl(archive);
}

status_t BColorControl::Archive(BMessage* archive, bool) const
{
    // The fields are made again by the archive's constructor.
    status_t status = BControl::Archive(archive, false);
    if (status == B_OK)
        status = archive->AddInt32("_layout", fLayout);
    if (status == B_OK)
        status = archive->AddFloat("_csize", fCellSize);
    return status;
}

void BColorControl::MakeFields()
{
    const char* names[3] = {"_red", "_green", "_blue"};
    const char* labels[3] = {"R", "G", "B"};
    BTextControl** fields[3] = {&fRed, &fGreen, &fBlue};
    for (int32 i = 0; i < 3; i++) {
        auto* field =
            new BTextControl(BRect(0, 0, kFieldWidth - 1, 19), names[i], labels[i], "0", nullptr,
                             B_FOLLOW_LEFT | B_FOLLOW_TOP, B_WILL_DRAW | B_NAVIGABLE);
        BMessage* changed = new BMessage(kMsgFieldChanged);
        changed->AddInt32("part", i);
        field->SetModificationMessage(changed);
        field->SetAlignment(B_ALIGN_LEFT, B_ALIGN_RIGHT);
        *fields[i] = field;
        AddChild(field);
    }
    // Both calls go through all three field pointers, so they have to wait until the loop is done.
    LayoutFields();
    UpdateFields();
}

void BColorControl::LayoutFields()
{
    BRect palette = PaletteFrame();
    BRect bounds = Bounds();
    // With a palette whose right edge is at 257 the fields start at 262, past the border and the
    // gap. They take the width that remains, but at least 20 when the view is narrow or the cells
    // are large.
    float left = palette.right + 1 + kFieldGap;
    float width = std::max(20.0f, bounds.right - left + 1);
    float height = std::floor((bounds.Height() + 1) / 3);
    BTextControl* fields[3] = {fRed, fGreen, fBlue};
    for (int32 i = 0; i < 3; i++) {
        fields[i]->MoveTo(left, bounds.top + i * height);
        // ResizeTo takes a size one less than the pixel count: of a share of 22 rows the field
        // covers 21, and one stays free before the next field.
        fields[i]->ResizeTo(width - 1, height - 2);
        fields[i]->SetDivider(std::ceil(fields[i]->StringWidth("W")) + 4);
    }
}

void BColorControl::UpdateFields()
{
    rgb_color c = ValueAsColor();
    uint8 parts[3] = {c.red, c.green, c.blue};
    BTextControl* fields[3] = {fRed, fGreen, fBlue};
    for (int32 i = 0; i < 3; i++) {
        // A field that already reads as its part keeps what the user typed.
        if (PartOf(fields[i]->Text()) == parts[i] && fields[i]->TextLength() > 0)
            continue;
        fields[i]->SetText(std::to_string(parts[i]).c_str());
    }
}

void BColorControl::SetValue(int32 value)
{
    value |= 255;
    // An unchanged value ends here, leaving both the fields and the keyboard's cell as they are.
    if (value == Value())
        return;
    BControl::SetValue(value);
    // The keyboard goes on from the colour's cell when the palette has it.
    for (int32 i = 0; i < kCellCount; i++) {
        // The first match wins. For a colour outside the palette fFocusCell stays where it was.
        if (Pack(PaletteColor(i)) == Value()) {
            fFocusCell = i;
            break;
        }
    }
    UpdateFields();
}

void BColorControl::SetValue(rgb_color color)
{
    color.alpha = 255;
    SetValue(Pack(color));
}

rgb_color BColorControl::ValueAsColor() const
{
    // Made unsigned so that the shifts bring in zeros and not copies of the sign bit.
    auto v = static_cast<uint32>(Value());
    return rgb_color{static_cast<uint8>(v >> 24), static_cast<uint8>(v >> 16),
                     static_cast<uint8>(v >> 8), 255};
}

void BColorControl::SetCellSize(float size)
{
    if (!std::isfinite(size))
        return;
    // The frame does not follow the new size; GetPreferredSize tells the caller what would fit.
    fCellSize = std::clamp(size, 1.0f, 64.0f);
    LayoutFields();
    Invalidate();
}

void BColorControl::SetLayout(color_control_layout layout)
{
    if (!IsLayout(layout))
        return;
    fLayout = layout;
    fFocusCell = 0;
    LayoutFields();
    Invalidate();
}

rgb_color BColorControl::PaletteColor(int32 index)
{
    // The index alone decides the colour; the layout only decides where the cell stands. With 16
    // columns, for instance, each run of 32 colours takes two rows.
    index = std::clamp<int32>(index, 0, kCellCount - 1);
    // A row of greys from black to white, then seven rows of hues from dark
    // through full to pale.
    if (index < 32) {
        // Dividing by 31 makes the last grey exactly 255; index 1 gives 8 and index 16 gives 131.
        auto v = static_cast<uint8>(index * 255 / 31);
        return rgb_color{v, v, v, 255};
    }
    static constexpr double kBands[7][2] = {{1.0, 0.35}, {1.0, 0.55}, {1.0, 0.78}, {1.0, 1.0},
                                            {0.7, 1.0},  {0.45, 1.0}, {0.22, 1.0}};
    // Index 132 is 100 past the greys: band 3, column 4, so hue 45 at full saturation and value,
    // which is 255, 191, 0.
    int32 band = (index - 32) / 32;
    int32 column = (index - 32) % 32;
    return FromHsv(column * 360.0 / 32, kBands[band][0], kBands[band][1]);
}

BRect BColorControl::PaletteFrame() const
{
    BRect bounds = Bounds();
    float rows = static_cast<float>(kCellCount / fLayout);
    return BRect(bounds.left, bounds.top, bounds.left + static_cast<float>(fLayout) * fCellSize + 1,
                 bounds.top + rows * fCellSize + 1);
}

BRect BColorControl::CellFrame(int32 index) const
{
    BRect palette = PaletteFrame();
    // Cells run row by row inside the one-pixel border. With 32 columns of size 8 and the palette
    // at 0, 0, index 37 is column 5, row 1 and covers 41, 9 to 48, 16.
    float x = palette.left + 1 + (index % fLayout) * fCellSize;
    float y = palette.top + 1 + static_cast<float>(index / fLayout) * fCellSize;
    return BRect(x, y, x + fCellSize - 1, y + fCellSize - 1);
}

int32 BColorControl::CellAt(BPoint where) const
{
    BRect palette = PaletteFrame().InsetByCopy(1, 1);
    if (!palette.Contains(where))
        return -1;
    // The inverse of CellFrame: the point 45, 10 gives column 44 / 8 = 5 and row 9 / 8 = 1, so
    // index 37. The clamps below keep the index within the palette however the division rounds at
    // the far edges.
    auto column = static_cast<int32>((where.x - palette.left) / fCellSize);
    auto row = static_cast<int32>((where.y - palette.top) / fCellSize);
    column = std::clamp<int32>(column, 0, fLayout - 1);
    row = std::clamp<int32>(row, 0, kCellCount / fLayout - 1);
    return row * fLayout + column;
}

void BColorControl::ChooseCell(int32 index)
{
    if (index < 0 || index >= kCellCount)
        return;
    if (index != fFocusCell) {
        // Draw puts the focus mark one pixel outside the cell, so the area to redraw has to reach
        // beyond the cell too.
        Invalidate(CellFrame(fFocusCell).InsetByCopy(-2, -2));
        fFocusCell = index;
        Invalidate(CellFrame(fFocusCell).InsetByCopy(-2, -2));
    }
    // Comparing before and after means that a drag within one cell notifies once and not on every
    // move. It also holds when the index is already fFocusCell, since the value may have come from
    // the fields.
    int32 before = Value();
    SetValue(PaletteColor(index));
    if (Value() != before)
        Invoke();
}

void BColorControl::SetEnabled(bool enabled)
{
    BControl::SetEnabled(enabled);
    fRed->SetEnabled(enabled);
    fGreen->SetEnabled(enabled);
    fBlue->SetEnabled(enabled);
}

void BColorControl::GetPreferredSize(float* width, float* height)
{
    // The same sum as at construction, with Width() and Height() one less than the pixel counts:
    // 330 and 65 for 32 columns of size 8.
    BRect frame = InitialFrame(BPoint(0, 0), fLayout, fCellSize);
    if (width != nullptr)
        *width = frame.Width();
    if (height != nullptr)
        *height = frame.Height();
}

void BColorControl::AttachedToWindow()
{
    BControl::AttachedToWindow();
    // This brings the fields' change messages to MessageReceived.
    fRed->SetTarget(this);
    fGreen->SetTarget(this);
    fBlue->SetTarget(this);
    // MakeFields does not pass on the enabled state, so a control that is disabled before it gets
    // a window needs this.
    fRed->SetEnabled(IsEnabled());
    fGreen->SetEnabled(IsEnabled());
    fBlue->SetEnabled(IsEnabled());
}

void BColorControl::MessageReceived(BMessage* message)
{
    if (message->what != kMsgFieldChanged) {
        BControl::MessageReceived(message);
        return;
    }
    // Messages of changes made by SetValue arrive after it, when the fields
    // already read as the value: they change nothing.
    rgb_color c{PartOf(fRed->Text()), PartOf(fGreen->Text()), PartOf(fBlue->Text()), 255};
    if (Pack(c) == Value())
        return;
    // The base class's SetValue leaves the fields alone. The one here would put "0" into a field
    // the moment the user emptied it to type a new number.
    BControl::SetValue(Pack(c));
    Invoke();
}

void BColorControl::Draw(BRect)
{
    bool enabled = IsEnabled();
    BRect palette = PaletteFrame();
    SetHighColor(enabled ? kBorder : kBorderDisabled);
    StrokeRect(palette);
    int32 chosen = -1;
    for (int32 i = 0; i < kCellCount; i++) {
        rgb_color c = PaletteColor(i);
        SetHighColor(c);
        FillRect(CellFrame(i));
        if (Pack(c) == Value() && chosen < 0)
            chosen = i;
    }
    if (!enabled) {
        // The veil is half transparent and needs alpha drawing; the mode must go back to copy
        // before the next Draw. A disabled control shows neither of the marks below.
        SetDrawingMode(B_OP_ALPHA);
        SetHighColor(kDisabledVeil);
        FillRect(palette.InsetByCopy(1, 1));
        SetDrawingMode(B_OP_COPY);
        return;
    }
    // The chosen colour's cell in black and white, the keyboard's in the
    // navigation colour while the palette has the focus.
    if (chosen >= 0) {
        BRect cell = CellFrame(chosen);
        SetHighColor(0, 0, 0);
        StrokeRect(cell);
        // Width() is the cell size less one, so only cells larger than 3 have room for the inner
        // white frame.
        if (cell.Width() > 2) {
            SetHighColor(255, 255, 255);
            StrokeRect(cell.InsetByCopy(1, 1));
        }
    }
    if (IsFocus()) {
        SetHighColor(ui_color(B_KEYBOARD_NAVIGATION_COLOR));
        // This frame lies over the neighbouring cells, so it has to come after all of them are
        // filled.
        StrokeRect(CellFrame(fFocusCell).InsetByCopy(-1, -1));
    }
}

void BColorControl::MouseDown(BPoint where)
{
    if (!IsEnabled())
        return;
    int32 cell = CellAt(where);
    if (cell < 0)
        return;
    if (!IsFocus())
        MakeFocus(true);
    // Only a press that hits a cell starts a drag; one on the border or in the gaps is ignored.
    fTracking = true;
    ChooseCell(cell);
    SetMouseEventMask(B_POINTER_EVENTS, B_NO_POINTER_HISTORY);
}

void BColorControl::MouseMoved(BPoint where, uint32, const BMessage*)
{
    if (!fTracking)
        return;
    int32 cell = CellAt(where);
    // Outside the palette the last cell stays chosen, and the drag goes on when the pointer
    // returns.
    if (cell >= 0)
        ChooseCell(cell);
}

void BColorControl::MouseUp(BPoint)
{
    // Nothing is left to apply here, since each cell was chosen as the pointer reached it.
    fTracking = false;
}

void BColorControl::KeyDown(const char* bytes, int32 numBytes)
{
    if (!IsEnabled() || numBytes != 1) {
        BView::KeyDown(bytes, numBytes);
        return;
    }
    // The cell is moved as a column and a row and stops at the edges without wrapping. With 32
    // columns, down from index 37 goes from row 1 to row 2, index 69; right from column 31 stays
    // there.
    int32 rows = kCellCount / fLayout;
    int32 column = fFocusCell % fLayout;
    int32 row = fFocusCell / fLayout;
    switch (bytes[0]) {
    case B_LEFT_ARROW:
        column = column > 0 ? column - 1 : 0;
        break;
    case B_RIGHT_ARROW:
        column = column < fLayout - 1 ? column + 1 : column;
        break;
    case B_UP_ARROW:
        row = row > 0 ? row - 1 : 0;
        break;
    case B_DOWN_ARROW:
        row = row < rows - 1 ? row + 1 : row;
        break;
    default:
        // Space chooses nothing new; the control has no on/off value.
        BView::KeyDown(bytes, numBytes);
        return;
    }
    // At an edge the index may be unchanged, but this still replaces a colour typed in the fields
    // with the cell's own.
    ChooseCell(row * fLayout + column);
}

void BColorControl::FrameResized(float, float)
{
    // Called because the constructor asks for B_FRAME_EVENTS; the fields' width and height depend
    // on the bounds.
    LayoutFields();
    Invalidate();
}

MORVALEN_REGISTER_ARCHIVABLE(BColorControl)
