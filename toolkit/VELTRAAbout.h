// The About box: a window holding an exchangeable About view. The standard
// view, TSimpleAboutView, stacks the application's information block
// (TAppInfoView: icon, name, version, copyright notice) above an OK button.
// All texts are looked up in the catalogue and again when the language
// changes. OK, Enter, Escape and the close box hide the box; it lives until
// the application quits.
#pragma once

#include <string>

#include <Rect.h>

#include "toolkit/GUIBase.h"

class BBitmap;
class BBox;
class BButton;
class BStringView;
class TVELTRAAboutView;

class TVELTRAAboutWindow : public TDialogWindow
{
public:
    // With a null view the window makes a TSimpleAboutView; a given one is
    // moved to (0, 0) and used as it is. Only the frame's position matters:
    // the window takes the view's size.
    TVELTRAAboutWindow(BRect frame, TVELTRAAboutView* view);
    ~TVELTRAAboutWindow() override;

    void MessageReceived(BMessage* message) override;
    void LanguageChanged() override;
    // name is a catalogue key (the title is "About NAME"), version and notice
    // are shown as given; "%AppAuthor%" in the notice becomes the maker.
    virtual void SetAppInfo(const char* name, const char* version, const char* notice);

    void SetWinTitle();
    TVELTRAAboutView* AboutView() const { return fAboutView; }

private:
    std::string fAppName;
    TVELTRAAboutView* fAboutView = nullptr;
};

class TVELTRAAboutView : public TDialogView
{
public:
    explicit TVELTRAAboutView(BRect frame);
    explicit TVELTRAAboutView(BMessage* archive);
    ~TVELTRAAboutView() override;

    // OK and Cancel both hide the window.
    void MessageReceived(BMessage* message) override;
    void AttachedToWindow() override;
    void AllAttached() override;
    // Escape presses Cancel's meaning: the box hides.
    void ShortCutDown(int32 rawChar, int32 key) const override;

    virtual void SetAppInfo(const char* name, const char* version, const char* notice) = 0;
    virtual void ButtonOKClicked();
};

class TAppInfoView : public TDialogView
{
public:
    // The block "AppInfoView", 320 wide down to its rule; frame gives its
    // position.
    explicit TAppInfoView(BRect frame);
    ~TAppInfoView() override;

    void AttachedToWindow() override;
    void Draw(BRect updateRect) override;
    void LanguageChanged() override;

    void SetAppInfo(const char* name, const char* version, const char* notice);
    // Shows the kept texts again in the current language; B_ERROR when the
    // window cannot be locked.
    status_t SetAppInfo();

    const BBitmap* Icon() const { return fIcon; }

private:
    BBitmap* fIcon = nullptr;
    BBox* fSeparator = nullptr;
    BStringView* fNameView = nullptr;
    BStringView* fVersionView = nullptr;
    BStringView* fCrightView = nullptr;
    std::string fName;
    std::string fVersion;
    std::string fNotice;
};

class TSimpleAboutView : public TVELTRAAboutView
{
public:
    // A null info makes a new TAppInfoView.
    TSimpleAboutView(BRect frame, TAppInfoView* info);
    ~TSimpleAboutView() override;

    void MessageReceived(BMessage* message) override;
    void AttachedToWindow() override;
    void AllAttached() override;
    void LanguageChanged() override;
    void SetAppInfo(const char* name, const char* version, const char* notice) override;

    void SetViewLabel();
    BButton* ButtonOK() const { return fButtonOK; }
    TAppInfoView* InfoView() const { return fInfoView; }

private:
    BButton* fButtonOK = nullptr;
    TAppInfoView* fInfoView = nullptr;
};
