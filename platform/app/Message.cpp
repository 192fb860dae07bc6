/*
 * Stores named fields, each a type code with a list of byte items, and converts them to and from a
 * little-endian byte form. fFields keeps the fields in order and fIndex maps a name to its
 * position there, so whatever moves fields must update both. The typed Add and Replace methods
 * encode a value and end in AddItem or ReplaceItem, where CheckItem vets the bytes; the Find
 * methods fetch through FindItem and decode. WriteTo produces the byte form and Parse checks and
 * reads it, also for messages held as items. Delivery state stands apart and is left out of copies
 * and of the byte form.
 */
#include <Message.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <unordered_set>

#include <DataIO.h>
#include <Messenger.h>
#include <String.h>

namespace
{

// Every flattened message starts with these four bytes. There is no terminating zero, so they are
// copied and compared with an explicit length of 4.
const char kMagic[4] = {'M', 'V', 'M', 'G'};
// Type code (4), item count (4), name length (2), flags (1) and a zero byte (1). FlattenedSize,
// WriteTo and Parse all depend on this sum.
constexpr size_t kFieldHeaderSize = 12;
// Flag bit in byte 10 of a field header. Parse refuses a field with any other bit set, so a new
// flag needs a change there too.
constexpr uint8 kFieldFixedSize = 0x01;

// Little-endian reading and writing of the flattened form.
uint16 get16(const char* p)
{
    // Where char is signed, a byte such as 0x80 would widen to a negative int and spoil the upper
    // bits, hence unsigned char. The bytes 34 12 (hex) give 0x1234.
    const auto* b = reinterpret_cast<const unsigned char*>(p);
    return static_cast<uint16>(b[0] | (b[1] << 8));
}

uint32 get32(const char* p)
{
    const auto* b = reinterpret_cast<const unsigned char*>(p);
    // Each byte is widened to uint32 before the shift, because 0x80 or more shifted left by 24
    // does not fit in an int.
    return static_cast<uint32>(b[0]) | (static_cast<uint32>(b[1]) << 8) |
           (static_cast<uint32>(b[2]) << 16) | (static_cast<uint32>(b[3]) << 24);
}

uint64 get64(const char* p)
{
    return static_cast<uint64>(get32(p)) | (static_cast<uint64>(get32(p + 4)) << 32);
}

// The put functions return the position after what they wrote, so that calls can be chained. None
// checks for room; the caller must have provided it.
char* put16(char* p, uint16 v)
{
    p[0] = static_cast<char>(v & 0xff);
    p[1] = static_cast<char>(v >> 8);
    return p + 2;
}

char* put32(char* p, uint32 v)
{
    // Lowest byte first, whatever the machine's own order: 0x00000102 is stored as 02 01 00 00.
    for (int i = 0; i < 4; i++)
        p[i] = static_cast<char>((v >> (8 * i)) & 0xff);
    return p + 4;
}

char* put64(char* p, uint64 v)
{
    p = put32(p, static_cast<uint32>(v));
    return put32(p, static_cast<uint32>(v >> 32));
}

// The size of every item of types whose size is known; 0 for other types.
size_t fixedSizeOf(type_code type)
{
    switch (type) {
    case B_BOOL_TYPE:
    case B_INT8_TYPE:
    case B_UINT8_TYPE:
    case B_CHAR_TYPE:
        return 1;
    case B_INT16_TYPE:
    case B_UINT16_TYPE:
        return 2;
    case B_INT32_TYPE:
    case B_UINT32_TYPE:
    case B_FLOAT_TYPE:
    case B_RGB_COLOR_TYPE:
        return 4;
    case B_INT64_TYPE:
    case B_UINT64_TYPE:
    case B_DOUBLE_TYPE:
    case B_POINT_TYPE:
    case B_POINTER_TYPE:
    case B_TIME_TYPE:
    case B_OFF_T_TYPE:
    case B_SIZE_T_TYPE:
    case B_SSIZE_T_TYPE:
        return 8;
    case B_RECT_TYPE:
        return 16;
    // Strings, refs and messages land here too. A 0 switches off the size check in CheckItem.
    default:
        return 0;
    }
}

// Items are kept in the flattened form's byte order, so that the stored bytes
// are written out as they are.
template <typename T> std::vector<char> encodeScalar(T value)
{
    // Other sizes have no put function and would fall into the eight-byte branch.
    static_assert(sizeof(T) == 1 || sizeof(T) == 2 || sizeof(T) == 4 || sizeof(T) == 8);
    // The value's bits are copied into an unsigned integer of the same size, so floats and signed
    // numbers need no conversion: int32 -2 becomes FE FF FF FF.
    std::vector<char> out(sizeof(T));
    if constexpr (sizeof(T) == 1) {
        std::memcpy(out.data(), &value, 1);
    } else if constexpr (sizeof(T) == 2) {
        uint16 v;
        std::memcpy(&v, &value, 2);
        put16(out.data(), v);
    } else if constexpr (sizeof(T) == 4) {
        uint32 v;
        std::memcpy(&v, &value, 4);
        put32(out.data(), v);
    } else {
        uint64 v;
        std::memcpy(&v, &value, 8);
        put64(out.data(), v);
    }
    return out;
}

// Reverses encodeScalar. It reads sizeof(T) bytes without a length check, so the caller must know
// that the item is that long; CheckItem ensures it for the types fixedSizeOf knows. p needs no
// alignment.
template <typename T> T decodeScalar(const char* p)
{
    T value;
    if constexpr (sizeof(T) == 1) {
        std::memcpy(&value, p, 1);
    } else if constexpr (sizeof(T) == 2) {
        const uint16 v = get16(p);
        std::memcpy(&value, &v, 2);
    } else if constexpr (sizeof(T) == 4) {
        const uint32 v = get32(p);
        std::memcpy(&value, &v, 4);
    } else {
        const uint64 v = get64(p);
        std::memcpy(&value, &v, 8);
    }
    return value;
}

// Packs the floats back to back, four bytes each. A point has x at 0 and y at 4; a rectangle has
// left, top, right and bottom at 0, 4, 8 and 12, the offsets FindPoint and FindRect read.
std::vector<char> encodeFloats(std::initializer_list<float> values)
{
    std::vector<char> out;
    for (float f : values) {
        const std::vector<char> one = encodeScalar(f);
        out.insert(out.end(), one.begin(), one.end());
    }
    return out;
}

// Lays out device (8), directory (8), path length (4), path, name length (4) and name, without
// terminating zeros. The fixed parts make 24 bytes, so path "/tmp" and name "a" take 29.
std::vector<char> encodeRef(const entry_ref& ref)
{
    std::vector<char> out(8 + 8 + 4 + ref.dirPath.size() + 4 + ref.name.size());
    char* p = put64(out.data(), static_cast<uint64>(ref.device));
    p = put64(p, static_cast<uint64>(ref.directory));
    p = put32(p, static_cast<uint32>(ref.dirPath.size()));
    std::memcpy(p, ref.dirPath.data(), ref.dirPath.size());
    p += ref.dirPath.size();
    p = put32(p, static_cast<uint32>(ref.name.size()));
    std::memcpy(p, ref.name.data(), ref.name.size());
    return out;
}

// Checks an encoded entry_ref and fills in ref once every check has passed. CheckItem passes a
// null ref to check only.
bool decodeRef(const char* data, size_t size, entry_ref* ref)
{
    // Without this the reads could run past the item and the subtractions below would wrap around.
    if (size < 24)
        return false;
    const uint64 device = get64(data);
    const uint64 directory = get64(data + 8);
    const size_t pathLength = get32(data + 16);
    // Leaves room for the second length: with size 29 the path may take at most 5 bytes, so the
    // four bytes read after it stay inside the item.
    if (pathLength > size - 24)
        return false;
    const char* path = data + 20;
    const size_t nameLength = get32(path + pathLength);
    // Equality, not just a bound, so that no stray bytes can follow the name. For size 29 and a
    // path of 4, the name must be 1 byte long.
    if (nameLength != size - 24 - pathLength)
        return false;
    const char* name = path + pathLength + 4;
    // A zero byte inside would cut the text short when used as a C string. AddRef meets this check
    // too, through CheckItem, and then returns B_BAD_VALUE.
    if (std::memchr(path, 0, pathLength) != nullptr || std::memchr(name, 0, nameLength) != nullptr)
        return false;
    if (ref != nullptr) {
        ref->device = static_cast<dev_t>(device);
        ref->directory = static_cast<ino_t>(directory);
        ref->dirPath.assign(path, pathLength);
        ref->name.assign(name, nameLength);
    }
    return true;
}

// The name length is stored in 16 bits, hence the limit of 65535 bytes. Empty names are refused
// because Parse does not accept a name length of 0.
bool validName(const char* name)
{
    return name != nullptr && name[0] != '\0' && std::strlen(name) <= 0xffff;
}

} // namespace

// #pragma mark - construction

BMessage::BMessage() : BMessage(0) {}

BMessage::BMessage(uint32 command) : what(command)
{
    ResetDelivery();
}

// Copies the command and the fields but not the delivery state: a copy of a received message has
// no reply address and does not count as dropped. fIndex can be copied as it stands because it
// holds positions, not pointers.
BMessage::BMessage(const BMessage& other)
    : what(other.what), fFields(other.fFields), fIndex(other.fIndex)
{
    ResetDelivery();
}

BMessage& BMessage::operator=(const BMessage& other)
{
    // Without this test, assigning a message to itself would wipe its delivery state.
    if (this != &other) {
        what = other.what;
        fFields = other.fFields;
        fIndex = other.fIndex;
        ResetDelivery();
    }
    return *this;
}

BMessage::~BMessage() = default;

void BMessage::ResetDelivery()
{
    fTargetToken = -1;
    fReplyLooper = -1;
    fReplyHandler = -1;
    fDelivered = false;
    fRemote = false;
    fIsReply = false;
    fDropped = false;
    fDropPoint = B_ORIGIN;
    fDropOffset = B_ORIGIN;
}

// #pragma mark - information

const BMessage::Field* BMessage::FindField(const char* name) const
{
    // The result points into fFields and goes stale once a field is added or removed, since the
    // vector may move its elements. A null name counts as not found.
    if (name == nullptr)
        return nullptr;
    const auto it = fIndex.find(name);
    return it == fIndex.end() ? nullptr : &fFields[it->second];
}

BMessage::Field* BMessage::FindField(const char* name)
{
    return const_cast<Field*>(static_cast<const BMessage*>(this)->FindField(name));
}

// Needed after an erase, which moves every later field down by one. Adding does not need it, since
// a new field goes to the end and AddItem enters its position.
void BMessage::RebuildIndex()
{
    fIndex.clear();
    for (size_t i = 0; i < fFields.size(); i++)
        fIndex.emplace(fFields[i].name, i);
}

// Counts only fields of the requested type, in stored order: with a (int32), b (string) and c
// (int32), asking for int32 at index 1 gives c. B_BAD_TYPE means that no field matched, which is
// also the answer for an empty message with B_ANY_TYPE; B_BAD_INDEX means that the index is
// negative or past the last match.
status_t BMessage::GetInfo(type_code typeRequested, int32 index, const char** nameFound,
                           type_code* typeFound, int32* countFound) const
{
    if (index < 0)
        return B_BAD_INDEX;
    int32 seen = 0;
    bool anyOfType = false;
    for (const Field& field : fFields) {
        if (typeRequested != B_ANY_TYPE && field.type != typeRequested)
            continue;
        anyOfType = true;
        if (seen++ != index)
            continue;
        // Not a copy: the name points into the field and may go stale when fields are added or
        // removed.
        if (nameFound != nullptr)
            *nameFound = field.name.c_str();
        if (typeFound != nullptr)
            *typeFound = field.type;
        if (countFound != nullptr)
            *countFound = static_cast<int32>(field.items.size());
        return B_OK;
    }
    return anyOfType ? B_BAD_INDEX : B_BAD_TYPE;
}

// Hands out the name as a non-const pointer, but the characters still belong to the message and
// must not be written to: fIndex keeps its own copy as the key, and the two would no longer agree.
status_t BMessage::GetInfo(type_code typeRequested, int32 index, char** nameFound,
                           type_code* typeFound, int32* countFound) const
{
    const char* name = nullptr;
    const status_t status = GetInfo(typeRequested, index, &name, typeFound, countFound);
    if (status == B_OK && nameFound != nullptr)
        *nameFound = const_cast<char*>(name);
    return status;
}

status_t BMessage::GetInfo(const char* name, type_code* typeFound, int32* countFound) const
{
    const Field* field = FindField(name);
    if (field == nullptr)
        return B_NAME_NOT_FOUND;
    if (typeFound != nullptr)
        *typeFound = field->type;
    if (countFound != nullptr)
        *countFound = static_cast<int32>(field->items.size());
    return B_OK;
}

status_t BMessage::GetInfo(const char* name, type_code* typeFound, bool* fixedSize) const
{
    const Field* field = FindField(name);
    if (field == nullptr)
        return B_NAME_NOT_FOUND;
    if (typeFound != nullptr)
        *typeFound = field->type;
    // The flag the field was created with; later AddData calls do not change it.
    if (fixedSize != nullptr)
        *fixedSize = field->fixedSize;
    return B_OK;
}

int32 BMessage::CountNames(type_code type) const
{
    int32 count = 0;
    for (const Field& field : fFields) {
        if (type == B_ANY_TYPE || field.type == type)
            count++;
    }
    return count;
}

bool BMessage::IsEmpty() const
{
    return fFields.empty();
}

void BMessage::MakeEmpty()
{
    // Both containers must be emptied together, or fIndex would name positions that no longer
    // exist. The command and the delivery state are left alone.
    fFields.clear();
    fIndex.clear();
}

void BMessage::PrintToStream() const
{
    // Shows a 32-bit code as four characters, highest byte first, with a dot for each unprintable
    // one: 0x4D5A0001 gives "MZ..".
    const auto code = [](uint32 c) {
        std::string s;
        for (int shift = 24; shift >= 0; shift -= 8) {
            const char ch = static_cast<char>((c >> shift) & 0xff);
            s += (ch >= 32 && ch < 127) ? ch : '.';
        }
        return s;
    };
    printf("BMessage('%s') {\n", code(what).c_str());
    for (const Field& field : fFields) {
        for (size_t i = 0; i < field.items.size(); i++) {
            const std::vector<char>& item = field.items[i];
            printf("    %s[%zu], '%s', %zu bytes", field.name.c_str(), i, code(field.type).c_str(),
                   item.size());
            // Printing with %s relies on the terminating zero that CheckItem demands of a string
            // item.
            if (field.type == B_STRING_TYPE)
                printf(": \"%s\"", item.data());
            else if (field.type == B_INT32_TYPE)
                printf(": %d", decodeScalar<int32>(item.data()));
            printf("\n");
        }
    }
    printf("}\n");
}

// #pragma mark - delivery

BMessenger BMessage::ReturnAddress() const
{
    // ResetDelivery sets both tokens to -1, so a new or copied message carries no reply address.
    return BMessenger::FromTokens(fReplyLooper, fReplyHandler);
}

status_t BMessage::SendReply(uint32 command, BHandler* replyTo)
{
    BMessage reply(command);
    return SendReply(&reply, replyTo);
}

status_t BMessage::SendReply(BMessage* reply, BHandler* replyTo, bigtime_t timeout)
{
    if (reply == nullptr)
        return B_BAD_VALUE;
    BMessenger target = ReturnAddress();
    if (!target.IsValid())
        return B_BAD_REPLY;
    // The mark is on only while SendMessage runs. Clearing it afterwards, whether or not the send
    // worked, lets the caller use the same object again as an ordinary message.
    reply->fIsReply = true;
    const status_t status = target.SendMessage(reply, replyTo, timeout);
    reply->fIsReply = false;
    return status;
}

BPoint BMessage::DropPoint(BPoint* offset) const
{
    // Both points are B_ORIGIN for a message that was not dropped, so the result alone cannot tell
    // that from a drop at the origin.
    if (offset != nullptr)
        *offset = fDropOffset;
    return fDropPoint;
}

void BMessage::MarkDropped(BPoint where, BPoint offset)
{
    fDropped = true;
    fDropPoint = where;
    fDropOffset = offset;
}

// #pragma mark - flattening

ssize_t BMessage::FlattenedSize() const
{
    // Must add up to exactly what WriteTo produces, because callers size their buffers by it. One
    // int32 field named "count" adds 12 + 5 + 4 + 4 = 25 bytes to the header.
    size_t size = B_MESSAGE_HEADER_SIZE;
    for (const Field& field : fFields) {
        // Addresses mean nothing outside this process, so pointer fields are left out here, in
        // WriteTo's field count and in its main loop. The three must agree.
        if (field.type == B_POINTER_TYPE)
            continue;
        size += kFieldHeaderSize + field.name.size();
        for (const std::vector<char>& item : field.items)
            size += 4 + item.size();
    }
    return static_cast<ssize_t>(size);
}

// Writes FlattenedSize() bytes without checking for room or for the size limit; Flatten,
// AddMessage and ReplaceMessage see to both first.
void BMessage::WriteTo(char* out) const
{
    const size_t total = static_cast<size_t>(FlattenedSize());
    uint32 fieldCount = 0;
    for (const Field& field : fFields) {
        if (field.type != B_POINTER_TYPE)
            fieldCount++;
    }
    // Header offsets: magic 0, version 4, a zero word 6, command 8, total size 12, field count 16.
    // Parse and the stream form of Unflatten read by these numbers, and CheckItem takes the size
    // of a nested message from offset 12.
    std::memcpy(out, kMagic, 4);
    char* p = put16(out + 4, static_cast<uint16>(B_MESSAGE_FORMAT_VERSION));
    p = put16(p, 0);
    p = put32(p, what);
    p = put32(p, static_cast<uint32>(total));
    p = put32(p, fieldCount);
    for (const Field& field : fFields) {
        if (field.type == B_POINTER_TYPE)
            continue;
        p = put32(p, field.type);
        p = put32(p, static_cast<uint32>(field.items.size()));
        // Fits in 16 bits: validName caps the names that are added, and parsed names came with a
        // 16-bit length.
        p = put16(p, static_cast<uint16>(field.name.size()));
        *p++ = static_cast<char>(field.fixedSize ? kFieldFixedSize : 0);
        *p++ = 0;
        std::memcpy(p, field.name.data(), field.name.size());
        p += field.name.size();
        for (const std::vector<char>& item : field.items) {
            p = put32(p, static_cast<uint32>(item.size()));
            // An empty vector may return a null data(), which memcpy must not be given even for
            // zero bytes.
            if (!item.empty())
                std::memcpy(p, item.data(), item.size());
            p += item.size();
        }
    }
}

status_t BMessage::Flatten(char* buffer, ssize_t size) const
{
    const ssize_t needed = FlattenedSize();
    // size is the room in the buffer and may exceed what is needed; bytes past the message are not
    // touched.
    if (buffer == nullptr || size < needed)
        return B_BAD_VALUE;
    if (static_cast<size_t>(needed) > B_MESSAGE_MAX_FLATTENED_SIZE)
        return B_BAD_VALUE;
    WriteTo(buffer);
    return B_OK;
}

status_t BMessage::Flatten(BDataIO* stream, ssize_t* size) const
{
    if (stream == nullptr)
        return B_BAD_VALUE;
    const ssize_t needed = FlattenedSize();
    if (static_cast<size_t>(needed) > B_MESSAGE_MAX_FLATTENED_SIZE)
        return B_BAD_VALUE;
    // Composing the whole message first means that a lack of memory shows before anything reaches
    // the stream.
    std::unique_ptr<char[]> buffer(new (std::nothrow) char[static_cast<size_t>(needed)]);
    if (!buffer)
        return B_NO_MEMORY;
    WriteTo(buffer.get());
    ssize_t written = 0;
    // Write may take only part of the data, so each round goes on from where the last one stopped.
    while (written < needed) {
        const ssize_t n =
            stream->Write(buffer.get() + written, static_cast<size_t>(needed - written));
        if (n < 0)
            return static_cast<status_t>(n);
        // No progress counts as an error, since trying again could loop forever.
        if (n == 0)
            return B_IO_ERROR;
        written += n;
    }
    if (size != nullptr)
        *size = written;
    return B_OK;
}

// Decides whether the bytes are a valid item of the given type. AddItem, ReplaceItem and Parse all
// use it, which lets the Find methods decode without checking lengths again. Types without a rule
// are accepted as raw bytes. level is the depth of a message held in this item, 1 directly inside
// the outermost one. Callers take the result only as good or bad and return a code of their own.
status_t BMessage::CheckItem(type_code type, const char* data, size_t size, int32 level)
{
    const size_t fixed = fixedSizeOf(type);
    // Has to come before the switch: the B_BOOL_TYPE case reads data[0], which needs the one byte
    // to be there.
    if (fixed != 0 && size != fixed)
        return B_BAD_DATA;
    switch (type) {
    case B_BOOL_TYPE:
        return (data[0] == 0 || data[0] == 1) ? B_OK : B_BAD_DATA;
    case B_STRING_TYPE:
        // The empty string is thus an item of one zero byte, and an item of size 0 is not a
        // string.
        return (size > 0 && data[size - 1] == '\0') ? B_OK : B_BAD_DATA;
    case B_REF_TYPE:
        return decodeRef(data, size, nullptr) ? B_OK : B_BAD_DATA;
    case B_MESSAGE_TYPE:
        // A nested message fills its item exactly.
        if (level > B_MESSAGE_MAX_NESTING || size < B_MESSAGE_HEADER_SIZE ||
            get32(data + 12) != size)
            return B_BAD_DATA;
        // With a null target Parse only checks, calling CheckItem for the inner items in turn. The
        // level limit above bounds this recursion.
        return Parse(data, size, level, nullptr);
    default:
        return B_OK;
    }
}

// Checks a flattened message from start to end and stores it in into unless that is null. Fields
// are gathered in local containers and moved over last, so a refusal or an exception leaves into
// unchanged. size may exceed the total given in the header, and the extra bytes are ignored; for a
// nested message CheckItem requires the two to be equal.
status_t BMessage::Parse(const char* data, size_t size, int32 level, BMessage* into)
{
    // A wrong or cut-off magic gets its own code, so that callers can tell foreign data from a
    // damaged message.
    if (size < 4 || std::memcmp(data, kMagic, 4) != 0)
        return B_NOT_A_MESSAGE;
    if (size < B_MESSAGE_HEADER_SIZE)
        return B_BAD_DATA;
    if (get16(data + 4) != B_MESSAGE_FORMAT_VERSION || get16(data + 6) != 0)
        return B_BAD_DATA;
    const uint32 command = get32(data + 8);
    const size_t total = get32(data + 12);
    // Checked below before use: 34 bytes after the header, at 17 for the smallest field, allow at
    // most two fields.
    const size_t fieldCount = get32(data + 16);
    // From here on total is the bound, not size. The lower limit also keeps the subtraction below
    // from wrapping around.
    if (total < B_MESSAGE_HEADER_SIZE || total > size || total > B_MESSAGE_MAX_FLATTENED_SIZE)
        return B_BAD_DATA;
    // The smallest field is a header, a one-byte name and one empty item.
    if (fieldCount > (total - B_MESSAGE_HEADER_SIZE) / (kFieldHeaderSize + 1 + 4))
        return B_BAD_DATA;

    std::vector<Field> fields;
    std::unordered_map<std::string, size_t> index;
    // Reserve no more than a small message needs: the counts are checked
    // against the data, but a count alone must not claim memory.
    constexpr size_t kMaxReserve = 64;
    if (into != nullptr)
        fields.reserve(std::min(fieldCount, kMaxReserve));
    // Kept apart from index, which receives only stored fields: a repeated name must also be
    // refused in a check-only pass or when a pointer field bears it.
    std::unordered_set<std::string> seenNames;

    // pos never passes total: each step forward follows a test against total - pos, so that
    // difference cannot wrap around.
    size_t pos = B_MESSAGE_HEADER_SIZE;
    for (size_t f = 0; f < fieldCount; f++) {
        if (total - pos < kFieldHeaderSize)
            return B_BAD_DATA;
        const char* fh = data + pos;
        const type_code type = get32(fh);
        const size_t count = get32(fh + 4);
        const size_t nameLength = get16(fh + 8);
        const uint8 flags = static_cast<uint8>(fh[10]);
        pos += kFieldHeaderSize;
        if (count == 0 || nameLength == 0 || (flags & ~kFieldFixedSize) != 0 || fh[11] != 0)
            return B_BAD_DATA;
        if (total - pos < nameLength)
            return B_BAD_DATA;
        std::string name(data + pos, nameLength);
        pos += nameLength;
        // Lookups come as C strings, so a name with a zero byte inside could never be found.
        if (name.find('\0') != std::string::npos)
            return B_BAD_DATA;
        // Every item needs at least its 4-byte length, so 10 remaining bytes cannot hold more than
        // 2 items.
        if (count > (total - pos) / 4)
            return B_BAD_DATA;
        if (!seenNames.insert(name).second)
            return B_BAD_DATA;

        // Pointer fields are checked like the others but not stored, since an address read from
        // flattened data means nothing here.
        const bool keep = into != nullptr && type != B_POINTER_TYPE;
        Field field{std::move(name), type, (flags & kFieldFixedSize) != 0, {}};
        if (keep)
            field.items.reserve(std::min(count, kMaxReserve));
        size_t firstSize = 0;
        for (size_t i = 0; i < count; i++) {
            if (total - pos < 4)
                return B_BAD_DATA;
            const size_t itemSize = get32(data + pos);
            pos += 4;
            if (total - pos < itemSize)
                return B_BAD_DATA;
            const char* item = data + pos;
            // In a fixed-size field the first item sets the size for the rest: sizes 6, 6 and 5
            // fail at the third.
            if (i == 0)
                firstSize = itemSize;
            else if (field.fixedSize && itemSize != firstSize)
                return B_BAD_DATA;
            if (itemSize == 0 && fixedSizeOf(type) != 0)
                return B_BAD_DATA;
            // Items lie one level deeper than the message being parsed, which is at level 0 when
            // Unflatten calls.
            if (CheckItem(type, item, itemSize, level + 1) != B_OK)
                return B_BAD_DATA;
            if (keep)
                field.items.emplace_back(item, item + itemSize);
            pos += itemSize;
        }
        if (keep) {
            // Must come before the push: fields.size() is still the position the field will get,
            // and field.name has not been moved away yet.
            index.emplace(field.name, fields.size());
            fields.push_back(std::move(field));
        }
    }
    // The fields must use up the total exactly; leftover bytes mean that a count or the total is
    // wrong.
    if (pos != total)
        return B_BAD_DATA;

    if (into != nullptr) {
        into->what = command;
        into->fFields = std::move(fields);
        into->fIndex = std::move(index);
    }
    return B_OK;
}

status_t BMessage::Unflatten(const char* data, ssize_t size)
{
    MakeEmpty();
    if (data == nullptr || size <= 0)
        return B_BAD_VALUE;
    status_t status;
    // Parse allocates for names, fields and items, so running out of memory is turned into a
    // status here.
    try {
        status = Parse(data, static_cast<size_t>(size), 0, this);
    } catch (const std::bad_alloc&) {
        status = B_NO_MEMORY;
    }
    if (status != B_OK) {
        MakeEmpty();
        // A failed parse must not leave the previous command in an otherwise empty message.
        what = 0;
    }
    // The bytes carry no delivery state, and what this object held belongs to its earlier content.
    ResetDelivery();
    return status;
}

// Reads one message and takes nothing past its total size from the stream, so that messages
// written one after another can be read the same way. The bytes are collected first and then
// handed to the other overload for checking.
status_t BMessage::Unflatten(BDataIO* stream)
{
    MakeEmpty();
    if (stream == nullptr)
        return B_BAD_VALUE;
    const auto readFully = [stream](char* to, size_t size) -> status_t {
        size_t done = 0;
        // Read may return fewer bytes than asked for, so it is repeated until size is reached.
        while (done < size) {
            const ssize_t n = stream->Read(to + done, size - done);
            if (n < 0)
                return static_cast<status_t>(n);
            if (n == 0)
                return B_BAD_DATA; // the stream ended inside the message
            done += static_cast<size_t>(n);
        }
        return B_OK;
    };

    char header[B_MESSAGE_HEADER_SIZE];
    // Only the magic is read at first, so foreign data of at least four bytes is reported as
    // B_NOT_A_MESSAGE even when it is shorter than a header.
    status_t status = readFully(header, 4);
    if (status != B_OK)
        return status;
    if (std::memcmp(header, kMagic, 4) != 0)
        return B_NOT_A_MESSAGE;
    status = readFully(header + 4, B_MESSAGE_HEADER_SIZE - 4);
    if (status != B_OK)
        return status;
    const size_t total = get32(header + 12);
    // A total below the header size would contradict the bytes already read; the upper limit caps
    // the buffer.
    if (total < B_MESSAGE_HEADER_SIZE || total > B_MESSAGE_MAX_FLATTENED_SIZE)
        return B_BAD_DATA;

    // Grow the buffer only as the data arrives, so that a header promising
    // much more than the stream holds costs no more memory than the stream.
    std::vector<char> buffer(header, header + B_MESSAGE_HEADER_SIZE);
    try {
        constexpr size_t kChunk = 64 * 1024;
        while (buffer.size() < total) {
            // For example, 149980 bytes after the header are read as 65536, 65536 and 18908.
            const size_t want = std::min(kChunk, total - buffer.size());
            const size_t at = buffer.size();
            buffer.resize(at + want);
            status = readFully(buffer.data() + at, want);
            if (status != B_OK)
                return status;
        }
    } catch (const std::bad_alloc&) {
        return B_NO_MEMORY;
    }
    return Unflatten(buffer.data(), static_cast<ssize_t>(buffer.size()));
}

// #pragma mark - adding and removing

status_t BMessage::AddItem(const char* name, type_code type, const void* data, size_t size,
                           bool fixedSize)
{
    // Item lengths are stored in 32 bits, hence the size limit. Null data is accepted for an empty
    // item.
    if (!validName(name) || (data == nullptr && size > 0) || size > 0xffffffffu)
        return B_BAD_VALUE;
    // B_ANY_TYPE is the wildcard of the lookups and cannot be the type of a field.
    if (type == B_ANY_TYPE)
        return B_BAD_TYPE;
    const char* bytes = static_cast<const char*>(data);
    // Checking before a field is created means that refused data leaves no empty field behind.
    // Level 1 is the depth Parse would use, so a message nested too deeply is already refused when
    // it is added.
    if (CheckItem(type, size > 0 ? bytes : "", size, 1) != B_OK)
        return B_BAD_VALUE;
    try {
        Field* field = FindField(name);
        if (field == nullptr) {
            // fixedSize counts only here, when the first item creates the field; later adds go by
            // the field's own flag.
            fFields.push_back(Field{name, type, fixedSize, {}});
            fIndex.emplace(name, fFields.size() - 1);
            field = &fFields.back();
        } else {
            if (field->type != type)
                return B_BAD_TYPE;
            // Comparing with the first item is enough, as each later one had to match it. front()
            // needs a non-empty list, which is why RemoveData drops a field together with its last
            // item.
            if (field->fixedSize && field->items.front().size() != size)
                return B_BAD_VALUE;
        }
        field->items.emplace_back(bytes, bytes + size);
    } catch (const std::bad_alloc&) {
        return B_NO_MEMORY;
    }
    return B_OK;
}

// Stores raw bytes. The caller's isFixedSize counts only for types this code has no size rule for.
// Numbers must already be in little-endian order, since the typed Find methods decode them that
// way.
status_t BMessage::AddData(const char* name, type_code type, const void* data, ssize_t numBytes,
                           bool isFixedSize, int32 count)
{
    // A negative numBytes has to be caught before the cast to size_t turns it into a huge length.
    if (numBytes < 0 || count < 1)
        return B_BAD_VALUE;
    // Strings, refs and messages vary in size whatever the caller says.
    if (type == B_STRING_TYPE || type == B_REF_TYPE || type == B_MESSAGE_TYPE)
        isFixedSize = false;
    else if (fixedSizeOf(type) != 0)
        isFixedSize = true;
    return AddItem(name, type, data, static_cast<size_t>(numBytes), isFixedSize);
}

status_t BMessage::AddString(const char* name, const char* string)
{
    if (string == nullptr)
        return B_BAD_VALUE;
    // The terminating zero is part of the item, so "abc" takes 4 bytes. FindString relies on it
    // when it hands the item out as a C string.
    return AddItem(name, B_STRING_TYPE, string, std::strlen(string) + 1, false);
}

status_t BMessage::AddString(const char* name, const std::string& string)
{
    return AddString(name, string.c_str());
}

status_t BMessage::AddString(const char* name, const BString& string)
{
    return AddString(name, string.String());
}

// Defines one Add method per number type. Type and Code must have the same size, or CheckItem
// would fail and each call return B_BAD_VALUE.
#define MORVALEN_ADD_SCALAR(Name, Type, Code)                                                      \
    status_t BMessage::Add##Name(const char* name, Type value)                                     \
    {                                                                                              \
        const std::vector<char> bytes = encodeScalar(value);                                       \
        return AddItem(name, Code, bytes.data(), bytes.size(), true);                              \
    }

MORVALEN_ADD_SCALAR(Int8, int8, B_INT8_TYPE)
MORVALEN_ADD_SCALAR(UInt8, uint8, B_UINT8_TYPE)
MORVALEN_ADD_SCALAR(Int16, int16, B_INT16_TYPE)
MORVALEN_ADD_SCALAR(UInt16, uint16, B_UINT16_TYPE)
MORVALEN_ADD_SCALAR(Int32, int32, B_INT32_TYPE)
MORVALEN_ADD_SCALAR(UInt32, uint32, B_UINT32_TYPE)
MORVALEN_ADD_SCALAR(Int64, int64, B_INT64_TYPE)
MORVALEN_ADD_SCALAR(UInt64, uint64, B_UINT64_TYPE)
MORVALEN_ADD_SCALAR(Float, float, B_FLOAT_TYPE)
MORVALEN_ADD_SCALAR(Double, double, B_DOUBLE_TYPE)
#undef MORVALEN_ADD_SCALAR

status_t BMessage::AddBool(const char* name, bool value)
{
    // Exactly 0 or 1, the only values CheckItem accepts for this type.
    const char byte = value ? 1 : 0;
    return AddItem(name, B_BOOL_TYPE, &byte, 1, true);
}

status_t BMessage::AddPoint(const char* name, BPoint point)
{
    const std::vector<char> bytes = encodeFloats({point.x, point.y});
    return AddItem(name, B_POINT_TYPE, bytes.data(), bytes.size(), true);
}

status_t BMessage::AddRect(const char* name, BRect rect)
{
    const std::vector<char> bytes = encodeFloats({rect.left, rect.top, rect.right, rect.bottom});
    return AddItem(name, B_RECT_TYPE, bytes.data(), bytes.size(), true);
}

status_t BMessage::AddColor(const char* name, rgb_color color)
{
    // One byte each for red, green, blue and alpha, the order in which FindColor reads them.
    const char bytes[4] = {static_cast<char>(color.red), static_cast<char>(color.green),
                           static_cast<char>(color.blue), static_cast<char>(color.alpha)};
    return AddItem(name, B_RGB_COLOR_TYPE, bytes, 4, true);
}

status_t BMessage::AddRef(const char* name, const entry_ref* ref)
{
    if (ref == nullptr)
        return B_BAD_VALUE;
    const std::vector<char> bytes = encodeRef(*ref);
    return AddItem(name, B_REF_TYPE, bytes.data(), bytes.size(), false);
}

// Stores a flattened snapshot: later changes to message do not reach the item, and its pointer
// fields and delivery state are not part of it. CheckItem then parses the bytes again, so the cost
// grows with size and nesting.
status_t BMessage::AddMessage(const char* name, const BMessage* message)
{
    if (message == nullptr)
        return B_BAD_VALUE;
    const ssize_t size = message->FlattenedSize();
    if (static_cast<size_t>(size) > B_MESSAGE_MAX_FLATTENED_SIZE)
        return B_BAD_VALUE;
    std::vector<char> bytes(static_cast<size_t>(size));
    message->WriteTo(bytes.data());
    return AddItem(name, B_MESSAGE_TYPE, bytes.data(), bytes.size(), false);
}

status_t BMessage::AddPointer(const char* name, const void* pointer)
{
    // Widened to 64 bits so that the item has the eight bytes fixedSizeOf requires, also where
    // pointers are shorter.
    const uint64 value = reinterpret_cast<uintptr_t>(pointer);
    const std::vector<char> bytes = encodeScalar(value);
    return AddItem(name, B_POINTER_TYPE, bytes.data(), bytes.size(), true);
}

status_t BMessage::RemoveData(const char* name, int32 index)
{
    Field* field = FindField(name);
    if (field == nullptr)
        return B_NAME_NOT_FOUND;
    if (index < 0 || static_cast<size_t>(index) >= field->items.size())
        return B_BAD_INDEX;
    if (field->items.size() == 1)
        return RemoveName(name);
    // Later items move down: after removing index 1 of 4, the former item 2 is found at 1.
    field->items.erase(field->items.begin() + index);
    return B_OK;
}

status_t BMessage::RemoveName(const char* name)
{
    const auto it = name != nullptr ? fIndex.find(name) : fIndex.end();
    if (it == fIndex.end())
        return B_NAME_NOT_FOUND;
    // it->second must be read before RebuildIndex clears the map. With a, b and c at 0, 1 and 2,
    // erasing b puts c at 1 while the index still says 2, so the rebuild cannot be left out.
    fFields.erase(fFields.begin() + static_cast<std::ptrdiff_t>(it->second));
    RebuildIndex();
    return B_OK;
}

// #pragma mark - finding

status_t BMessage::FindItem(const char* name, type_code type, int32 index, const void** data,
                            ssize_t* size) const
{
    // The checks run in the order name, type, index, which settles the error a caller sees when
    // several are wrong. B_ANY_TYPE skips the type check, and both outputs may be null.
    const Field* field = FindField(name);
    if (field == nullptr)
        return B_NAME_NOT_FOUND;
    if (type != B_ANY_TYPE && field->type != type)
        return B_BAD_TYPE;
    if (index < 0 || static_cast<size_t>(index) >= field->items.size())
        return B_BAD_INDEX;
    const std::vector<char>& item = field->items[static_cast<size_t>(index)];
    static const char kEmpty = 0;
    // An empty item still yields a valid pointer, since data() of an empty vector may be null.
    // Otherwise the pointer refers to the message's own storage and must not be used after the
    // item is replaced or removed or the message is gone.
    if (data != nullptr)
        *data = item.empty() ? &kEmpty : item.data();
    if (size != nullptr)
        *size = static_cast<ssize_t>(item.size());
    return B_OK;
}

status_t BMessage::FindData(const char* name, type_code type, const void** data,
                            ssize_t* numBytes) const
{
    return FindData(name, type, 0, data, numBytes);
}

status_t BMessage::FindData(const char* name, type_code type, int32 index, const void** data,
                            ssize_t* numBytes) const
{
    // Null is an error here, unlike in FindItem, where HasData relies on it.
    if (data == nullptr)
        return B_BAD_VALUE;
    return FindItem(name, type, index, data, numBytes);
}

// type must be a code whose fixed size equals sizeof(T), since the item's length is not asked for;
// the macro below and FindPointer pair them so. *value changes only on success.
template <typename T>
status_t BMessage::FindValue(const char* name, type_code type, int32 index, T* value) const
{
    if (value == nullptr)
        return B_BAD_VALUE;
    const void* data = nullptr;
    const status_t status = FindItem(name, type, index, &data, nullptr);
    if (status == B_OK)
        *value = decodeScalar<T>(static_cast<const char*>(data));
    return status;
}

status_t BMessage::FindString(const char* name, const char** string) const
{
    return FindString(name, 0, string);
}

status_t BMessage::FindString(const char* name, int32 index, const char** string) const
{
    if (string == nullptr)
        return B_BAD_VALUE;
    const void* data = nullptr;
    const status_t status = FindItem(name, B_STRING_TYPE, index, &data, nullptr);
    if (status == B_OK)
        *string = static_cast<const char*>(data);
    return status;
}

status_t BMessage::FindString(const char* name, std::string* string) const
{
    return FindString(name, 0, string);
}

status_t BMessage::FindString(const char* name, int32 index, std::string* string) const
{
    if (string == nullptr)
        return B_BAD_VALUE;
    const char* found = nullptr;
    const status_t status = FindString(name, index, &found);
    // A copy, so unlike the plain pointer it outlives changes to the message.
    if (status == B_OK)
        *string = found;
    return status;
}

status_t BMessage::FindString(const char* name, BString* string) const
{
    return FindString(name, 0, string);
}

status_t BMessage::FindString(const char* name, int32 index, BString* string) const
{
    if (string == nullptr)
        return B_BAD_VALUE;
    const char* found = nullptr;
    const status_t status = FindString(name, index, &found);
    if (status == B_OK)
        string->SetTo(found);
    return status;
}

// The short form asks for item 0. Types must match exactly: FindInt32 on a field added with
// AddUInt32 returns B_BAD_TYPE, although both have four bytes.
#define MORVALEN_FIND_SCALAR(Name, Type, Code)                                                     \
    status_t BMessage::Find##Name(const char* name, Type* value) const                             \
    {                                                                                              \
        return FindValue(name, Code, 0, value);                                                    \
    }                                                                                              \
    status_t BMessage::Find##Name(const char* name, int32 index, Type* value) const                \
    {                                                                                              \
        return FindValue(name, Code, index, value);                                                \
    }

MORVALEN_FIND_SCALAR(Int8, int8, B_INT8_TYPE)
MORVALEN_FIND_SCALAR(UInt8, uint8, B_UINT8_TYPE)
MORVALEN_FIND_SCALAR(Int16, int16, B_INT16_TYPE)
MORVALEN_FIND_SCALAR(UInt16, uint16, B_UINT16_TYPE)
MORVALEN_FIND_SCALAR(Int32, int32, B_INT32_TYPE)
MORVALEN_FIND_SCALAR(UInt32, uint32, B_UINT32_TYPE)
MORVALEN_FIND_SCALAR(Int64, int64, B_INT64_TYPE)
MORVALEN_FIND_SCALAR(UInt64, uint64, B_UINT64_TYPE)
MORVALEN_FIND_SCALAR(Float, float, B_FLOAT_TYPE)
MORVALEN_FIND_SCALAR(Double, double, B_DOUBLE_TYPE)
#undef MORVALEN_FIND_SCALAR

status_t BMessage::FindBool(const char* name, bool* value) const
{
    return FindBool(name, 0, value);
}

status_t BMessage::FindBool(const char* name, int32 index, bool* value) const
{
    if (value == nullptr)
        return B_BAD_VALUE;
    const void* data = nullptr;
    const status_t status = FindItem(name, B_BOOL_TYPE, index, &data, nullptr);
    if (status == B_OK)
        *value = *static_cast<const char*>(data) != 0;
    return status;
}

status_t BMessage::FindPoint(const char* name, BPoint* point) const
{
    return FindPoint(name, 0, point);
}

status_t BMessage::FindPoint(const char* name, int32 index, BPoint* point) const
{
    if (point == nullptr)
        return B_BAD_VALUE;
    const void* data = nullptr;
    const status_t status = FindItem(name, B_POINT_TYPE, index, &data, nullptr);
    if (status == B_OK) {
        const char* p = static_cast<const char*>(data);
        point->Set(decodeScalar<float>(p), decodeScalar<float>(p + 4));
    }
    return status;
}

status_t BMessage::FindRect(const char* name, BRect* rect) const
{
    return FindRect(name, 0, rect);
}

status_t BMessage::FindRect(const char* name, int32 index, BRect* rect) const
{
    if (rect == nullptr)
        return B_BAD_VALUE;
    const void* data = nullptr;
    const status_t status = FindItem(name, B_RECT_TYPE, index, &data, nullptr);
    if (status == B_OK) {
        const char* p = static_cast<const char*>(data);
        rect->Set(decodeScalar<float>(p), decodeScalar<float>(p + 4), decodeScalar<float>(p + 8),
                  decodeScalar<float>(p + 12));
    }
    return status;
}

status_t BMessage::FindColor(const char* name, rgb_color* color) const
{
    return FindColor(name, 0, color);
}

status_t BMessage::FindColor(const char* name, int32 index, rgb_color* color) const
{
    if (color == nullptr)
        return B_BAD_VALUE;
    const void* data = nullptr;
    const status_t status = FindItem(name, B_RGB_COLOR_TYPE, index, &data, nullptr);
    if (status == B_OK) {
        const auto* p = static_cast<const uint8*>(data);
        color->red = p[0];
        color->green = p[1];
        color->blue = p[2];
        color->alpha = p[3];
    }
    return status;
}

status_t BMessage::FindRef(const char* name, entry_ref* ref) const
{
    return FindRef(name, 0, ref);
}

status_t BMessage::FindRef(const char* name, int32 index, entry_ref* ref) const
{
    if (ref == nullptr)
        return B_BAD_VALUE;
    const void* data = nullptr;
    ssize_t size = 0;
    status_t status = FindItem(name, B_REF_TYPE, index, &data, &size);
    if (status == B_OK &&
        !decodeRef(static_cast<const char*>(data), static_cast<size_t>(size), ref))
        status = B_BAD_DATA;
    return status;
}

status_t BMessage::FindMessage(const char* name, BMessage* message) const
{
    return FindMessage(name, 0, message);
}

status_t BMessage::FindMessage(const char* name, int32 index, BMessage* message) const
{
    if (message == nullptr)
        return B_BAD_VALUE;
    const void* data = nullptr;
    ssize_t size = 0;
    const status_t status = FindItem(name, B_MESSAGE_TYPE, index, &data, &size);
    // Returning here leaves message as it was. Past this point Unflatten replaces its content and
    // resets its delivery state.
    if (status != B_OK)
        return status;
    return message->Unflatten(static_cast<const char*>(data), size);
}

status_t BMessage::FindPointer(const char* name, void** pointer) const
{
    return FindPointer(name, 0, pointer);
}

status_t BMessage::FindPointer(const char* name, int32 index, void** pointer) const
{
    if (pointer == nullptr)
        return B_BAD_VALUE;
    // Read as the 64-bit number AddPointer stored, then narrowed to the process's pointer width. A
    // message that came from flattened bytes has no such field, as Parse does not keep them.
    uint64 value = 0;
    const status_t status = FindValue(name, B_POINTER_TYPE, index, &value);
    if (status == B_OK)
        *pointer = reinterpret_cast<void*>(static_cast<uintptr_t>(value));
    return status;
}

bool BMessage::GetBool(const char* name, bool defaultValue) const
{
    // Can stay uninitialised because it is read only after B_OK. Any failure, be it a missing name
    // or another type, gives the default.
    bool value;
    return FindBool(name, &value) == B_OK ? value : defaultValue;
}

int32 BMessage::GetInt32(const char* name, int32 defaultValue) const
{
    int32 value;
    return FindInt32(name, &value) == B_OK ? value : defaultValue;
}

int64 BMessage::GetInt64(const char* name, int64 defaultValue) const
{
    int64 value;
    return FindInt64(name, &value) == B_OK ? value : defaultValue;
}

float BMessage::GetFloat(const char* name, float defaultValue) const
{
    float value;
    return FindFloat(name, &value) == B_OK ? value : defaultValue;
}

const char* BMessage::GetString(const char* name, const char* defaultValue) const
{
    // The result points into the message or is defaultValue itself, so it is usable only as long
    // as its source.
    const char* value;
    return FindString(name, &value) == B_OK ? value : defaultValue;
}

// #pragma mark - replacing

status_t BMessage::ReplaceItem(const char* name, type_code type, int32 index, const void* data,
                               size_t size)
{
    // Only overwrites: a missing name or index is an error and nothing is added. The type must
    // equal the field's, without an exception for B_ANY_TYPE.
    Field* field = FindField(name);
    if (field == nullptr)
        return B_NAME_NOT_FOUND;
    if (field->type != type)
        return B_BAD_TYPE;
    if (index < 0 || static_cast<size_t>(index) >= field->items.size())
        return B_BAD_INDEX;
    if (data == nullptr && size > 0)
        return B_BAD_VALUE;
    const char* bytes = static_cast<const char*>(data);
    if (CheckItem(type, size > 0 ? bytes : "", size, 1) != B_OK)
        return B_BAD_VALUE;
    std::vector<char>& item = field->items[static_cast<size_t>(index)];
    // Items of a fixed-size field share one size, so measuring against the item being replaced is
    // enough. In other fields the length may change. This last check still precedes the
    // assignment, so a refused value leaves the old item in place.
    if (field->fixedSize && item.size() != size)
        return B_BAD_VALUE;
    try {
        item.assign(bytes, bytes + size);
    } catch (const std::bad_alloc&) {
        return B_NO_MEMORY;
    }
    return B_OK;
}

status_t BMessage::ReplaceData(const char* name, type_code type, const void* data, ssize_t numBytes)
{
    return ReplaceData(name, type, 0, data, numBytes);
}

status_t BMessage::ReplaceData(const char* name, type_code type, int32 index, const void* data,
                               ssize_t numBytes)
{
    if (numBytes < 0)
        return B_BAD_VALUE;
    return ReplaceItem(name, type, index, data, static_cast<size_t>(numBytes));
}

status_t BMessage::ReplaceString(const char* name, const char* string)
{
    return ReplaceString(name, 0, string);
}

status_t BMessage::ReplaceString(const char* name, int32 index, const char* string)
{
    if (string == nullptr)
        return B_BAD_VALUE;
    // The extra byte is the terminating zero, which CheckItem demands here as well.
    return ReplaceItem(name, B_STRING_TYPE, index, string, std::strlen(string) + 1);
}

status_t BMessage::ReplaceString(const char* name, const std::string& string)
{
    return ReplaceString(name, 0, string.c_str());
}

status_t BMessage::ReplaceString(const char* name, int32 index, const std::string& string)
{
    return ReplaceString(name, index, string.c_str());
}

status_t BMessage::ReplaceString(const char* name, const BString& string)
{
    return ReplaceString(name, 0, string.String());
}

status_t BMessage::ReplaceString(const char* name, int32 index, const BString& string)
{
    return ReplaceString(name, index, string.String());
}

// The short form replaces item 0. ReplaceInt32 on a field added with AddUInt32 returns B_BAD_TYPE
// and does not change the field's type.
#define MORVALEN_REPLACE_SCALAR(Name, Type, Code)                                                  \
    status_t BMessage::Replace##Name(const char* name, Type value)                                 \
    {                                                                                              \
        return Replace##Name(name, 0, value);                                                      \
    }                                                                                              \
    status_t BMessage::Replace##Name(const char* name, int32 index, Type value)                    \
    {                                                                                              \
        const std::vector<char> bytes = encodeScalar(value);                                       \
        return ReplaceItem(name, Code, index, bytes.data(), bytes.size());                         \
    }

MORVALEN_REPLACE_SCALAR(Int8, int8, B_INT8_TYPE)
MORVALEN_REPLACE_SCALAR(Int16, int16, B_INT16_TYPE)
MORVALEN_REPLACE_SCALAR(Int32, int32, B_INT32_TYPE)
MORVALEN_REPLACE_SCALAR(UInt32, uint32, B_UINT32_TYPE)
MORVALEN_REPLACE_SCALAR(Int64, int64, B_INT64_TYPE)
MORVALEN_REPLACE_SCALAR(Float, float, B_FLOAT_TYPE)
MORVALEN_REPLACE_SCALAR(Double, double, B_DOUBLE_TYPE)
#undef MORVALEN_REPLACE_SCALAR

status_t BMessage::ReplaceBool(const char* name, bool value)
{
    return ReplaceBool(name, 0, value);
}

status_t BMessage::ReplaceBool(const char* name, int32 index, bool value)
{
    const char byte = value ? 1 : 0;
    return ReplaceItem(name, B_BOOL_TYPE, index, &byte, 1);
}

status_t BMessage::ReplacePoint(const char* name, BPoint point)
{
    return ReplacePoint(name, 0, point);
}

status_t BMessage::ReplacePoint(const char* name, int32 index, BPoint point)
{
    const std::vector<char> bytes = encodeFloats({point.x, point.y});
    return ReplaceItem(name, B_POINT_TYPE, index, bytes.data(), bytes.size());
}

status_t BMessage::ReplaceRect(const char* name, BRect rect)
{
    return ReplaceRect(name, 0, rect);
}

status_t BMessage::ReplaceRect(const char* name, int32 index, BRect rect)
{
    const std::vector<char> bytes = encodeFloats({rect.left, rect.top, rect.right, rect.bottom});
    return ReplaceItem(name, B_RECT_TYPE, index, bytes.data(), bytes.size());
}

status_t BMessage::ReplaceColor(const char* name, rgb_color color)
{
    return ReplaceColor(name, 0, color);
}

status_t BMessage::ReplaceColor(const char* name, int32 index, rgb_color color)
{
    // Same byte order as in AddColor; both must change together with FindColor.
    const char bytes[4] = {static_cast<char>(color.red), static_cast<char>(color.green),
                           static_cast<char>(color.blue), static_cast<char>(color.alpha)};
    return ReplaceItem(name, B_RGB_COLOR_TYPE, index, bytes, 4);
}

status_t BMessage::ReplaceRef(const char* name, const entry_ref* ref)
{
    return ReplaceRef(name, 0, ref);
}

status_t BMessage::ReplaceRef(const char* name, int32 index, const entry_ref* ref)
{
    if (ref == nullptr)
        return B_BAD_VALUE;
    // The new ref may differ in length from the old one, as AddRef creates its field without the
    // fixed-size flag.
    const std::vector<char> bytes = encodeRef(*ref);
    return ReplaceItem(name, B_REF_TYPE, index, bytes.data(), bytes.size());
}

status_t BMessage::ReplaceMessage(const char* name, const BMessage* message)
{
    return ReplaceMessage(name, 0, message);
}

status_t BMessage::ReplaceMessage(const char* name, int32 index, const BMessage* message)
{
    if (message == nullptr)
        return B_BAD_VALUE;
    // As in AddMessage, the item becomes a snapshot without pointer fields, and the size limit is
    // tested before memory is taken.
    const ssize_t size = message->FlattenedSize();
    if (static_cast<size_t>(size) > B_MESSAGE_MAX_FLATTENED_SIZE)
        return B_BAD_VALUE;
    std::vector<char> bytes(static_cast<size_t>(size));
    message->WriteTo(bytes.data());
    return ReplaceItem(name, B_MESSAGE_TYPE, index, bytes.data(), bytes.size());
}

status_t BMessage::ReplacePointer(const char* name, const void* pointer)
{
    return ReplacePointer(name, 0, pointer);
}

status_t BMessage::ReplacePointer(const char* name, int32 index, const void* pointer)
{
    const uint64 value = reinterpret_cast<uintptr_t>(pointer);
    const std::vector<char> bytes = encodeScalar(value);
    return ReplaceItem(name, B_POINTER_TYPE, index, bytes.data(), bytes.size());
}

// #pragma mark - presence

bool BMessage::HasData(const char* name, type_code type, int32 index) const
{
    // Null outputs make FindItem run only its checks. With B_ANY_TYPE this tells whether the name
    // has an item at index, whatever its type.
    return FindItem(name, type, index, nullptr, nullptr) == B_OK;
}

// Each method tests one exact type code, so HasInt32 is false for a field added with AddUInt32.
#define MORVALEN_HAS(Name, Code)                                                                   \
    bool BMessage::Has##Name(const char* name, int32 index) const                                  \
    {                                                                                              \
        return HasData(name, Code, index);                                                         \
    }

MORVALEN_HAS(String, B_STRING_TYPE)
MORVALEN_HAS(Bool, B_BOOL_TYPE)
MORVALEN_HAS(Int8, B_INT8_TYPE)
MORVALEN_HAS(Int16, B_INT16_TYPE)
MORVALEN_HAS(Int32, B_INT32_TYPE)
MORVALEN_HAS(Int64, B_INT64_TYPE)
MORVALEN_HAS(Float, B_FLOAT_TYPE)
MORVALEN_HAS(Double, B_DOUBLE_TYPE)
MORVALEN_HAS(Point, B_POINT_TYPE)
MORVALEN_HAS(Rect, B_RECT_TYPE)
MORVALEN_HAS(Color, B_RGB_COLOR_TYPE)
MORVALEN_HAS(Ref, B_REF_TYPE)
MORVALEN_HAS(Message, B_MESSAGE_TYPE)
MORVALEN_HAS(Pointer, B_POINTER_TYPE)
#undef MORVALEN_HAS
