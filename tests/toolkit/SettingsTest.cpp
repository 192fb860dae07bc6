// The settings folder rule and the record container.
#include "toolkit/Archivable.h"
#include "toolkit/VELTRAUtils.h"

#include <sys/stat.h>

#include <cstring>
#include <functional>
#include <string>

#include <DataIO.h>
#include <Entry.h>
#include <GraphicsDefs.h>
#include <Message.h>
#include <Path.h>
#include <Rect.h>
#include <TypeConstants.h>

#include "SettingsFixture.h"
#include "tests/support/FileSizeLimit.h"

namespace
{

// A record with a field of every kind the readers serve.
class TSample : public TArchivable
{
public:
    status_t Archive(BMessage* archive) override
    {
        if (fFailArchive)
            return B_ERROR;
        status_t s = TArchivable::Archive(archive);
        // Keeps the first failure. Each add still runs, because its call is evaluated as the
        // argument, but once s holds an error the later results are dropped.
        auto add = [&s](status_t r) { s = s == B_OK ? r : s; };
        add(archive->AddString("str", fString));
        add(archive->AddBool("bool", fBool));
        add(archive->AddInt32("i32", fInt32));
        add(archive->AddInt64("i64", fInt64));
        add(archive->AddFloat("flt", fFloat));
        add(archive->AddDouble("dbl", fDouble));
        add(archive->AddRect("rect", fRect));
        add(AddRGBColor(archive, "col", fColor));
        add(archive->AddData("blob", 'BLOB', fBlob.data(), fBlob.size()));
        return s;
    }
    status_t Unarchive(const BMessage& archive) override
    {
        status_t s = TArchivable::Unarchive(archive);
        // Same rule as in Archive, and here it matters that reading goes on after a failure: with
        // a mistyped "bool" and a good "i32" of 99, fInt32 still becomes 99 while the returned
        // status is the error from "bool".
        auto take = [&s](status_t r) { s = s == B_OK ? r : s; };
        take(FindString(archive, "str", &fString));
        take(FindBool(archive, "bool", &fBool));
        take(FindInt32(archive, "i32", &fInt32));
        take(FindInt64(archive, "i64", &fInt64));
        take(FindFloat(archive, "flt", &fFloat));
        take(FindDouble(archive, "dbl", &fDouble));
        take(FindRect(archive, "rect", &fRect));
        take(FindRGBColor(archive, "col", &fColor));
        const void* data;
        ssize_t size;
        status_t blob = FindData(archive, "blob", 'BLOB', &data, &size);
        // data and size have no initial value, so they are used only after a successful lookup;
        // otherwise fBlob keeps what it had.
        if (blob == B_OK)
            fBlob.assign(static_cast<const char*>(data), size);
        take(blob);
        return s;
    }

    // Compares the archived fields and leaves out fFailArchive. Floating point values are compared
    // exactly, since storing and reading them back should not change a bit.
    bool operator==(const TSample& o) const
    {
        return fString == o.fString && fBool == o.fBool && fInt32 == o.fInt32 &&
               fInt64 == o.fInt64 && fFloat == o.fFloat && fDouble == o.fDouble &&
               fRect == o.fRect && fColor == o.fColor && fBlob == o.fBlob;
    }

    std::string fString = "default";
    bool fBool = false;
    int32 fInt32 = 1;
    int64 fInt64 = 2;
    float fFloat = 3.5f;
    double fDouble = 4.25;
    BRect fRect{1, 2, 3, 4};
    rgb_color fColor{1, 2, 3, 4};
    std::string fBlob = "blob";
    // Makes Archive() return before it adds a field, to stand for a record that cannot be
    // archived. It is neither stored nor compared.
    bool fFailArchive = false;

    // The readers, reachable from the tests.
    using TArchivable::FindBool;
    using TArchivable::FindData;
    using TArchivable::FindDouble;
    using TArchivable::FindFloat;
    using TArchivable::FindInt32;
    using TArchivable::FindInt64;
    using TArchivable::FindMessage;
    using TArchivable::FindRect;
    using TArchivable::FindRef;
    using TArchivable::FindRGBColor;
    using TArchivable::FindString;
};

// Each archived field differs from its default here. A field that Archive() or Unarchive() forgot
// would come back as the default and make the comparison fail, so a new field needs a changed
// value here too.
TSample changed()
{
    TSample s;
    s.fString = "changed, with UTF-8: \xe6\x97\xa5\xe6\x9c\xac";
    s.fBool = true;
    s.fInt32 = -7;
    // Needs more than 32 bits: cut down to an int32 it would become 0.
    s.fInt64 = 1LL << 40;
    s.fFloat = -0.125f;
    // Far beyond the range of a float, so a detour through one would not bring it back.
    s.fDouble = 1e300;
    s.fRect = BRect(10.5f, 20, 300, 400.25f);
    s.fColor = {250, 128, 0, 127};
    // The explicit length keeps all three bytes; taken as a C string, the text would end at its
    // leading zero and be empty.
    s.fBlob = std::string("\0\1\2", 3);
    return s;
}

class SettingsTest : public SettingsFixture
{
protected:
    // Uses EXPECT because ASSERT returns without a value and cannot stand in a function that
    // returns one. After a failure the test goes on with the entry as it is.
    BEntry Entry(const char* leaf)
    {
        BEntry entry;
        EXPECT_EQ(get_settings_entry("Morvalen", leaf, &entry), B_OK);
        return entry;
    }
};

TEST_F(SettingsTest, FirstRunMakesTheMakerAndApplicationFolders)
{
    // Shows that the folders found below were made by get_settings_entry() and not by the fixture.
    ASSERT_FALSE(Exists(fConfig));
    BEntry entry;
    ASSERT_EQ(get_settings_entry("Morvalen", "Morvalen_Prefs.arc", &entry), B_OK);
    EXPECT_TRUE(std::filesystem::is_directory(AppFolder()));
    // The folders are made, but the file itself is not: the entry only names the place where it
    // would be.
    EXPECT_FALSE(entry.Exists());
    BPath path;
    ASSERT_EQ(entry.GetPath(&path), B_OK);
    EXPECT_EQ(std::string(path.Path()), AppFile("Morvalen_Prefs.arc"));

    ASSERT_EQ(get_settings_entry("Shared", "AccKeyFormat2.arc", &entry), B_OK);
    EXPECT_TRUE(std::filesystem::is_directory(fConfig + "/VELTRA/Shared"));
}

// An entry that had followed the link would name elsewhere.arc, a plain file, and IsSymLink()
// would be false.
TEST_F(SettingsTest, TheEntryIsTheLinkNotItsTarget)
{
    WriteFile(fBase + "/elsewhere.arc", "x");
    std::filesystem::create_directories(AppFolder());
    std::filesystem::create_symlink(fBase + "/elsewhere.arc", AppFile("linked.arc"));
    BEntry entry = Entry("linked.arc");
    EXPECT_TRUE(entry.IsSymLink());
}

TEST_F(SettingsTest, AnUnusableSettingsFolderLeavesTheEntryAlone)
{
    WriteFile(fBase + "/plain-file", "");
    // A folder cannot be made below a plain file, whoever runs the test, root included. This
    // overrides the fixture's value directly; TearDown still restores the one saved before SetUp
    // changed it.
    setenv("XDG_CONFIG_HOME", (fBase + "/plain-file/config").c_str(), 1);
    // Set to a known path beforehand, so that a failed call that changed or cleared the entry
    // would show.
    BEntry entry((fBase + "/plain-file").c_str());
    EXPECT_EQ(get_settings_entry("Morvalen", "x.arc", &entry), B_ERROR);
    EXPECT_STREQ(entry.PathName(), (fBase + "/plain-file").c_str());
}

TEST_F(SettingsTest, RoundTripKeepsEveryField)
{
    TSample saved = changed();
    BEntry entry = Entry("sample.arc");
    ASSERT_EQ(saved.Save(entry), B_OK);
    // Starts from the defaults, so equality with the changed record means that each field came
    // from the file.
    TSample loaded;
    ASSERT_EQ(loaded.Load(entry), B_OK);
    EXPECT_TRUE(loaded == saved);
}

TEST_F(SettingsTest, SavingWhatTheFileHoldsLeavesTheFileAsItIs)
{
    BEntry entry = Entry("sample.arc");
    const std::string path = AppFile("sample.arc");
    // The inode number tells whether the file was replaced. Two files that exist side by side have
    // different numbers, so a new file moved over the old one shows as a change. 0 stands for a
    // file that cannot be examined.
    auto inode = [&] {
        struct stat st = {};
        return stat(path.c_str(), &st) == 0 ? st.st_ino : ino_t(0);
    };
    TSample first = changed();
    ASSERT_EQ(first.Save(entry), B_OK);
    const ino_t written = inode();
    // Without this, two failed lookups would both give 0 and the comparison below would pass for a
    // file that is not there.
    ASSERT_NE(written, ino_t(0));
    // The same record again: the file is not replaced.
    EXPECT_EQ(TSample(first).Save(entry), B_OK);
    EXPECT_EQ(inode(), written);

    // Another record of the same size, a record of another size, and the
    // same record over a file changed meanwhile are written.
    TSample other = first;
    // Flips the lowest bit, turning -7 into -8: the bytes differ while the length stays the same,
    // so comparing sizes alone would miss the change.
    other.fInt32 ^= 1;
    struct Case {
        const char* what;
        std::function<void()> before;
        TSample record;
    } cases[] = {
        {"same size, other bytes", [] {}, other},
        {"other size", [] {}, TSample()},
        {"file changed meanwhile", [&] { WriteFile(path, "not a message"); }, TSample()},
    };
    // The order of the cases matters, as each starts from the file the one before left. The second
    // leaves a default record, and the third saves that same record again, so only the foreign
    // content written in between gives Save() something to do.
    for (Case& c : cases) {
        c.before();
        // Taken after the case's own change to the file, so a difference afterwards is due to
        // Save() alone.
        const ino_t before = inode();
        EXPECT_EQ(c.record.Save(entry), B_OK) << c.what;
        EXPECT_NE(inode(), before) << c.what;
        TSample loaded;
        EXPECT_EQ(loaded.Load(entry), B_OK) << c.what;
        EXPECT_TRUE(loaded == c.record) << c.what;
    }
}

TEST_F(SettingsTest, UnreadableFilesLeaveEveryDefault)
{
    // Built from changed values, so that a cut file which was applied in part would leave a record
    // that differs from the defaults.
    TSample reference = changed();
    BMessage message(0);
    reference.Archive(&message);
    ssize_t size = message.FlattenedSize();
    std::string flat(size, '\0');
    ASSERT_EQ(message.Flatten(flat.data(), size), B_OK);

    // The first three contents are not flattened messages at all; the last three are beginnings of
    // a valid one, cut in the middle, after 20 bytes and just before the last byte. The binary
    // case states its length of 16 because it contains zero bytes.
    struct Case {
        const char* what;
        std::string content;
    } cases[] = {
        {"zero-length", ""},
        {"foreign text", "[Settings]\nfont=Swis721 BT\n"},
        {"foreign binary", std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16)},
        {"truncated", flat.substr(0, flat.size() / 2)},
        {"header only", flat.substr(0, 20)},
        {"one byte short", flat.substr(0, flat.size() - 1)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WriteFile(AppFile("sample.arc"), c.content);
        TSample record;
        EXPECT_EQ(record.Load(Entry("sample.arc")), B_ERROR);
        EXPECT_TRUE(record == TSample());
    }
    std::filesystem::remove(AppFile("sample.arc"));
    TSample record;
    EXPECT_EQ(record.Load(Entry("sample.arc")), B_ERROR); // no file yet
    EXPECT_TRUE(record == TSample());
}

TEST_F(SettingsTest, PresentFieldsApplyAndTheOthersKeepTheirValues)
{
    BMessage message(0);
    message.AddString("str", "from file");
    message.AddInt32("bool", 1); // mistyped: ignored
    message.AddInt32("i32", 99);
    BMallocIO flat;
    ASSERT_EQ(message.Flatten(&flat), B_OK);
    WriteFile(AppFile("sample.arc"),
              std::string(static_cast<const char*>(flat.Buffer()), flat.BufferLength()));

    TSample record;
    EXPECT_EQ(record.Load(Entry("sample.arc")), B_ERROR); // some lookups failed
    // The defaults with the two good fields applied; fBool stays false although the file holds a 1
    // under its name. B_ERROR from Load() therefore does not mean that the record is unchanged.
    TSample expected;
    expected.fString = "from file";
    expected.fInt32 = 99;
    EXPECT_TRUE(record == expected);
}

TEST_F(SettingsTest, ReadersLeaveTheDestinationOnAFailedLookup)
{
    BMessage m(0);
    m.AddInt32("int", 5); // every reader but FindInt32 meets the wrong type here
    std::string s = "keep";
    const char* p = "keep";
    bool b = true;
    int32 i32 = 7;
    int64 i64 = 8;
    float f = 9;
    double d = 10;
    BRect r(1, 1, 2, 2);
    entry_ref ref(1, 2, "/keep", "keep");
    BMessage sub('keep');
    // The address serves only as a mark to compare with at the end; nothing is read through it.
    const void* data = &s;
    ssize_t size = 42;
    rgb_color c{9, 9, 9, 9};
    // The two ways a lookup fails: "int" exists but holds another type, and "missing" does not
    // exist. Each destination holds a recognisable value beforehand, checked after both rounds.
    for (const char* name : {"int", "missing"}) {
        SCOPED_TRACE(name);
        EXPECT_NE(TSample::FindString(m, name, &s), B_OK);
        EXPECT_NE(TSample::FindString(m, name, &p), B_OK);
        EXPECT_NE(TSample::FindBool(m, name, &b), B_OK);
        EXPECT_NE(TSample::FindInt64(m, name, &i64), B_OK);
        EXPECT_NE(TSample::FindFloat(m, name, &f), B_OK);
        EXPECT_NE(TSample::FindDouble(m, name, &d), B_OK);
        EXPECT_NE(TSample::FindRect(m, name, &r), B_OK);
        EXPECT_NE(TSample::FindRef(m, name, &ref), B_OK);
        EXPECT_NE(TSample::FindMessage(m, name, &sub), B_OK);
        EXPECT_NE(TSample::FindData(m, name, B_RAW_TYPE, &data, &size), B_OK);
        EXPECT_NE(TSample::FindRGBColor(m, name, &c), B_OK);
    }
    // FindInt32 has the right type for "int", so it is made to fail by asking for index 1 where
    // index 0 is the only item.
    EXPECT_NE(TSample::FindInt32(m, "int", 1, &i32), B_OK); // no second item
    EXPECT_NE(TSample::FindInt32(m, "missing", &i32), B_OK);
    EXPECT_EQ(s, "keep");
    EXPECT_STREQ(p, "keep");
    EXPECT_TRUE(b);
    EXPECT_EQ(i32, 7);
    EXPECT_EQ(i64, 8);
    EXPECT_EQ(f, 9);
    EXPECT_EQ(d, 10);
    EXPECT_EQ(r, BRect(1, 1, 2, 2));
    EXPECT_EQ(ref.name, "keep");
    EXPECT_EQ(sub.what, static_cast<uint32>('keep'));
    EXPECT_EQ(data, &s);
    EXPECT_EQ(size, 42);
    // The extra parentheses keep the commas inside the braces from splitting the macro's
    // arguments.
    EXPECT_EQ(c, (rgb_color{9, 9, 9, 9}));
    // The counterpart to the refusals: with the right type and index the same field is found, so
    // the message did hold it all along.
    EXPECT_EQ(TSample::FindInt32(m, "int", &i32), B_OK);
    EXPECT_EQ(i32, 5);
}

TEST_F(SettingsTest, ReadersReachEveryItemAndPointIntoTheMessage)
{
    BMessage m(0);
    m.AddString("s", "zero");
    m.AddString("s", "one");
    entry_ref ref(3, 4, "/folder", "leaf");
    m.AddRef("ref", &ref);
    BMessage inner('innr');
    inner.AddInt32("x", 1);
    m.AddMessage("msg", &inner);

    std::string s;
    // Indexes count from 0, so 1 is the second string added; the overload without an index, used
    // below, gives the first.
    EXPECT_EQ(TSample::FindString(m, "s", 1, &s), B_OK);
    EXPECT_EQ(s, "one");
    const char* p = nullptr;
    EXPECT_EQ(TSample::FindString(m, "s", &p), B_OK);
    EXPECT_STREQ(p, "zero");
    entry_ref found;
    EXPECT_EQ(TSample::FindRef(m, "ref", &found), B_OK);
    EXPECT_EQ(found.FullPath(), "/folder/leaf");
    // The nested message comes back with its own code and its own fields, not just as raw bytes.
    BMessage foundMessage;
    EXPECT_EQ(TSample::FindMessage(m, "msg", &foundMessage), B_OK);
    EXPECT_EQ(foundMessage.what, static_cast<uint32>('innr'));
    int32 x = 0;
    EXPECT_EQ(foundMessage.FindInt32("x", &x), B_OK);
    EXPECT_EQ(x, 1);
}

// A colour needs four bytes; a shorter field is refused and never read past
// its end, a longer one gives its first four.
TEST_F(SettingsTest, ColourFieldsShorterThanFourBytesAreRefused)
{
    // The values all differ, so the expected colour shows which bytes were taken and in what
    // order; the fifth, 50, must not appear.
    const uint8 bytes[] = {10, 20, 30, 40, 50};
    struct Case {
        ssize_t size;
        status_t status;
        rgb_color expected;
    } cases[] = {
        {1, B_BAD_DATA, {9, 9, 9, 9}}, {2, B_BAD_DATA, {9, 9, 9, 9}}, {3, B_BAD_DATA, {9, 9, 9, 9}},
        {4, B_OK, {10, 20, 30, 40}},   {5, B_OK, {10, 20, 30, 40}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.size);
        BMessage m(0);
        // Each short field copied to a heap block of exactly its size, so that
        // a read past its end is an error the address sanitizer reports.
        uint8* exact = new uint8[c.size];
        memcpy(exact, bytes, c.size);
        ASSERT_EQ(m.AddData("col", B_RAW_TYPE, exact, c.size), B_OK);
        delete[] exact;
        // 9 does not occur among the bytes above, so a refused field that had still written part
        // of the colour would be noticed.
        rgb_color color{9, 9, 9, 9};
        EXPECT_EQ(TSample::FindRGBColor(m, "col", &color), c.status);
        EXPECT_EQ(color, c.expected);
    }
    BMessage typed(0);
    // Four bytes are enough, so the refusal can only come from the type.
    typed.AddData("col", B_RGB_COLOR_TYPE, bytes, 4);
    rgb_color color{9, 9, 9, 9};
    EXPECT_NE(TSample::FindRGBColor(typed, "col", &color), B_OK); // only 'RAWT' is a colour
    EXPECT_EQ(color, (rgb_color{9, 9, 9, 9}));
}

TEST_F(SettingsTest, AFailedSaveKeepsTheOldFile)
{
    BEntry entry = Entry("sample.arc");
    TSample first = changed();
    ASSERT_EQ(first.Save(entry), B_OK);
    std::string old = ReadFile(AppFile("sample.arc"));

    TSample failing;
    failing.fFailArchive = true;
    // Fails in Archive(), before there is a complete record to write; the oversized record below
    // fails later, while its bytes are being written.
    EXPECT_EQ(failing.Save(entry), B_ERROR);
    EXPECT_EQ(ReadFile(AppFile("sample.arc")), old);

    TSample big;
    // 65536 bytes, sixteen times the limit of 4096 set below, so the record cannot fit however
    // small its other fields are.
    big.fBlob = std::string(64 * 1024, 'b');
    {
        FileSizeLimit limit(4096); // the disk fills up during the write
        EXPECT_EQ(big.Save(entry), B_ERROR);
    }
    EXPECT_EQ(ReadFile(AppFile("sample.arc")), old);
    // The folder must hold the old file and nothing else: a partly written file left behind by the
    // failed save would appear in this list.
    std::vector<std::string> left;
    for (const auto& item : std::filesystem::directory_iterator(AppFolder()))
        left.push_back(item.path().filename().string());
    EXPECT_EQ(left, std::vector<std::string>{"sample.arc"});

    TSample loaded;
    EXPECT_EQ(loaded.Load(entry), B_OK);
    EXPECT_TRUE(loaded == first);
}

TEST_F(SettingsTest, SaveAndLoadReportOnlyOkOrError)
{
    TSample record;
    // An entry that was never set to a path, so there is no place to write to or read from.
    BEntry unset;
    EXPECT_EQ(record.Save(unset), B_ERROR);
    EXPECT_EQ(record.Load(unset), B_ERROR);
    // A folder stands where the file should be, so the name exists but can be neither replaced by
    // a file nor read as one. Both calls must still answer with the plain B_ERROR, not with a more
    // specific code.
    std::filesystem::create_directories(AppFile("a-folder.arc"));
    EXPECT_EQ(record.Save(Entry("a-folder.arc")), B_ERROR);
    EXPECT_EQ(record.Load(Entry("a-folder.arc")), B_ERROR);
}

} // namespace
