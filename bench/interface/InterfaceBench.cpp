// Display speed, as ratios against memcpy of the same bytes measured in the
// same run:
//   - DrawBitmap scaling a 6000 x 4000 B_RGBA32 bitmap into 1620 x 1080,
//     on one thread and on all (budget: 4 x memcpy of the source);
//   - DrawBitmap copying a 1920 x 1080 part of a 4000 x 3000 B_RGB32
//     bitmap unscaled with B_OP_COPY, as the viewer shows an image at 100%
//     (budget: 2 x memcpy of the copied bytes);
//   - presenting a full 1920 x 1080 window (budget: 3 x memcpy of its
//     framebuffer), on the headless display and, when a screen is
//     available, on SDL2: what the window's thread spends; the SDL2 display
//     thread then hands the pixels to the X server on its own time.
// Each figure is the best of several rounds. Exits with 1 when a figure is
// over its budget.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <vector>

#include <Bitmap.h>
#include <Display.h>
#include <View.h>
#include <headless/HeadlessDisplay.h>
#include <sdl/SdlDisplay.h>

#include "Scaler.h"

namespace
{

double BestMs(int rounds, const std::function<void()>& fn)
{
    double best = 1e30;
    for (int i = 0; i < rounds; i++) {
        auto t0 = std::chrono::steady_clock::now();
        fn();
        auto t1 = std::chrono::steady_clock::now();
        best = std::min(best, std::chrono::duration<double, std::milli>(t1 - t0).count());
    }
    return best;
}

bool Report(const char* what, double ms, double baseMs, double budget)
{
    double ratio = ms / baseMs;
    printf("%-52s %8.2f ms   memcpy %7.2f ms   ratio %5.2f  (budget %.0f)%s\n", what, ms, baseMs,
           ratio, budget, ratio <= budget ? "" : "  OVER");
    return ratio <= budget;
}

bool BenchScaling()
{
    BBitmap source(BRect(0, 0, 5999, 3999), B_RGBA32);
    uint8* bits = static_cast<uint8*>(source.Bits());
    for (size_t i = 0; i < source.BitsLength64(); i++)
        bits[i] = static_cast<uint8>(i * 7 + (i >> 12));
    std::vector<uint8> copy(source.BitsLength64());
    double copyMs = BestMs(5, [&] { memcpy(copy.data(), bits, copy.size()); });

    BBitmap target(BRect(0, 0, 1619, 1079), B_RGBA32, true);
    BView* view = new BView(target.Bounds(), "target", B_FOLLOW_NONE, 0);
    target.AddChild(view);
    target.Lock();
    bool ok = true;
    interface_private::SetScaleThreads(1);
    double one = BestMs(5, [&] { view->DrawBitmap(&source, source.Bounds(), target.Bounds()); });
    ok &= Report("DrawBitmap 6000x4000 -> 1620x1080, 1 thread", one, copyMs, 4);
    interface_private::SetScaleThreads(0);
    double all = BestMs(5, [&] { view->DrawBitmap(&source, source.Bounds(), target.Bounds()); });
    char label[80];
    snprintf(label, sizeof(label), "DrawBitmap 6000x4000 -> 1620x1080, %d threads",
             interface_private::ScaleThreads());
    ok &= Report(label, all, copyMs, 4);
    target.Unlock();
    return ok;
}

bool BenchCopy()
{
    BBitmap source(BRect(0, 0, 3999, 2999), B_RGB32);
    uint8* bits = static_cast<uint8*>(source.Bits());
    for (size_t i = 0; i < source.BitsLength64(); i++)
        bits[i] = static_cast<uint8>(i * 7 + (i >> 12));
    BBitmap target(BRect(0, 0, 1919, 1079), B_RGB32, true);
    std::vector<uint8> from(target.BitsLength64(), 1), to(target.BitsLength64());
    double copyMs = BestMs(10, [&] { memcpy(to.data(), from.data(), to.size()); });

    BView* view = new BView(target.Bounds(), "target", B_FOLLOW_NONE, 0);
    target.AddChild(view);
    target.Lock();
    view->SetDrawingMode(B_OP_COPY);
    BRect part(1000, 1000, 2919, 2079);
    double ms = BestMs(10, [&] { view->DrawBitmap(&source, part, target.Bounds()); });
    target.Unlock();
    return Report("DrawBitmap 1920x1080 of 4000x3000 unscaled, copy", ms, copyMs, 2);
}

bool BenchPresent(display::Backend& backend)
{
    const int32 w = 1920, h = 1080;
    std::vector<uint8> framebuffer(static_cast<size_t>(w) * h * 4);
    for (size_t i = 0; i < framebuffer.size(); i++)
        framebuffer[i] = static_cast<uint8>(i * 13);
    std::vector<uint8> copy(framebuffer.size());
    double copyMs = BestMs(10, [&] { memcpy(copy.data(), framebuffer.data(), copy.size()); });

    display::WindowSpec request;
    request.frame = display::Box{0, 0, w, h};
    request.title = "bench";
    display::WindowId id = backend.CreateWindow(request);
    backend.Show(id);
    display::Surface surface{framebuffer.data(), w * 4, w, h};
    backend.Present(id, surface, display::Box{0, 0, w, h}); // first use sets up
    double ms = BestMs(10, [&] { backend.Present(id, surface, display::Box{0, 0, w, h}); });
    backend.DestroyWindow(id);
    char label[80];
    snprintf(label, sizeof(label), "present 1920x1080 window (%s)", backend.Name());
    return Report(label, ms, copyMs, 3);
}

} // namespace

int main()
{
    bool ok = BenchScaling();
    ok &= BenchCopy();
    display::headless::HeadlessBackend headless;
    ok &= BenchPresent(headless);
    if (auto sdl = display::sdl::TryCreate())
        ok &= BenchPresent(*sdl);
    else
        printf("present on SDL2: no screen available, skipped\n");
    return ok ? 0 : 1;
}
