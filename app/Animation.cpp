#include "app/Animation.h"

#include <AnimationReader.h>
#include <Bitmap.h>
#include <File.h>
#include <Message.h>
#include <MessageRunner.h>
#include <Messenger.h>
#include <TranslatorRoster.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <string>

#include "app/Image.h"
#include "app/VPMorvalenView.h"
#include "toolkit/StringUtils.h"
#include "toolkit/Thread.h"

// One frame ahead of or on the screen.
struct TAnimation::Frame {
    std::unique_ptr<BBitmap> decoded; // null: the image's own picture
    BBitmap* display = nullptr;       // decoded itself, or a scaled copy owned here
    float width = 0;                  // the extents display was made for
    float height = 0;
    bigtime_t duration = 0;
    int32 index = 0; // in its play; -1 for a still that is no frame

    Frame() = default;
    Frame(const Frame&) = delete;
    Frame& operator=(const Frame&) = delete;
    ~Frame() { ReleaseDisplay(); }

    void ReleaseDisplay()
    {
        if (display != decoded.get())
            delete display;
        display = nullptr;
    }
    void Scale(float w, float h)
    {
        ReleaseDisplay();
        display = TImage::DisplayCopy(decoded.get(), w, h);
        width = w;
        height = h;
    }
};

// What the window's thread and the decoding thread share, under lock.
struct TAnimation::Shared {
    std::mutex lock;
    std::condition_variable changed;
    std::deque<std::unique_ptr<Frame>> frames; // decoded, in order
    bool ended = false;                        // no further frame comes
    bool stop = false;                         // the animation is gone
    bool waiting = false; // the window waits for a frame: say when one is ready
    float width = 0;      // the display extents frames are made for
    float height = 0;
    size_t ahead = kFramesAhead; // frames decoded ahead at most
};

namespace
{

std::atomic<int32> gNextSerial{1};

// Decodes the frames of one animation ahead of the window, then ends. It
// belongs to its thread once started (auto delete); whatever frames are left
// when it ends go with the shared state.
class TFrameThread : public TThread
{
public:
    TFrameThread(const TImage& image, std::shared_ptr<TAnimation::Shared> shared, BHandler* target,
                 int32 serial)
        : TThread(("Animation_" + extract_file_name(image.FileName())).c_str(), kLoaderPriority),
          fPath(image.FileName()), fInfo(image.Info()), fShared(std::move(shared)),
          fMessenger(target), fSerial(serial)
    {
    }

    int32 Execute() override
    {
        BTranslatorRoster roster;
        roster.AddTranslators();
        // The frames in the screen's colours, as the first one.
        use_screen_colours(&roster);
        BFile file(fPath.c_str(), B_READ_ONLY);
        BAnimationReader reader(&roster, &file, fInfo);
        if (reader.InitCheck() != B_OK) {
            Push(nullptr);
            return 0;
        }
        const bool stillIsFirst = reader.StillIsFirstFrame();
        if (!stillIsFirst) {
            // The still picture is no frame: it gives way to the first at once.
            auto still = std::make_unique<TAnimation::Frame>();
            still->index = -1;
            Push(std::move(still));
        }
        int32 next = 0; // the index the next frame is expected to have
        uint32 plays = 0;
        bool started = false;
        for (;;) {
            float width = 0;
            float height = 0;
            {
                std::unique_lock<std::mutex> lock(fShared->lock);
                // Enough frames ahead: the thread waits (and says so) until
                // one is taken.
                show_thread_waiting(true);
                fShared->changed.wait(lock, [this] {
                    return fShared->stop || fShared->frames.size() < fShared->ahead;
                });
                show_thread_waiting(false);
                if (fShared->stop)
                    return 0;
                width = fShared->width;
                height = fShared->height;
            }
            // The first frame of every play is the image's own picture: it
            // is composed only, for the frames after it.
            auto frame = std::make_unique<TAnimation::Frame>();
            BBitmap* bitmap = nullptr;
            const bool own = stillIsFirst && next == 0;
            if (reader.NextFrame(own ? nullptr : &bitmap, &frame->duration, &frame->index) !=
                B_OK) {
                Push(nullptr);
                return 0;
            }
            frame->decoded.reset(bitmap);
            if (frame->index == 0 && started) {
                plays++;
                if (reader.PlayCount() != 0 && plays >= reader.PlayCount()) {
                    Push(nullptr);
                    return 0;
                }
            }
            started = true;
            next = frame->index + 1;
            if (reader.CountFrames() > 0 && next >= reader.CountFrames())
                next = 0;
            if (frame->decoded != nullptr)
                frame->Scale(width, height);
            Push(std::move(frame));
        }
    }

private:
    // Hands a frame over (null: the end) and says so if the window waits.
    void Push(std::unique_ptr<TAnimation::Frame> frame)
    {
        bool tell = false;
        {
            std::lock_guard<std::mutex> lock(fShared->lock);
            if (frame != nullptr)
                fShared->frames.push_back(std::move(frame));
            else
                fShared->ended = true;
            tell = fShared->waiting && !fShared->stop;
            fShared->waiting = false;
        }
        if (tell) {
            BMessage ready(kMsgAnimationFrameReady);
            ready.AddInt32(kFieldAnimation, fSerial);
            fMessenger.SendMessage(&ready, static_cast<BHandler*>(nullptr), B_INFINITE_TIMEOUT);
        }
    }

    std::string fPath;
    translator_info fInfo;
    std::shared_ptr<TAnimation::Shared> fShared;
    BMessenger fMessenger;
    int32 fSerial;
};

} // namespace

TAnimation::TAnimation(TImage* image, BHandler* target)
    : fImage(image), fTarget(target), fSerial(gNextSerial++), fShared(std::make_shared<Shared>()),
      fShownAt(system_time())
{
    fShared->width = image->DisplayWidth();
    fShared->height = image->DisplayHeight();
    const BRect bounds = image->OrgImage()->Bounds();
    if (uint64(bounds.Width() + 1) * uint64(bounds.Height() + 1) > kLargeFramePixels)
        fShared->ahead = 1;
    // The first frame's duration comes with the first report.
    fShared->waiting = true;
    auto* thread = new TFrameThread(*image, fShared, target, fSerial);
    fThread = thread->ThreadID();
    // It ends by itself after the last frame, or once told to stop.
    thread->SetAutoDelete(true);
    thread->Resume();
}

TAnimation::~TAnimation()
{
    delete fRunner;
    {
        // The frame shown goes with the others, freed where the shared state
        // is last let go of: mostly on the decoding thread, off the window's.
        std::lock_guard<std::mutex> lock(fShared->lock);
        fShared->stop = true;
        if (fCurrent != nullptr)
            fShared->frames.push_back(std::move(fCurrent));
    }
    fShared->changed.notify_all();
}

int32 TAnimation::FramesAhead() const
{
    std::lock_guard<std::mutex> lock(fShared->lock);
    return static_cast<int32>(fShared->frames.size());
}

int32 TAnimation::FrameIndex() const
{
    return fCurrent != nullptr && fCurrent->index >= 0 ? fCurrent->index : 0;
}

BBitmap* TAnimation::DisplayBitmap()
{
    if (fCurrent == nullptr || fCurrent->decoded == nullptr)
        return nullptr;
    const float width = fImage->DisplayWidth();
    const float height = fImage->DisplayHeight();
    if (fCurrent->width != width || fCurrent->height != height) {
        fCurrent->Scale(width, height);
        std::lock_guard<std::mutex> lock(fShared->lock);
        fShared->width = width;
        fShared->height = height;
    }
    return fCurrent->display;
}

bool TAnimation::MessageReceived(BMessage* message)
{
    int32 serial = 0;
    if (message->FindInt32(kFieldAnimation, &serial) != B_OK || serial != fSerial)
        return false;
    if (message->what == kMsgAnimationFrameDue) {
        delete fRunner;
        fRunner = nullptr;
    }
    return Pulse();
}

bool TAnimation::Pulse()
{
    if (fFinished)
        return false;
    for (;;) {
        const bigtime_t now = system_time();
        const bigtime_t due = fShownAt + fDuration;
        if (fDuration >= 0 && now < due) {
            ScheduleAt(due);
            return false;
        }
        std::unique_ptr<Frame> next;
        {
            std::lock_guard<std::mutex> lock(fShared->lock);
            if (fShared->frames.empty()) {
                if (fShared->ended) {
                    fFinished = true;
                } else {
                    fShared->waiting = true;
                    fLate = fDuration >= 0;
                }
                return false;
            }
            next = std::move(fShared->frames.front());
            fShared->frames.pop_front();
        }
        fShared->changed.notify_all();
        if (fDuration < 0) {
            // How long the image's own picture, shown since the start, stays.
            fDuration = next->duration;
            if (next->index < 0)
                fDuration = 0;
            continue;
        }
        // Shown from when the frame before ended, unless it came late or the
        // window was held up past its whole time: then from now.
        fShownAt = fLate || now >= due + next->duration ? now : due;
        fLate = false;
        fDuration = next->duration;
        if (next->index == 0)
            fPlays++;
        // The image's own picture needs no frame of its own.
        fCurrent = next->decoded != nullptr ? std::move(next) : nullptr;
        ScheduleAt(fShownAt + fDuration);
        return true;
    }
}

void TAnimation::ScheduleAt(bigtime_t when)
{
    delete fRunner;
    BMessage due(kMsgAnimationFrameDue);
    due.AddInt32(kFieldAnimation, fSerial);
    const bigtime_t delay = std::max<bigtime_t>(when - system_time(), 1);
    fRunner = new BMessageRunner(BMessenger(fTarget), &due, delay, 1);
}
