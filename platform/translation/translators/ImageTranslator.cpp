/*
 * Helpers shared by the translators: one fills an identification record, the others read a source
 * by explicit offsets, repeating short reads. They differ at an early end: read_exactly fails,
 * while read_whole_source keeps what it got.
 */
#include "ImageTranslator.h"

#include <cstdlib>
#include <cstring>

namespace BPrivate
{

void fill_info(translator_info* info, uint32 type, const char* name, const char* mime,
               float quality, float capability)
{
    info->type = type;
    info->group = B_TRANSLATOR_BITMAP;
    info->quality = quality;
    info->capability = capability;
    // strncpy adds no terminator when the text fills the space, hence the explicit zero in the
    // last byte.
    strncpy(info->name, name, sizeof info->name - 1);
    info->name[sizeof info->name - 1] = '\0';
    strncpy(info->MIME, mime, sizeof info->MIME - 1);
    info->MIME[sizeof info->MIME - 1] = '\0';
}

bool read_exactly(BPositionIO* source, off_t position, void* buffer, size_t size)
{
    auto* out = static_cast<uint8*>(buffer);
    size_t have = 0;
    while (have < size) {
        ssize_t n = source->ReadAt(position + off_t(have), out + have, size - have);
        if (n <= 0)
            return false;
        have += size_t(n);
    }
    return true;
}

// On B_OK the caller owns *outData and must release it with free; on an error neither output is
// touched.
status_t read_whole_source(BPositionIO* source, size_t maxSize, uint8** outData, size_t* outLength)
{
    off_t size = 0;
    if (source->GetSize(&size) != B_OK || size < 0)
        return B_IO_ERROR;
    if (size == 0)
        return B_ILLEGAL_DATA;
    // Checked before malloc, so a huge reported size allocates nothing.
    if (uint64(size) > maxSize)
        return B_NO_MEMORY;
    auto* data = static_cast<uint8*>(malloc(size_t(size)));
    if (data == nullptr)
        return B_NO_MEMORY;
    size_t have = 0;
    while (have < size_t(size)) {
        ssize_t n = source->ReadAt(off_t(have), data + have, size_t(size) - have);
        if (n < 0) {
            free(data);
            return status_t(n);
        }
        // A source shorter than its reported size is accepted; *outLength is then the count really
        // read.
        if (n == 0)
            break;
        have += size_t(n);
    }
    if (have == 0) {
        free(data);
        return B_ILLEGAL_DATA;
    }
    *outData = data;
    *outLength = have;
    return B_OK;
}

} // namespace BPrivate
