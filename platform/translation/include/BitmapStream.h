// A stream that holds one bitmap in the B_TRANSLATOR_BITMAP format.
//
// Written to (by a translator), it reads the 32-byte header, makes the
// BBitmap it describes and puts the pixel bytes that follow straight into the
// bitmap's memory: the picture is never held twice. Made with a bitmap, it
// reads back as that bitmap's stream. The stream owns its bitmap until
// DetachBitmap hands it over; a stream deleted before that deletes the bitmap.
// Used by one thread at a time.
#pragma once

#include <DataIO.h>
#include <TranslationDefs.h>

class BBitmap;

namespace BPrivate
{
class BitmapWriter;
}

class BBitmapStream : public BPositionIO
{
public:
    explicit BBitmapStream(BBitmap* bitmap = nullptr);
    ~BBitmapStream() override;
    BBitmapStream(const BBitmapStream&) = delete;
    BBitmapStream& operator=(const BBitmapStream&) = delete;

    ssize_t ReadAt(off_t position, void* buffer, size_t size) override;
    // A header that describes no valid bitmap fails with B_BAD_VALUE (or
    // B_NO_MEMORY when the bitmap cannot be allocated); bytes past the pixel
    // data fail with B_BAD_VALUE.
    ssize_t WriteAt(off_t position, const void* buffer, size_t size) override;
    off_t Seek(off_t position, uint32 seekMode) override;
    off_t Position() const override;
    status_t SetSize(off_t size) override;
    status_t GetSize(off_t* size) const override;
    off_t Size() const;

    // Hands the bitmap to the caller, who then owns it. B_BAD_VALUE for a null
    // outBitmap, B_ERROR when the stream holds no complete header's bitmap or
    // it was detached already.
    status_t DetachBitmap(BBitmap** outBitmap);

private:
    friend class BPrivate::BitmapWriter;

    status_t MakeBitmap();
    // The bitmap's memory for the bytes [position, position + size) of the
    // pixel data, when the stream's rows are the bitmap's rows; else null.
    uint8* DirectPixels(off_t position, size_t size);

    BBitmap* fBitmap = nullptr;
    bool fDetached = false;
    status_t fStatus = B_OK;
    uint8 fHeaderBytes[sizeof(TranslatorBitmap)] = {};
    TranslatorBitmap fHeader = {};
    bool fHaveHeader = false;
    off_t fPosition = 0;
    off_t fSize = 0;
};
