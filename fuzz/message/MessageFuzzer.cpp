// Feeds arbitrary bytes to BMessage::Unflatten, from a buffer and from a
// stream. Whatever is accepted must be a sound message: every item can be
// looked up, nested messages and refs decode, and flattening it again gives
// bytes that read back to the same message.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include <DataIO.h>
#include <Message.h>

namespace
{

void require(bool condition)
{
    if (!condition)
        __builtin_trap();
}

void walk(const BMessage& message, int depth)
{
    const char* name = nullptr;
    type_code type = 0;
    int32 count = 0;
    for (int32 i = 0; message.GetInfo(B_ANY_TYPE, i, &name, &type, &count) == B_OK; i++) {
        require(count >= 1);
        for (int32 j = 0; j < count; j++) {
            const void* data = nullptr;
            ssize_t size = -1;
            require(message.FindData(name, type, j, &data, &size) == B_OK && size >= 0);
            if (type == B_MESSAGE_TYPE) {
                BMessage nested;
                require(message.FindMessage(name, j, &nested) == B_OK);
                require(depth < B_MESSAGE_MAX_NESTING);
                walk(nested, depth + 1);
            } else if (type == B_REF_TYPE) {
                entry_ref ref;
                require(message.FindRef(name, j, &ref) == B_OK);
            } else if (type == B_STRING_TYPE) {
                const char* string = nullptr;
                require(message.FindString(name, j, &string) == B_OK);
                require(std::strlen(string) < size_t(size));
            } else if (type == B_POINTER_TYPE) {
                require(false); // pointers never come in from outside
            }
        }
    }
}

std::vector<char> flatten(const BMessage& message)
{
    std::vector<char> bytes(message.FlattenedSize());
    require(message.Flatten(bytes.data(), bytes.size()) == B_OK);
    return bytes;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const char* bytes = reinterpret_cast<const char*>(data);
    BMessage message;
    const status_t status = message.Unflatten(bytes, ssize_t(size));

    BMemoryIO stream(bytes, size);
    BMessage fromStream;
    const status_t streamStatus = fromStream.Unflatten(&stream);
    // A message that fits the buffer reads the same from a stream.
    require((status == B_OK) == (streamStatus == B_OK) || size == 0);
    if (status != B_OK) {
        require(message.IsEmpty());
        return 0;
    }
    walk(message, 0);
    const std::vector<char> again = flatten(message);
    require(again == flatten(fromStream));
    BMessage back;
    require(back.Unflatten(again.data(), again.size()) == B_OK);
    require(flatten(back) == again);
    return 0;
}
