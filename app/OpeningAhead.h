// The program's first opening, done ahead: while the display comes up and
// the main window is made, a thread lists the folder of the entry given on
// the command line and decodes the image that the viewer will show first,
// with the same calls in the same order as the viewer's own opening. When
// the viewer then opens that same entry, it takes the list, the search's
// result and the decoded image instead of making them again; anything else
// it opens is opened as always. The image is decoded for sRGB without
// waiting for the display (which tells the screen's colours): on a screen
// with a profile of its own the viewer decodes it again.
#pragma once

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include <EntryRef.h>
#include <OS.h>
#include <Rect.h>
#include <SupportDefs.h>
#include <TranslationDefs.h>

#include "app/VPMorvalenView.h"

class TImage;

// The entries of the folder that ref names, or of the folder that holds the
// entry ref names, as full paths sorted byte-wise (links not followed).
// With hints, also what the listing learns of the entries for the search
// that opens the folder (see TListingHints); it goes on learning on threads
// of its own until *hints is deleted.
TNameList list_folder_entries(const entry_ref& ref,
                              std::unique_ptr<TListingHints>* hints = nullptr);

class TOpeningAhead
{
public:
    // Starts the work for path on a thread of its own. Called once, on the
    // main thread, before the application is made; a path that names no
    // entry starts nothing.
    static void Start(const char* path);

    // The work done for ref, once its list is made (this waits for that),
    // handed over to the caller; null when nothing was started for this
    // entry or it was taken already. Any thread; the first caller takes it.
    // The rest goes on meanwhile: the calls below wait for their part.
    static std::unique_ptr<TOpeningAhead> Take(const entry_ref& ref);

    // Ends the work if nobody took it (waiting for the thread) and frees it.
    static void Discard();

    // The bounds of the image decoded ahead, when its decoding has ended
    // within timeout with an image; false otherwise. Main thread, before the
    // work is taken.
    static bool FirstImageBounds(bigtime_t timeout, BRect* bounds);

    ~TOpeningAhead();
    TOpeningAhead(const TOpeningAhead&) = delete;
    TOpeningAhead& operator=(const TOpeningAhead&) = delete;

    // The list, made before Take returned it.
    const TNameList& Names() const { return fNames; }

    // The image decoded for names[index] with the record the viewer would
    // have used, handed over (the caller owns it), once its decoding ended;
    // null when it failed, when that position is not decoded ahead, or when
    // the image was taken already.
    TImage* TakeImage(uint32 index);

    // The forward search from position `from` when it is done ahead: true,
    // once it has ended, with its result (status, and found and info on
    // B_OK).
    bool SearchedFrom(uint32 from, status_t* result, uint32* found, translator_info* info);

private:
    explicit TOpeningAhead(const entry_ref& ref);
    void Run();
    // Waits until ready() holds or the work has ended; ready() runs with
    // fLock held.
    void WaitUntil(const std::function<bool()>& ready);
    // Makes change under fLock and wakes the waiters.
    void Publish(const std::function<void()>& change);

    const entry_ref fRef;
    const std::string fPath; // fRef's full path
    std::thread fThread;
    std::mutex fLock;
    std::condition_variable fChanged;
    // Guarded by fLock, written by fThread only.
    bool fListed = false;
    bool fDone = false;
    uint32 fDecodedIndex[2] = {kNoIndex, kNoIndex}; // the positions tried
    TNameList fNames;
    TImage* fImage = nullptr;
    uint32 fImageIndex = kNoIndex;
    bool fSearched = false;
    uint32 fSearchFrom = kNoIndex;
    status_t fSearchResult = B_ERROR;
    uint32 fFound = kNoIndex;
    translator_info fFoundInfo = {};
};
