// TPropertyWindow: the image-information dialog. One is made per request and
// destroyed when it is closed (OK, Escape-less close box, Enter).
#pragma once

#include <Rect.h>

#include "toolkit/GUIBase.h"

class TImage;
class TPropertyView;

class TPropertyWindow : public TDialogWindow
{
public:
    // Builds the view from the layout resource with the image's properties;
    // only the frame's position matters. image may be null.
    TPropertyWindow(BRect frame, const TImage* image);
    ~TPropertyWindow() override;

    void MessageReceived(BMessage* message) override;
    // Closing destroys the window.
    bool QuitRequested() override;
    void LanguageChanged() override;

    // B_NO_INIT when the layout resource is missing, else B_OK.
    status_t InitCheck() const { return fInitStatus; }
    // "NAME Information", in the user's language.
    void SetWindowTitle();

    TPropertyView* View() const { return fView; }

private:
    status_t fInitStatus = B_NO_INIT;
    TPropertyView* fView = nullptr;
};
