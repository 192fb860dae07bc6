// The shared preference items and their store: files in VELTRA/Shared,
// defaults for missing or damaged files, change notices from this and other
// applications, observers.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include <Message.h>
#include <Messenger.h>

#include "Recorder.h"
#include "TempSettings.h"
#include "toolkit/VELTRAIAPs.h"

namespace
{

using app_test::TempSettings;

// What matters is whether a notice's source equals the store's own signature: kOwn is the one
// make_store sets, kOther stands for another program.
constexpr char kOwn[] = "application/x-vnd.VELTRA-Morvalen";
constexpr char kOther[] = "application/x-vnd.VELTRA-Other";

// A store set up as the program sets up gIAPs.
std::unique_ptr<TInterAppPrefs> make_store()
{
    // The items are created here but neither kept nor deleted by the caller. The store is given
    // its signature before them, and IAPItemTest checks that the items then report it as their
    // own.
    auto store = std::make_unique<TInterAppPrefs>();
    store->SetAppSignatureRef(kOwn);
    store->AddItem(new TIAPItemAccKeyFormat);
    store->AddItem(new TIAPItemFlatToolBar);
    return store;
}

// A full notice has three parts: who changed the item, which item it is, and the value, held in a
// field named after the item itself. The tests below leave parts out or swap them to see what the
// store refuses.
BMessage format_notice(const char* source, const char* format)
{
    BMessage notice(kMsgIAPChanged);
    notice.AddString(kFieldIAPSrcApp, source);
    notice.AddString(kFieldIAPSrcItem, kIAPAccKeyFormat);
    notice.AddString(kIAPAccKeyFormat, format);
    return notice;
}

std::string format_of(const TInterAppPrefs& store)
{
    // The starting text makes a failed lookup visible. An empty string would not do, since it is a
    // valid format.
    std::string format = "<unset>";
    EXPECT_EQ(store.GetString(kIAPAccKeyFormat, &format), B_OK);
    return format;
}

bool flat_of(const TInterAppPrefs& store)
{
    bool flat = false;
    EXPECT_EQ(store.GetBool(kIAPFlatToolBar, &flat), B_OK);
    return flat;
}

// An item's file is named after the item with ".arc" added, and holds one flattened message.
BMessage stored_file(const TempSettings& settings, const char* item)
{
    return TempSettings::ReadMessage(settings.SharedFile(std::string(item) + ".arc"));
}

} // namespace

TEST(IAPStoreTest, WithoutFilesTheItemsTakeTheirDefaultsAndWriteNothing)
{
    TempSettings settings;
    auto store = make_store();
    // A format is a position byte followed by the text, so the default is the byte 2 and then
    // "(a)".
    EXPECT_EQ(format_of(*store), std::string("\x02(a)"));
    EXPECT_TRUE(flat_of(*store));
    // A lookup creates the shared folder but no file in it: defaults are only handed out, never
    // stored by being read.
    EXPECT_TRUE(TempSettings::Exists(settings.SharedFolder())) << "the first lookup makes it";
    EXPECT_FALSE(TempSettings::Exists(settings.SharedFile("AccKeyFormat2.arc")));
    EXPECT_FALSE(TempSettings::Exists(settings.SharedFile("FlatToolBar.arc")));
}

TEST(IAPStoreTest, StoredValuesAreLoadedAndSetValuesWritten)
{
    TempSettings settings;
    {
        // The inner block destroys this store before the next is made, so what the next one knows
        // can have come only from the files.
        auto store = make_store();
        // The literal is split after \x01 because "a" is a hexadecimal digit: written as one,
        // "\x01a" would be the single byte 0x1A. The same split is used wherever the text after
        // the position byte starts with "a".
        ASSERT_EQ(store->SetString(kIAPAccKeyFormat, "\x01"
                                                     "a) "),
                  B_OK);
        BMessage file = stored_file(settings, kIAPAccKeyFormat);
        EXPECT_EQ(file.what, 0u);
        EXPECT_STREQ(file.GetString(kIAPAccKeyFormat, "?"), "\x01"
                                                            "a) ");
        EXPECT_STREQ(file.GetString(kFieldIAPSrcApp, "?"), kOwn);

        // SetBool changes the value in memory only.
        ASSERT_EQ(store->SetBool(kIAPFlatToolBar, false), B_OK);
        EXPECT_FALSE(flat_of(*store));
        EXPECT_FALSE(TempSettings::Exists(settings.SharedFile("FlatToolBar.arc")));
    }
    auto again = make_store();
    EXPECT_EQ(format_of(*again), std::string("\x01"
                                             "a) "));
    // The false set above was never written, so a new store is back at the default, true.
    EXPECT_TRUE(flat_of(*again));

    // "(None)" is stored as the empty string, which is not the default.
    ASSERT_EQ(again->SetString(kIAPAccKeyFormat, ""), B_OK);
    // A third store is needed because the second would answer from memory; only a fresh one shows
    // that the empty string was written and is read back as a value and not as a missing one.
    auto third = make_store();
    EXPECT_EQ(format_of(*third), "");
}

TEST(IAPStoreTest, DamagedOrForeignFilesGiveTheDefaults)
{
    struct Case {
        const char* what;
        std::string format; // bytes of AccKeyFormat2.arc
        std::string flat;   // bytes of FlatToolBar.arc
    };
    // The bytes are copied by range into the string, as a flattened message may contain zero bytes
    // that would end a C string early.
    auto flattened = [](const BMessage& message) {
        std::vector<char> bytes(static_cast<size_t>(message.FlattenedSize()));
        message.Flatten(bytes.data(), static_cast<ssize_t>(bytes.size()));
        return std::string(bytes.begin(), bytes.end());
    };
    // The names are right but the types are not: a number where the format's text belongs, and a
    // text where the flag's bool belongs.
    BMessage wrongTypes(0);
    wrongTypes.AddInt32(kIAPAccKeyFormat, 7);
    wrongTypes.AddString(kIAPFlatToolBar, "false");
    BMessage foreign(0);
    foreign.AddString("SomethingElse", "\x01"
                                       "a) ");
    foreign.AddBool("Other", false);
    // This text starts directly with "a", which is not a position byte, so it must be refused
    // although its name and type are right.
    BMessage noPositionByte(0);
    noPositionByte.AddString(kIAPAccKeyFormat, "a) ");
    // A complete, acceptable file, from which the damaged ones are made by cutting it short or
    // adding to it.
    const std::string valid = flattened(format_notice(kOwn, "\x01"
                                                            "a) "));
    // The random bytes are given with their length: 2 + 7 + 2 = 11. The last case starts with the
    // valid message and adds 100 KB of spaces, so for the format it is the size of the file that
    // counts against it and not its beginning.
    const Case cases[] = {
        {"empty files", "", ""},
        {"random bytes", std::string("\x13\x37garbage\xff\xfe", 11), "not a message"},
        {"cut short", valid.substr(0, valid.size() / 2), valid.substr(0, 7)},
        {"fields of another type", flattened(wrongTypes), flattened(wrongTypes)},
        {"foreign files", flattened(foreign), flattened(foreign)},
        {"a format without its position byte", flattened(noPositionByte), ""},
        {"a format of a megabyte",
         flattened(format_notice(kOwn, std::string(1 << 20, 'x').c_str())), ""},
        {"a file over the size of any item's", valid + std::string(100 * 1024, ' '),
         std::string(100 * 1024, ' ')},
    };
    for (const Case& c : cases) {
        // Each case has its own settings folder, and its files are written before the store
        // exists, so nothing can be left in memory from the case before.
        TempSettings settings;
        TempSettings::Write(settings.SharedFile("AccKeyFormat2.arc"), c.format);
        TempSettings::Write(settings.SharedFile("FlatToolBar.arc"), c.flat);
        auto store = make_store();
        EXPECT_EQ(format_of(*store), std::string("\x02(a)")) << c.what;
        EXPECT_TRUE(flat_of(*store)) << c.what;
    }
}

TEST(IAPStoreTest, ANoticeChangesTheFormatButOnlyItsOwnApplicationWritesTheFile)
{
    TempSettings settings;
    auto store = make_store();
    app_test::RunningRecorder observer;
    store->AddObserver(BMessenger(observer.recorder));

    // The other application's value is taken into memory and passed on to observers, but not
    // written here. The same kind of notice from kOwn, further down, does write the file.
    ASSERT_EQ(store->SetValue(format_notice(kOther, "\x01"
                                                    "a - ")),
              B_OK);
    EXPECT_EQ(format_of(*store), std::string("\x01"
                                             "a - "));
    EXPECT_FALSE(TempSettings::Exists(settings.SharedFile("AccKeyFormat2.arc")))
        << "another application's notice is written by that application";

    ASSERT_EQ(store->SetValue(format_notice(kOwn, "\x01"
                                                  "a) ")),
              B_OK);
    EXPECT_EQ(format_of(*store), std::string("\x01"
                                             "a) "));
    EXPECT_STREQ(stored_file(settings, kIAPAccKeyFormat).GetString(kIAPAccKeyFormat, "?"), "\x01"
                                                                                           "a) ");

    // Notices reach the observer as messages, so the test waits until both have arrived. They come
    // in the order of the SetValue calls, and the first still names kOther as its source: the
    // store does not put its own signature in.
    const std::vector<BMessage> told = observer->WaitFor(2);
    ASSERT_EQ(told.size(), 2u);
    EXPECT_EQ(told[0].what, kMsgIAPChanged);
    EXPECT_STREQ(told[0].GetString(kFieldIAPSrcApp, "?"), kOther);
    EXPECT_STREQ(told[1].GetString(kIAPAccKeyFormat, "?"), "\x01"
                                                           "a) ");
}

TEST(IAPStoreTest, NoticesTheStoreCannotApplyChangeNothingAndTellNoOne)
{
    TempSettings settings;
    auto store = make_store();
    app_test::RunningRecorder observer;
    store->AddObserver(BMessenger(observer.recorder));

    // Each notice lacks one thing. The first does not name its item, the second names one the
    // store does not have, the third has no value, and the last has the flag's field as a text,
    // with no archived view to fall back on.
    BMessage noItem(kMsgIAPChanged);
    noItem.AddString(kFieldIAPSrcApp, kOwn);
    noItem.AddString(kIAPAccKeyFormat, "\x01"
                                       "a) ");
    BMessage unknownItem = format_notice(kOwn, "\x01"
                                               "a) ");
    unknownItem.ReplaceString(kFieldIAPSrcItem, "ToolBarColour");
    BMessage noValue(kMsgIAPChanged);
    noValue.AddString(kFieldIAPSrcApp, kOwn);
    noValue.AddString(kFieldIAPSrcItem, kIAPAccKeyFormat);
    BMessage flatWithoutValue(kMsgIAPChanged);
    flatWithoutValue.AddString(kFieldIAPSrcApp, kOwn);
    flatWithoutValue.AddString(kFieldIAPSrcItem, kIAPFlatToolBar);
    flatWithoutValue.AddString(kIAPFlatToolBar, "no");

    for (const BMessage* notice : {&noItem, &unknownItem, &noValue, &flatWithoutValue})
        EXPECT_EQ(store->SetValue(*notice), B_ERROR);
    EXPECT_EQ(format_of(*store), std::string("\x02(a)"));
    EXPECT_TRUE(flat_of(*store));
    // There is no number of messages to wait for when none is expected, so the settled list is
    // checked instead of using WaitFor.
    EXPECT_TRUE(observer->Settled().empty());
    EXPECT_FALSE(TempSettings::Exists(settings.SharedFile("AccKeyFormat2.arc")));
    EXPECT_FALSE(TempSettings::Exists(settings.SharedFile("FlatToolBar.arc")));
}

// An accelerator format is a short text: a longer one, from another
// application's notice or a caller, is refused as damaged and changes
// nothing; one at the bound is taken.
TEST(IAPStoreTest, OverLongFormatsAreRefused)
{
    TempSettings settings;
    auto store = make_store();
    app_test::RunningRecorder observer;
    store->AddObserver(BMessenger(observer.recorder));
    // The bound includes the position byte: one byte and kMaxAccKeyFormatLength - 1 dashes make
    // exactly the longest format allowed, and one more dash is too long.
    const std::string longest = "\x01" + std::string(kMaxAccKeyFormatLength - 1, '-');
    const std::string tooLong = longest + "-";
    const std::string megabyte = "\x01" + std::string(1 << 20, '-');

    EXPECT_EQ(store->SetValue(format_notice(kOther, tooLong.c_str())), B_ERROR);
    // The store's own signature gives no exemption, and neither does calling SetString directly:
    // the length is checked on each of the three ways in.
    EXPECT_EQ(store->SetValue(format_notice(kOwn, megabyte.c_str())), B_ERROR);
    EXPECT_EQ(store->SetString(kIAPAccKeyFormat, megabyte), B_ERROR);
    EXPECT_EQ(format_of(*store), std::string("\x02(a)"));
    EXPECT_FALSE(TempSettings::Exists(settings.SharedFile("AccKeyFormat2.arc")));
    EXPECT_TRUE(observer->Settled().empty());

    // The longest format is accepted on the same store, which shows that the refusals above left
    // it working and that its observer is still told.
    ASSERT_EQ(store->SetValue(format_notice(kOwn, longest.c_str())), B_OK);
    EXPECT_EQ(format_of(*store), longest);
    EXPECT_EQ(observer->WaitFor(1).size(), 1u);
}

TEST(IAPStoreTest, TheFlagComesFromItsValueOrFromTheArchivedCheckBoxAndIsWritten)
{
    struct Case {
        const char* what;
        BMessage notice;
        bool expected;
    };
    auto notice = [](const char* source) {
        BMessage m(kMsgIAPChanged);
        m.AddString(kFieldIAPSrcApp, source);
        m.AddString(kFieldIAPSrcItem, kIAPFlatToolBar);
        return m;
    };
    // Builds a notice without the flag's own field, holding an archived check box under "_views"
    // with its state in "_val". An archived view without "_val" counts as off and is accepted,
    // while a notice with neither a bool nor a view is an error, as the test of refused notices
    // shows.
    auto withView = [&](bool hasValue, int32 value) {
        BMessage m = notice("IAPView");
        BMessage checkBox;
        if (hasValue)
            checkBox.AddInt32("_val", value);
        m.AddMessage("_views", &checkBox);
        return m;
    };
    BMessage valueFalse = notice(kOther);
    valueFalse.AddBool(kIAPFlatToolBar, false);
    BMessage valueTrue = notice(kOwn);
    valueTrue.AddBool(kIAPFlatToolBar, true);
    const Case cases[] = {
        {"the value, from another application", valueFalse, false},
        {"the value", valueTrue, true},
        {"a check box at 0", withView(true, 0), false},
        {"a check box at 1", withView(true, 1), true},
        {"a check box without a value", withView(false, 0), false},
    };
    for (const Case& c : cases) {
        TempSettings settings;
        auto store = make_store();
        // The flag is first set to the opposite of what is expected, so a SetValue that did
        // nothing would be noticed. SetBool writes no file, so the file read below can come only
        // from SetValue.
        store->SetBool(kIAPFlatToolBar, !c.expected);
        ASSERT_EQ(store->SetValue(c.notice), B_OK) << c.what;
        EXPECT_EQ(flat_of(*store), c.expected) << c.what;
        BMessage file = stored_file(settings, kIAPFlatToolBar);
        // Also preset to the wrong value, so a failed FindBool cannot pass as a match. Unlike the
        // format, the flag is written even when the notice comes from kOther.
        bool storedFlat = !c.expected;
        EXPECT_EQ(file.FindBool(kIAPFlatToolBar, &storedFlat), B_OK)
            << c.what << ": every application that applies the flag writes it";
        EXPECT_EQ(storedFlat, c.expected) << c.what;
    }
}

TEST(IAPStoreTest, LookupsOfMissingItemsOrTypesFailAndLeaveTheOutputAlone)
{
    TempSettings settings;
    auto store = make_store();
    std::string text = "untouched";
    bool flag = false;
    EXPECT_EQ(store->GetString("NoSuchItem", &text), B_ERROR);
    // An item that exists but holds another type fails in the same way as one that does not exist,
    // and the caller's variable keeps its old value in both cases.
    EXPECT_EQ(store->GetString(kIAPFlatToolBar, &text), B_ERROR);
    EXPECT_EQ(text, "untouched");
    EXPECT_EQ(store->GetBool(kIAPAccKeyFormat, &flag), B_ERROR);
    EXPECT_EQ(store->GetBool(nullptr, &flag), B_ERROR);
    EXPECT_FALSE(flag);
    EXPECT_EQ(store->SetBool(kIAPAccKeyFormat, true), B_ERROR);
    EXPECT_EQ(store->SetString("NoSuchItem", "x"), B_ERROR);
    EXPECT_EQ(store->AddItem(nullptr), B_ERROR);
}

TEST(IAPStoreTest, ObserversAreToldInOrderAndOncePerAddition)
{
    TempSettings settings;
    auto store = make_store();
    app_test::RunningRecorder first, second;
    store->AddObserver(BMessenger(first.recorder));
    store->AddObserver(BMessenger(second.recorder));
    // The first recorder is added a second time on purpose. Additions are not merged, so one
    // change reaches it twice and the second recorder once.
    store->AddObserver(BMessenger(first.recorder));
    ASSERT_EQ(store->SetValue(format_notice(kOther, "")), B_OK);
    EXPECT_EQ(first->WaitFor(2).size(), 2u);
    EXPECT_EQ(second->WaitFor(1).size(), 1u);
    // WaitFor shows that enough messages came; the settled count shows that no more followed.
    EXPECT_EQ(first->Settled().size(), 2u);
    EXPECT_EQ(second->Settled().size(), 1u);
}

TEST(IAPItemTest, ValuesDescribeThemselvesAsChangeNotices)
{
    TempSettings settings;
    auto store = make_store();
    // Both items are given values that differ from their defaults, so that the current value and
    // the default can be told apart below.
    store->SetString(kIAPAccKeyFormat, "\x01"
                                       "a・");
    store->SetBool(kIAPFlatToolBar, false);
    for (const auto& [name, item] : store->Items()) {
        EXPECT_EQ(item->AppSignatureRef(), std::string(kOwn));
        for (bool useDefault : {false, true}) {
            // The message starts with an unrelated code to show that GetValue sets it to
            // kMsgIAPChanged itself.
            BMessage notice('xxxx');
            ASSERT_EQ(item->GetValue(&notice, useDefault), B_OK);
            EXPECT_EQ(notice.what, kMsgIAPChanged);
            EXPECT_STREQ(notice.GetString(kFieldIAPSrcApp, "?"), kOwn);
            EXPECT_STREQ(notice.GetString(kFieldIAPSrcItem, "?"), name.c_str());
            // For the flag the current value is false and the default true, so the expected result
            // equals useDefault. The fallback given to GetBool is the opposite, which makes a
            // missing field fail.
            if (name == kIAPAccKeyFormat)
                EXPECT_STREQ(notice.GetString(kIAPAccKeyFormat, "?"), useDefault ? "\x02(a)"
                                                                                 : "\x01"
                                                                                   "a・");
            else
                EXPECT_EQ(notice.GetBool(kIAPFlatToolBar, !useDefault), useDefault);
        }
    }

    // The base item holds nothing.
    TIAPItem base("Plain");
    BMessage message;
    std::string text;
    bool flag = false;
    BView* view = nullptr;
    EXPECT_EQ(base.GetValue(&message, false), B_ERROR);
    EXPECT_EQ(base.SetValue(message), B_ERROR);
    EXPECT_EQ(base.GetString(&text, false), B_ERROR);
    EXPECT_EQ(base.GetBool(&flag, false), B_ERROR);
    EXPECT_EQ(base.MakeConfigurationView(&view, false), B_ERROR);
    EXPECT_EQ(view, nullptr);
}
