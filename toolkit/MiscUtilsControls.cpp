// Fitting controls to their labels, and the application's icons.
#include "toolkit/MiscUtils.h"

#include <cmath>
#include <cstring>

#include <Application.h>
#include <Bitmap.h>
#include <BitmapStream.h>
#include <Button.h>
#include <CheckBox.h>
#include <MenuField.h>
#include <RadioButton.h>
#include <TextControl.h>
#include <DataIO.h>
#include <Resources.h>
#include <Roster.h>
#include <StringView.h>
#include <TranslatorRoster.h>
#include <View.h>

namespace
{

// Room for the text plus a pixel either side, and for the mark of a check
// box or a radio button.
constexpr float kTextMargin = 2;
constexpr float kMarkWidth = 17;

float text_width(const BView* view, const char* text)
{
    return std::ceil(view->StringWidth(text != nullptr ? text : ""));
}

// Decodes the PNG resource of that name into a bitmap of exactly size x size
// pixels; null when it is missing, undecodable or of another size.
BBitmap* icon_from_resources(const char* name, float size)
{
    BResources resources;
    size_t length = 0;
    const void* data = resources.LoadResource(kIconResourceType, name, &length);
    if (data == nullptr)
        return nullptr;
    BMemoryIO source(const_cast<void*>(data), length);
    BTranslatorRoster roster;
    roster.AddTranslators();
    BBitmapStream stream;
    if (roster.Translate(&source, nullptr, nullptr, &stream, B_TRANSLATOR_BITMAP) != B_OK)
        return nullptr;
    BBitmap* bitmap = nullptr;
    if (stream.DetachBitmap(&bitmap) != B_OK || bitmap == nullptr)
        return nullptr;
    if (bitmap->Bounds() != BRect(0, 0, size - 1, size - 1)) {
        delete bitmap;
        return nullptr;
    }
    return bitmap;
}

// The icon of that size made at the screen's scale from the resource of
// twice the size; null on an ordinary screen or without that resource.
BBitmap* icon_at_screen_scale(const char* largerName, float size)
{
    auto* icon = new BBitmap(BRect(0, 0, size - 1, size - 1),
                             B_BITMAP_ACCEPTS_VIEWS | B_BITMAP_AT_SCREEN_SCALE, B_RGBA32);
    BBitmap* larger = nullptr;
    if (icon->IsValid() && icon->PixelScale() != 1)
        larger = icon_from_resources(largerName, 2 * size);
    if (larger == nullptr) {
        delete icon;
        return nullptr;
    }
    auto* view = new BView(icon->Bounds(), "icon", B_FOLLOW_NONE, 0);
    icon->AddChild(view);
    icon->Lock();
    view->SetDrawingMode(B_OP_COPY);
    view->DrawBitmap(larger, larger->Bounds(), icon->Bounds());
    icon->Unlock();
    icon->RemoveChild(view);
    delete view;
    delete larger;
    return icon;
}

} // namespace

void adjust_strview_width(BStringView* view)
{
    if (view == nullptr)
        return;
    view->ResizeTo(text_width(view, view->Text()) + kTextMargin, view->Bounds().Height());
}

void adjust_txtctrl_divider(BTextControl* control)
{
    if (control != nullptr)
        control->SetDivider(text_width(control, control->Label()) + kTextMargin);
}

void adjust_mfield_divider(BMenuField* field)
{
    if (field != nullptr)
        field->SetDivider(text_width(field, field->Label()) + kTextMargin);
}

void adjust_rbutton_width(BRadioButton* button)
{
    if (button == nullptr)
        return;
    button->ResizeTo(text_width(button, button->Label()) + kMarkWidth + kTextMargin,
                     button->Bounds().Height());
}

void adjust_cbox_width(BCheckBox* box)
{
    if (box == nullptr)
        return;
    box->ResizeTo(text_width(box, box->Label()) + kMarkWidth + kTextMargin, box->Bounds().Height());
}

void adjust_button_width(BButton* button)
{
    if (button == nullptr)
        return;
    float width = 0;
    float height = 0;
    button->GetPreferredSize(&width, &height);
    button->ResizeTo(std::ceil(width), button->Bounds().Height());
}

status_t get_icons(BBitmap** large, BBitmap** small)
{
    // The icons are those of the running application's own type: its
    // resources must name the signature it runs with.
    app_info info;
    if (be_app == nullptr || be_app->GetAppInfo(&info) != B_OK || info.signature[0] == '\0')
        return B_ERROR;
    BResources resources;
    size_t length = 0;
    const char* signature =
        static_cast<const char*>(resources.LoadResource('MIMS', "BEOS:APP_SIG", &length));
    if (signature == nullptr || strnlen(signature, length) == length ||
        strcmp(signature, info.signature) != 0)
        return B_ERROR;

    if (large != nullptr) {
        *large = icon_at_screen_scale(kLargeIcon2xResourceName, 32);
        if (*large == nullptr)
            *large = icon_from_resources(kLargeIconResourceName, 32);
    }
    if (small != nullptr)
        *small = icon_from_resources(kMiniIconResourceName, 16);
    return B_OK;
}
