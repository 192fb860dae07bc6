// libjxl's functions that the JPEG XL translator calls, forwarding to the
// library opened when a file that may be JPEG XL is first seen.
#include "LazyLibrary.h"

#include <jxl/decode.h>

using BPrivate::call_library;
using BPrivate::call_library_void;

namespace
{

// Constructing this keeps only the name; the first lookup opens the library. The forwarders below
// share it, and LazyLibrary has no destructor that closes the handle, so the pointers they cache
// stay usable.
BPrivate::LazyLibrary gJXL(MORVALEN_JXL_SONAME);

} // namespace

extern "C" {

JxlSignature JxlSignatureCheck(const uint8_t* bytes, size_t length)
{
    // Both signatures begin with 0xFF (a bare codestream) or 0x00 (the
    // container's first box); any other first byte is no JPEG XL, and
    // telling so needs no library.
    if (length > 0 && bytes[0] != 0xFF && bytes[0] != 0x00)
        return JXL_SIG_INVALID;
    // Without the library the answer is JXL_SIG_INVALID, so Identify does not claim the file. An
    // empty source also gets this far, as there is no first byte to judge by.
    return call_library<&JxlSignatureCheck>(gJXL, "JxlSignatureCheck", JXL_SIG_INVALID, bytes,
                                            length);
}

JxlDecoder* JxlDecoderCreate(const JxlMemoryManager* manager)
{
    // The cast lets call_library deduce JxlDecoder* as its return type; a bare nullptr would
    // deduce std::nullptr_t. Decode reports the null as B_NO_MEMORY.
    return call_library<&JxlDecoderCreate>(gJXL, "JxlDecoderCreate",
                                           static_cast<JxlDecoder*>(nullptr), manager);
}

void JxlDecoderDestroy(JxlDecoder* decoder)
{
    call_library_void<&JxlDecoderDestroy>(gJXL, "JxlDecoderDestroy", decoder);
}

JxlDecoderStatus JxlDecoderSubscribeEvents(JxlDecoder* decoder, int events)
{
    // The function's own address as template argument gives each forwarder its own cached pointer.
    // The lookup runs once, and a null result is kept too, so a missing function is not tried
    // again.
    return call_library<&JxlDecoderSubscribeEvents>(gJXL, "JxlDecoderSubscribeEvents",
                                                    JXL_DEC_ERROR, decoder, events);
}

JxlDecoderStatus JxlDecoderSetUnpremultiplyAlpha(JxlDecoder* decoder, JXL_BOOL unpremultiply)
{
    // A library lacking this function makes Decode stop with B_ERROR before it reads a picture.
    return call_library<&JxlDecoderSetUnpremultiplyAlpha>(gJXL, "JxlDecoderSetUnpremultiplyAlpha",
                                                          JXL_DEC_ERROR, decoder, unpremultiply);
}

JxlDecoderStatus JxlDecoderSetInput(JxlDecoder* decoder, const uint8_t* data, size_t size)
{
    // Only the pointer is passed on, so the bytes must outlive the decoder's use of them; Decode
    // declares their owner before the decoder, which is thus destroyed first.
    return call_library<&JxlDecoderSetInput>(gJXL, "JxlDecoderSetInput", JXL_DEC_ERROR, decoder,
                                             data, size);
}

void JxlDecoderCloseInput(JxlDecoder* decoder)
{
    call_library_void<&JxlDecoderCloseInput>(gJXL, "JxlDecoderCloseInput", decoder);
}

JxlDecoderStatus JxlDecoderProcessInput(JxlDecoder* decoder)
{
    // The fallback must be an error: Decode loops on this result, and JXL_DEC_ERROR ends the loop
    // with B_ILLEGAL_DATA.
    return call_library<&JxlDecoderProcessInput>(gJXL, "JxlDecoderProcessInput", JXL_DEC_ERROR,
                                                 decoder);
}

JxlDecoderStatus JxlDecoderGetBasicInfo(const JxlDecoder* decoder, JxlBasicInfo* info)
{
    return call_library<&JxlDecoderGetBasicInfo>(gJXL, "JxlDecoderGetBasicInfo", JXL_DEC_ERROR,
                                                 decoder, info);
}

JxlDecoderStatus JxlDecoderImageOutBufferSize(const JxlDecoder* decoder,
                                              const JxlPixelFormat* format, size_t* size)
{
    return call_library<&JxlDecoderImageOutBufferSize>(gJXL, "JxlDecoderImageOutBufferSize",
                                                       JXL_DEC_ERROR, decoder, format, size);
}

JxlDecoderStatus JxlDecoderSetImageOutBuffer(JxlDecoder* decoder, const JxlPixelFormat* format,
                                             void* buffer, size_t size)
{
    // The buffer is filled by later JxlDecoderProcessInput calls, so it must stay in place until
    // JXL_DEC_FULL_IMAGE.
    return call_library<&JxlDecoderSetImageOutBuffer>(gJXL, "JxlDecoderSetImageOutBuffer",
                                                      JXL_DEC_ERROR, decoder, format, buffer, size);
}

JxlDecoderStatus JxlDecoderGetICCProfileSize(const JxlDecoder* decoder,
                                             const JxlPixelFormat* format,
                                             JxlColorProfileTarget target, size_t* size)
{
    // dlsym checks no types, so the parameters declared here must be those of the library that is
    // loaded. On failure Decode goes on without a profile.
    return call_library<&JxlDecoderGetICCProfileSize>(gJXL, "JxlDecoderGetICCProfileSize",
                                                      JXL_DEC_ERROR, decoder, format, target, size);
}

JxlDecoderStatus JxlDecoderGetColorAsICCProfile(const JxlDecoder* decoder,
                                                const JxlPixelFormat* format,
                                                JxlColorProfileTarget target, uint8_t* icc,
                                                size_t size)
{
    return call_library<&JxlDecoderGetColorAsICCProfile>(
        gJXL, "JxlDecoderGetColorAsICCProfile", JXL_DEC_ERROR, decoder, format, target, icc, size);
}

JxlDecoderStatus JxlDecoderSetPreferredColorProfile(JxlDecoder* decoder,
                                                    const JxlColorEncoding* encoding)
{
    // Decode ignores this result: on failure the pixels keep libjxl's own choice of colours, and
    // the profile is read afterwards either way.
    return call_library<&JxlDecoderSetPreferredColorProfile>(
        gJXL, "JxlDecoderSetPreferredColorProfile", JXL_DEC_ERROR, decoder, encoding);
}

} // extern "C"
