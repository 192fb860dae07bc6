// TPrefsWindow: the preferences dialog, made once by the application and
// afterwards only hidden and shown again.
#pragma once

#include <Rect.h>

#include "toolkit/GUIBase.h"

class TPrefView;

class TPrefsWindow : public TDialogWindow
{
public:
    // Builds the view from the layout resource; only the frame's position
    // matters.
    explicit TPrefsWindow(BRect frame);
    ~TPrefsWindow() override;

    // 'pdoc', 'pecc' and '_Sic' go on to the view.
    void MessageReceived(BMessage* message) override;
    // The close box cancels, then hides; asked directly (the application
    // quitting) the window quits without cancelling or writing.
    bool QuitRequested() override;
    void LanguageChanged() override;

    // B_NO_INIT when the layout resource is missing, else B_OK.
    status_t InitCheck() const { return fInitStatus; }
    void SetWinTitle();
    TPrefView* View() const { return fView; }

private:
    status_t fInitStatus = B_NO_INIT;
    TPrefView* fView = nullptr;
};
