// Lays one input out as a comment box, as the viewer does when an image
// becomes current. The first bytes choose the width, the padding and the
// font size; the rest, cut to what a comment file gives at most, is the
// text. An input that takes longer than kBound to lay out is a failure:
// the window's thread would be held up by it.
#include <Bitmap.h>
#include <headless/HeadlessDisplay.h>

#include "app/Comment.h"
#include "app/Common.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace
{

// Far above what any text takes (a few milliseconds for the largest), far
// below a layout that grows with the square of the text.
constexpr auto kBound = std::chrono::milliseconds(1000);

uint32 take(const uint8_t*& data, size_t& size, int bytes)
{
    uint32 value = 0;
    for (int i = 0; i < bytes && size > 0; i++, data++, size--)
        value = value << 8 | *data;
    return value;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static auto* screen = [] {
        auto* s = &display::headless::Install();
        s->SetScreenSize(1920, 1080);
        return s;
    }();
    (void)screen;
    const float width = static_cast<float>(take(data, size, 2) % 4000);
    gPrefs.fCommentPadding = static_cast<float>(take(data, size, 1) % 30);
    gPrefs.fCommentFontSize = static_cast<float>(5 + take(data, size, 1) % 46);
    const std::string text(
        reinterpret_cast<const char*>(data),
        std::min<size_t>(size, kMaxUTF8BytesPerSourceByte * kMaxCommentFileSize));

    const auto start = std::chrono::steady_clock::now();
    TComment comment;
    comment.Resize(width);
    comment.SetFont();
    comment.SetProgressMessage(text);
    const auto took = std::chrono::steady_clock::now() - start;
    if (took > kBound) {
        fprintf(stderr, "laying out %zu bytes at width %.0f took %lld ms\n", text.size(), width,
                static_cast<long long>(
                    std::chrono::duration_cast<std::chrono::milliseconds>(took).count()));
        abort();
    }
    return 0;
}
