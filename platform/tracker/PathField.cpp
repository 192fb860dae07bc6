#include "PathField.h"

#include <InterfaceDefs.h>
#include <Message.h>
#include <Window.h>

namespace BPrivate
{

PathField::PathField(BRect frame, const char* name, BMessage* enterMessage, uint32 resizingMode)
    // The text field gets no message of its own: it would send it when the
    // focus leaves after a change as well as for Enter.
    : BTextControl(frame, name, nullptr, "", nullptr, resizingMode), fEnterMessage(enterMessage)
{
}

PathField::~PathField()
{
    delete fEnterMessage;
}

void PathField::SetText(const char* text)
{
    BTextControl::SetText(text);
    Select(TextLength(), TextLength());
}

void PathField::MakeFocus(bool focus)
{
    const bool had = IsFocus();
    BTextControl::MakeFocus(focus);
    if (focus && !had && IsFocus())
        Select(TextLength(), TextLength());
}

void PathField::KeyDown(const char* bytes, int32 numBytes)
{
    int32 mods = 0;
    if (Window() != nullptr && Window()->CurrentMessage() != nullptr)
        Window()->CurrentMessage()->FindInt32("modifiers", &mods);
    if (numBytes == 1 && bytes[0] == B_ENTER && (mods & B_COMMAND_KEY) == 0) {
        if (IsEnabled() && fEnterMessage != nullptr && Window() != nullptr)
            Window()->PostMessage(fEnterMessage);
        return;
    }
    BTextControl::KeyDown(bytes, numBytes);
}

} // namespace BPrivate
