// The viewer against physical proxies, as ratios measured in one run, on a
// headless 1920 x 1080 screen with the viewer in a main window. The files are
// made here, in a temporary folder.
//
//   opening a 4000 x 3000 JPEG until presented / decoding it alone    budget 1.25
//   stepping onto a pre-loaded neighbour until presented / one memcpy
//     of the screen's framebuffer                                     budget 3.00
//   opening a folder of 100,000 entries / reading and sorting names   budget 1.50
//   peak memory while stepping through 200 images: no growth
//   stepping in a folder of 100,000 images / in one of 200            budget 2.00
//   opening a folder of 100,000 entries whose images come last, until
//     the first is presented / reading and sorting names              budget 1.40
//   rapid stepping: the next step 50 ms after the last one was
//     presented, until presented / decoding one image alone           budget 0.33
//   stepping onto a pre-loaded animated GIF of 1000 x 750 until the
//     step is handled / onto a still GIF of that size                 budget 1.10
//
// The first two are measured with the default display option ("Fit Window
// to Image") and with "Scale Image to Window".
#include <AppDefs.h>
#include <Bitmap.h>
#include <BitmapStream.h>
#include <EntryRef.h>
#include <File.h>
#include <Menu.h>
#include <MenuBar.h>
#include <MenuItem.h>
#include <Message.h>
#include <MessageFilter.h>
#include <TranslatorRoster.h>
#include <headless/HeadlessDisplay.h>

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "app/Common.h"
#include "app/Image.h"
#include "app/MorvalenView.h"
#include "app/VPMorvalenWindow.h"
#include "toolkit/GUIBase.h"
#include "tests/support/FixtureFiles.h"
#include "tests/support/WindowTestSupport.h"

namespace
{

double seconds_since(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void write_jpeg(const std::string& path, int width, int height)
{
    const bool written = fixture::write_rgb_jpeg(path, width, height, [](int x, int y, uint8* rgb) {
        rgb[0] = static_cast<uint8>((x * 7 + y) & 0xff);
        rgb[1] = static_cast<uint8>((y * 3) & 0xff);
        rgb[2] = static_cast<uint8>(((x ^ y) * 5) & 0xff);
    });
    if (!written) {
        perror(path.c_str());
        exit(1);
    }
}

using window_test::RunFilter;

// The main window as the program builds it: menu bar, viewer, key filter.
class BenchWindow : public TBasicWindow
{
public:
    explicit BenchWindow(BRect frame)
        : TBasicWindow(frame, "", B_DOCUMENT_WINDOW, B_ASYNCHRONOUS_CONTROLS)
    {
        BMenuBar* bar = new BMenuBar(BRect(0, 0, 0, 0), "MenuBar");
        AddChild(bar);
        bar->AddItem(new BMenu("View"));
        SetSizeLimits(70, 10000, bar->Bounds().Height() + 84, 10000);
        BRect viewerFrame = frame;
        viewerFrame.OffsetTo(B_ORIGIN);
        viewerFrame.top = bar->Frame().Height() + 1;
        fViewer = new TMorvalenView(viewerFrame);
        AddChild(fViewer);
        AddCommonFilter(new TKeyDownFilter(fViewer));
        AddCommonFilter(new RunFilter());
    }

    TMorvalenView* fViewer;
};

class Bench
{
public:
    Bench()
    {
        fScreen = &display::headless::Install();
        fScreen->SetScreenSize(1920, 1080);
        fWindow = new BenchWindow(BRect(50, 50, 1049, 799));
        fWindow->Show();
        Sync();
    }

    ~Bench()
    {
        if (fWindow->Lock())
            fWindow->Quit();
    }

    // Waits until the window has handled what is queued and presented it.
    void Sync()
    {
        std::mutex lock;
        std::condition_variable ran;
        bool done = false;
        std::function<void()> fn = [&] {
            fWindow->UpdateIfNeeded();
            std::lock_guard<std::mutex> guard(lock);
            done = true;
            ran.notify_all();
        };
        BMessage message(RunFilter::kWhat);
        message.AddPointer("fn", &fn);
        fWindow->PostMessage(&message);
        std::unique_lock<std::mutex> guard(lock);
        ran.wait(guard, [&] { return done; });
    }

    void WaitForLoaders()
    {
        Sync();
        for (;;) {
            fWindow->Lock();
            bool idle = fWindow->fViewer->CountLoadThreads() == 0;
            fWindow->Unlock();
            if (idle)
                break;
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        Sync();
    }

    // Waits until the viewer is idle: its loaders done, and the images it
    // let go of freed (their disposer needs a few milliseconds), so that a
    // measurement does not share the machine with the last one's clean-up.
    void Settle()
    {
        WaitForLoaders();
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }

    void Post(BMessage message) { fWindow->PostMessage(&message, fWindow->fViewer); }

    // The shortest of some steps onto the pre-loaded neighbour, each from
    // the moment it is asked for until the new picture is presented (the
    // window hands its frame to the screen; what the step does after that,
    // starting the next loader, is not waited for). *handled, when given,
    // gets the shortest time until the step's message was handled.
    double BestStep(int times = 10, double* handled = nullptr)
    {
        const display::WindowId id = fScreen->Windows().front();
        double best = 1e9, done = 1e9;
        for (int i = 0; i < times; i++) {
            WaitForLoaders();
            const int32 before = fScreen->State(id).presents;
            auto start = std::chrono::steady_clock::now();
            Post(BMessage(kMsgDisplayNextImage));
            while (fScreen->State(id).presents == before && seconds_since(start) < 5)
                std::this_thread::sleep_for(std::chrono::microseconds(20));
            best = std::min(best, seconds_since(start));
            Sync();
            done = std::min(done, seconds_since(start));
        }
        if (handled != nullptr)
            *handled = done;
        return best;
    }

    void Open(const std::string& path)
    {
        entry_ref ref;
        get_ref_for_path(path.c_str(), &ref);
        BMessage message(B_REFS_RECEIVED);
        message.AddRef("refs", &ref);
        Post(message);
    }

    void SetOption(int32 option)
    {
        fWindow->Lock();
        gPrefs.fDisplayOption = option;
        fWindow->Unlock();
        Post(BMessage(kMsgPrefDisplayOptionChanged));
        Sync();
    }

    display::headless::HeadlessBackend* fScreen;
    BenchWindow* fWindow;
};

double decode_alone(const std::string& path)
{
    BTranslatorRoster roster;
    roster.AddTranslators();
    auto start = std::chrono::steady_clock::now();
    BFile file(path.c_str(), B_READ_ONLY);
    translator_info info = {};
    roster.Identify(&file, nullptr, &info);
    BBitmapStream stream;
    roster.Translate(&file, &info, nullptr, &stream, B_TRANSLATOR_BITMAP);
    BBitmap* bitmap = nullptr;
    stream.DetachBitmap(&bitmap);
    double seconds = seconds_since(start);
    delete bitmap;
    return seconds;
}

long peak_rss_kib()
{
    FILE* f = fopen("/proc/self/status", "r");
    char line[256];
    long rss = 0;
    while (f != nullptr && fgets(line, sizeof line, f) != nullptr) {
        if (strncmp(line, "VmRSS:", 6) == 0)
            rss = strtol(line + 6, nullptr, 10);
    }
    if (f != nullptr)
        fclose(f);
    return rss;
}

void report(const char* what, double ours, double proxy, double budget)
{
    double ratio = ours / proxy;
    printf("%-62s %8.2f ms / %8.2f ms = %5.2f  (budget %.2f) %s\n", what, ours * 1e3, proxy * 1e3,
           ratio, budget, ratio <= budget ? "ok" : "OVER");
}

} // namespace

int main()
{
    std::string folder = (std::filesystem::temp_directory_path() / "viewer-bench-XXXXXX").string();
    if (mkdtemp(folder.data()) == nullptr) {
        perror("mkdtemp");
        return 1;
    }
    std::string settings = folder + "/settings";
    mkdir(settings.c_str(), 0700);
    setenv("XDG_CONFIG_HOME", settings.c_str(), 1);
    std::string images = folder + "/images";
    mkdir(images.c_str(), 0700);
    const std::string master = images + "/000.jpg";
    write_jpeg(master, 4000, 3000);
    // The same picture under 200 names: each is decoded on its own.
    for (int i = 1; i < 200; i++) {
        char name[32];
        snprintf(name, sizeof name, "/%03d.jpg", i);
        link(master.c_str(), (images + name).c_str());
    }

    {
        Bench bench;
        gPrefs.fEnablePreload = true;
        const int32 options[] = {kDispOptFitWindowToImage, kDispOptScaleImageToWindow};
        for (int32 option : options) {
            bench.SetOption(option);
            const char* name =
                option == kDispOptFitWindowToImage ? "default option" : "Scale Image to Window";
            // Opening: the best of several, each on another file.
            double best = 1e9, decode = 1e9;
            for (int i = 0; i < 8; i++) {
                char path[32];
                snprintf(path, sizeof path, "/%03d.jpg", 100 + i + option * 10);
                bench.Settle();
                auto start = std::chrono::steady_clock::now();
                bench.Open(images + path);
                bench.Sync();
                best = std::min(best, seconds_since(start));
                bench.Settle();
                decode = std::min(decode, decode_alone(images + path));
            }
            std::string what = std::string("open 4000 x 3000 JPEG, ") + name;
            report(what.c_str(), best, decode, 1.25);

            // Stepping onto the pre-loaded neighbour.
            std::vector<uint8> from(1920 * 1080 * 4, 1), to(1920 * 1080 * 4);
            double copy = 1e9;
            for (int i = 0; i < 20; i++) {
                auto start = std::chrono::steady_clock::now();
                memcpy(to.data(), from.data(), from.size());
                copy = std::min(copy, seconds_since(start));
                from[i] = to[i + 1];
            }
            double handled = 0;
            const double step = bench.BestStep(10, &handled);
            what = std::string("step onto pre-loaded neighbour, ") + name;
            report(what.c_str(), step, copy, 3.0);
            printf("  %-60s %8.2f ms\n", "until the step's message is handled", handled * 1e3);
        }

        // Rapid stepping, as a person who looks at each image only briefly:
        // each step comes 50 ms after the last one was presented, so the
        // next image's loader has had little time.
        {
            bench.SetOption(kDispOptFitWindowToImage);
            bench.Open(images + "/150.jpg");
            bench.Settle();
            // The step counts once the next image is the one shown: while
            // the viewer waits for its loader, only the progress text is.
            auto shown = [&] {
                bench.fWindow->Lock();
                TImage* image = bench.fWindow->fViewer->CurrentImage();
                std::string name = image != nullptr ? image->FileName() : std::string();
                bench.fWindow->Unlock();
                return name;
            };
            std::vector<double> steps;
            for (int i = 0; i < 12; i++) {
                const std::string before = shown();
                auto start = std::chrono::steady_clock::now();
                bench.Post(BMessage(kMsgDisplayNextImage));
                while (shown() == before && seconds_since(start) < 5)
                    std::this_thread::sleep_for(std::chrono::microseconds(100));
                steps.push_back(seconds_since(start));
                // The person's pause, not a wait for another thread.
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
            }
            bench.Settle();
            double decode = 1e9;
            for (int i = 0; i < 3; i++)
                decode = std::min(decode, decode_alone(images + "/199.jpg"));
            // The first steps find the neighbour loaded while the viewer was
            // idle; the rest show the steady state.
            std::vector<double> steady(steps.begin() + 2, steps.end());
            std::sort(steady.begin(), steady.end());
            report("rapid step, next 50 ms after the last was presented", steady[steady.size() / 2],
                   decode, 0.33);
        }
        // Memory while stepping through all 200 images.
        bench.SetOption(kDispOptFitWindowToImage);
        bench.Open(master);
        bench.WaitForLoaders();
        long early = 0, late = 0;
        for (int i = 1; i < 200; i++) {
            bench.Post(BMessage(kMsgDisplayNextImage));
            bench.WaitForLoaders();
            long rss = peak_rss_kib();
            if (i <= 100)
                early = std::max(early, rss);
            else
                late = std::max(late, rss);
        }
        const double image = 4000.0 * 3000 * 4 / 1024 / 1024;
        printf("%-62s %8.0f MiB early, %8.0f MiB late  %s\n",
               "resident memory stepping through 200 images (peak)", early / 1024.0, late / 1024.0,
               late <= early * 1.02 ? "no growth" : "GROWS");
        printf("%-62s %8.0f MiB (three decoded, three display copies, off-screen)\n",
               "  bound for this image size", 6 * image + 1920.0 * 1080 * 4 / 1024 / 1024);
    }

    // A folder of 100,000 entries: its first is a tiny image, the rest empty.
    std::string big = folder + "/big";
    mkdir(big.c_str(), 0700);
    {
        std::string tiny = big + "/000000.jpg";
        write_jpeg(tiny, 8, 8);
        for (int i = 1; i < 100000; i++) {
            char name[32];
            snprintf(name, sizeof name, "/%06d.dat", i);
            int fd = open((big + name).c_str(), O_CREAT | O_WRONLY, 0600);
            close(fd);
        }
        Bench bench;
        gPrefs.fEnablePreload = false; // the loader would identify the rest
        double ours = 1e9, direct = 1e9;
        for (int i = 0; i < 3; i++) {
            auto start = std::chrono::steady_clock::now();
            bench.Open(big);
            bench.Sync();
            ours = std::min(ours, seconds_since(start));

            start = std::chrono::steady_clock::now();
            std::vector<std::string> names;
            DIR* dir = opendir(big.c_str());
            while (dirent* entry = readdir(dir)) {
                if (strcmp(entry->d_name, ".") != 0 && strcmp(entry->d_name, "..") != 0)
                    names.push_back(big + "/" + entry->d_name);
            }
            closedir(dir);
            std::sort(names.begin(), names.end());
            direct = std::min(direct, seconds_since(start));
        }
        report("open a folder of 100,000 entries", ours, direct, 1.5);
    }

    // The same folder with its images last: the entries before them are
    // empty files, each of which the search must pass over.
    {
        std::string late = folder + "/late";
        mkdir(late.c_str(), 0700);
        for (int i = 0; i < 100000; i++) {
            char name[32];
            snprintf(name, sizeof name, "/e_%06d.dat", i);
            int fd = open((late + name).c_str(), O_CREAT | O_WRONLY, 0600);
            close(fd);
        }
        for (int i = 1; i <= 3; i++)
            write_jpeg(late + "/p_" + std::to_string(i) + ".jpg", 1250, 800);
        Bench bench;
        gPrefs.fEnablePreload = false;
        double ours = 1e9, direct = 1e9;
        for (int i = 0; i < 3; i++) {
            bench.Settle();
            auto start = std::chrono::steady_clock::now();
            bench.Open(late);
            bench.Sync();
            ours = std::min(ours, seconds_since(start));
            start = std::chrono::steady_clock::now();
            std::vector<std::string> names;
            DIR* dir = opendir(late.c_str());
            while (dirent* entry = readdir(dir)) {
                if (strcmp(entry->d_name, ".") != 0 && strcmp(entry->d_name, "..") != 0)
                    names.push_back(late + "/" + entry->d_name);
            }
            closedir(dir);
            std::sort(names.begin(), names.end());
            direct = std::min(direct, seconds_since(start));
        }
        report("open 100,000 entries with the images last", ours, direct, 1.4);
    }
    // Stepping in a folder of 100,000 small images against stepping in one
    // of 200: the step itself should not grow with the folder.
    {
        auto make = [&](const std::string& where, int count) {
            mkdir(where.c_str(), 0700);
            const std::string first = where + "/000000.jpg";
            write_jpeg(first, 64, 48);
            for (int i = 1; i < count; i++) {
                char name[32];
                snprintf(name, sizeof name, "/%06d.jpg", i);
                link(first.c_str(), (where + name).c_str());
            }
            return first;
        };
        const std::string few = make(folder + "/few", 200);
        const std::string many = make(folder + "/many", 100000);
        Bench bench;
        gPrefs.fEnablePreload = true;
        bench.Open(few);
        const double inFew = bench.BestStep();
        bench.Open(many);
        const double inMany = bench.BestStep();
        report("step in a folder of 100,000 images / of 200", inMany, inFew, 2.0);
    }

    // Stepping between animated GIFs against stepping between still ones of
    // the same size: playing the frames (and stopping them on the step)
    // must not slow the step. The frames' delays are long, so that none
    // comes due while the steps are measured.
    {
        auto make = [&](const std::string& where, int frames) {
            mkdir(where.c_str(), 0700);
            fixture::Animation animation;
            animation.width = 1000;
            animation.height = 750;
            animation.loops = 0;
            for (int f = 0; f < frames; f++) {
                fixture::AnimationFrame frame = fixture::solid_frame(0, 0, 1000, 750, 0, 10000);
                for (int y = 0; y < 750; y++) {
                    for (int x = 0; x < 1000; x++)
                        frame.pixels[size_t(y) * 1000 + x] =
                            0xFF000000 | uint32((x / 8 + y / 8 + f * 3) % 200) * 0x010101;
                }
                animation.frames.push_back(std::move(frame));
            }
            const std::string first = where + "/00.gif";
            fixture::write_file(first, fixture::gif_animation(animation));
            for (int i = 1; i < 40; i++) {
                char name[32];
                snprintf(name, sizeof name, "/%02d.gif", i);
                link(first.c_str(), (where + name).c_str());
            }
            return first;
        };
        const std::string still = make(folder + "/still", 1);
        const std::string moving = make(folder + "/moving", 10);
        Bench bench;
        gPrefs.fEnablePreload = true;
        bench.SetOption(kDispOptFitWindowToImage);
        bench.Open(still);
        // Until the step's message is handled and the picture presented:
        // that covers stopping one animation and starting the next.
        double onStill = 0, onMoving = 0;
        bench.BestStep(15, &onStill);
        bench.Open(moving);
        bench.BestStep(15, &onMoving);
        report("step onto an animated GIF / onto a still one, handled", onMoving, onStill, 1.10);
    }

    std::error_code error;
    std::filesystem::remove_all(folder, error);
    return 0;
}
