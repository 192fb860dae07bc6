// The preferences that the maker's applications share ("inter-application
// preferences"): the accelerator-letter format of labels and the flat-tool-bar
// flag.
//
// An item (TIAPItem) owns one value and keeps it in a file of its own,
// VELTRA/Shared/<name>.arc in the user's settings folder: one flattened
// message (code 0) with the value under the item's name and the signature of
// the application that wrote it under "IAP:SrcApp". A missing, unreadable or
// foreign file gives the item's default.
//
// A change travels between applications as a change notice ('_Sic'):
// "IAP:SrcApp" (the application whose item produced the value),
// "IAP:SrcIAPItem" (the item's name) and the value under the item's name, or,
// from the common-preferences window, the archive of the item's configuration
// view. The store (TInterAppPrefs, one instance gIAPs per application) keeps
// the items by name, applies notices with SetValue and tells its observers of
// every notice it applied.
//
// The store and its items are used on the application's thread only.
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include <Messenger.h>
#include <OS.h>
#include <Rect.h>
#include <SupportDefs.h>

class BMenu;
class BMessage;
class BView;

// Message codes and fields of the notices.
inline constexpr uint32 kMsgIAPChanged = '_Sic';
inline constexpr uint32 kMsgIAPControlChanged = 'ictc';
inline constexpr char kFieldIAPSrcApp[] = "IAP:SrcApp";
inline constexpr char kFieldIAPSrcItem[] = "IAP:SrcIAPItem";

// Names of the items, which are also their file names and notice fields.
inline constexpr char kIAPAccKeyFormat[] = "AccKeyFormat2";
inline constexpr char kIAPFlatToolBar[] = "FlatToolBar";
// The folder of the shared files inside the maker's settings folder.
inline constexpr char kIAPSharedFolder[] = "Shared";

// The accelerator format shown after the label's text, "Open(O)...".
inline constexpr char kDefaultAccKeyFormat[] = "\x02(a)";
// The formats offered to the user, in menu order; a separator stands before
// the last one, the empty format, which shows no accelerator.
inline constexpr std::string_view ACC_KEY_FORMATS[] = {
    std::string_view("\x02(a)"),
    std::string_view("\x01"
                     "a) "),
    std::string_view("\x01"
                     "a\xE3\x83\xBB"),
    std::string_view("\x01"
                     "a - "),
    std::string_view(""),
};

// Fills the menu with one radio item per offered format, marking the one
// equal to marked. Each item's message is a copy of base with the code
// 'ictc' and its "AccKeyFormat2" field set to the item's format.
void fill_acc_key_format_menu(BMenu* menu, const BMessage& base, const std::string& marked);

// An accelerator format is a short text; a longer one, from a file, a
// notice or a caller, is damaged and refused. Every label of every menu is
// built from it.
inline constexpr size_t kMaxAccKeyFormatLength = 64;
// An item's file holds one small message; a larger file is damaged and not
// read.
inline constexpr off_t kMaxIAPFileSize = 64 * 1024;

class TIAPItem
{
public:
    explicit TIAPItem(const std::string& name);
    virtual ~TIAPItem();
    TIAPItem(const TIAPItem&) = delete;
    TIAPItem& operator=(const TIAPItem&) = delete;

    // The base versions do nothing and return -1.
    //
    // Builds a new view that edits the item (the caller owns it); useDefault
    // asks for the default value instead of the current one. The view is a
    // container named after the item holding one control, whose name is its
    // accelerator letter followed by its label key and whose label stays
    // empty until the common-preferences window sets it.
    virtual status_t MakeConfigurationView(BView** view, bool useDefault);
    // Makes message a change notice carrying the current (or default) value.
    virtual status_t GetValue(BMessage* message, bool useDefault) const;
    // Takes the value from a change notice.
    virtual status_t SetValue(const BMessage& notice);
    virtual status_t GetBool(bool* value, bool useDefault) const;
    virtual status_t SetBool(bool value);
    virtual status_t GetString(std::string* value, bool useDefault) const;
    virtual status_t SetString(const std::string& value);

    std::string Name() const { return fName; }
    // The signature is not copied; it must outlive the item.
    status_t SetAppSignatureRef(const char* signature);
    const char* AppSignatureRef() const { return fAppSignature; }
    // Adds "IAP:SrcApp" and "IAP:SrcIAPItem".
    void AddDefaultInfo(BMessage* message) const;

    // The item's file: Load unflattens it into message (failure when it is
    // missing, larger than kMaxIAPFileSize or holds no message); Save adds "IAP:SrcApp" and
    // replaces the file with the message.
    status_t Load(BMessage* message) const;
    status_t Save(BMessage message) const;
    // The stored value, or the default (and the default's status) when the
    // file has none of the right type.
    status_t LoadBool(bool* value) const;
    status_t LoadString(std::string* value) const;
    status_t SaveBool(bool value) const;
    status_t SaveString(const std::string& value) const;

private:
    const char* fAppSignature = nullptr;
    std::string fName;
};

// "AccKeyFormat2": a position byte (0x01 before the label, 0x02 after it)
// followed by a pattern whose first 'a' stands for the letter; empty for no
// accelerator. The default is 0x02 "(a)".
class TIAPItemAccKeyFormat : public TIAPItem
{
public:
    // Loads the stored format. A stored format without a position byte (one
    // that starts with its 'a'), or longer than kMaxAccKeyFormatLength,
    // cannot be applied to a label and counts as damaged: the default
    // stands in for it.
    TIAPItemAccKeyFormat();
    ~TIAPItemAccKeyFormat() override;

    // A pop-up menu field over the offered formats, the current (or
    // default) one marked.
    status_t MakeConfigurationView(BView** view, bool useDefault) override;
    status_t GetValue(BMessage* message, bool useDefault) const override;
    // Takes the format of the notice; writes the file only when the notice
    // comes from this application's own item ("IAP:SrcApp" equal to its
    // signature), so that of all the applications told only the one that
    // produced the value writes it. A format longer than
    // kMaxAccKeyFormatLength is refused (B_ERROR, nothing changes).
    status_t SetValue(const BMessage& notice) override;
    status_t GetString(std::string* value, bool useDefault) const override;
    // Stores and saves; refuses a format that is too long, as SetValue.
    status_t SetString(const std::string& value) override;

private:
    std::string fFormat;
};

// "FlatToolBar": a flag, true by default. This program has no tool bar; it
// keeps the value so that all the maker's applications share one.
class TIAPItemFlatToolBar : public TIAPItem
{
public:
    TIAPItemFlatToolBar();
    ~TIAPItemFlatToolBar() override;

    // A check box, on when the current (or default) flag is.
    status_t MakeConfigurationView(BView** view, bool useDefault) override;
    status_t GetValue(BMessage* message, bool useDefault) const override;
    // The bool field "FlatToolBar", else the check box state in the archived
    // configuration view ("_val" of the first child in "_views"); saves.
    status_t SetValue(const BMessage& notice) override;
    status_t GetBool(bool* value, bool useDefault) const override;
    // Stores without saving.
    status_t SetBool(bool value) override;

private:
    bool fFlat = true;
};

class TInterAppPrefs
{
public:
    TInterAppPrefs() = default;
    ~TInterAppPrefs();
    TInterAppPrefs(const TInterAppPrefs&) = delete;
    TInterAppPrefs& operator=(const TInterAppPrefs&) = delete;

    // Takes ownership, hands the item the store's signature and files it by
    // name. An item already filed under that name is deleted. -1 for null.
    status_t AddItem(TIAPItem* item);
    // Not copied; handed to every item filed now and later.
    status_t SetAppSignatureRef(const char* signature);
    const char* AppSignatureRef() const { return fAppSignature; }
    // Observers are told of every applied notice, in the order added.
    status_t AddObserver(const BMessenger& observer);

    // The named item's value; -1 (and the output untouched) when no item has
    // that name or the item holds no value of that type.
    status_t GetBool(const char* name, bool* value) const;
    status_t GetString(const char* name, std::string* value) const;
    status_t SetBool(const char* name, bool value);
    status_t SetString(const char* name, const std::string& value);

    // Applies a change notice to the item it names and, when the item took
    // it, sends a copy to every observer. -1 for a notice without
    // "IAP:SrcIAPItem" or naming an item this store does not hold.
    status_t SetValue(const BMessage& notice);
    status_t NotifyToObservers(BMessage notice);

    // The items in name order (for the common-preferences window).
    const std::map<std::string, TIAPItem*>& Items() const { return fItems; }
    bool IsWindowOwner() const { return fWindowOwner; }

    // The common-preferences window, one for all the maker's running
    // applications, reached through the port "VELTRAIAPPort" of the process
    // that shows it. Called on the application's thread.
    //
    // Shows the window (creating it in this process when no process has
    // it) or brings it to the front, then offers this store's items. frame
    // gives a new window's position. Always B_OK.
    status_t ShowWindow(BRect frame);
    // Creates and shows the window here and waits until its port exists;
    // the port, or a negative value when it could not be made.
    port_id CreateAndShowWindow(BRect frame);
    // Writes this store's items to the window (an 'iacr' request). B_OK.
    status_t AddComponents(port_id port);
    // Writes one request to the port. A full port is waited on for a
    // bounded time only (kIAPWriteTimeout), so that a window whose process
    // hangs cannot freeze the writer; the result is not looked at. B_OK.
    status_t SendMessage(port_id port, BMessage* message) const;
    // B_OK when no window exists; B_ERROR when this application does not
    // show it and force is false; else asks the window to close.
    status_t CloseWindow(bool force) const;
    // Writes an 'iawr' request: show or bring the window to the front.
    void ActivateWindow(port_id port) const;

private:
    TIAPItem* FindItem(const char* name) const;

    bool fWindowOwner = false;
    const char* fAppSignature = nullptr;
    std::vector<BMessenger> fObservers;
    std::map<std::string, TIAPItem*> fItems;
};

extern TInterAppPrefs gIAPs;

// The accelerator format the user chose for every application of the maker
// (gIAPs' "AccKeyFormat2"), or the default when the store has none.
std::string acc_key_format();
