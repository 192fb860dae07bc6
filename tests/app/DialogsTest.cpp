// The dialogs the application opens: the image information (one per request,
// with the image's five values and its name in the title) and the About box
// (made once, then shown again), their keys and their language.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <AppDefs.h>
#include <Bitmap.h>
#include <BitmapStream.h>
#include <Button.h>
#include <File.h>
#include <InterfaceDefs.h>
#include <LanguageSetting.h>
#include <Message.h>
#include <Messenger.h>
#include <StringView.h>
#include <TranslatorRoster.h>
#include <Window.h>

#include "ProgramHost.h"
#include "app/Common.h"
#include "app/MorvalenApp.h"
#include "app/MorvalenView.h"
#include "app/MorvalenWindow.h"
#include "dialogs/PropertyView.h"
#include "dialogs/PropertyWindow.h"
#include "toolkit/VELTRAAbout.h"
#include "tests/support/KeyCodes.h"

namespace
{

using app_test::ProgramHost;

using test_support::kKeyEnter;

// The application's windows of that class, with the application locked.
template <typename T> std::vector<T*> windows_of(ProgramHost& host)
{
    // The pointers stay in use after the application is unlocked, so they are good only while the
    // windows exist. A caller that reads a window locks that window itself, as text_of does. If
    // the application cannot be locked the result is empty, which looks the same as having no such
    // window.
    std::vector<T*> found;
    if (!host.App()->Lock())
        return found;
    // WindowAt gives null past the last window, and that ends the loop. The cast filters by class,
    // so alerts and the main window are passed over when T is a dialog class.
    for (int32 i = 0; BWindow* w = host.App()->WindowAt(i); i++) {
        if (T* t = dynamic_cast<T*>(w))
            found.push_back(t);
    }
    host.App()->Unlock();
    return found;
}

// Takes the window's lock itself, since views may be looked up only in a locked window. An empty
// result can mean an empty text, a missing view or a failed lock, so compare against a text that
// is not empty.
std::string text_of(BWindow* window, const char* name)
{
    std::string text;
    if (window->Lock()) {
        if (BStringView* view = dynamic_cast<BStringView*>(window->FindView(name)))
            text = view->Text();
        window->Unlock();
    }
    return text;
}

// A 640 x 480 picture opened in the viewer.
std::string start_with_picture(ProgramHost& host, const char* name = "x.png")
{
    const std::string folder = host.Settings().Base() + "/pictures";
    std::filesystem::create_directories(folder);
    const std::string path = folder + "/" + name;
    // At four bytes a pixel this picture takes 640 x 480 x 4 = 1,228,800 bytes, the figure the
    // memory line of the dialog is checked against.
    app_test::write_png(path, 640, 480, 0x336699);
    host.Start({path});
    // The title takes the picture's name once it is open, so waiting for it keeps later requests
    // from arriving before there is an image. It is EXPECT and not ASSERT because ASSERT returns
    // without a value and cannot be used in a function that returns one.
    EXPECT_TRUE(host.WaitFor(
        [&] { return std::string(host.Main()->Title()) == std::string(name) + " - Morvalen"; }));
    return folder;
}

} // namespace

TEST(FormatNumTest, GroupsThousandsAndDropsTrailingZeros)
{
    // 100 and 1,000 guard the zeros before the decimal point: only zeros of the fraction may go,
    // so 3.0 becomes "3" but 100 stays "100". 999 and 1000 stand on either side of the first
    // separator.
    const struct {
        double value;
        const char* text;
    } cases[] = {
        {12.5, "12.5"},  {3.0, "3"},   {1234567, "1,234,567"}, {0.25, "0.25"},
        {1000, "1,000"}, {999, "999"}, {100, "100"},           {1.17, "1.17"},
    };
    for (const auto& c : cases)
        EXPECT_STREQ(TPropertyView::FormatNum(c.value).String(), c.text) << c.value;
}

TEST(FormatNumTest, MemoryIsGivenInTheLargestUnitItStrictlyExceeds)
{
    // The comparison is strict: 1024 bytes do not exceed one KB and stay in bytes, and 1,048,576
    // do not exceed one MB and read 1,024 KB. 1,228,800 / 1,048,576 = 1.171875, cut to 1.17. The
    // byte count in brackets appears only when a larger unit is used.
    const struct {
        double bytes;
        const char* text;
    } cases[] = {
        {1228800, "1.17 MB ( 1,228,800 B)"},
        {2048, "2 KB ( 2,048 B)"},
        {1024, "1,024 B"},
        {1000, "1,000 B"},
        {1048576, "1,024 KB ( 1,048,576 B)"},
    };
    for (const auto& c : cases)
        EXPECT_STREQ(format_memory(c.bytes).String(), c.text) << c.bytes;
}

TEST(ImageInfoTest, ShowsTheFiveValuesOfTheImageOnShowAndItsNameInTheTitle)
{
    ProgramHost host;
    const std::string folder = start_with_picture(host);
    host.Press(host.MainId(), app_test::kKeyI, B_COMMAND_KEY);
    const display::WindowId id = host.WaitForWindow("x.png Information");
    ASSERT_NE(id, display::kNoWindow);

    std::vector<TPropertyWindow*> dialogs = windows_of<TPropertyWindow>(host);
    ASSERT_EQ(dialogs.size(), 1u);
    TPropertyWindow* dialog = dialogs[0];
    // The folder is compared in its canonical form, because the path of the settings base may run
    // through symbolic links.
    const std::vector<std::pair<const char*, std::string>> expected = {
        {"StrViewFileNameLabel", "File Name: "},
        {"StrViewFileNameValue", "x.png"},
        {"StrViewFolderNameLabel", "Folder: "},
        {"StrViewFolderNameValue", std::filesystem::canonical(folder).string()},
        {"StrViewKindLabel", "Format: "},
        {"StrViewSizeLabel", "Size: "},
        {"StrViewSizeValue", "640 x 480"},
        {"StrViewMemoryLabel", "Memory Usage: "},
        {"StrViewMemoryValue", "1.17 MB ( 1,228,800 B)"},
    };
    for (const auto& [name, text] : expected)
        EXPECT_EQ(text_of(dialog, name), text) << name;
    // Only "PNG" is looked for, so the rest of the format's description may change without
    // breaking the test.
    EXPECT_NE(text_of(dialog, "StrViewKindValue").find("PNG"), std::string::npos);

    // Placed 20 pixels below the main window's top-left corner, sized by its layout.
    BRect mainFrame;
    // The main window's frame is copied out before the dialog is locked, so the test does not hold
    // the dialog while it asks for the other window.
    host.Locked([&] { mainFrame = host.Main()->Frame(); });
    ASSERT_TRUE(dialog->Lock());
    EXPECT_EQ(dialog->Frame().LeftTop(), BPoint(mainFrame.left, mainFrame.top + 20));
    // BRect edges are inclusive, so these bounds are 421 x 181 pixels.
    EXPECT_EQ(dialog->Bounds(), BRect(0, 0, 420, 180));
    BButton* ok = dynamic_cast<BButton*>(dialog->FindView("ButtonOK"));
    ASSERT_NE(ok, nullptr);
    EXPECT_STREQ(ok->Label(), "OK");
    EXPECT_EQ(dialog->DefaultButton(), ok);
    dialog->Unlock();

    // Enter presses OK, which closes and destroys the dialog.
    host.Press(id, kKeyEnter);
    // Two waits, for two different facts: the window is gone from the screen, and the application
    // no longer has it in its list. A dialog that was merely hidden, as the About box is, would
    // fail the second.
    EXPECT_TRUE(host.WaitForNoWindow("x.png Information"));
    EXPECT_TRUE(host.WaitFor([&] { return windows_of<TPropertyWindow>(host).empty(); }));
}

TEST(ImageInfoTest, EachRequestMakesAnotherDialogThatOutlivesTheImage)
{
    ProgramHost host;
    start_with_picture(host);
    host.SendToApp(BMessage(kMsgShowImageInfo));
    host.SendToApp(BMessage(kMsgShowImageInfo));
    ASSERT_TRUE(host.WaitFor([&] { return windows_of<TPropertyWindow>(host).size() == 2; }));
    // The viewer leaving the image does not touch the dialogs.
    host.Locked([&] { host.Main()->PostMessage(kMsgDisplayNextImage); });
    // PostMessage only queues the request, so the test synchronises with the program before it
    // reads the dialogs. Without this the texts could be read before the viewer had moved on.
    host.Sync();
    for (TPropertyWindow* dialog : windows_of<TPropertyWindow>(host))
        EXPECT_EQ(text_of(dialog, "StrViewSizeValue"), "640 x 480");
}

TEST(ImageInfoTest, WithNoImageAnAlertAndNoDialog)
{
    ProgramHost host;
    host.Start();
    // The alert holds the application until it is answered.
    BMessage request(kMsgShowImageInfo);
    // SendMessage without a reply argument does not wait for the request to be handled. The test
    // can therefore go on to find and answer the alert while the application is held by it.
    ASSERT_EQ(BMessenger(host.App()).SendMessage(&request), B_OK);
    const display::WindowId alert = host.WaitForWindow("* Morvalen *");
    ASSERT_NE(alert, display::kNoWindow);
    ASSERT_TRUE(host.ClickAlertButton(alert, "* Morvalen *", 0));
    ASSERT_TRUE(host.WaitForNoWindow("* Morvalen *"));
    // An absence is checked next, so the application first gets to finish the request; a dialog
    // opened after the alert would otherwise be missed.
    host.Sync();
    EXPECT_TRUE(windows_of<TPropertyWindow>(host).empty());
}

TEST(AboutBoxTest, TheKeyAShowsNameVersionNoticeAndIconOnceMade)
{
    ProgramHost host;
    start_with_picture(host);
    host.Press(host.MainId(), app_test::kKeyA);
    const display::WindowId id = host.WaitForWindow("About Morvalen");
    ASSERT_NE(id, display::kNoWindow);
    std::vector<TVELTRAAboutWindow*> boxes = windows_of<TVELTRAAboutWindow>(host);
    ASSERT_EQ(boxes.size(), 1u);
    TVELTRAAboutWindow* box = boxes[0];
    EXPECT_EQ(text_of(box, "StrViewAppName"), "Morvalen");
    EXPECT_EQ(text_of(box, "StrViewAppVer"), gAppVer);
    EXPECT_EQ(text_of(box, "StrViewCright"), "Copyright (C) 2026 VELTRA");
    ASSERT_TRUE(box->Lock());
    TSimpleAboutView* view = dynamic_cast<TSimpleAboutView*>(box->AboutView());
    ASSERT_NE(view, nullptr);
    ASSERT_NE(view->InfoView()->Icon(), nullptr);
    // Inclusive edges again: 0 to 31 is an icon of 32 x 32.
    EXPECT_EQ(view->InfoView()->Icon()->Bounds(), BRect(0, 0, 31, 31));
    // The OK button is centred under the block, the window fits the view.
    EXPECT_EQ(view->ButtonOK()->Frame(), BRect(120, 91, 200, 113));
    EXPECT_EQ(box->Bounds(), BRect(0, 0, 320, 123));
    EXPECT_STREQ(view->ButtonOK()->Label(), "OK");
    box->Unlock();

    // Enter presses OK: the box hides; the next request shows the same one.
    host.Press(id, kKeyEnter);
    // The id still answers because the box is hidden and not destroyed. The hiding must be seen
    // before the next request is sent, or the wait for "shown" could be met by the state from
    // before Enter.
    ASSERT_TRUE(host.WaitFor([&] { return host.Screen().State(id).shown == false; }));
    host.SendToApp(BMessage(B_ABOUT_REQUESTED));
    ASSERT_TRUE(host.WaitFor([&] { return host.Screen().State(id).shown; }));
    EXPECT_EQ(windows_of<TVELTRAAboutWindow>(host).size(), 1u);
    // Escape hides it too.
    host.Press(id, app_test::kKeyEscape);
    EXPECT_TRUE(host.WaitFor([&] { return host.Screen().State(id).shown == false; }));
}

TEST(AboutBoxTest, OnADoubledScreenTheIconIsMadeFromTheIconOfTwiceTheSize)
{
    ProgramHost host;
    // The scale is set before the program starts, so that everything it makes, the icon included,
    // is made for the doubled screen.
    host.Screen().SetScale(2);
    start_with_picture(host);
    host.Press(host.MainId(), app_test::kKeyA);
    ASSERT_NE(host.WaitForWindow("About Morvalen"), display::kNoWindow);
    std::vector<TVELTRAAboutWindow*> boxes = windows_of<TVELTRAAboutWindow>(host);
    ASSERT_EQ(boxes.size(), 1u);

    // The 64 x 64 pixels of the installed icon, as the file has them.
    BFile file(MORVALEN_SOURCE_DIR "/data/icons/hicolor/64x64/apps/morvalen.png", B_READ_ONLY);
    BTranslatorRoster roster;
    roster.AddTranslators();
    BBitmapStream stream;
    ASSERT_EQ(roster.Translate(&file, nullptr, nullptr, &stream, B_TRANSLATOR_BITMAP), B_OK);
    BBitmap* expected = nullptr;
    // DetachBitmap hands the bitmap over to the caller, so the unique_ptr below has to delete it.
    ASSERT_EQ(stream.DetachBitmap(&expected), B_OK);
    std::unique_ptr<BBitmap> owner(expected);
    ASSERT_EQ(expected->PixelWidth(), 64);

    ASSERT_TRUE(boxes[0]->Lock());
    auto* view = dynamic_cast<TSimpleAboutView*>(boxes[0]->AboutView());
    ASSERT_NE(view, nullptr);
    const BBitmap* icon = view->InfoView()->Icon();
    ASSERT_NE(icon, nullptr);
    // The bounds stay at 32 x 32 in view units while the bitmap holds 64 x 64 pixels, which is
    // what a pixel scale of 2 means here.
    EXPECT_EQ(icon->Bounds(), BRect(0, 0, 31, 31));
    EXPECT_FLOAT_EQ(icon->PixelScale(), 2);
    ASSERT_EQ(icon->PixelWidth(), 64);
    ASSERT_EQ(icon->PixelHeight(), 64);
    // Differences are counted and checked once, so a wrong icon gives one failure and not up to 64
    // x 64 x 4 = 16,384.
    int32 differing = 0;
    for (int32 y = 0; y < 64; y++) {
        // Each bitmap is stepped by its own BytesPerRow, since their rows may be padded
        // differently. Only the 256 bytes of real pixels in a row are compared.
        const uint8* a = static_cast<const uint8*>(icon->Bits()) + y * icon->BytesPerRow();
        const uint8* b = static_cast<const uint8*>(expected->Bits()) + y * expected->BytesPerRow();
        for (int32 x = 0; x < 64 * 4; x++)
            differing += a[x] != b[x];
    }
    boxes[0]->Unlock();
    EXPECT_EQ(differing, 0) << "the icon is the larger one's pixels, not the small one enlarged";
}

TEST(AboutBoxTest, ALanguageChangeRelabelsTheOpenDialogsOnce)
{
    ProgramHost host;
    start_with_picture(host);
    host.SendToApp(BMessage(B_ABOUT_REQUESTED));
    host.SendToApp(BMessage(kMsgShowImageInfo));
    ASSERT_NE(host.WaitForWindow("About Morvalen"), display::kNoWindow);
    ASSERT_NE(host.WaitForWindow("x.png Information"), display::kNoWindow);

    // The setting is written before the message goes out, because the message itself carries no
    // language.
    ASSERT_EQ(write_language_setting("ja"), B_OK);
    host.SendToApp(BMessage(B_LANGUAGE_CHANGED));
    // The windows are fetched after the change but are the ones opened above; at(0) throws if the
    // list is empty, where [0] would be undefined.
    TPropertyWindow* info = windows_of<TPropertyWindow>(host).at(0);
    TVELTRAAboutWindow* about = windows_of<TVELTRAAboutWindow>(host).at(0);
    EXPECT_TRUE(host.WaitFor([&] {
        return text_of(info, "StrViewFileNameLabel") == "ファイル名：";
    })) << text_of(info, "StrViewFileNameLabel");
    EXPECT_NE(host.WaitForWindow("x.png の情報"), display::kNoWindow);
    EXPECT_NE(host.WaitForWindow("Morvalen について"), display::kNoWindow);
    ASSERT_TRUE(about->Lock());
    // The label is "OK" in Japanese as well, so this one must come through the change as it was.
    EXPECT_STREQ(dynamic_cast<TSimpleAboutView*>(about->AboutView())->ButtonOK()->Label(), "OK");
    about->Unlock();
    // The language goes back to English, which the other tests in this file expect in their labels
    // and titles.
    ASSERT_EQ(write_language_setting("en"), B_OK);
}
