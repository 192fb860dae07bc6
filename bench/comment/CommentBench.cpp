// Laying out a comment, as ratios against an ordinary caption measured in
// the same run: the worst shapes of the 32 KiB a comment file gives (one
// word without a break, a character between spaces, Japanese without a
// space, bytes that are not text), each in the narrowest box, a middling
// one and the widest, against 32 KiB of plain prose in a box of the same
// width. Budget: 3 x the prose for every shape and width. Each figure is the best
// of several rounds. Exits with 1 when a figure is over its budget.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <string>

#include <headless/HeadlessDisplay.h>

#include "app/Comment.h"
#include "app/Common.h"

namespace
{

constexpr double kBudget = 3;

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

std::string Repeat(const std::string& unit, size_t bytes)
{
    std::string out;
    while (out.size() + unit.size() <= bytes)
        out += unit;
    return out;
}

// What the viewer does when an image with this comment becomes current.
double LayOutMs(const std::string& text, float width)
{
    return BestMs(5, [&] {
        TComment comment;
        comment.Resize(width);
        comment.SetFont();
        comment.SetProgressMessage(text);
    });
}

} // namespace

int main()
{
    display::headless::Install().SetScreenSize(1920, 1080);
    const size_t bytes = static_cast<size_t>(kMaxCommentFileSize);
    const std::string prose = Repeat("A caption of plain words. ", bytes);
    const struct {
        const char* what;
        std::string text;
    } shapes[] = {
        {"one word", std::string(bytes, 'w')},
        {"a character between spaces", Repeat("a ", bytes)},
        {"Japanese without a space", Repeat("\xe3\x81\x82", bytes)},
        {"bytes that are not text", std::string(bytes, '\x80')},
    };
    bool ok = true;
    for (float width : {11.0f, 300.0f, 1900.0f}) {
        const double proseMs = LayOutMs(prose, width);
        printf("%-44s %8.2f ms   (the base)\n",
               ("32 KiB of prose, " + std::to_string(static_cast<int>(width)) + " px").c_str(),
               proseMs);
        for (const auto& shape : shapes) {
            const double ms = LayOutMs(shape.text, width);
            const double ratio = ms / proseMs;
            char label[96];
            snprintf(label, sizeof label, "32 KiB, %s, %.0f px", shape.what, width);
            printf("%-44s %8.2f ms   ratio %5.2f  (budget %.0f)%s\n", label, ms, ratio, kBudget,
                   ratio <= kBudget ? "" : "  OVER");
            ok = ok && ratio <= kBudget;
        }
    }
    return ok ? 0 : 1;
}
