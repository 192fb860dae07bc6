// TMRUF: a list of the most recently used files, newest first, that fills a
// run of items of a menu and is kept in a settings file.
//
// Entries are full paths compared as exact byte strings; no two are equal.
// The menu items it makes show the file names with a number as accelerator
// letter (trigger base + position: 0-9, then A, B, ...) and, when shortcuts
// are shown, Command+Shift+digit for the first ten numbers. Each item sends a
// copy of the template message (B_REFS_RECEIVED by default) with the entry
// under "refs" to the target handler.
//
// Stored form: one string field "MRUF" with one item per entry, oldest first.
//
// A list is used by one thread, the thread of the window whose menu it fills.
// The handler and the menu are not owned; the menu's items are rebuilt only by
// GenerateMenu.
#pragma once

#include <deque>
#include <optional>
#include <string>

#include <Message.h>
#include <SupportDefs.h>

#include "toolkit/Archivable.h"

class BHandler;
class BMenu;

inline constexpr char kMRUFField[] = "MRUF";
inline constexpr int32 kMRUFMinimum = 1;
inline constexpr int32 kMRUFMaximum = 20;

class TMRUF : public TArchivable
{
public:
    TMRUF();
    ~TMRUF() override;

    status_t Archive(BMessage* archive) override;
    // Replaces the list with the file's entries: each is added in turn at the
    // front, so the last one stored comes first; duplicates collapse and the
    // maximum in force applies. Always B_OK.
    status_t Unarchive(const BMessage& archive) override;

    // Puts path at the front; an equal entry is moved there instead.
    void AddMRUF(const char* path);
    // Takes the entry out and hands it to the caller; nothing (and no change)
    // for an index outside the list or a path that is not in it.
    std::optional<std::string> RemoveMRUF(int32 index);
    std::optional<std::string> RemoveMRUF(const char* path);
    // The index of the entry equal to path, or -1.
    int32 FindMRUF(const char* path) const;
    // The entry at a valid index; valid until the list next changes.
    const char* MRUFAt(int32 index) const;
    int32 CountMRUFs() const { return static_cast<int32>(fEntries.size()); }
    void ClearMRUF();
    // Drops the oldest entries beyond the maximum.
    void DeleteExtraMRUF();

    // Held to 1-20; extra entries are dropped at once.
    void SetMaxMRUF(int32 maximum);
    int32 MaxMRUF() const { return fMaximum; }
    // These only store the value; the menu changes at the next GenerateMenu.
    void SetShowSC(bool show) { fShowShortcuts = show; }
    void SetTgtBase(int32 base) { fTargetBase = base; }
    void SetTriggerBase(int32 base) { fTriggerBase = base; }
    void SetTgtHandler(BHandler* handler) { fTargetHandler = handler; }
    void SetTgtMenu(BMenu* menu) { fTargetMenu = menu; }
    void SetAccFormat(const std::string& format) { fAccFormat = format; }
    // Copies the message into the template and deletes it (null: no change).
    void SetMessage(BMessage* message);

    // Replaces the recent-file items of the target menu (the items from the
    // target base up to the first separator or the end) by one item per
    // entry, newest first. Nothing without a target menu.
    void GenerateMenu();

private:
    bool fShowShortcuts = false;
    int32 fTargetBase = 0;
    int32 fTriggerBase = 0;
    int32 fMaximum = 10;
    std::deque<std::string> fEntries; // newest first
    std::string fAccFormat;
    BHandler* fTargetHandler = nullptr;
    BMenu* fTargetMenu = nullptr;
    BMessage fMessage;
};
