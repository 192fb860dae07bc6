// The viewer's way of painting, end to end on the headless display: an image
// scaled into a display bitmap, a half-transparent comment box with text
// rendered into its own bitmap, both composed in an off-screen bitmap and
// copied to a window that is never erased.
#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <memory>

#include <Bitmap.h>
#include <Message.h>
#include <TextView.h>
#include <View.h>
#include <Window.h>
#include <headless/HeadlessDisplay.h>

namespace
{

using namespace std::chrono_literals;

constexpr uint32 kMsgSync = 'sync';

// A bitmap that accepts views, with its drawing view.
struct Offscreen {
    Offscreen(int32 w, int32 h) : bitmap(new BBitmap(BRect(0, 0, w - 1, h - 1), B_RGBA32, true))
    {
        view = new BView(bitmap->Bounds(), "ImageView", 0, 0);
        bitmap->AddChild(view);
    }
    std::unique_ptr<BBitmap> bitmap;
    BView* view;
};

// Paints like the viewer: background bands, the visible part of the image,
// the comment box blended over it, all through the off-screen buffer.
class Viewer : public BView
{
public:
    Viewer(BRect frame, BBitmap* image, BBitmap* comment)
        : BView(frame, "Viewer", B_FOLLOW_ALL_SIDES, B_WILL_DRAW | B_FRAME_EVENTS), fImage(image),
          fComment(comment),
          fOff(static_cast<int32>(frame.Width()) + 1, static_cast<int32>(frame.Height()) + 1)
    {
        SetViewColor(B_TRANSPARENT_COLOR);
    }

    void Draw(BRect) override
    {
        fOff.bitmap->Lock();
        BView* t = fOff.view;
        float aw = Bounds().Width(), ah = Bounds().Height();
        float dx = aw - fImage->Bounds().Width(), dy = ah - fImage->Bounds().Height();
        t->SetDrawingMode(B_OP_COPY);
        t->SetHighColor(0, 0, 0);
        if (dx > 0) {
            float m = dx * 0.5f;
            t->FillRect(BRect(0, 0, m - 1, ah));
            t->FillRect(BRect(aw - m + 1, 0, aw, ah));
        }
        if (dy > 0) {
            float m = dy * 0.5f;
            t->FillRect(BRect(0, 0, aw, m - 1));
            t->FillRect(BRect(0, ah - m + 1, aw, ah));
        }
        float x = dx >= 0 ? dx * 0.5f : 0, y = dy >= 0 ? dy * 0.5f : 0;
        t->DrawBitmap(fImage, BRect(0, 0, aw, ah), BRect(x, y, x + aw, y + ah));
        t->SetDrawingMode(B_OP_ALPHA);
        t->DrawBitmap(fComment, BPoint(5, 5));
        t->Sync();
        SetDrawingMode(B_OP_COPY);
        DrawBitmap(fOff.bitmap.get(), BPoint(0, 0));
        fOff.bitmap->Unlock();
        draws++;
    }

    int draws = 0;

private:
    BBitmap* fImage;
    BBitmap* fComment;
    Offscreen fOff;
};

class SyncWindow : public BWindow
{
public:
    SyncWindow() : BWindow(BRect(0, 0, 99, 79), "Composition", B_DOCUMENT_WINDOW, 0) {}
    void MessageReceived(BMessage* message) override
    {
        if (message->what == kMsgSync) {
            fSync.set_value();
            return;
        }
        BWindow::MessageReceived(message);
    }
    void Settle()
    {
        fSync = std::promise<void>();
        std::future<void> f = fSync.get_future();
        PostMessage(kMsgSync);
        ASSERT_EQ(f.wait_for(5s), std::future_status::ready);
        Lock();
        Unlock();
    }

private:
    std::promise<void> fSync;
};

uint32 Rgb(uint8 r, uint8 g, uint8 b)
{
    return uint32(r) << 16 | uint32(g) << 8 | b;
}

TEST(OffscreenCompositionTest, ImageAndCommentBoxReachTheScreenComposed)
{
    auto& screen = display::headless::Install();

    // A 20 x 10 image, scaled down from 40 x 20 of solid green with a white
    // left half.
    BBitmap decoded(BRect(0, 0, 39, 19), B_RGBA32);
    for (int32 y = 0; y < 20; y++) {
        auto* row = reinterpret_cast<uint32*>(static_cast<uint8*>(decoded.Bits()) +
                                              y * decoded.BytesPerRow());
        for (int32 x = 0; x < 40; x++)
            row[x] = x < 20 ? 0xffffffff : 0xff00c800;
    }
    Offscreen display(20, 10);
    display.bitmap->Lock();
    display.view->DrawBitmap(&decoded, decoded.Bounds(), display.bitmap->Bounds());
    display.bitmap->Unlock();

    // The comment box: blue at half alpha, with dark text blended on it.
    Offscreen box(30, 20);
    box.bitmap->Lock();
    box.view->SetHighColor(0, 0, 255, 128);
    box.view->FillRect(box.bitmap->Bounds());
    box.view->SetDrawingMode(B_OP_ALPHA);
    box.view->SetHighColor(255, 255, 0, 255);
    BFont font;
    font.SetSize(14);
    box.view->SetFont(&font);
    box.view->DrawString("WW", BPoint(2, 14));
    box.view->Sync();
    box.bitmap->Unlock();

    auto* window = new SyncWindow();
    auto* viewer = new Viewer(window->Bounds(), display.bitmap.get(), box.bitmap.get());
    window->AddChild(viewer);
    window->Show();
    window->Settle();
    display::WindowId id = screen.FindWindow("Composition");

    // The image is centred: (100 - 20) / 2 = 40, (80 - 10) / 2 = 35.
    EXPECT_EQ(screen.Pixel(id, 0, 0), 0u);   // band
    EXPECT_EQ(screen.Pixel(id, 39, 40), 0u); // band left of the image
    EXPECT_EQ(screen.Pixel(id, 40, 35), Rgb(255, 255, 255));
    EXPECT_EQ(screen.Pixel(id, 49, 44), Rgb(255, 255, 255));
    EXPECT_EQ(screen.Pixel(id, 50, 35), Rgb(0, 200, 0));
    EXPECT_EQ(screen.Pixel(id, 59, 44), Rgb(0, 200, 0));
    EXPECT_EQ(screen.Pixel(id, 60, 40), 0u); // band right of it
    EXPECT_EQ(screen.Pixel(id, 50, 45), 0u); // band below it

    // The box over black: half of blue; its text blended at full alpha
    // shows through at the box's own alpha.
    EXPECT_EQ(screen.Pixel(id, 34, 24), Rgb(0, 0, 128));
    bool yellowish = false;
    for (int32 y = 5; y < 25 && !yellowish; y++) {
        for (int32 x = 5; x < 35 && !yellowish; x++) {
            uint32 p = screen.Pixel(id, x, y);
            yellowish = (p >> 16) > 100 && ((p >> 8) & 0xff) > 100;
        }
    }
    EXPECT_TRUE(yellowish);
    EXPECT_EQ(screen.Pixel(id, 35, 5), 0u); // just right of the box

    // Redrawing repaints every pixel itself: the window never erases it.
    window->Lock();
    viewer->Invalidate();
    window->Unlock();
    window->Settle();
    EXPECT_GE(viewer->draws, 2);
    EXPECT_EQ(screen.Pixel(id, 50, 35), Rgb(0, 200, 0));

    window->Lock();
    window->Quit();
}

} // namespace
