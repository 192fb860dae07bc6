// libheif's functions that the HEIF translator calls, forwarding to the
// library opened when a HEIF or AVIF file is first decoded.
#include "LazyLibrary.h"

#include <libheif/heif.h>

using BPrivate::call_library;
using BPrivate::call_library_void;

namespace
{

// Defines functions under the names and C linkage that libheif's header declares, so the HEIF
// translator's ordinary calls land here. Each one hands its arguments to call_library or
// call_library_void, along with gHEIF, the library object they all share, and the name of the
// function to look up. Those that return a value also give a fallback for a library that cannot be
// loaded, chosen so that the caller's own checks stop or skip that step.
BPrivate::LazyLibrary gHEIF(MORVALEN_HEIF_SONAME);

// The answer given in place of libheif's own. Its code is not heif_error_Ok, so callers stop, and
// the translator's status_of turns it into B_ILLEGAL_DATA. The message is a string literal, so
// copies of the struct stay valid.
constexpr heif_error kMissing = {heif_error_Unsupported_feature, heif_suberror_Unspecified,
                                 "libheif cannot be loaded"};

} // namespace

extern "C" {

heif_error heif_init(heif_init_params* params)
{
    // The template argument names the function defined here and carries its signature; the string
    // names the one in the library. The two must be kept in step.
    return call_library<&heif_init>(gHEIF, "heif_init", kMissing, params);
}

heif_context* heif_context_alloc()
{
    // A null context makes Decode return B_NO_MEMORY before it calls any of the functions below.
    return call_library<&heif_context_alloc>(gHEIF, "heif_context_alloc",
                                             static_cast<heif_context*>(nullptr));
}

void heif_context_free(heif_context* context)
{
    call_library_void<&heif_context_free>(gHEIF, "heif_context_free", context);
}

heif_error heif_context_read_from_memory_without_copy(heif_context* context, const void* memory,
                                                      size_t size,
                                                      const heif_reading_options* options)
{
    // The bytes are not copied, so memory must stay valid until the context is freed.
    return call_library<&heif_context_read_from_memory_without_copy>(
        gHEIF, "heif_context_read_from_memory_without_copy", kMissing, context, memory, size,
        options);
}

void heif_context_set_maximum_image_size_limit(heif_context* context, int maximum)
{
    call_library_void<&heif_context_set_maximum_image_size_limit>(
        gHEIF, "heif_context_set_maximum_image_size_limit", context, maximum);
}

heif_error heif_context_get_primary_image_handle(heif_context* context, heif_image_handle** handle)
{
    return call_library<&heif_context_get_primary_image_handle>(
        gHEIF, "heif_context_get_primary_image_handle", kMissing, context, handle);
}

int heif_image_handle_get_width(const heif_image_handle* handle)
{
    // Zero is no valid width, so Decode's width <= 0 test refuses it.
    return call_library<&heif_image_handle_get_width>(gHEIF, "heif_image_handle_get_width", 0,
                                                      handle);
}

int heif_image_handle_get_height(const heif_image_handle* handle)
{
    return call_library<&heif_image_handle_get_height>(gHEIF, "heif_image_handle_get_height", 0,
                                                       handle);
}

int heif_image_handle_has_alpha_channel(const heif_image_handle* handle)
{
    return call_library<&heif_image_handle_has_alpha_channel>(
        gHEIF, "heif_image_handle_has_alpha_channel", 0, handle);
}

heif_color_profile_type heif_image_handle_get_color_profile_type(const heif_image_handle* handle)
{
    // With this fallback Decode skips the profile and leaves the colours as decoded.
    return call_library<&heif_image_handle_get_color_profile_type>(
        gHEIF, "heif_image_handle_get_color_profile_type", heif_color_profile_type_not_present,
        handle);
}

size_t heif_image_handle_get_raw_color_profile_size(const heif_image_handle* handle)
{
    return call_library<&heif_image_handle_get_raw_color_profile_size>(
        gHEIF, "heif_image_handle_get_raw_color_profile_size", size_t(0), handle);
}

heif_error heif_image_handle_get_raw_color_profile(const heif_image_handle* handle, void* out)
{
    // out must have room for the number of bytes that the size function above reports.
    return call_library<&heif_image_handle_get_raw_color_profile>(
        gHEIF, "heif_image_handle_get_raw_color_profile", kMissing, handle, out);
}

void heif_image_handle_release(const heif_image_handle* handle)
{
    call_library_void<&heif_image_handle_release>(gHEIF, "heif_image_handle_release", handle);
}

heif_decoding_options* heif_decoding_options_alloc()
{
    return call_library<&heif_decoding_options_alloc>(gHEIF, "heif_decoding_options_alloc",
                                                      static_cast<heif_decoding_options*>(nullptr));
}

void heif_decoding_options_free(heif_decoding_options* options)
{
    call_library_void<&heif_decoding_options_free>(gHEIF, "heif_decoding_options_free", options);
}

heif_error heif_decode_image(const heif_image_handle* handle, heif_image** image,
                             heif_colorspace colorspace, heif_chroma chroma,
                             const heif_decoding_options* options)
{
    return call_library<&heif_decode_image>(gHEIF, "heif_decode_image", kMissing, handle, image,
                                            colorspace, chroma, options);
}

int heif_image_get_width(const heif_image* image, heif_channel channel)
{
    // -1 fails Decode's w <= 0 test, where a real width passes.
    return call_library<&heif_image_get_width>(gHEIF, "heif_image_get_width", -1, image, channel);
}

int heif_image_get_height(const heif_image* image, heif_channel channel)
{
    return call_library<&heif_image_get_height>(gHEIF, "heif_image_get_height", -1, image, channel);
}

const uint8_t* heif_image_get_plane_readonly(const heif_image* image, heif_channel channel,
                                             int* stride)
{
    // A null plane is refused by Decode before it copies a row.
    return call_library<&heif_image_get_plane_readonly>(gHEIF, "heif_image_get_plane_readonly",
                                                        static_cast<const uint8_t*>(nullptr), image,
                                                        channel, stride);
}

void heif_image_release(const heif_image* image)
{
    call_library_void<&heif_image_release>(gHEIF, "heif_image_release", image);
}

} // extern "C"
