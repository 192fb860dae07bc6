// TPropertyView: the image-information dialog's view. It shows the file
// name, folder, format, pixel size and memory of one image, copied when the
// view is made: the image itself is never looked at again, so the dialog
// stays valid when the viewer moves on or deletes it.
//
// The view tree comes from the layout "PropertyViewRsrc"; the labels are set
// in the user's language and again when the language changes.
#pragma once

#include <string>

#include <Rect.h>
#include <String.h>

#include "toolkit/GUIBase.h"

class BButton;
class BStringView;
class TImage;

class TPropertyView : public TDialogView
{
public:
    // Takes the image's properties; image may be null (nothing to show).
    TPropertyView(BMessage* archive, const TImage* image);
    ~TPropertyView() override;

    void MessageReceived(BMessage* message) override;
    void AttachedToWindow() override;
    void AllAttached() override;
    void LanguageChanged() override;

    // The image's full path.
    std::string FileName() const { return fFileName; }

    // x with two decimals, thousands separated by commas, then without
    // trailing zeros (and without a bare decimal point).
    static BString FormatNum(double x);

    void GetChildPointer();
    void GetImageProperties(const TImage* image);
    void SetViewLabels();
    void UpdateImageCompos();
    // Closes the dialog.
    void ButtonOKClicked();

private:
    double fMemory = 0;
    std::string fFileName;
    std::string fKind;
    BButton* fButtonOK = nullptr;
    BRect fBounds = BRect(0, 0, -1, -1);
    BStringView* fStrViewFileNameLabel = nullptr;
    BStringView* fStrViewFileNameValue = nullptr;
    BStringView* fStrViewFolderNameLabel = nullptr;
    BStringView* fStrViewFolderNameValue = nullptr;
    BStringView* fStrViewKindLabel = nullptr;
    BStringView* fStrViewKindValue = nullptr;
    BStringView* fStrViewSizeLabel = nullptr;
    BStringView* fStrViewSizeValue = nullptr;
    BStringView* fStrViewMemoryLabel = nullptr;
    BStringView* fStrViewMemoryValue = nullptr;
};

// The memory text of the dialog for a bitmap of that many bytes.
BString format_memory(double bytes);
