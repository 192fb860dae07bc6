/*
 * Shows one preferences window for several applications and carries their settings to and from it.
 * A store flattens its items' views and values into one request and writes it to a named port; the
 * port thread forwards it to the view, which rebuilds the controls from the archives. Per item the
 * view keeps the committed, current and, if offered, default value as entries 0, 1 and 2 of one
 * field. A change is broadcast as soon as it is made: OK only moves the committed value, while
 * Cancel broadcasts it again. The port exists only after the window's first Show, so its creator
 * polls for it.
 */
#include "toolkit/VELTRAIAPsWindow.h"

#include <algorithm>
#include <cstring>
#include <string_view>
#include <vector>

#include <Archivable.h>
#include <Button.h>
#include <CheckBox.h>
#include <InterfaceDefs.h>
#include <Locale.h>
#include <Menu.h>
#include <MenuField.h>
#include <MenuItem.h>
#include <Roster.h>
#include <TextControl.h>
#include <TypeConstants.h>

#include "toolkit/LanguageChangedFilter.h"
#include "toolkit/MiscUtils.h"

namespace
{

// The signature of the window's own store, which only gives the format of
// the window's labels and never writes the shared file.
constexpr char kIAPViewSignature[] = "IAPView";
// Also the key under which SetWindowTitle looks up the title to show.
constexpr char kWindowTitle[] = "VELTRA Common Preferences";
constexpr int32 kPortThreadPriority = 10;
// How long the port thread waits for room in the window's queue before it
// looks again whether it is asked to end.
constexpr bigtime_t kForwardRetry = 100000;
// How often the creating thread looks whether the port exists.
constexpr bigtime_t kPortPoll = 20000;

// The classes a component may be built of: the kit's own views and
// controls, nothing that runs code of an application.
constexpr std::string_view kComponentClasses[] = {
    "BView",     "BBox",         "BStringView",  "BButton",
    "BCheckBox", "BRadioButton", "BTextControl", "BMenuField",
};

bool is_component_class(const char* name)
{
    return name != nullptr && std::find(std::begin(kComponentClasses), std::end(kComponentClasses),
                                        std::string_view(name)) != std::end(kComponentClasses);
}

// Walks the archive and, through "_views", its children. depth is the nesting level of this view,
// 1 for the outermost; views is one running count shared by the whole walk, so many shallow
// children reach the limit just as a few deep ones do. An item's container with one control gives
// depth 2 and a count of 2.
bool is_acceptable_view(const BMessage& archive, int32 depth, int32* views)
{
    if (depth > kMaxIAPComponentDepth || ++*views > kMaxIAPComponentViews)
        return false;
    type_code type = 0;
    int32 count = 0;
    if (archive.GetInfo("class", &type, &count) != B_OK || type != B_STRING_TYPE || count < 1)
        return false;
    // "class" may hold several names; a single one outside the list refuses the view.
    for (int32 i = 0; i < count; i++) {
        const char* name = nullptr;
        if (archive.FindString("class", i, &name) != B_OK || !is_component_class(name))
            return false;
    }
    // A view without children has no "_views" field and ends the walk here as acceptable.
    if (archive.GetInfo("_views", &type, &count) != B_OK)
        return true;
    if (type != B_MESSAGE_TYPE)
        return false;
    for (int32 i = 0; i < count; i++) {
        BMessage child;
        if (archive.FindMessage("_views", i, &child) != B_OK ||
            !is_acceptable_view(child, depth + 1, views))
            return false;
    }
    return true;
}

// The names of the message fields of the message, in order.
std::vector<std::string> message_field_names(const BMessage& message)
{
    // Copies of the names, so that a caller can change the message while it goes through them:
    // SetValueEntry removes and adds fields of fValues in the middle of such loops.
    std::vector<std::string> names;
    const char* name = nullptr;
    type_code type = 0;
    int32 count = 0;
    for (int32 i = 0; message.GetInfo(B_MESSAGE_TYPE, i, &name, &type, &count) == B_OK; i++)
        names.emplace_back(name);
    return names;
}

std::string text_of(const char* key)
{
    return be_locale->GetString(key);
}

} // namespace

// Checked before anything is instantiated from the description. The size limit matters because the
// window grows to the component's right edge and the buttons move below its bottom edge.
bool is_acceptable_component(const BMessage& description)
{
    int32 views = 0;
    if (!is_acceptable_view(description, 1, &views))
        return false;
    BRect frame;
    if (description.FindRect("_frame", &frame) != B_OK || !frame.IsValid())
        return false;
    return frame.Width() <= kMaxIAPComponentWidth && frame.Height() <= kMaxIAPComponentHeight;
}

// #pragma mark - TIAPPortManager

TIAPPortManager::TIAPPortManager(const BMessenger& target)
    : TThread("IAPPortManager", kPortThreadPriority), fTarget(target)
{
}

TIAPPortManager::~TIAPPortManager() = default;

// Owns the port from creation to deletion. Each round waits in port_buffer_size for a message,
// reads it whole and passes it on to fTarget.
int32 TIAPPortManager::Execute()
{
    const port_id port = create_port(kIAPPortCapacity, kIAPPortName);
    if (port < 0) {
        // A value different from kIAPPortNone, so that the creating thread, which polls Port() in
        // CreateAndShowWindow, stops waiting when there will be no port.
        fPort = kIAPPortFailed;
        return B_ERROR;
    }
    fPort = port;
    std::vector<char> buffer;
    while (!fTerminateRequested) {
        const ssize_t size = port_buffer_size(port);
        if (size < 0)
            break; // asked to end, or the port is gone
        int32 code = 0;
        if (size == 0 || size > kMaxIAPRequestSize) {
            // Nothing to forward, or more than any request holds: taken off
            // the port unread.
            read_port(port, &code, nullptr, 0);
            continue;
        }
        buffer.resize(static_cast<size_t>(size));
        const ssize_t got = read_port(port, &code, buffer.data(), buffer.size());
        if (got < 0)
            break;
        BMessage request;
        if (request.Unflatten(buffer.data(), got) != B_OK)
            continue;
        // Only these three requests pass from the port to the view. Its other codes, such as
        // kMsgIAPOK, are dropped here, so a port message cannot act as a press of a button.
        if (request.what != kMsgIAPActivateWindow && request.what != kMsgIAPAddComponents &&
            request.what != B_QUIT_REQUESTED)
            continue;
        // The window may be busy; the wait ends when the thread is asked to
        // end, so that the window's destructor, which waits for this thread
        // on the window's own thread, never waits for ever.
        while (!fTerminateRequested &&
               fTarget.SendMessage(&request, static_cast<BHandler*>(nullptr), kForwardRetry) ==
                   B_TIMED_OUT) {
        }
    }
    delete_port(port);
    return B_OK;
}

// Wakes Execute out of port_buffer_size with an empty message, which it discards before testing
// fTerminateRequested again. Terminate therefore has to come first; otherwise the thread would go
// back to waiting. The write itself is bounded in time, in case the port is full.
status_t TIAPPortManager::PreventBlocking() const
{
    write_port_etc(fPort.load(), 0, nullptr, 0, B_RELATIVE_TIMEOUT, kIAPWriteTimeout);
    return B_OK;
}

// #pragma mark - TIAPView

TIAPView::TIAPView(BRect frame)
    : TDialogView(frame.OffsetToCopy(0, 0), "IAPView", B_FOLLOW_ALL_SIDES, B_WILL_DRAW)
{
    fOwnStore.SetAppSignatureRef(kIAPViewSignature);
    fOwnStore.AddItem(new TIAPItemAccKeyFormat);

    fButtonContainer =
        new BView(BRect(0, 0, 100, 50), "ButtonContainer", B_FOLLOW_LEFT_RIGHT, B_WILL_DRAW);
    fButtonContainer->SetViewColor(ui_color(B_PANEL_BACKGROUND_COLOR));
    const uint32 flags = B_WILL_DRAW | B_NAVIGABLE;
    // Each button is placed from the frame of the one before. If the buttons keep the given size,
    // Defaults spans 10 to 90, Cancel 120 to 200 and OK 210 to 290, which makes the container 300
    // wide and 42 high.
    BRect frameOf(10, 10, 90, 32);
    fButtonDefaults = new BButton(frameOf, "ButtonDefaults", "", new BMessage(kMsgIAPDefaults),
                                  B_FOLLOW_RIGHT, flags);
    frameOf.OffsetTo(fButtonDefaults->Frame().right + 30, 10);
    fButtonCancel = new BButton(frameOf, "ButtonCancel", "", new BMessage(kMsgIAPCancel),
                                B_FOLLOW_RIGHT, flags);
    frameOf.OffsetTo(fButtonCancel->Frame().right + 10, 10);
    fButtonOK =
        new BButton(frameOf, "ButtonOK", "", new BMessage(kMsgIAPOK), B_FOLLOW_RIGHT, flags);
    // Sized before the buttons go in, which follow its right edge.
    fButtonContainer->ResizeTo(fButtonOK->Frame().right + 10, fButtonOK->Frame().bottom + 10);
    fButtonContainer->AddChild(fButtonDefaults);
    fButtonContainer->AddChild(fButtonCancel);
    fButtonContainer->AddChild(fButtonOK);
    // Sized before the container goes in, which follows its left and right
    // edges: a window wider than the buttons would otherwise squeeze it.
    ResizeTo(fButtonContainer->Bounds().Width(), fButtonContainer->Bounds().Height());
    AddChild(fButtonContainer);
    SetViewLabels();
}

TIAPView::~TIAPView() = default;

// These steps need Window(), which is null while the constructor runs. The window takes over the
// filter.
void TIAPView::AttachedToWindow()
{
    TDialogView::AttachedToWindow();
    Window()->AddCommonFilter(new TLanguageChangedFilter(BMessenger(this)));
    Window()->SetDefaultButton(fButtonOK);
    SetTargetToThis(this);
}

void TIAPView::MessageReceived(BMessage* message)
{
    switch (message->what) {
    case kMsgIAPAddComponents:
        IAPAddComponentsRqtd(message);
        break;
    case kMsgIAPActivateWindow:
        IAPActivateWindowRqtd();
        break;
    case B_QUIT_REQUESTED:
        // From the port: the window closes as with its close box.
        if (Window() != nullptr)
            Window()->PostMessage(B_QUIT_REQUESTED);
        break;
    case kMsgIAPControlChanged:
        IAPControlChanged(message);
        break;
    case kMsgIAPDefaults:
        ButtonDefaultsClicked();
        break;
    case kMsgIAPCancel:
        ButtonCancelClicked();
        break;
    case kMsgIAPOK:
        ButtonOKClicked();
        break;
    default:
        TDialogView::MessageReceived(message);
        break;
    }
}

void TIAPView::LanguageChanged()
{
    SetViewLabels();
}

void TIAPView::ShortCutDown(int32 rawChar, int32 key) const
{
    if (rawChar == B_ESCAPE) {
        click_button(fButtonCancel);
        return;
    }
    TDialogView::ShortCutDown(rawChar, key);
}

BView* TIAPView::FindComponent(const char* name) const
{
    if (name == nullptr)
        return nullptr;
    // Goes through the direct children only and skips the button container, so the result is
    // always an item's container and never a control inside one.
    for (int32 i = 0; i < CountChildren(); i++) {
        BView* child = ChildAt(i);
        if (child != fButtonContainer && child->Name() != nullptr &&
            std::strcmp(child->Name(), name) == 0)
            return child;
    }
    return nullptr;
}

// index picks the entry: 0 is the value committed by OK or first offered, 1 the one now in effect,
// 2 the default, absent when the offering application sent no acceptable one.
status_t TIAPView::GetValues(const char* name, int32 index, BMessage* value) const
{
    return fValues.FindMessage(name, index, value);
}

// AddMessage can only append, so the entries are copied out, the field is removed and all are
// added again in their old order. An index past the last entry changes nothing.
void TIAPView::SetValueEntry(const char* name, int32 index, const BMessage& value)
{
    std::vector<BMessage> entries;
    BMessage entry;
    for (int32 i = 0; fValues.FindMessage(name, i, &entry) == B_OK; i++)
        entries.push_back(i == index ? value : entry);
    if (index >= static_cast<int32>(entries.size()))
        return;
    fValues.RemoveName(name);
    for (const BMessage& each : entries)
        fValues.AddMessage(name, &each);
}

// Builds the view from its archive and adds it at height y. Null when the archive gives no object
// or one that is not a view; nothing has been added then. Labels and targets are left to the
// caller.
BView* TIAPView::AddComponent(BMessage description, float y)
{
    BArchivable* object = instantiate_object(&description);
    BView* component = dynamic_cast<BView*>(object);
    if (component == nullptr) {
        delete object;
        return nullptr;
    }
    component->MoveTo(10, y);
    component->SetViewColor(ui_color(B_PANEL_BACKGROUND_COLOR));
    AddChild(component);
    if (BMenuField* field = dynamic_cast<BMenuField*>(component->ChildAt(0)))
        RestoreMenu(field, description);
    return component;
}

void TIAPView::RestoreMenu(BMenuField* field, const BMessage& description)
{
    BMenu* menu = field->Menu();
    if (menu == nullptr)
        return;
    // A field comes back from its archive with an empty menu: the format
    // menu is filled again, with the format the description carries marked.
    const char* item = nullptr;
    const char* format = nullptr;
    if (menu->CountItems() == 0 && description.FindString(kFieldIAPSrcItem, &item) == B_OK &&
        std::strcmp(item, kIAPAccKeyFormat) == 0 &&
        description.FindString(kIAPAccKeyFormat, &format) == B_OK) {
        // The items must carry the source application of the description: a notice is written to
        // the shared file only by the application whose signature it names, so another name here
        // would leave the choice unsaved.
        BMessage base(kMsgIAPControlChanged);
        const char* source = "";
        description.FindString(kFieldIAPSrcApp, &source);
        base.AddString(kFieldIAPSrcApp, source);
        base.AddString(kFieldIAPSrcItem, item);
        fill_acc_key_format_menu(menu, base, format);
    }
    menu->SetLabelFromMarked(true);
    menu->SetRadioMode(true);
    // Marked once more although it already is: the field takes its visible text at the moment an
    // item is marked, and label-from-marked was off when the menu was filled.
    if (BMenuItem* marked = menu->FindMarked())
        marked->SetMarked(true);
    menu->SetTargetForItems(this);
}

// Adds the offered items that are not shown yet, one below the other, then moves the buttons under
// them and fits the window. Of each field only entries 0 and 2 are read; the current value starts
// as a copy of the committed one.
void TIAPView::IAPAddComponentsRqtd(BMessage* message)
{
    float width = Bounds().right;
    for (const std::string& field : message_field_names(*message)) {
        const char* name = field.c_str();
        // The first application to offer an item wins.
        if (fValues.HasMessage(name) || FindView(name) != nullptr)
            continue;
        if (static_cast<int32>(message_field_names(fValues).size()) >= kMaxIAPComponents)
            break;
        BMessage committed;
        if (message->FindMessage(name, 0, &committed) != B_OK)
            continue;
        // The view must bear the name of its field, since FindComponent later looks it up by that
        // name.
        const char* container = nullptr;
        if (!is_acceptable_component(committed) ||
            committed.FindString("_name", &container) != B_OK || std::strcmp(container, name) != 0)
            continue;
        // The first component stands at 10, each later one 10 below the last: one that is 30 high
        // ends at 40, and the next starts at 50.
        const float y = fLastComponent == nullptr ? 10 : fLastComponent->Frame().bottom + 10;
        BView* component = AddComponent(committed, y);
        if (component == nullptr)
            continue;
        fLastComponent = component;
        width = std::max(width, component->Frame().right + 10);
        fValues.AddMessage(name, &committed);
        fValues.AddMessage(name, &committed);
        // The default only beside a shown component, so that entry 0 is
        // always a committed value.
        BMessage byDefault;
        if (message->FindMessage(name, 2, &byDefault) == B_OK && is_acceptable_component(byDefault))
            fValues.AddMessage(name, &byDefault);
    }
    SetTargetToThis(this);
    SetViewLabels();
    if (fLastComponent != nullptr)
        fButtonContainer->MoveTo(0, fLastComponent->Frame().bottom + 10);
    if (Window() != nullptr)
        Window()->ResizeTo(width, fButtonContainer->Frame().bottom);
}

// Turns a control's message into a change notice, keeps it as the current value and broadcasts it
// at once, without waiting for OK. Entry 0 stays as it was, which is what lets Cancel go back.
void TIAPView::IAPControlChanged(BMessage* message)
{
    const char* name = nullptr;
    if (message->FindString(kFieldIAPSrcItem, &name) != B_OK)
        return;
    BView* component = FindComponent(name);
    if (component == nullptr || !fValues.HasMessage(name))
        return;
    BMessage notice(*message);
    // Fields a control adds when it sends; a pointer means nothing elsewhere.
    notice.RemoveName("source");
    // The archive serves twice. It carries the new state of a check box, which
    // TIAPItemFlatToolBar::SetValue reads from "_views", and it lets AddComponent rebuild the
    // control from this entry once OK has made it the committed one.
    component->Archive(&notice, true);
    notice.what = kMsgIAPChanged;
    const std::string item(name);
    SetValueEntry(item.c_str(), 1, notice);
    SendMessage(&notice);
    // Has an effect only for the accelerator format, the one item this store holds. It comes
    // before SetViewLabels so that a newly chosen format shows in this window immediately.
    fOwnStore.SetValue(notice);
    SetViewLabels();
}

void TIAPView::IAPActivateWindowRqtd()
{
    if (Window() == nullptr)
        return;
    if (Window()->IsHidden())
        Window()->Show();
    else
        Window()->Activate(true);
}

// Puts entry index of every item into effect: rebuilds its view, makes it the current value and
// broadcasts it, whether or not it differs from the present one. An item without that entry, such
// as one offered without a default, is left alone.
void TIAPView::SetComponents(int32 index)
{
    for (const std::string& field : message_field_names(fValues)) {
        const char* name = field.c_str();
        BMessage entry;
        if (fValues.FindMessage(name, index, &entry) != B_OK)
            continue;
        if (BView* old = FindComponent(name)) {
            // The new view goes in before the old one is removed, so the old one stays visible if
            // the archive gives no view.
            if (BView* fresh = AddComponent(entry, old->Frame().top)) {
                // fLastComponent must leave the old view before the delete; the next request reads
                // its frame to place further items.
                if (fLastComponent == old)
                    fLastComponent = fresh;
                RemoveChild(old);
                delete old;
                SetTargetToThis(fresh);
            }
        }
        SetValueEntry(name, 1, entry);
        SendMessage(&entry);
        fOwnStore.SetValue(entry);
    }
}

// Changes the current values only. Entry 0 is kept, so Cancel after Defaults still returns to what
// was last committed.
void TIAPView::ButtonDefaultsClicked()
{
    SetComponents(2);
    SetViewLabels();
}

// Hides the window first, so that the components are rebuilt out of sight. Hide is skipped on a
// hidden window because Hide calls add up, and a single Show would then not bring it back.
void TIAPView::ButtonCancelClicked()
{
    if (Window() != nullptr && !Window()->IsHidden())
        Window()->Hide();
    SetComponents(0);
    SetViewLabels();
}

// Broadcasts nothing, since each change went out when it was made. Copying entry 1 over entry 0
// makes the present values the ones a later Cancel returns to.
void TIAPView::ButtonOKClicked()
{
    if (Window() != nullptr && !Window()->IsHidden())
        Window()->Hide();
    for (const std::string& field : message_field_names(fValues)) {
        BMessage current;
        if (fValues.FindMessage(field.c_str(), 1, &current) == B_OK)
            SetValueEntry(field.c_str(), 0, current);
    }
}

void TIAPView::SendMessage(BMessage* message)
{
    be_roster->Broadcast(message);
}

void TIAPView::SetViewLabels()
{
    std::string format;
    if (fOwnStore.GetString(kIAPAccKeyFormat, &format) != B_OK)
        format = kDefaultAccKeyFormat;
    for (int32 i = 0; i < CountChildren(); i++) {
        // The button container is visited too, but its first child is a BButton, which matches
        // none of the casts below; the buttons get their labels after the loop.
        BView* control = ChildAt(i)->ChildAt(0);
        if (control == nullptr || control->Name() == nullptr || control->Name()[0] == '\0')
            continue;
        const std::string name = control->Name();
        // A control's name is its accelerator letter followed by the label key: "TShow tips" gives
        // the letter "T" and the key "Show tips", which the default format shows as "Show
        // tips(T)".
        const std::string text =
            merge_accelerator_key(format, name.substr(0, 1), text_of(name.substr(1).c_str()));
        if (BCheckBox* box = dynamic_cast<BCheckBox*>(control)) {
            box->SetLabel(text.c_str());
        } else if (BMenuField* field = dynamic_cast<BMenuField*>(control)) {
            field->SetLabel(text.c_str());
            adjust_mfield_divider(field);
        } else if (BTextControl* textControl = dynamic_cast<BTextControl*>(control)) {
            textControl->SetLabel(text.c_str());
            adjust_txtctrl_divider(textControl);
        }
    }
    fButtonDefaults->SetLabel(merge_accelerator_key(format, "D", text_of("Defaults")).c_str());
    // Cancel and OK get no accelerator letter; Escape and the default button reach them from the
    // keyboard.
    fButtonCancel->SetLabel(text_of("Cancel").c_str());
    fButtonOK->SetLabel(text_of("OK").c_str());
}

// #pragma mark - TIAPWindow

TIAPWindow::TIAPWindow(BRect frame)
    : TDialogWindow(frame, "", B_TITLED_WINDOW, B_NOT_RESIZABLE | B_NOT_ZOOMABLE)
{
    fView = new TIAPView(BRect(0, 0, frame.Width(), frame.Height()));
    // The view has shrunk or grown to its button row in its constructor. The window takes that
    // size before AddChild, because the view follows all its sides; of frame only the position
    // remains.
    ResizeTo(fView->Bounds().Width(), fView->Bounds().Height());
    AddChild(fView);
    SetWindowTitle();
}

// The order matters: Terminate sets the request to end, PreventBlocking wakes the thread so that
// it sees it, and Wait returns when Execute has deleted the port. Only then may the thread object
// go.
TIAPWindow::~TIAPWindow()
{
    if (fPortThread != nullptr) {
        fPortThread->Terminate();
        fPortThread->PreventBlocking();
        fPortThread->Wait(nullptr);
        delete fPortThread;
        fPortThread = nullptr;
    }
}

bool TIAPWindow::QuitRequested()
{
    // Set when the request came as a message, from the close box or through the port. Changes not
    // confirmed with OK are then taken back, as with Cancel.
    if (CurrentMessage() != nullptr) {
        if (!IsHidden())
            Hide();
        fView->SetComponents(0);
        fView->SetViewLabels();
    }
    return TDialogWindow::QuitRequested();
}

void TIAPWindow::Show()
{
    TDialogWindow::Show();
    // Only the first Show starts the thread; hiding and showing again keeps the same port. The
    // view already belongs to the window here, which the messenger needs to have a valid target.
    if (fPortThread == nullptr) {
        fPortThread = new TIAPPortManager(BMessenger(fView));
        fPortThread->Resume();
    }
}

void TIAPWindow::LanguageChanged()
{
    SetWindowTitle();
    TDialogWindow::LanguageChanged();
}

void TIAPWindow::SetWindowTitle()
{
    SetTitle(text_of(kWindowTitle).c_str());
}

port_id TIAPWindow::Port() const
{
    return fPortThread != nullptr ? fPortThread->Port() : kIAPPortNone;
}

// #pragma mark - the window operations of the store

status_t TInterAppPrefs::ShowWindow(BRect frame)
{
    port_id port = find_port(kIAPPortName);
    if (port < 0)
        port = CreateAndShowWindow(frame);
    else
        ActivateWindow(port);
    // Sent also to a window that was already there. Items it already shows are passed over, so
    // offering them again is harmless.
    AddComponents(port);
    return B_OK;
}

port_id TInterAppPrefs::CreateAndShowWindow(BRect frame)
{
    TIAPWindow* window = new TIAPWindow(frame);
    window->Show();
    port_id port = kIAPPortNone;
    // Ends with the port's id or with kIAPPortFailed, both different from kIAPPortNone.
    while ((port = window->Port()) == kIAPPortNone)
        snooze(kPortPoll);
    fWindowOwner = true;
    return port;
}

status_t TInterAppPrefs::AddComponents(port_id port)
{
    BMessage request(kMsgIAPAddComponents);
    // Each item gives one field with three entries: the current value twice, as committed and
    // current, then the default. An item without a view adds nothing; one whose default view fails
    // keeps just the first two.
    for (const auto& [name, item] : fItems) {
        for (const bool useDefault : {false, true}) {
            BView* view = nullptr;
            if (item->MakeConfigurationView(&view, useDefault) != B_OK || view == nullptr)
                break;
            BMessage description;
            view->Archive(&description, true);
            // Value and archive share one message, so the window can build the control from it and
            // later broadcast the same message as a change notice.
            item->GetValue(&description, useDefault);
            const std::string viewName = view->Name() != nullptr ? view->Name() : name;
            request.AddMessage(viewName.c_str(), &description);
            if (!useDefault)
                request.AddMessage(viewName.c_str(), &description);
            delete view;
        }
    }
    return SendMessage(port, &request);
}

status_t TInterAppPrefs::SendMessage(port_id port, BMessage* message) const
{
    // One port message holds one whole flattened request. Its port code is 0 and carries no
    // meaning; the receiver goes by the what of the message.
    const ssize_t size = message->FlattenedSize();
    if (size <= 0)
        return B_OK;
    std::vector<char> buffer(static_cast<size_t>(size));
    if (message->Flatten(buffer.data(), size) != B_OK)
        return B_OK;
    write_port_etc(port, 0, buffer.data(), buffer.size(), B_RELATIVE_TIMEOUT, kIAPWriteTimeout);
    return B_OK;
}

status_t TInterAppPrefs::CloseWindow(bool force) const
{
    const port_id port = find_port(kIAPPortName);
    if (port < 0)
        return B_OK;
    // Tested after the search for the port, so a store that does not own the window still gets
    // B_OK when there is none.
    if (!fWindowOwner && !force)
        return B_ERROR;
    // Goes through the port even in the owning process: the port thread hands it to the view,
    // which posts it to its window.
    BMessage request(B_QUIT_REQUESTED);
    SendMessage(port, &request);
    return B_OK;
}

void TInterAppPrefs::ActivateWindow(port_id port) const
{
    BMessage request(kMsgIAPActivateWindow);
    SendMessage(port, &request);
}
