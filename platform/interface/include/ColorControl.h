// A palette of 256 colour cells and three entry fields for the red, green and
// blue parts of the chosen colour. The value is the colour packed as
// (red << 24) | (green << 16) | (blue << 8) | alpha; the control's alpha is
// always 255.
//
// A click on a cell chooses its colour; with the focus on the palette the
// arrow keys move a frame from cell to cell and choose each colour they reach.
// A number typed into a field (0 to 255, held there) changes that part.
// Every choice invokes the control. The three fields, named "_red", "_green"
// and "_blue", are children that the control makes itself; they are not
// archived, and children found in an archive's "_views" are dropped.
//
// Archive fields (besides the view's "_name", "_frame", "_resize_mode",
// "_flags", "_color" and the control's "_label" string, "_val" int32 (the
// packed colour), "_msg" message, "_disable" bool): "_layout" int32 (the
// color_control_layout: cells per row) and "_csize" float (the cell size).
#pragma once

#include <Control.h>

class BTextControl;

enum color_control_layout {
    B_CELLS_4x64 = 4,
    B_CELLS_8x32 = 8,
    B_CELLS_16x16 = 16,
    B_CELLS_32x8 = 32,
    B_CELLS_64x4 = 64,
};

class BColorControl : public BControl
{
public:
    // The frame is the palette's size (cells per row x cell size, plus a
    // border) and room for the fields at its right.
    BColorControl(BPoint leftTop, color_control_layout layout, float cellSize, const char* name,
                  BMessage* message = nullptr, bool useOffscreen = false);
    explicit BColorControl(BMessage* archive);
    ~BColorControl() override;

    static BArchivable* Instantiate(BMessage* archive);
    status_t Archive(BMessage* archive, bool deep = true) const override;

    // Redraws and refreshes the fields; does not invoke.
    void SetValue(int32 value) override;
    void SetValue(rgb_color color);
    rgb_color ValueAsColor() const;

    void SetCellSize(float size);
    float CellSize() const { return fCellSize; }
    void SetLayout(color_control_layout layout);
    color_control_layout Layout() const { return fLayout; }

    // The palette's colour at an index (0 to 255).
    static rgb_color PaletteColor(int32 index);
    // The palette's rectangle and one cell's, in the control's coordinates.
    BRect PaletteFrame() const;
    BRect CellFrame(int32 index) const;

    void SetEnabled(bool enabled) override;
    void GetPreferredSize(float* width, float* height) override;
    void AttachedToWindow() override;
    void MessageReceived(BMessage* message) override;
    void Draw(BRect updateRect) override;
    void MouseDown(BPoint where) override;
    void MouseMoved(BPoint where, uint32 transit, const BMessage* dragMessage) override;
    void MouseUp(BPoint where) override;
    void KeyDown(const char* bytes, int32 numBytes) override;
    void FrameResized(float width, float height) override;

private:
    void MakeFields();
    void LayoutFields();
    void UpdateFields();
    int32 CellAt(BPoint where) const;
    void ChooseCell(int32 index);

    color_control_layout fLayout = B_CELLS_32x8;
    float fCellSize = 8;
    BTextControl* fRed = nullptr;
    BTextControl* fGreen = nullptr;
    BTextControl* fBlue = nullptr;
    int32 fFocusCell = 0;
    bool fTracking = false;
};
