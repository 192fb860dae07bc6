/*
 * Tests BCatalogue, the reader of gettext MO files, in two ways. The fixture tests build files in
 * memory with make_mo, write them to a scratch folder and load them, whole or deliberately
 * damaged. The BuiltCatalogues tests load the English and Japanese files from the build folder and
 * compare them entry by entry, using placeholders() to check that no substitution name was lost.
 * The built files must therefore exist before these tests run.
 */
#include <Catalogue.h>

#include <cstring>
#include <set>
#include <string>

#include "LocaleTestSupport.h"

namespace
{

using locale_test::make_mo;
using locale_test::write_file;

class Catalogue : public locale_test::LocaleFixture
{
protected:
    // Goes through a real file because Load takes a path. The same name is used for every call,
    // and the result is null when the bytes are refused.
    std::unique_ptr<BCatalogue> LoadBytes(const std::vector<uint8_t>& bytes, status_t* status)
    {
        std::filesystem::path path = fRoot / "test.mo";
        write_file(path, bytes);
        return BCatalogue::Load(path.c_str(), status);
    }
};

// The plural key needs an explicit length because a NUL separates its forms: 7 characters, the NUL
// and 8 more make 16. A plain literal would end at the NUL.
const std::map<std::string, std::string> kEntries = {
    {"Open...", "\xe9\x96\x8b\xe3\x81\x8f..."}, // 開く...
    {"Quit", "\xe7\xb5\x82\xe4\xba\x86"},       // 終了
    {std::string("%d file\0%d files", 16), std::string("%d \xe5\x80\x8b\0unused", 12)},
    {"Untranslated", ""},
};

TEST_F(Catalogue, LooksUpEntriesInEitherByteOrder)
{
    for (bool bigEndian : {false, true}) {
        status_t status = B_ERROR;
        auto catalogue = LoadBytes(make_mo(kEntries, bigEndian), &status);
        ASSERT_NE(catalogue, nullptr) << "big-endian " << bigEndian;
        EXPECT_EQ(status, B_OK);
        EXPECT_STREQ(catalogue->Lookup("Open..."), "\xe9\x96\x8b\xe3\x81\x8f...");
        EXPECT_STREQ(catalogue->Lookup("Quit"), "\xe7\xb5\x82\xe4\xba\x86");
        // Plural forms: found by the singular, giving the first form.
        EXPECT_STREQ(catalogue->Lookup("%d file"), "%d \xe5\x80\x8b");
        // Neither the header, nor an empty text, nor an unknown key is a translation.
        EXPECT_EQ(catalogue->Lookup(""), nullptr);
        EXPECT_EQ(catalogue->Lookup("Untranslated"), nullptr);
        // The trailing space makes this a different key; a match on the beginning is not enough.
        EXPECT_EQ(catalogue->Lookup("Quit "), nullptr);
        // Four entries went in, but the one with an empty text is not counted, and neither is the
        // header.
        EXPECT_EQ(catalogue->CountEntries(), 3);
    }
}

TEST_F(Catalogue, RefusesDamagedFiles)
{
    const std::vector<uint8_t> good = make_mo(kEntries);
    // Takes the bytes by value, so "good" stays intact and each damaged file differs from it in
    // one word.
    auto set32 = [](std::vector<uint8_t> bytes, size_t offset, uint32_t value) {
        memcpy(bytes.data() + offset, &value, 4);
        return bytes;
    };
    // Offsets of the header words and of the first key's (length, offset) pair.
    const size_t kRevision = 4, kCount = 8, kOriginals = 12, kFirstKey = 28 + 8;
    std::vector<uint8_t> noNul = good;
    noNul[noNul.size() - 1] = 'x'; // the last text loses its NUL

    struct Damage {
        const char* what;
        std::vector<uint8_t> bytes;
    };
    // The major revision is the upper half of its word, so 0x00020000 means major 2. The value
    // 0xfffffff0 also catches a bounds check that adds in 32 bits: 0xfffffff0 + 0x20 wraps round
    // to 0x10 and would look valid.
    const Damage damages[] = {
        {"empty", {}},
        {"bad magic", set32(good, 0, 0x12345678)},
        {"unknown major revision", set32(good, kRevision, 0x00020000)},
        {"count beyond the file", set32(good, kCount, 0x10000000)},
        {"table beyond the file", set32(good, kOriginals, static_cast<uint32_t>(good.size()))},
        {"string length beyond the file", set32(good, kFirstKey, 0xfffffff0)},
        {"string offset beyond the file", set32(good, kFirstKey + 4, 0xfffffff0)},
        {"string without its NUL", noNul},
        {"catalogue not in UTF-8", make_mo(kEntries, false, "ISO-8859-1")},
    };
    for (const Damage& d : damages) {
        // Starts as B_OK so that the error must really have been written by Load.
        status_t status = B_OK;
        EXPECT_EQ(LoadBytes(d.bytes, &status), nullptr) << d.what;
        EXPECT_EQ(status, B_BAD_DATA) << d.what;
    }
    // Cut anywhere, the file loses the NUL of its last string or more.
    for (size_t length = 0; length < good.size(); length++) {
        std::vector<uint8_t> cut(good.begin(), good.begin() + static_cast<long>(length));
        status_t status = B_OK;
        EXPECT_EQ(LoadBytes(cut, &status), nullptr) << "cut at " << length;
    }
}

TEST_F(Catalogue, MissingFilesAndFoldersAreNotCatalogues)
{
    status_t status = B_OK;
    EXPECT_EQ(BCatalogue::Load((fRoot / "none.mo").c_str(), &status), nullptr);
    EXPECT_EQ(status, B_ENTRY_NOT_FOUND);
    EXPECT_EQ(BCatalogue::Load(fRoot.c_str(), &status), nullptr);
    // For a folder the test asks only for some error, not a particular one.
    EXPECT_NE(status, B_OK);
}

// The catalogues built from po/: every text the English catalogue has, the
// Japanese one has too, and every text keeps the placeholders of its key.
std::set<std::string> placeholders(const std::string& text)
{
    std::set<std::string> found;
    // Takes the text between one percent sign and the next as a candidate. In "100% x 50% of
    // %AppName%" the candidates "% x 50%" and "% of %" fail, and "%AppName%" is kept.
    for (size_t start = text.find('%'); start != std::string::npos;) {
        size_t end = text.find('%', start + 1);
        if (end == std::string::npos)
            break;
        std::string name = text.substr(start, end - start + 1);
        // A bare "%%" has length 2 and is no name. Between the signs only letters are accepted, so
        // a space, digit or underscore rules the candidate out.
        bool word = name.size() > 2;
        for (size_t i = 1; i + 1 < name.size(); i++)
            word = word && isalpha(static_cast<unsigned char>(name[i]));
        if (word) {
            found.insert(name);
            start = text.find('%', end + 1);
        } else {
            // The closing sign of a rejected candidate may open a real name, so the scan resumes
            // on it, not after it.
            start = end;
        }
    }
    return found;
}

std::unique_ptr<BCatalogue> built_catalogue(const char* language)
{
    std::string path =
        std::string(MORVALEN_BINARY_DIR) + "/locale/" + language + "/LC_MESSAGES/morvalen.mo";
    status_t status = B_ERROR;
    auto catalogue = BCatalogue::Load(path.c_str(), &status);
    // ASSERT cannot be used in a function that returns a value, so a failed load is recorded here
    // and the null result is left for the caller to check.
    EXPECT_EQ(status, B_OK) << path;
    return catalogue;
}

TEST(BuiltCatalogues, JapaneseCoversEnglishAndPlaceholdersAreKept)
{
    auto english = built_catalogue("en");
    auto japanese = built_catalogue("ja");
    ASSERT_NE(english, nullptr);
    ASSERT_NE(japanese, nullptr);
    EXPECT_EQ(english->CountEntries(), japanese->CountEntries());

    const char* key;
    const char* text;
    for (int32 i = 0; english->EntryAt(i, &key, &text); i++) {
        SCOPED_TRACE(key);
        if (key[0] == '@') {
            EXPECT_NE(text[0], '@') << "a code needs its English wording";
        }
        const char* ja = japanese->Lookup(key);
        ASSERT_NE(ja, nullptr) << "no Japanese text";
        // Compared as sets, so a translation may reorder or repeat placeholders but may not drop
        // or invent one.
        EXPECT_EQ(placeholders(text), placeholders(key));
        EXPECT_EQ(placeholders(ja), placeholders(key));
    }
    for (int32 i = 0; japanese->EntryAt(i, &key, &text); i++)
        EXPECT_NE(english->Lookup(key), nullptr) << key << " has no English text";
}

TEST(BuiltCatalogues, PlaceholderScanFindsNamesOnly)
{
    EXPECT_EQ(placeholders("@Ask_Del_One_MRUF %FileName%@"), std::set<std::string>{"%FileName%"});
    EXPECT_EQ(placeholders("100% x 50% of %AppName%"), std::set<std::string>{"%AppName%"});
    // After the only candidate, "% x 50%", is rejected, the last sign has no partner and the scan
    // ends.
    EXPECT_TRUE(placeholders("50% x 50%").empty());
}

} // namespace
