// TArchivable is the base of every record kept in a settings file: one file
// holds one flattened BMessage (code 0) with the fields that the record's
// Archive adds. Load and Save report only B_OK or B_ERROR. A record is
// loaded and saved by one thread at a time; no file stays open between calls.
#pragma once

#include <string>

#include <SupportDefs.h>

class BEntry;
class BMessage;
class BRect;
struct entry_ref;
struct rgb_color;

class TArchivable
{
public:
    virtual ~TArchivable();

    // Adds the record's fields to archive; the base adds nothing.
    virtual status_t Archive(BMessage* archive);
    // Sets the record's fields from archive; the base changes nothing.
    virtual status_t Unarchive(const BMessage& archive);

    // Reads the file into the record: the fields present are applied, the
    // others keep their values. B_ERROR when the file cannot be opened, holds
    // no message (empty, truncated, foreign) or Unarchive reports a failure.
    status_t Load(const BEntry& entry);
    // Writes the record into the file. The message is archived completely
    // first and the file is then replaced at once (BAtomicFile): a failure at
    // any step, a crash or a full disk leave the old file as it was.
    status_t Save(const BEntry& entry);

protected:
    // Readers for Unarchive. Each returns the status of the lookup and changes
    // the destination only when the lookup succeeded, so that a missing or
    // mistyped field keeps the record's current value. The versions without
    // an index read item 0.
    static status_t FindString(const BMessage& msg, const char* name, std::string* dest);
    static status_t FindString(const BMessage& msg, const char* name, int32 index,
                               std::string* dest);
    // The pointer points into msg and is valid while msg is unchanged.
    static status_t FindString(const BMessage& msg, const char* name, const char** dest);
    static status_t FindString(const BMessage& msg, const char* name, int32 index,
                               const char** dest);
    static status_t FindBool(const BMessage& msg, const char* name, bool* dest);
    static status_t FindBool(const BMessage& msg, const char* name, int32 index, bool* dest);
    static status_t FindInt32(const BMessage& msg, const char* name, int32* dest);
    static status_t FindInt32(const BMessage& msg, const char* name, int32 index, int32* dest);
    static status_t FindInt64(const BMessage& msg, const char* name, int64* dest);
    static status_t FindInt64(const BMessage& msg, const char* name, int32 index, int64* dest);
    static status_t FindFloat(const BMessage& msg, const char* name, float* dest);
    static status_t FindFloat(const BMessage& msg, const char* name, int32 index, float* dest);
    static status_t FindDouble(const BMessage& msg, const char* name, double* dest);
    static status_t FindDouble(const BMessage& msg, const char* name, int32 index, double* dest);
    static status_t FindRect(const BMessage& msg, const char* name, BRect* dest);
    static status_t FindRect(const BMessage& msg, const char* name, int32 index, BRect* dest);
    static status_t FindRef(const BMessage& msg, const char* name, entry_ref* dest);
    static status_t FindRef(const BMessage& msg, const char* name, int32 index, entry_ref* dest);
    static status_t FindMessage(const BMessage& msg, const char* name, BMessage* dest);
    static status_t FindMessage(const BMessage& msg, const char* name, int32 index, BMessage* dest);
    // data and size are set together; data points into msg.
    static status_t FindData(const BMessage& msg, const char* name, type_code type,
                             const void** data, ssize_t* size);
    static status_t FindData(const BMessage& msg, const char* name, type_code type, int32 index,
                             const void** data, ssize_t* size);
    // A colour is a raw-data field ('RAWT') of four bytes: red, green, blue,
    // alpha. A field shorter than four bytes is refused with B_BAD_DATA and
    // leaves the colour as it was; bytes past the fourth are ignored.
    static status_t FindRGBColor(const BMessage& msg, const char* name, rgb_color* dest);
    static status_t FindRGBColor(const BMessage& msg, const char* name, int32 index,
                                 rgb_color* dest);
    // Adds a colour the way FindRGBColor reads it.
    static status_t AddRGBColor(BMessage* msg, const char* name, const rgb_color& color);
};
