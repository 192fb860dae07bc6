// The form controls survive archiving and unarchiving, through a flattened
// copy as dialog layouts are stored, with every setting a layout gives them.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include <Archivable.h>
#include <Box.h>
#include <CheckBox.h>
#include <ColorControl.h>
#include <MenuField.h>
#include <MenuItem.h>
#include <Message.h>
#include <PopUpMenu.h>
#include <RadioButton.h>
#include <Slider.h>
#include <TabView.h>
#include <TextControl.h>
#include <View.h>

namespace
{

// The tests set up form controls, pass them through RoundTrip and compare the copies that come
// back. RoundTrip archives deeply, so child views go along, flattens the message to bytes, reads
// those into a second message and has instantiate_object build the object from that. Its checks
// are EXPECT, since ASSERT cannot be used in a function that returns a value. As then narrows the
// result to the class under test, while the unique_ptr in the test keeps ownership. The last test
// archives by hand instead, to slip in an extra child.
std::unique_ptr<BArchivable> RoundTrip(const BArchivable& object)
{
    BMessage archive;
    EXPECT_EQ(object.Archive(&archive, true), B_OK);
    std::vector<char> flat(archive.FlattenedSize());
    EXPECT_EQ(archive.Flatten(flat.data(), static_cast<ssize_t>(flat.size())), B_OK);
    BMessage stored;
    EXPECT_EQ(stored.Unflatten(flat.data(), static_cast<ssize_t>(flat.size())), B_OK);
    return std::unique_ptr<BArchivable>(instantiate_object(&stored));
}

// Gives null both when nothing was instantiated and when the object is of another class, so one
// ASSERT_NE in the test covers both. The pointer is borrowed and is good only as long as the
// unique_ptr lives.
template <typename T> T* As(const std::unique_ptr<BArchivable>& object)
{
    return dynamic_cast<T*>(object.get());
}

// A lost message reads as 0, which none of the four-character codes compared here equals, so the
// check reports a mismatch and null is not dereferenced.
uint32 What(const BMessage* message)
{
    return message != nullptr ? message->what : 0;
}

TEST(FormArchive, CheckBoxAndRadioButtonKeepLabelValueMessageAndState)
{
    BCheckBox box(BRect(10, 10, 31, 26), "CBoxEnableComment", "Enable", new BMessage('cecm'));
    box.SetValue(B_CONTROL_ON);
    box.SetEnabled(false);
    auto copy = RoundTrip(box);
    auto* checkBox = As<BCheckBox>(copy);
    ASSERT_NE(checkBox, nullptr);
    EXPECT_STREQ(checkBox->Name(), "CBoxEnableComment");
    EXPECT_EQ(checkBox->Frame(), BRect(10, 10, 31, 26));
    EXPECT_EQ(checkBox->Flags(), static_cast<uint32>(B_WILL_DRAW | B_NAVIGABLE));
    EXPECT_STREQ(checkBox->Label(), "Enable");
    EXPECT_EQ(checkBox->Value(), B_CONTROL_ON);
    EXPECT_FALSE(checkBox->IsEnabled());
    EXPECT_EQ(What(checkBox->Message()), static_cast<uint32>('cecm'));

    BRadioButton radio(BRect(100, 20, 121, 35), "RButtonCommentAlignBottom", "",
                       new BMessage('rcab'));
    auto radioCopy = RoundTrip(radio);
    auto* button = As<BRadioButton>(radioCopy);
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->Frame(), BRect(100, 20, 121, 35));
    EXPECT_EQ(button->Value(), B_CONTROL_OFF);
    EXPECT_EQ(What(button->Message()), static_cast<uint32>('rcab'));
}

TEST(FormArchive, TextControlKeepsTextDividerAlignmentAndBothMessages)
{
    // The text mixes three-byte characters with ASCII, 12 bytes for 6 characters, so a length
    // counted in characters on the way would cut it short.
    BTextControl field(BRect(10, 105, 210, 122), "TxtCtrlCommentMargin", "", "日本語 12", nullptr);
    field.SetDivider(3);
    field.SetModificationMessage(new BMessage('tcmc'));
    field.SetMessage(new BMessage('tinv'));
    field.SetAlignment(B_ALIGN_RIGHT, B_ALIGN_CENTER);
    auto copy = RoundTrip(field);
    auto* text = As<BTextControl>(copy);
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->Frame(), BRect(10, 105, 210, 122));
    EXPECT_STREQ(text->Text(), "日本語 12");
    EXPECT_EQ(text->Divider(), 3);
    EXPECT_EQ(What(text->ModificationMessage()), static_cast<uint32>('tcmc'));
    EXPECT_EQ(What(text->Message()), static_cast<uint32>('tinv'));
    alignment label = B_ALIGN_LEFT, inner = B_ALIGN_LEFT;
    text->GetAlignment(&label, &inner);
    EXPECT_EQ(label, B_ALIGN_RIGHT);
    EXPECT_EQ(inner, B_ALIGN_CENTER);
}

TEST(FormArchive, SliderKeepsRangeStepHashMarksLimitLabelsAndThumb)
{
    BSlider slider(BRect(10, 120, 420, 166), "SliderColAlpha", "", new BMessage('scac'), 0, 255,
                   B_BLOCK_THUMB);
    slider.SetKeyIncrementValue(1);
    slider.SetHashMarkCount(17);
    slider.SetHashMarks(B_HASH_MARKS_BOTH);
    slider.SetLimitLabels("0", "255");
    slider.SetModificationMessage(new BMessage('smod'));
    slider.SetValue(128);
    auto copy = RoundTrip(slider);
    auto* s = As<BSlider>(copy);
    ASSERT_NE(s, nullptr);
    // -1 is outside the slider's 0 to 255, so limits that were not filled in cannot pass for real
    // ones.
    int32 minimum = -1, maximum = -1;
    s->GetLimits(&minimum, &maximum);
    EXPECT_EQ(minimum, 0);
    EXPECT_EQ(maximum, 255);
    EXPECT_EQ(s->Value(), 128);
    EXPECT_EQ(s->KeyIncrementValue(), 1);
    EXPECT_EQ(s->HashMarkCount(), 17);
    EXPECT_EQ(s->HashMarks(), B_HASH_MARKS_BOTH);
    EXPECT_EQ(s->Style(), B_BLOCK_THUMB);
    EXPECT_EQ(s->Orientation(), B_HORIZONTAL);
    EXPECT_STREQ(s->MinLimitLabel(), "0");
    EXPECT_STREQ(s->MaxLimitLabel(), "255");
    EXPECT_EQ(What(s->Message()), static_cast<uint32>('scac'));
    EXPECT_EQ(What(s->ModificationMessage()), static_cast<uint32>('smod'));
}

TEST(FormArchive, ColorControlKeepsLayoutCellSizeAndColourAndMakesItsFieldsOnce)
{
    BColorControl control(BPoint(90, 40), B_CELLS_32x8, 8, "ColCtrlCol", new BMessage('cclc'));
    EXPECT_EQ(control.Frame(), BRect(90, 40, 420, 105)); // as the preferences layout has it
    control.SetValue(rgb_color{12, 34, 56, 255});
    auto copy = RoundTrip(control);
    auto* c = As<BColorControl>(copy);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->Layout(), B_CELLS_32x8);
    EXPECT_EQ(c->CellSize(), 8);
    EXPECT_EQ(c->ValueAsColor(), (rgb_color{12, 34, 56, 255}));
    EXPECT_EQ(What(c->Message()), static_cast<uint32>('cclc'));
    // Red, green and blue have one text field each. A copy that made its own fields and also took
    // over archived ones would have more than three.
    ASSERT_EQ(c->CountChildren(), 3);
    auto* green = dynamic_cast<BTextControl*>(c->FindView("_green"));
    ASSERT_NE(green, nullptr);
    EXPECT_STREQ(green->Text(), "34");
}

TEST(FormArchive, TabViewKeepsItsTabsTheirViewsTheSelectionAndTheTabHeight)
{
    BTabView tabs(BRect(0, 5, 430, 295), "TabViewPref");
    // 19.9873046875 is 19 + 1011/1024, which a float holds exactly, so the height suffers no
    // rounding before it is archived.
    tabs.SetTabHeight(19.9873046875f);
    const char* names[3] = {"Comment", "Colors", "Etc."};
    for (const char* name : names) {
        auto* page = new BView(BRect(0, 0, 430, 270), name, B_FOLLOW_ALL_SIDES, B_WILL_DRAW);
        page->AddChild(new BCheckBox(BRect(10, 10, 31, 26), (std::string("CBox") + name).c_str(),
                                     "", new BMessage('cbox')));
        // No label is given, so the tab takes it from the page's name; that is why the labels are
        // compared with names further down.
        tabs.AddTab(page);
    }
    // Tab 0 is the one selected without any call, so choosing 1 tells a restored selection from a
    // default one.
    tabs.Select(1);
    auto copy = RoundTrip(tabs);
    auto* t = As<BTabView>(copy);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->Frame(), BRect(0, 5, 430, 295));
    EXPECT_FLOAT_EQ(t->TabHeight(), 19.9873046875f);
    ASSERT_EQ(t->CountTabs(), 3);
    EXPECT_EQ(t->Selection(), 1);
    // The tab view's own bounds are 430 by 290. The container lies one in from the left, right and
    // bottom (1, 429, 289) and starts at 22, below the row of tabs.
    EXPECT_EQ(t->ContainerView()->Frame(), BRect(1, 22, 429, 289));
    EXPECT_EQ(t->ContainerView()->ResizingMode(), static_cast<uint32>(B_FOLLOW_ALL_SIDES));
    for (int32 i = 0; i < 3; i++) {
        SCOPED_TRACE(names[i]);
        EXPECT_STREQ(t->TabAt(i)->Label(), names[i]);
        ASSERT_NE(t->TabAt(i)->View(), nullptr);
        // The page keeps its archived 430 by 270 although the container is only 428 by 267, so
        // unarchiving must not resize it to fit.
        EXPECT_EQ(t->TabAt(i)->View()->Frame(), BRect(0, 0, 430, 270));
        EXPECT_NE(t->TabAt(i)->View()->FindView((std::string("CBox") + names[i]).c_str()), nullptr);
    }
    // Only the selected tab's view is in the tree.
    EXPECT_EQ(t->FindView("CBoxComment"), nullptr);
    EXPECT_NE(t->FindView("CBoxColors"), nullptr);
    EXPECT_EQ(t->TabAt(1)->View()->Parent(), t->ContainerView());
}

TEST(FormArchive, MenuFieldKeepsLabelDividerAndStateAndComesBackWithAnEmptyPopUp)
{
    // The item is there to be lost: the copy comes back with a menu but no items in it, so whoever
    // loads such a layout has to add the items again.
    auto* menu = new BPopUpMenu("Select...");
    menu->AddItem(new BMenuItem("One", new BMessage('one ')));
    BMenuField field(BRect(10, 10, 215, 35), "MFieldColTarget", "Target: ", menu, true);
    field.SetDivider(55);
    field.SetEnabled(false);
    EXPECT_STREQ(field.MenuItem()->Label(), "Select...");
    auto copy = RoundTrip(field);
    auto* f = As<BMenuField>(copy);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->Frame(), BRect(10, 10, 215, 35));
    EXPECT_STREQ(f->Label(), "Target: ");
    EXPECT_EQ(f->Divider(), 55);
    EXPECT_FALSE(f->IsEnabled());
    EXPECT_TRUE(f->IsFixedSize());
    ASSERT_NE(f->Menu(), nullptr);
    EXPECT_EQ(f->Menu()->CountItems(), 0);
}

TEST(FormArchive, ArchivedRadioButtonsInABoxStillExcludeEachOther)
{
    BView root(BRect(0, 0, 210, 90), "root", B_FOLLOW_NONE, B_WILL_DRAW);
    auto* box = new BBox(BRect(10, 40, 210, 90), "BoxCommentAlign");
    box->AddChild(new BRadioButton(BRect(10, 20, 31, 35), "Top", "", new BMessage('rcat')));
    box->AddChild(new BRadioButton(BRect(100, 20, 121, 35), "Bottom", "", new BMessage('rcab')));
    root.AddChild(box);
    auto copy = RoundTrip(root);
    auto* r = As<BView>(copy);
    ASSERT_NE(r, nullptr);
    auto* top = dynamic_cast<BRadioButton*>(r->FindView("Top"));
    auto* bottom = dynamic_cast<BRadioButton*>(r->FindView("Bottom"));
    ASSERT_NE(top, nullptr);
    ASSERT_NE(bottom, nullptr);
    // Both calls ask for on, so only the exclusion among siblings can leave the first button off
    // at the end.
    top->SetValue(B_CONTROL_ON);
    bottom->SetValue(B_CONTROL_ON);
    EXPECT_EQ(top->Value(), B_CONTROL_OFF);
    EXPECT_EQ(bottom->Value(), B_CONTROL_ON);
}

TEST(FormArchive, ChildrenThatAnArchiveBringsAlongDoNotDoubleTheControlsOwnViews)
{
    // Archives written by another tool may carry the controls' children.
    BColorControl control(BPoint(0, 0), B_CELLS_32x8, 8, "colour");
    BTabView tabs(BRect(0, 0, 200, 100), "tabs");
    tabs.AddTab(new BView(BRect(0, 0, 200, 80), "page", B_FOLLOW_ALL, B_WILL_DRAW));
    for (BView* view : {static_cast<BView*>(&control), static_cast<BView*>(&tabs)}) {
        SCOPED_TRACE(view->Name());
        BMessage archive;
        ASSERT_EQ(view->Archive(&archive, true), B_OK);
        BTextControl stray(BRect(0, 0, 60, 19), "_red", "R", "0", nullptr);
        BMessage child;
        ASSERT_EQ(stray.Archive(&child, true), B_OK);
        // Children of an archived view sit under "_views", so the stray is offered to the copy as
        // one of them. Its name, _red, is that of one of the colour control's own fields.
        archive.AddMessage("_views", &child);
        std::unique_ptr<BArchivable> object(instantiate_object(&archive));
        auto* copy = dynamic_cast<BView*>(object.get());
        ASSERT_NE(copy, nullptr);
        // The original is the measure: for the colour control that is its three fields, so a copy
        // that also accepted the stray would have more.
        EXPECT_EQ(copy->CountChildren(), view->CountChildren());
    }
}

} // namespace
