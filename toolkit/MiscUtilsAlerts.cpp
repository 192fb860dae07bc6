#include "toolkit/MiscUtils.h"

#include <string>

#include <Alert.h>
#include <Button.h>
#include <EntryRef.h>
#include <InterfaceDefs.h>
#include <OS.h>
#include <Roster.h>
#include <Window.h>

#include "toolkit/StringUtils.h"

namespace
{

constexpr char kEscape = B_ESCAPE;
constexpr bigtime_t kButtonPressedTime = 50000;

} // namespace

int32 show_alert(const char* title, const char* message, const char* button0, const char* button1,
                 const char* button2, int32 escapeIndex, alert_type type)
{
    const std::string safeTitle = title != nullptr ? title : "";
    const std::string text = safeTitle + "\n\n" + (message != nullptr ? message : "");
    // Only the first label is forced to be non-null; a null second or third label means that there
    // is no such button, and the loop below skips it.
    const char* const labels[3] = {button0 != nullptr ? button0 : "", button1, button2};

    BAlert* alert = new BAlert(safeTitle.c_str(), text.c_str(), labels[0], labels[1], labels[2],
                               B_WIDTH_AS_USUAL, type);
    for (int32 i = 0; i < 3; i++) {
        if (labels[i] == nullptr)
            continue;
        alert->SetShortcut(i, i == escapeIndex ? kEscape : short_cut_from_label(labels[i]));
    }
    // Go() waits for the answer and the alert then deletes itself, so the pointer must not be used
    // or deleted afterwards.
    return alert->Go();
}

status_t show_help(const char* path)
{
    if (path == nullptr || *path == '\0')
        return B_BAD_VALUE;
    const std::string whole = path;
    entry_ref ref;
    ref.dirPath = extract_file_folder_path_kernel(whole, 1);
    ref.name = extract_file_name(whole);
    const status_t status = be_roster->Launch(&ref);
    return (status == B_OK || status == B_ALREADY_RUNNING) ? B_OK : status;
}

void click_button(BButton* button)
{
    if (button == nullptr)
        return;
    button->SetValue(1);
    // The window draws only after the message that is being handled, so
    // show the pressed button before waiting.
    BWindow* window = button->Window();
    // UpdateIfNeeded may be called only with the window locked; without the lock the immediate
    // redraw is left out.
    if (window != nullptr && window->IsLocked())
        window->UpdateIfNeeded();
    snooze(kButtonPressedTime);
    button->SetValue(0);
    button->Invoke();
}
