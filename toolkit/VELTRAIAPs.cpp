#include "toolkit/VELTRAIAPs.h"

#include <cstring>

#include <AtomicFile.h>
#include <CheckBox.h>
#include <Entry.h>
#include <File.h>
#include <MenuField.h>
#include <MenuItem.h>
#include <Message.h>
#include <PopUpMenu.h>

#include "toolkit/VELTRAUtils.h"

TInterAppPrefs gIAPs;

namespace
{

// A format that can be applied to a label: empty, or a position byte before
// the pattern (a format starting with its 'a' has none).
bool is_usable_format(const std::string& format)
{
    return format.size() <= kMaxAccKeyFormatLength && (format.empty() || format[0] != 'a');
}

// Names of the configuration controls: the accelerator letter, then the
// label key.
constexpr char kAccKeyFormatControl[] = "AAccelerator Format: ";
constexpr char kFlatToolBarControl[] = "FFlat Tool Bar";
constexpr char kNoAccKeyFormatText[] = "(None)";

} // namespace

void fill_acc_key_format_menu(BMenu* menu, const BMessage& base, const std::string& marked)
{
    for (const std::string_view format : ACC_KEY_FORMATS) {
        if (format.empty())
            menu->AddSeparatorItem();
        BMessage* message = new BMessage(base);
        message->what = kMsgIAPControlChanged;
        const std::string value(format);
        if (message->ReplaceString(kIAPAccKeyFormat, value) != B_OK)
            message->AddString(kIAPAccKeyFormat, value);
        const std::string text = format.empty() ? kNoAccKeyFormatText : value.substr(1);
        BMenuItem* item = new BMenuItem(text.c_str(), message);
        menu->AddItem(item);
        if (value == marked)
            item->SetMarked(true);
    }
}

// #pragma mark - TIAPItem

TIAPItem::TIAPItem(const std::string& name) : fName(name) {}

TIAPItem::~TIAPItem() = default;

status_t TIAPItem::MakeConfigurationView(BView**, bool)
{
    return B_ERROR;
}

status_t TIAPItem::GetValue(BMessage*, bool) const
{
    return B_ERROR;
}

status_t TIAPItem::SetValue(const BMessage&)
{
    return B_ERROR;
}

status_t TIAPItem::GetBool(bool*, bool) const
{
    return B_ERROR;
}

status_t TIAPItem::SetBool(bool)
{
    return B_ERROR;
}

status_t TIAPItem::GetString(std::string*, bool) const
{
    return B_ERROR;
}

status_t TIAPItem::SetString(const std::string&)
{
    return B_ERROR;
}

status_t TIAPItem::SetAppSignatureRef(const char* signature)
{
    fAppSignature = signature;
    return B_OK;
}

void TIAPItem::AddDefaultInfo(BMessage* message) const
{
    message->AddString(kFieldIAPSrcApp, fAppSignature != nullptr ? fAppSignature : "");
    message->AddString(kFieldIAPSrcItem, fName.c_str());
}

status_t TIAPItem::Load(BMessage* message) const
{
    BEntry entry;
    status_t status = get_settings_entry(kIAPSharedFolder, (fName + ".arc").c_str(), &entry);
    if (status != B_OK)
        return status;
    BFile file(&entry, B_READ_ONLY);
    if ((status = file.InitCheck()) != B_OK)
        return status;
    off_t size = 0;
    if ((status = file.GetSize(&size)) != B_OK)
        return status;
    if (size > kMaxIAPFileSize)
        return B_BAD_DATA;
    return message->Unflatten(&file);
}

status_t TIAPItem::Save(BMessage message) const
{
    // message is a by-value copy, so the added signature does not show up in the caller's message.
    message.AddString(kFieldIAPSrcApp, fAppSignature != nullptr ? fAppSignature : "");
    BEntry entry;
    status_t status = get_settings_entry(kIAPSharedFolder, (fName + ".arc").c_str(), &entry);
    if (status != B_OK)
        return status;
    // Replaced at once, so that another application reading the file at the
    // same moment sees the old value or the new one, never half a file.
    BAtomicFile file(&entry);
    if ((status = file.InitCheck()) != B_OK)
        return status;
    if ((status = message.Flatten(&file)) != B_OK)
        return status;
    // The new content takes the file's place only here, so the error returns above leave the
    // stored value as it was.
    return file.Commit();
}

status_t TIAPItem::LoadBool(bool* value) const
{
    BMessage stored;
    // A missing file needs no check of its own: stored stays empty, the lookup fails and the
    // virtual GetBool supplies the subclass's default.
    Load(&stored);
    bool found = false;
    if (stored.FindBool(fName.c_str(), &found) == B_OK) {
        *value = found;
        return B_OK;
    }
    return GetBool(value, true);
}

status_t TIAPItem::LoadString(std::string* value) const
{
    BMessage stored;
    Load(&stored);
    const char* found = nullptr;
    if (stored.FindString(fName.c_str(), &found) == B_OK && found != nullptr) {
        *value = found;
        return B_OK;
    }
    return GetString(value, true);
}

status_t TIAPItem::SaveBool(bool value) const
{
    BMessage message(0);
    message.AddBool(fName.c_str(), value);
    return Save(message);
}

status_t TIAPItem::SaveString(const std::string& value) const
{
    BMessage message(0);
    message.AddString(fName.c_str(), value.c_str());
    return Save(message);
}

// #pragma mark - TIAPItemAccKeyFormat

TIAPItemAccKeyFormat::TIAPItemAccKeyFormat() : TIAPItem(kIAPAccKeyFormat)
{
    // The base part is complete by now, so the virtual GetString call inside LoadString reaches
    // this class's override and can supply the default.
    LoadString(&fFormat);
    if (!is_usable_format(fFormat))
        GetString(&fFormat, true);
}

TIAPItemAccKeyFormat::~TIAPItemAccKeyFormat() = default;

status_t TIAPItemAccKeyFormat::MakeConfigurationView(BView** view, bool useDefault)
{
    BPopUpMenu* menu = new BPopUpMenu("Select...", true, true, B_ITEMS_IN_COLUMN);
    BMessage base;
    GetValue(&base, false);
    std::string current;
    GetString(&current, useDefault);
    fill_acc_key_format_menu(menu, base, current);
    BMenuField* field = new BMenuField(BRect(0, 0, 250, 16), kAccKeyFormatControl, "", menu, true,
                                       B_FOLLOW_LEFT | B_FOLLOW_TOP, B_WILL_DRAW | B_NAVIGABLE);
    const BRect bounds = field->Bounds();
    BView* container = new BView(BRect(0, 0, bounds.right, bounds.bottom + 3.0f), kIAPAccKeyFormat,
                                 B_FOLLOW_LEFT_RIGHT, B_WILL_DRAW);
    container->AddChild(field);
    *view = container;
    return B_OK;
}

status_t TIAPItemAccKeyFormat::GetValue(BMessage* message, bool useDefault) const
{
    // The signature added here is what SetValue compares with its own when it decides whether to
    // write the file.
    AddDefaultInfo(message);
    message->what = kMsgIAPChanged;
    std::string format;
    GetString(&format, useDefault);
    message->AddString(kIAPAccKeyFormat, format.c_str());
    return B_OK;
}

status_t TIAPItemAccKeyFormat::SetValue(const BMessage& notice)
{
    const char* format = nullptr;
    if (notice.FindString(kIAPAccKeyFormat, &format) != B_OK || format == nullptr ||
        strnlen(format, kMaxAccKeyFormatLength + 1) > kMaxAccKeyFormatLength)
        return B_ERROR;
    fFormat = format;
    const char* source = nullptr;
    if (notice.FindString(kFieldIAPSrcApp, &source) == B_OK && source != nullptr &&
        AppSignatureRef() != nullptr && std::string(source) == AppSignatureRef())
        SaveString(fFormat);
    return B_OK;
}

status_t TIAPItemAccKeyFormat::GetString(std::string* value, bool useDefault) const
{
    *value = useDefault ? std::string(kDefaultAccKeyFormat) : fFormat;
    return B_OK;
}

status_t TIAPItemAccKeyFormat::SetString(const std::string& value)
{
    if (value.size() > kMaxAccKeyFormatLength)
        return B_ERROR;
    fFormat = value;
    return SaveString(fFormat);
}

// #pragma mark - TIAPItemFlatToolBar

TIAPItemFlatToolBar::TIAPItemFlatToolBar() : TIAPItem(kIAPFlatToolBar)
{
    LoadBool(&fFlat);
}

TIAPItemFlatToolBar::~TIAPItemFlatToolBar() = default;

status_t TIAPItemFlatToolBar::MakeConfigurationView(BView** view, bool useDefault)
{
    BMessage* message = new BMessage(kMsgIAPControlChanged);
    AddDefaultInfo(message);
    BCheckBox* box = new BCheckBox(BRect(0, 0, 250, 25), kFlatToolBarControl, "", message,
                                   B_FOLLOW_LEFT | B_FOLLOW_TOP, B_WILL_DRAW | B_NAVIGABLE);
    bool flat = true;
    GetBool(&flat, useDefault);
    box->SetValue(flat ? B_CONTROL_ON : B_CONTROL_OFF);
    BView* container = new BView(box->Bounds(), kIAPFlatToolBar, B_FOLLOW_LEFT_RIGHT, B_WILL_DRAW);
    container->AddChild(box);
    *view = container;
    return B_OK;
}

status_t TIAPItemFlatToolBar::GetValue(BMessage* message, bool useDefault) const
{
    AddDefaultInfo(message);
    message->what = kMsgIAPChanged;
    bool flat = true;
    GetBool(&flat, useDefault);
    message->AddBool(kIAPFlatToolBar, flat);
    return B_OK;
}

status_t TIAPItemFlatToolBar::SetValue(const BMessage& notice)
{
    bool flat = false;
    BMessage child;
    // A plain bool field wins over the archived view. In the archive a "_val" of 1 gives true, and
    // a missing one counts as 0 and gives false. A notice with neither form returns before fFlat
    // is touched.
    if (notice.FindBool(kIAPFlatToolBar, &flat) == B_OK) {
        // the value itself
    } else if (notice.FindMessage("_views", 0, &child) == B_OK) {
        int32 value = 0;
        flat = child.FindInt32("_val", &value) == B_OK && value != 0;
    } else {
        return B_ERROR;
    }
    fFlat = flat;
    // Unlike the format item, this one writes its file for every notice it accepts, without
    // looking at the source application.
    SaveBool(fFlat);
    return B_OK;
}

status_t TIAPItemFlatToolBar::GetBool(bool* value, bool useDefault) const
{
    *value = useDefault ? true : fFlat;
    return B_OK;
}

status_t TIAPItemFlatToolBar::SetBool(bool value)
{
    fFlat = value;
    return B_OK;
}

// #pragma mark - TInterAppPrefs

TInterAppPrefs::~TInterAppPrefs()
{
    for (auto& [name, item] : fItems)
        delete item;
}

status_t TInterAppPrefs::AddItem(TIAPItem* item)
{
    if (item == nullptr)
        return B_ERROR;
    item->SetAppSignatureRef(fAppSignature);
    // For a new name operator[] creates a null slot, and deleting null does nothing. Adding the
    // same pointer again must not delete it, hence the comparison.
    TIAPItem*& slot = fItems[item->Name()];
    if (slot != item)
        delete slot;
    slot = item;
    return B_OK;
}

status_t TInterAppPrefs::SetAppSignatureRef(const char* signature)
{
    fAppSignature = signature;
    // Together with the call in AddItem this lets the signature be set before or after the items
    // are added.
    for (auto& [name, item] : fItems)
        item->SetAppSignatureRef(signature);
    return B_OK;
}

status_t TInterAppPrefs::AddObserver(const BMessenger& observer)
{
    // Duplicates are not filtered: an observer added twice gets each notice twice.
    fObservers.push_back(observer);
    return B_OK;
}

TIAPItem* TInterAppPrefs::FindItem(const char* name) const
{
    // A std::string key cannot be built from null, so null is answered here. The lookup uses find
    // because operator[] would file a null item under an unknown name.
    if (name == nullptr)
        return nullptr;
    auto it = fItems.find(name);
    return it == fItems.end() ? nullptr : it->second;
}

status_t TInterAppPrefs::GetBool(const char* name, bool* value) const
{
    TIAPItem* item = FindItem(name);
    return item != nullptr ? item->GetBool(value, false) : B_ERROR;
}

status_t TInterAppPrefs::GetString(const char* name, std::string* value) const
{
    TIAPItem* item = FindItem(name);
    return item != nullptr ? item->GetString(value, false) : B_ERROR;
}

status_t TInterAppPrefs::SetBool(const char* name, bool value)
{
    TIAPItem* item = FindItem(name);
    return item != nullptr ? item->SetBool(value) : B_ERROR;
}

status_t TInterAppPrefs::SetString(const char* name, const std::string& value)
{
    TIAPItem* item = FindItem(name);
    return item != nullptr ? item->SetString(value) : B_ERROR;
}

status_t TInterAppPrefs::SetValue(const BMessage& notice)
{
    const char* name = nullptr;
    if (notice.FindString(kFieldIAPSrcItem, &name) != B_OK)
        return B_ERROR;
    TIAPItem* item = FindItem(name);
    if (item == nullptr)
        return B_ERROR;
    // The item is changed before the observers are told, so one that reads the store in response
    // finds the new value. A refused notice is not passed on.
    const status_t result = item->SetValue(notice);
    if (result == B_OK)
        NotifyToObservers(notice);
    return result;
}

status_t TInterAppPrefs::NotifyToObservers(BMessage notice)
{
    // The result of each send is ignored, so an observer that has gone away does not keep the
    // later ones from being told.
    for (const BMessenger& observer : fObservers) {
        BMessage copy(notice);
        observer.SendMessage(&copy);
    }
    return B_OK;
}

std::string acc_key_format()
{
    std::string format;
    // This fails when no format item was added to the store. An empty format is a valid choice,
    // meaning no accelerator, and is returned as it is.
    if (gIAPs.GetString(kIAPAccKeyFormat, &format) != B_OK)
        format = kDefaultAccKeyFormat;
    return format;
}
