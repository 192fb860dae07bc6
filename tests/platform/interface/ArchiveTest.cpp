// A view tree survives archiving and unarchiving through the class registry.
#include <gtest/gtest.h>

#include <memory>

#include <Archivable.h>
#include <Message.h>
#include <TextView.h>
#include <View.h>

namespace
{

// Compares two trees depth first, calling itself for each pair of children. The fatal assertions
// leave only the current call, so a null copy or a differing child count ends that subtree while
// its siblings are still compared.
void ExpectSameView(const BView* a, const BView* b)
{
    ASSERT_NE(b, nullptr);
    EXPECT_STREQ(a->Name(), b->Name());
    EXPECT_EQ(a->Frame(), b->Frame());
    EXPECT_EQ(a->ResizingMode(), b->ResizingMode());
    EXPECT_EQ(a->Flags(), b->Flags());
    EXPECT_EQ(a->ViewColor(), b->ViewColor());
    // The counts must match before the loop, since the same index is then used on both views.
    ASSERT_EQ(a->CountChildren(), b->CountChildren());
    for (int32 i = 0; i < a->CountChildren(); i++) {
        SCOPED_TRACE(a->ChildAt(i)->Name());
        EXPECT_EQ(b->ChildAt(i)->Parent(), b);
        ExpectSameView(a->ChildAt(i), b->ChildAt(i));
    }
}

TEST(ArchiveTest, AViewTreeSurvivesArchiveAndUnarchive)
{
    // Lives on the stack, while the children below come from new: a view deletes the children
    // still attached to it.
    BView root(BRect(0, 0, 299, 199), "PrefsView", B_FOLLOW_ALL_SIDES,
               B_WILL_DRAW | B_FRAME_EVENTS);
    root.SetViewColor(216, 216, 216);
    auto* box = new BView(BRect(10, 10, 150, 90), "Box", B_FOLLOW_LEFT | B_FOLLOW_TOP,
                          B_WILL_DRAW | B_NAVIGABLE_JUMP);
    box->SetViewColor(B_TRANSPARENT_COLOR);
    box->AddChild(new BView(BRect(5, 5, 50, 20), "Inner", B_FOLLOW_NONE, 0));
    root.AddChild(box);
    auto* text = new BTextView(BRect(10, 100, 289, 189), "Comment", BRect(0, 0, 279, 89),
                               B_FOLLOW_LEFT_RIGHT | B_FOLLOW_BOTTOM, B_WILL_DRAW | B_NAVIGABLE);
    text->SetText("日本語 text");
    root.AddChild(text);

    BMessage archive;
    ASSERT_EQ(root.Archive(&archive, true), B_OK);
    const char* cls = nullptr;
    ASSERT_EQ(archive.FindString("class", &cls), B_OK);
    EXPECT_STREQ(cls, "BView");
    EXPECT_TRUE(archive.HasMessage("_views"));

    // Through a flattened copy, as layouts are stored.
    std::vector<char> flat(archive.FlattenedSize());
    ASSERT_EQ(archive.Flatten(flat.data(), static_cast<ssize_t>(flat.size())), B_OK);
    BMessage stored;
    ASSERT_EQ(stored.Unflatten(flat.data(), static_cast<ssize_t>(flat.size())), B_OK);

    // instantiate_object() hands over a new object, which the unique_ptr deletes; copy points into
    // it and must not outlive it.
    std::unique_ptr<BArchivable> object(instantiate_object(&stored));
    auto* copy = dynamic_cast<BView*>(object.get());
    ASSERT_NE(copy, nullptr);
    ExpectSameView(&root, copy);
    // ExpectSameView() looks at BView properties alone, so this cast is what shows that the child
    // came back as a BTextView, with its text and text rectangle.
    auto* textCopy = dynamic_cast<BTextView*>(copy->FindView("Comment"));
    ASSERT_NE(textCopy, nullptr);
    EXPECT_STREQ(textCopy->Text(), "日本語 text");
    EXPECT_EQ(textCopy->TextRect(), BRect(0, 0, 279, 89));
    // Inner sits below Box, so the search has to go down two levels.
    EXPECT_NE(copy->FindView("Inner"), nullptr);
}

TEST(ArchiveTest, AShallowArchiveLeavesTheChildrenOut)
{
    BView root(BRect(0, 0, 9, 9), "root", B_FOLLOW_NONE, 0);
    root.AddChild(new BView(BRect(0, 0, 1, 1), "child", B_FOLLOW_NONE, 0));
    BMessage archive;
    ASSERT_EQ(root.Archive(&archive, false), B_OK);
    EXPECT_FALSE(archive.HasMessage("_views"));
    std::unique_ptr<BArchivable> object(instantiate_object(&archive));
    auto* copy = dynamic_cast<BView*>(object.get());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->CountChildren(), 0);
}

TEST(ArchiveTest, UnknownClassesAndForeignChildrenAreLeftOut)
{
    BMessage unknown;
    unknown.AddString("class", "NoSuchView");
    EXPECT_EQ(instantiate_object(&unknown), nullptr);

    BMessage archive;
    BView root(BRect(0, 0, 9, 9), "root", B_FOLLOW_NONE, 0);
    ASSERT_EQ(root.Archive(&archive, true), B_OK);
    // The root has no children of its own, so this is the sole entry in "_views". Its class cannot
    // be instantiated, and the root must still come back, with no child in its place.
    archive.AddMessage("_views", &unknown);
    std::unique_ptr<BArchivable> object(instantiate_object(&archive));
    auto* copy = dynamic_cast<BView*>(object.get());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->CountChildren(), 0);
}

} // namespace
