// Fonts read ahead on a thread of their own measure and draw exactly as
// fonts that were not, also while that thread is still at work.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

#include <Bitmap.h>
#include <Font.h>
#include <View.h>

namespace
{

BFont Sized(const BFont* base, float size, const char* family = nullptr)
{
    BFont font(base);
    if (family != nullptr)
        font.SetFamilyAndStyle(family, nullptr);
    font.SetSize(size);
    return font;
}

// Heights, widths and the drawn pixels of some texts in some fonts, some
// of them prepared and some not, as bytes.
std::string Measure()
{
    const BFont fonts[] = {Sized(be_plain_font, 12), Sized(be_bold_font, 12),
                           Sized(be_plain_font, 10), Sized(be_plain_font, 17, "DejaVu Serif"),
                           Sized(be_plain_font, 15)};
    const char* texts[] = {"File(F)  View(V)  Tool(T)  Help(H)", "12 / 60", "6000 x 4000",
                           "Ünïcödé"};
    std::string out;
    auto add = [&](const void* data, size_t size) {
        out.append(static_cast<const char*>(data), size);
    };
    BBitmap bitmap(BRect(0, 0, 299, 29), B_RGBA32, true);
    BView* view = new BView(bitmap.Bounds(), "text", B_FOLLOW_NONE, 0);
    bitmap.AddChild(view);
    bitmap.Lock();
    for (const BFont& font : fonts) {
        font_height height;
        font.GetHeight(&height);
        add(&height, sizeof(height));
        view->SetFont(&font);
        for (const char* text : texts) {
            const float width = font.StringWidth(text);
            add(&width, sizeof(width));
            view->SetHighColor(255, 255, 255);
            view->FillRect(bitmap.Bounds());
            view->SetHighColor(0, 0, 0);
            view->DrawString(text, BPoint(2, 20));
            view->Sync();
            add(bitmap.Bits(), bitmap.BitsLength());
        }
    }
    bitmap.Unlock();
    return out;
}

// Measure() in a process of its own that prepares the fonts first, and
// waits until they are prepared or not; empty when the process failed.
std::string MeasurePrepared(bool waitUntilPrepared)
{
    int channel[2];
    if (pipe(channel) != 0)
        return std::string();
    const pid_t child = fork();
    if (child < 0)
        return std::string();
    if (child == 0) {
        close(channel[0]);
        const BFont status = Sized(be_plain_font, 10);
        const BFont serif = Sized(be_plain_font, 17, "DejaVu Serif");
        const BFont* prepared[] = {be_plain_font, be_bold_font, &status, &serif};
        std::shared_future<void> ready = prepare_fonts(prepared, 4);
        if (waitUntilPrepared)
            ready.wait();
        const std::string measured = Measure();
        size_t written = 0;
        while (written < measured.size()) {
            const ssize_t n =
                write(channel[1], measured.data() + written, measured.size() - written);
            if (n <= 0)
                _exit(1);
            written += static_cast<size_t>(n);
        }
        _exit(0);
    }
    close(channel[1]);
    std::string measured;
    char buffer[65536];
    for (ssize_t n; (n = read(channel[0], buffer, sizeof(buffer))) > 0;)
        measured.append(buffer, static_cast<size_t>(n));
    close(channel[0]);
    int status = 0;
    if (waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return std::string();
    return measured;
}

} // namespace

TEST(FontPreparation, PreparedFontsMeasureAndDrawAsFontsThatWereNot)
{
    // The prepared sides run in processes of their own, so that this one's
    // fonts are never prepared.
    const std::string whilePreparing = MeasurePrepared(false);
    const std::string prepared = MeasurePrepared(true);
    const std::string unprepared = Measure();
    ASSERT_EQ(whilePreparing.size(), unprepared.size());
    ASSERT_EQ(prepared.size(), unprepared.size());
    EXPECT_TRUE(whilePreparing == unprepared) << "fonts being prepared measure or draw differently";
    EXPECT_TRUE(prepared == unprepared) << "prepared fonts measure or draw differently";
}
