// BMessage: a command code ("what") and named, typed fields with one or more
// items each. Messages carry every request and notice between loopers,
// handlers and processes, and their flattened form is the container of the
// settings files.
//
// Fields keep the order in which their names were first added; items of a
// field keep their order. A field has one type; adding an item of another type
// under the same name fails with B_BAD_TYPE. Types whose items have a known
// size (bool, integers, float, double, BPoint, BRect, rgb_color, pointers) only
// accept items of that size; a string item always ends with its NUL byte.
// Lookups fail with B_NAME_NOT_FOUND (no field of that name), B_BAD_TYPE (the
// field has another type) or B_BAD_INDEX (no item at that index), and leave
// the destination untouched. A pointer returned by FindString or FindData
// points into the message and stays valid until that field is changed or
// removed, or the message is emptied, assigned or deleted.
//
// Flattened form (all integers little-endian, no padding):
//
//   header, 20 bytes
//     0  4  magic, the bytes 'M' 'V' 'M' 'G'
//     4  2  format version, 1
//     6  2  flags, 0
//     8  4  what
//    12  4  total size in bytes of the flattened message, header included
//    16  4  number of fields
//   then each field, in order
//     0  4  type code
//     4  4  number of items, at least 1
//     8  2  length of the name in bytes, at least 1 (the name has no NUL)
//    10  1  flags: bit 0 set when every item has the same size
//    11  1  0
//    12  -  the name's bytes
//     -  -  each item: its size in bytes (4) and its bytes
//
// Item contents by type: bool 1 byte (0 or 1); integers, float and double in
// their size, little-endian; BPoint x, y and BRect left, top, right, bottom as
// floats; rgb_color red, green, blue, alpha bytes; a string its bytes and a NUL;
// entry_ref the device (8), the folder's inode (8), the folder's path length
// (4) and path, the leaf name's length (4) and name; a message its own
// flattened form, filling the item exactly. Field names are unique. The
// total size is at most B_MESSAGE_MAX_FLATTENED_SIZE and nested messages go
// at most B_MESSAGE_MAX_NESTING levels deep.
//
// Pointers mean nothing outside the process that holds them: Flatten leaves
// pointer fields out, and Unflatten drops any pointer field it meets. Unflatten
// checks every size and count against the data and the type of each item, and
// refuses anything malformed with B_BAD_DATA (B_NOT_A_MESSAGE when the magic
// is wrong), leaving the message empty, in time and memory proportional to
// the input.
//
// A message is used by one thread at a time.
#pragma once

#include <string>
#include <unordered_map>
#include <vector>

#include <sys/types.h>

#include <AppDefs.h>
#include <EntryRef.h>
#include <GraphicsDefs.h>
#include <Point.h>
#include <Rect.h>
#include <SupportDefs.h>
#include <TypeConstants.h>

class BDataIO;
class BHandler;
class BLooper;
class BMessenger;
class BString;

inline constexpr uint32 B_MESSAGE_FORMAT_VERSION = 1;
inline constexpr size_t B_MESSAGE_HEADER_SIZE = 20;
inline constexpr size_t B_MESSAGE_MAX_FLATTENED_SIZE = 64 * 1024 * 1024;
inline constexpr int32 B_MESSAGE_MAX_NESTING = 32;

class BMessage
{
public:
    uint32 what = 0;

    BMessage();
    explicit BMessage(uint32 what);
    // A copy has the same code and fields; it is not delivered, dropped or
    // remote, and has no return address.
    BMessage(const BMessage& other);
    BMessage& operator=(const BMessage& other);
    virtual ~BMessage();

    // Information about fields.
    // The index-th field (counting only fields of typeRequested, or all with
    // B_ANY_TYPE): its name (pointing into the message), type and item count.
    status_t GetInfo(type_code typeRequested, int32 index, char** nameFound, type_code* typeFound,
                     int32* countFound = nullptr) const;
    status_t GetInfo(type_code typeRequested, int32 index, const char** nameFound,
                     type_code* typeFound, int32* countFound = nullptr) const;
    status_t GetInfo(const char* name, type_code* typeFound, int32* countFound = nullptr) const;
    status_t GetInfo(const char* name, type_code* typeFound, bool* fixedSize) const;
    int32 CountNames(type_code type = B_ANY_TYPE) const;
    bool IsEmpty() const;
    void MakeEmpty();
    void PrintToStream() const;

    // Delivery.
    bool WasDelivered() const { return fDelivered; }
    bool IsSourceRemote() const { return fRemote; }
    bool IsSourceWaiting() const { return false; } // no sender ever blocks on a reply
    bool IsReply() const { return fIsReply; }
    // Where a reply goes: the reply handler given to the send, else the
    // sending application. Invalid when there is none.
    BMessenger ReturnAddress() const;
    // Sends a reply to the return address (asynchronously); B_BAD_REPLY when
    // there is none.
    status_t SendReply(uint32 command, BHandler* replyTo = nullptr);
    status_t SendReply(BMessage* reply, BHandler* replyTo = nullptr,
                       bigtime_t timeout = B_INFINITE_TIMEOUT);

    // Drag and drop: a message that was dropped on a view carries the point
    // (screen coordinates) and the offset of the pointer within what was
    // dragged. MarkDropped is for the interface kit, which builds drops.
    bool WasDropped() const { return fDropped; }
    BPoint DropPoint(BPoint* offset = nullptr) const;
    void MarkDropped(BPoint where, BPoint offset = B_ORIGIN);

    // Flattening (format above).
    ssize_t FlattenedSize() const;
    // B_BAD_VALUE when size is less than FlattenedSize().
    status_t Flatten(char* buffer, ssize_t size) const;
    // Writes the whole message; *size (if given) receives the bytes written.
    status_t Flatten(BDataIO* stream, ssize_t* size = nullptr) const;
    // Reads the message at the start of the size bytes of data (bytes after
    // it are ignored).
    status_t Unflatten(const char* data, ssize_t size);
    // Reads one message from the stream, and no byte beyond it.
    status_t Unflatten(BDataIO* stream);

    // Adding. AddData's isFixedSize is the field's flag when the field is new.
    status_t AddData(const char* name, type_code type, const void* data, ssize_t numBytes,
                     bool isFixedSize = true, int32 count = 1);
    status_t AddString(const char* name, const char* string);
    status_t AddString(const char* name, const std::string& string);
    status_t AddString(const char* name, const BString& string);
    status_t AddBool(const char* name, bool value);
    status_t AddInt8(const char* name, int8 value);
    status_t AddUInt8(const char* name, uint8 value);
    status_t AddInt16(const char* name, int16 value);
    status_t AddUInt16(const char* name, uint16 value);
    status_t AddInt32(const char* name, int32 value);
    status_t AddUInt32(const char* name, uint32 value);
    status_t AddInt64(const char* name, int64 value);
    status_t AddUInt64(const char* name, uint64 value);
    status_t AddFloat(const char* name, float value);
    status_t AddDouble(const char* name, double value);
    status_t AddPoint(const char* name, BPoint point);
    status_t AddRect(const char* name, BRect rect);
    status_t AddColor(const char* name, rgb_color color);
    status_t AddRef(const char* name, const entry_ref* ref);
    // The message is stored flattened, so its pointer fields are not kept.
    status_t AddMessage(const char* name, const BMessage* message);
    status_t AddPointer(const char* name, const void* pointer);

    // Removing.
    status_t RemoveData(const char* name, int32 index = 0);
    status_t RemoveName(const char* name);

    // Finding. B_ANY_TYPE as type of FindData matches any field.
    status_t FindData(const char* name, type_code type, const void** data, ssize_t* numBytes) const;
    status_t FindData(const char* name, type_code type, int32 index, const void** data,
                      ssize_t* numBytes) const;
    status_t FindString(const char* name, const char** string) const;
    status_t FindString(const char* name, int32 index, const char** string) const;
    status_t FindString(const char* name, std::string* string) const;
    status_t FindString(const char* name, int32 index, std::string* string) const;
    status_t FindString(const char* name, BString* string) const;
    status_t FindString(const char* name, int32 index, BString* string) const;
    status_t FindBool(const char* name, bool* value) const;
    status_t FindBool(const char* name, int32 index, bool* value) const;
    status_t FindInt8(const char* name, int8* value) const;
    status_t FindInt8(const char* name, int32 index, int8* value) const;
    status_t FindUInt8(const char* name, uint8* value) const;
    status_t FindUInt8(const char* name, int32 index, uint8* value) const;
    status_t FindInt16(const char* name, int16* value) const;
    status_t FindInt16(const char* name, int32 index, int16* value) const;
    status_t FindUInt16(const char* name, uint16* value) const;
    status_t FindUInt16(const char* name, int32 index, uint16* value) const;
    status_t FindInt32(const char* name, int32* value) const;
    status_t FindInt32(const char* name, int32 index, int32* value) const;
    status_t FindUInt32(const char* name, uint32* value) const;
    status_t FindUInt32(const char* name, int32 index, uint32* value) const;
    status_t FindInt64(const char* name, int64* value) const;
    status_t FindInt64(const char* name, int32 index, int64* value) const;
    status_t FindUInt64(const char* name, uint64* value) const;
    status_t FindUInt64(const char* name, int32 index, uint64* value) const;
    status_t FindFloat(const char* name, float* value) const;
    status_t FindFloat(const char* name, int32 index, float* value) const;
    status_t FindDouble(const char* name, double* value) const;
    status_t FindDouble(const char* name, int32 index, double* value) const;
    status_t FindPoint(const char* name, BPoint* point) const;
    status_t FindPoint(const char* name, int32 index, BPoint* point) const;
    status_t FindRect(const char* name, BRect* rect) const;
    status_t FindRect(const char* name, int32 index, BRect* rect) const;
    status_t FindColor(const char* name, rgb_color* color) const;
    status_t FindColor(const char* name, int32 index, rgb_color* color) const;
    status_t FindRef(const char* name, entry_ref* ref) const;
    status_t FindRef(const char* name, int32 index, entry_ref* ref) const;
    // Copies the stored message into *message (replacing its content).
    status_t FindMessage(const char* name, BMessage* message) const;
    status_t FindMessage(const char* name, int32 index, BMessage* message) const;
    status_t FindPointer(const char* name, void** pointer) const;
    status_t FindPointer(const char* name, int32 index, void** pointer) const;

    // Lookups with a default for a missing or mistyped item.
    bool GetBool(const char* name, bool defaultValue = false) const;
    int32 GetInt32(const char* name, int32 defaultValue) const;
    int64 GetInt64(const char* name, int64 defaultValue) const;
    float GetFloat(const char* name, float defaultValue) const;
    const char* GetString(const char* name, const char* defaultValue = nullptr) const;

    // Replacing the item at an index (0 without one).
    status_t ReplaceData(const char* name, type_code type, const void* data, ssize_t numBytes);
    status_t ReplaceData(const char* name, type_code type, int32 index, const void* data,
                         ssize_t numBytes);
    status_t ReplaceString(const char* name, const char* string);
    status_t ReplaceString(const char* name, int32 index, const char* string);
    status_t ReplaceString(const char* name, const std::string& string);
    status_t ReplaceString(const char* name, int32 index, const std::string& string);
    status_t ReplaceString(const char* name, const BString& string);
    status_t ReplaceString(const char* name, int32 index, const BString& string);
    status_t ReplaceBool(const char* name, bool value);
    status_t ReplaceBool(const char* name, int32 index, bool value);
    status_t ReplaceInt8(const char* name, int8 value);
    status_t ReplaceInt8(const char* name, int32 index, int8 value);
    status_t ReplaceInt16(const char* name, int16 value);
    status_t ReplaceInt16(const char* name, int32 index, int16 value);
    status_t ReplaceInt32(const char* name, int32 value);
    status_t ReplaceInt32(const char* name, int32 index, int32 value);
    status_t ReplaceUInt32(const char* name, uint32 value);
    status_t ReplaceUInt32(const char* name, int32 index, uint32 value);
    status_t ReplaceInt64(const char* name, int64 value);
    status_t ReplaceInt64(const char* name, int32 index, int64 value);
    status_t ReplaceFloat(const char* name, float value);
    status_t ReplaceFloat(const char* name, int32 index, float value);
    status_t ReplaceDouble(const char* name, double value);
    status_t ReplaceDouble(const char* name, int32 index, double value);
    status_t ReplacePoint(const char* name, BPoint point);
    status_t ReplacePoint(const char* name, int32 index, BPoint point);
    status_t ReplaceRect(const char* name, BRect rect);
    status_t ReplaceRect(const char* name, int32 index, BRect rect);
    status_t ReplaceColor(const char* name, rgb_color color);
    status_t ReplaceColor(const char* name, int32 index, rgb_color color);
    status_t ReplaceRef(const char* name, const entry_ref* ref);
    status_t ReplaceRef(const char* name, int32 index, const entry_ref* ref);
    status_t ReplaceMessage(const char* name, const BMessage* message);
    status_t ReplaceMessage(const char* name, int32 index, const BMessage* message);
    status_t ReplacePointer(const char* name, const void* pointer);
    status_t ReplacePointer(const char* name, int32 index, const void* pointer);

    // Presence of an item of the given type at an index.
    bool HasData(const char* name, type_code type, int32 index = 0) const;
    bool HasString(const char* name, int32 index = 0) const;
    bool HasBool(const char* name, int32 index = 0) const;
    bool HasInt8(const char* name, int32 index = 0) const;
    bool HasInt16(const char* name, int32 index = 0) const;
    bool HasInt32(const char* name, int32 index = 0) const;
    bool HasInt64(const char* name, int32 index = 0) const;
    bool HasFloat(const char* name, int32 index = 0) const;
    bool HasDouble(const char* name, int32 index = 0) const;
    bool HasPoint(const char* name, int32 index = 0) const;
    bool HasRect(const char* name, int32 index = 0) const;
    bool HasColor(const char* name, int32 index = 0) const;
    bool HasRef(const char* name, int32 index = 0) const;
    bool HasMessage(const char* name, int32 index = 0) const;
    bool HasPointer(const char* name, int32 index = 0) const;

private:
    friend class BLooper;
    friend class BMessenger;
    friend class BMessageQueue;
    friend class BApplication;
    friend struct MessageRouting;

    struct Field {
        std::string name;
        type_code type;
        bool fixedSize;
        // Each item's bytes. Moving the outer vector keeps the inner buffers
        // where they are, so pointers handed out stay valid while items of
        // other fields are added or removed.
        std::vector<std::vector<char>> items;
    };

    const Field* FindField(const char* name) const;
    Field* FindField(const char* name);
    status_t FindItem(const char* name, type_code type, int32 index, const void** data,
                      ssize_t* size) const;
    status_t AddItem(const char* name, type_code type, const void* data, size_t size,
                     bool fixedSize);
    status_t ReplaceItem(const char* name, type_code type, int32 index, const void* data,
                         size_t size);
    template <typename T>
    status_t FindValue(const char* name, type_code type, int32 index, T* value) const;
    // Checks one item of the type (nested messages at the given level) and
    // parses a flattened message at that level, into `into` when not null.
    static status_t CheckItem(type_code type, const char* data, size_t size, int32 level);
    static status_t Parse(const char* data, size_t size, int32 level, BMessage* into);
    void WriteTo(char* out) const;
    void RebuildIndex();
    void ResetDelivery();

    std::vector<Field> fFields;
    std::unordered_map<std::string, size_t> fIndex; // name -> position in fFields

    // Delivery data, set by the looper and messenger machinery; not copied.
    int32 fTargetToken;  // handler that should receive it (see MessageRouting)
    int32 fReplyLooper;  // return address: looper token, or -1
    int32 fReplyHandler; // return address: handler token, or -1
    bool fDelivered;
    bool fRemote;
    bool fIsReply;
    bool fDropped;
    BPoint fDropPoint;
    BPoint fDropOffset;
};
