/*
 * Moves a record between its fields and a file, with a BMessage in between. Load unflattens the
 * file and hands the message to the virtual Unarchive; Save has the virtual Archive fill a
 * message, skips the write when a small enough file holds the same bytes already, and otherwise
 * replaces the file through BAtomicFile. The typed readers are for use inside Unarchive: the
 * versions without an index forward to item 0, and the indexed ones look up into a local first, so
 * that a failed lookup leaves the caller's value alone.
 */
#include "toolkit/Archivable.h"

#include <cstring>
#include <string>

#include <AtomicFile.h>
#include <Entry.h>
#include <File.h>
#include <GraphicsDefs.h>
#include <Message.h>
#include <Rect.h>
#include <TypeConstants.h>

TArchivable::~TArchivable() = default;

// Succeeds without adding anything, so a record without its own Archive is saved as a message with
// no fields.
status_t TArchivable::Archive(BMessage*)
{
    return B_OK;
}

// Succeeds for any message, so Load on a record without its own Unarchive checks only that the
// file holds a message.
status_t TArchivable::Unarchive(const BMessage&)
{
    return B_OK;
}

status_t TArchivable::Load(const BEntry& entry)
{
    BFile file(&entry, B_READ_ONLY);
    if (file.InitCheck() != B_OK)
        return B_ERROR;
    BMessage archive;
    // Unarchive is reached only after the whole message was read, so a broken file changes no
    // field.
    if (archive.Unflatten(&file) != B_OK)
        return B_ERROR;
    // Whatever error code Unarchive returns, the caller sees B_ERROR.
    return Unarchive(archive) == B_OK ? B_OK : B_ERROR;
}

// Records up to this size are compared with the file before it is written.
constexpr ssize_t kComparedSize = 1 << 20;

// Whether entry is a file (not a link) that holds exactly these bytes.
static bool holds_exactly(const BEntry& entry, const std::string& bytes)
{
    // False is no error here: for a link or a missing file it just means that Save goes on to
    // write.
    if (!entry.IsFile())
        return false;
    BFile file(&entry, B_READ_ONLY);
    off_t size = 0;
    // Comparing the sizes first spares reading a file that cannot match.
    if (file.InitCheck() != B_OK || file.GetSize(&size) != B_OK ||
        size != static_cast<off_t>(bytes.size()))
        return false;
    std::string held(bytes.size(), '\0');
    size_t done = 0;
    // Read may return less than was asked for. With 100 bytes arriving as 60 and 40, done goes to
    // 60, then to 100, and the loop ends. A result of 0 (the file became shorter meanwhile) or an
    // error counts as different.
    while (done < held.size()) {
        const ssize_t n = file.Read(held.data() + done, held.size() - done);
        if (n <= 0)
            return false;
        done += static_cast<size_t>(n);
    }
    return held == bytes;
}

status_t TArchivable::Save(const BEntry& entry)
{
    BMessage archive(0);
    // A record that cannot be archived ends here, before the file is touched.
    if (Archive(&archive) != B_OK)
        return B_ERROR;
    // A file that holds these bytes already is left as it is: writing it
    // again, down to the disk, would change nothing and can take long on a
    // busy disk (the recent-files list is saved as the main window opens).
    const ssize_t size = archive.FlattenedSize();
    // A record of 1048576 bytes is still compared; one byte more and it is written straight away.
    // This bounds the memory and the reading that the comparison costs.
    if (size > 0 && size <= kComparedSize) {
        std::string bytes(static_cast<size_t>(size), '\0');
        // A failed Flatten is not reported here. It falls through to the write below, whose own
        // Flatten decides the result.
        if (archive.Flatten(bytes.data(), size) == B_OK && holds_exactly(entry, bytes))
            return B_OK;
    }
    // The new contents take the file's place only at Commit, so the returns before it leave the
    // old file standing.
    BAtomicFile file(&entry);
    if (file.InitCheck() != B_OK)
        return B_ERROR;
    if (archive.Flatten(&file) != B_OK)
        return B_ERROR;
    return file.Commit() == B_OK ? B_OK : B_ERROR;
}

// Copies a lookup's result into dest only when the lookup succeeded.
template <typename T, typename Lookup> static status_t find_into(T* dest, Lookup lookup)
{
    // Checked before the lookup runs, so a null destination gives B_BAD_VALUE whether or not the
    // field exists.
    if (dest == nullptr)
        return B_BAD_VALUE;
    // The lookup writes into this local, so whatever it does to its output on failure stays away
    // from dest. If dest holds 7 and the field is missing, it still holds 7 afterwards.
    T value{};
    status_t status = lookup(&value);
    if (status == B_OK)
        *dest = std::move(value);
    return status;
}

status_t TArchivable::FindString(const BMessage& msg, const char* name, std::string* dest)
{
    return FindString(msg, name, 0, dest);
}

status_t TArchivable::FindString(const BMessage& msg, const char* name, int32 index,
                                 std::string* dest)
{
    // The parameter type of the lambda selects the BMessage overload that fills a std::string; the
    // const char* version below does the same for a pointer.
    return find_into(dest, [&](std::string* v) { return msg.FindString(name, index, v); });
}

status_t TArchivable::FindString(const BMessage& msg, const char* name, const char** dest)
{
    return FindString(msg, name, 0, dest);
}

status_t TArchivable::FindString(const BMessage& msg, const char* name, int32 index,
                                 const char** dest)
{
    // Only the pointer is copied into dest, not the text, which stays in msg.
    return find_into(dest, [&](const char** v) { return msg.FindString(name, index, v); });
}

status_t TArchivable::FindBool(const BMessage& msg, const char* name, bool* dest)
{
    return FindBool(msg, name, 0, dest);
}

status_t TArchivable::FindBool(const BMessage& msg, const char* name, int32 index, bool* dest)
{
    return find_into(dest, [&](bool* v) { return msg.FindBool(name, index, v); });
}

status_t TArchivable::FindInt32(const BMessage& msg, const char* name, int32* dest)
{
    return FindInt32(msg, name, 0, dest);
}

status_t TArchivable::FindInt32(const BMessage& msg, const char* name, int32 index, int32* dest)
{
    return find_into(dest, [&](int32* v) { return msg.FindInt32(name, index, v); });
}

status_t TArchivable::FindInt64(const BMessage& msg, const char* name, int64* dest)
{
    return FindInt64(msg, name, 0, dest);
}

status_t TArchivable::FindInt64(const BMessage& msg, const char* name, int32 index, int64* dest)
{
    return find_into(dest, [&](int64* v) { return msg.FindInt64(name, index, v); });
}

status_t TArchivable::FindFloat(const BMessage& msg, const char* name, float* dest)
{
    return FindFloat(msg, name, 0, dest);
}

status_t TArchivable::FindFloat(const BMessage& msg, const char* name, int32 index, float* dest)
{
    return find_into(dest, [&](float* v) { return msg.FindFloat(name, index, v); });
}

status_t TArchivable::FindDouble(const BMessage& msg, const char* name, double* dest)
{
    return FindDouble(msg, name, 0, dest);
}

status_t TArchivable::FindDouble(const BMessage& msg, const char* name, int32 index, double* dest)
{
    return find_into(dest, [&](double* v) { return msg.FindDouble(name, index, v); });
}

status_t TArchivable::FindRect(const BMessage& msg, const char* name, BRect* dest)
{
    return FindRect(msg, name, 0, dest);
}

status_t TArchivable::FindRect(const BMessage& msg, const char* name, int32 index, BRect* dest)
{
    return find_into(dest, [&](BRect* v) { return msg.FindRect(name, index, v); });
}

status_t TArchivable::FindRef(const BMessage& msg, const char* name, entry_ref* dest)
{
    return FindRef(msg, name, 0, dest);
}

status_t TArchivable::FindRef(const BMessage& msg, const char* name, int32 index, entry_ref* dest)
{
    return find_into(dest, [&](entry_ref* v) { return msg.FindRef(name, index, v); });
}

status_t TArchivable::FindMessage(const BMessage& msg, const char* name, BMessage* dest)
{
    return FindMessage(msg, name, 0, dest);
}

status_t TArchivable::FindMessage(const BMessage& msg, const char* name, int32 index,
                                  BMessage* dest)
{
    // The same steps as find_into, written out, with a copy instead of a move at the end.
    if (dest == nullptr)
        return B_BAD_VALUE;
    BMessage value;
    status_t status = msg.FindMessage(name, index, &value);
    if (status == B_OK)
        *dest = value;
    return status;
}

status_t TArchivable::FindData(const BMessage& msg, const char* name, type_code type,
                               const void** data, ssize_t* size)
{
    return FindData(msg, name, type, 0, data, size);
}

status_t TArchivable::FindData(const BMessage& msg, const char* name, type_code type, int32 index,
                               const void** data, ssize_t* size)
{
    // Both outputs are required, because a pointer without its size could not be used by the
    // caller.
    if (data == nullptr || size == nullptr)
        return B_BAD_VALUE;
    // Locals again, so that a failed lookup changes neither of the two outputs.
    const void* foundData = nullptr;
    ssize_t foundSize = 0;
    status_t status = msg.FindData(name, type, index, &foundData, &foundSize);
    if (status == B_OK) {
        *data = foundData;
        *size = foundSize;
    }
    return status;
}

status_t TArchivable::FindRGBColor(const BMessage& msg, const char* name, rgb_color* dest)
{
    return FindRGBColor(msg, name, 0, dest);
}

status_t TArchivable::FindRGBColor(const BMessage& msg, const char* name, int32 index,
                                   rgb_color* dest)
{
    if (dest == nullptr)
        return B_BAD_VALUE;
    const void* data = nullptr;
    ssize_t size = 0;
    // The raw bytes are fetched first and dest is filled only once their number is known to
    // suffice.
    status_t status = FindData(msg, name, B_RAW_TYPE, index, &data, &size);
    if (status != B_OK)
        return status;
    // Three bytes are refused; of six, the first four are used.
    if (data == nullptr || size < 4)
        return B_BAD_DATA;
    const uint8* bytes = static_cast<const uint8*>(data);
    // Copied one by one, so the stored order does not depend on how rgb_color lays out its
    // members.
    dest->red = bytes[0];
    dest->green = bytes[1];
    dest->blue = bytes[2];
    dest->alpha = bytes[3];
    return B_OK;
}

status_t TArchivable::AddRGBColor(BMessage* msg, const char* name, const rgb_color& color)
{
    // The order must stay the one FindRGBColor reads, or saved colours would come back with their
    // parts swapped.
    const uint8 bytes[4] = {color.red, color.green, color.blue, color.alpha};
    // The last two arguments say that items of this field have a fixed size and that one is
    // expected.
    return msg->AddData(name, B_RAW_TYPE, bytes, sizeof bytes, true, 1);
}
