/*
 * Copies the properties of one image into a dialog view and shows them as text. The constructor
 * finds the child views first, then reads the image, sets the labels and fills in the values, each
 * step using what the earlier ones stored. Children missing from the layout stay null and are
 * skipped. Numbers pass through FormatNum, and the OK button asks the window to quit.
 */
#include "dialogs/PropertyView.h"

#include <algorithm>
#include <cmath>

#include <AppDefs.h>
#include <Bitmap.h>
#include <Button.h>
#include <Locale.h>
#include <Message.h>
#include <Messenger.h>
#include <StringView.h>
#include <Window.h>

#include "app/Image.h"
#include "dialogs/DialogDefs.h"
#include "toolkit/LanguageChangedFilter.h"
#include "toolkit/StringUtils.h"

namespace
{

constexpr double kKilo = 1024;
constexpr double kMega = 1048576;

// Null when there is no child of that name or it is of another type, so callers must test the
// result.
template <typename T> T* find_child(BView* parent, const char* name)
{
    return dynamic_cast<T*>(parent->FindView(name));
}

void set_text(BStringView* view, const char* text)
{
    if (view != nullptr)
        view->SetText(text);
}

} // namespace

// The limits are exclusive: 1024 bytes gives "1,024 B", while 1536 gives "1.5 KB ( 1,536 B)".
BString format_memory(double bytes)
{
    BString text;
    if (bytes > kMega)
        text << TPropertyView::FormatNum(bytes / kMega) << " MB ( "
             << TPropertyView::FormatNum(bytes) << " B)";
    else if (bytes > kKilo)
        text << TPropertyView::FormatNum(bytes / kKilo) << " KB ( "
             << TPropertyView::FormatNum(bytes) << " B)";
    else
        text << TPropertyView::FormatNum(bytes) << " B";
    return text;
}

TPropertyView::TPropertyView(BMessage* archive, const TImage* image) : TDialogView(archive)
{
    GetChildPointer();
    GetImageProperties(image);
    SetViewLabels();
    if (fButtonOK != nullptr)
        fButtonOK->SetMessage(new BMessage(kMsgDialogOK));
    UpdateImageCompos();
}

TPropertyView::~TPropertyView() = default;

void TPropertyView::GetChildPointer()
{
    fButtonOK = find_child<BButton>(this, "ButtonOK");
    fStrViewFileNameLabel = find_child<BStringView>(this, "StrViewFileNameLabel");
    fStrViewFileNameValue = find_child<BStringView>(this, "StrViewFileNameValue");
    fStrViewFolderNameLabel = find_child<BStringView>(this, "StrViewFolderNameLabel");
    fStrViewFolderNameValue = find_child<BStringView>(this, "StrViewFolderNameValue");
    fStrViewKindLabel = find_child<BStringView>(this, "StrViewKindLabel");
    fStrViewKindValue = find_child<BStringView>(this, "StrViewKindValue");
    fStrViewSizeLabel = find_child<BStringView>(this, "StrViewSizeLabel");
    fStrViewSizeValue = find_child<BStringView>(this, "StrViewSizeValue");
    fStrViewMemoryLabel = find_child<BStringView>(this, "StrViewMemoryLabel");
    fStrViewMemoryValue = find_child<BStringView>(this, "StrViewMemoryValue");
}

void TPropertyView::GetImageProperties(const TImage* image)
{
    // With no image the members keep their defaults: empty strings, no memory and an empty
    // rectangle.
    if (image == nullptr)
        return;
    fFileName = image->FileName();
    fKind = image->Kind();
    // The name and kind are kept even when the image has no bitmap.
    if (const BBitmap* bitmap = image->OrgImage()) {
        fBounds = bitmap->Bounds();
        fMemory = static_cast<double>(bitmap->BitsLength64());
    }
}

void TPropertyView::SetViewLabels()
{
    set_text(fStrViewFileNameLabel, be_locale->GetString("File Name: "));
    set_text(fStrViewFolderNameLabel, be_locale->GetString("Folder: "));
    set_text(fStrViewKindLabel, be_locale->GetString("Format: "));
    set_text(fStrViewSizeLabel, be_locale->GetString("Size: "));
    set_text(fStrViewMemoryLabel, be_locale->GetString("Memory Usage: "));
    if (fButtonOK != nullptr)
        fButtonOK->SetLabel(be_locale->GetString("OK"));
}

void TPropertyView::UpdateImageCompos()
{
    set_text(fStrViewFileNameValue, extract_file_name(fFileName).c_str());
    set_text(fStrViewFolderNameValue, extract_file_folder_path_kernel(fFileName, 0).c_str());
    set_text(fStrViewKindValue, fKind.c_str());
    BString size;
    // Bounds are inclusive, hence the 1: edges 0 and 639 give 640. The default rectangle, from 0
    // to -1, gives "0 x 0".
    size << static_cast<int32>(std::trunc(fBounds.right - fBounds.left + 1)) << " x "
         << static_cast<int32>(std::trunc(fBounds.bottom - fBounds.top + 1));
    set_text(fStrViewSizeValue, size.String());
    set_text(fStrViewMemoryValue, format_memory(fMemory).String());
}

BString TPropertyView::FormatNum(double x)
{
    BString number;
    number << static_cast<float>(x);
    const std::string plain = number.String();
    // Without a decimal point this is the length, so the whole text is grouped.
    const std::string::size_type point = std::min(plain.find('.'), plain.size());
    // Digits before the point, not counting a sign, grouped by three.
    const std::string::size_type first = (!plain.empty() && plain[0] == '-') ? 1 : 0;
    std::string text = plain.substr(0, first);
    for (std::string::size_type i = first; i < point; i++) {
        // A comma goes in where the digits left before the point are a multiple of three. For
        // "1234567.50" point is 7, so commas precede indexes 1 and 4, giving "1,234,567.50".
        if (i > first && (point - i) % 3 == 0)
            text += ',';
        text += plain[i];
    }
    text += plain.substr(point);
    // Zeros are stripped only after a decimal point, so a plain "100" keeps its own. "100.00"
    // shrinks to "100." and then loses the point.
    if (text.find('.') != std::string::npos) {
        while (!text.empty() && text.back() == '0')
            text.pop_back();
        if (!text.empty() && text.back() == '.')
            text.pop_back();
    }
    return BString(text.c_str());
}

void TPropertyView::MessageReceived(BMessage* message)
{
    if (message->what == kMsgDialogOK) {
        ButtonOKClicked();
        return;
    }
    TDialogView::MessageReceived(message);
}

void TPropertyView::ButtonOKClicked()
{
    // Posted and not carried out here, so this handler has returned before the window goes and
    // takes the view with it.
    if (Window() != nullptr)
        Window()->PostMessage(B_QUIT_REQUESTED);
}

void TPropertyView::AttachedToWindow()
{
    TDialogView::AttachedToWindow();
    // The window owns the filter from here on.
    Window()->AddCommonFilter(new TLanguageChangedFilter(BMessenger(this)));
}

void TPropertyView::AllAttached()
{
    TDialogView::AllAttached();
    if (fButtonOK != nullptr) {
        // Default and focus are set through the window, so they wait until the view and its
        // children are attached.
        fButtonOK->MakeDefault(true);
        fButtonOK->MakeFocus(true);
    }
    SetTargetToThis(this);
}

void TPropertyView::LanguageChanged()
{
    // Just the labels are translated again; the value views keep their text.
    SetViewLabels();
}
