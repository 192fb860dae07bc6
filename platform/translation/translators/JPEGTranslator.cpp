// JPEG through libjpeg-turbo: baseline, progressive and arithmetic-coded
// files, greyscale, RGB, YCbCr, CMYK and YCCK (Adobe's inverted form
// included), turned upright by the EXIF orientation of the APP1 segment.
#include "BitmapWriter.h"
#include "ColourProfile.h"
#include "ExifOrientation.h"
#include "ImageTranslator.h"

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include <jerror.h>
#include <jpeglib.h>

namespace BPrivate
{

namespace
{

constexpr size_t kReadChunk = 64 * 1024;
// A stream of damaged data can make libjpeg warn for every block; past this
// many warnings the file is refused rather than decoded at length.
constexpr long kMaxWarnings = 10000;
constexpr long kMaxJpegMemory = 1536L * 1024 * 1024;
// Each scan of a progressive file passes over the whole picture; a small file
// with very many scans would take minutes. Real files have a dozen or so.
constexpr int kMaxScans = 500;

struct ErrorManager {
    jpeg_error_mgr pub;
    jmp_buf jump;
    status_t status;
};

// pub comes first: libjpeg's pointer to it is this structure's.
struct SourceManager {
    jpeg_source_mgr pub;
    jpeg_progress_mgr progress;
    BPositionIO* io;
    off_t position;
    bool hitEnd;
    JOCTET buffer[kReadChunk];
};

void error_exit(j_common_ptr cinfo)
{
    auto* error = reinterpret_cast<ErrorManager*>(cinfo->err);
    error->status = error->pub.msg_code == JERR_OUT_OF_MEMORY ? B_NO_MEMORY : B_ILLEGAL_DATA;
    longjmp(error->jump, 1);
}

void emit_message(j_common_ptr cinfo, int level)
{
    auto* error = reinterpret_cast<ErrorManager*>(cinfo->err);
    if (level < 0 && ++error->pub.num_warnings > kMaxWarnings) {
        error->status = B_ILLEGAL_DATA;
        longjmp(error->jump, 1);
    }
}

void output_message(j_common_ptr) {}

void progress_monitor(j_common_ptr cinfo)
{
    auto* d = reinterpret_cast<j_decompress_ptr>(cinfo);
    if (d->input_scan_number > kMaxScans) {
        auto* error = reinterpret_cast<ErrorManager*>(cinfo->err);
        error->status = B_ILLEGAL_DATA;
        longjmp(error->jump, 1);
    }
}

void init_source(j_decompress_ptr) {}

boolean fill_input_buffer(j_decompress_ptr cinfo)
{
    auto* src = reinterpret_cast<SourceManager*>(cinfo->src);
    ssize_t n = src->io->ReadAt(src->position, src->buffer, kReadChunk);
    if (n <= 0) {
        // The data ends early: give libjpeg an end marker so that it stops.
        src->hitEnd = true;
        src->buffer[0] = 0xFF;
        src->buffer[1] = JPEG_EOI;
        n = 2;
    } else {
        src->position += n;
    }
    src->pub.next_input_byte = src->buffer;
    src->pub.bytes_in_buffer = size_t(n);
    return TRUE;
}

void skip_input_data(j_decompress_ptr cinfo, long count)
{
    auto* src = reinterpret_cast<SourceManager*>(cinfo->src);
    if (count <= 0)
        return;
    if (size_t(count) <= src->pub.bytes_in_buffer) {
        src->pub.next_input_byte += count;
        src->pub.bytes_in_buffer -= size_t(count);
        return;
    }
    src->position += off_t(size_t(count) - src->pub.bytes_in_buffer);
    src->pub.bytes_in_buffer = 0;
}

void term_source(j_decompress_ptr) {}

int orientation_of(j_decompress_ptr cinfo)
{
    for (jpeg_saved_marker_ptr m = cinfo->marker_list; m != nullptr; m = m->next) {
        if (m->marker == JPEG_APP0 + 1 && m->data_length >= 6 &&
            memcmp(m->data, "Exif\0\0", 6) == 0)
            return exif_orientation(m->data, m->data_length);
    }
    return 1;
}

// CMYK (as Adobe writes it, inverted, when the file has an Adobe segment) to
// B, G, R, A in place.
void cmyk_to_bgra(uint8* row, uint32 width, bool inverted)
{
    for (uint32 x = 0; x < width; x++) {
        uint8* p = row + size_t(x) * 4;
        uint32 c = p[0], m = p[1], y = p[2], k = p[3];
        if (!inverted) {
            c = 255 - c;
            m = 255 - m;
            y = 255 - y;
            k = 255 - k;
        }
        p[0] = uint8((y * k + 127) / 255);
        p[1] = uint8((m * k + 127) / 255);
        p[2] = uint8((c * k + 127) / 255);
        p[3] = 255;
    }
}

// Everything between setjmp and the end lives in cinfo, source, error and
// the caller's profile, so a longjmp skips no destructor.
status_t decode(BPositionIO* io, BitmapWriter& out, jpeg_decompress_struct& cinfo,
                ErrorManager& error, SourceManager& source,
                std::unique_ptr<ProfileConversion>& profile)
{
    cinfo.err = jpeg_std_error(&error.pub);
    error.pub.error_exit = error_exit;
    error.pub.emit_message = emit_message;
    error.pub.output_message = output_message;
    error.status = B_OK;
    if (setjmp(error.jump)) {
        jpeg_destroy_decompress(&cinfo);
        return error.status != B_OK ? error.status : B_ILLEGAL_DATA;
    }
    jpeg_create_decompress(&cinfo);
    cinfo.mem->max_memory_to_use = kMaxJpegMemory;
    source.pub.init_source = init_source;
    source.pub.fill_input_buffer = fill_input_buffer;
    source.pub.skip_input_data = skip_input_data;
    source.pub.resync_to_restart = jpeg_resync_to_restart;
    source.pub.term_source = term_source;
    source.pub.bytes_in_buffer = 0;
    source.pub.next_input_byte = nullptr;
    source.io = io;
    source.position = 0;
    source.hitEnd = false;
    cinfo.src = &source.pub;
    source.progress.progress_monitor = progress_monitor;
    cinfo.progress = &source.progress;
    jpeg_save_markers(&cinfo, JPEG_APP0 + 1, 0xFFFF);
    jpeg_save_markers(&cinfo, JPEG_APP0 + 2, 0xFFFF);

    jpeg_read_header(&cinfo, TRUE);
    if (source.hitEnd || cinfo.image_width == 0 || cinfo.image_height == 0) {
        jpeg_destroy_decompress(&cinfo);
        return B_ILLEGAL_DATA;
    }
    if (uint64(cinfo.image_width) * cinfo.image_height > kMaxTranslatorPixels) {
        jpeg_destroy_decompress(&cinfo);
        return B_NO_MEMORY;
    }
    bool cmyk = cinfo.jpeg_color_space == JCS_CMYK || cinfo.jpeg_color_space == JCS_YCCK;
    cinfo.out_color_space = cmyk ? JCS_CMYK : JCS_EXT_BGRA;
    int orientation = orientation_of(&cinfo);
    JOCTET* icc = nullptr;
    unsigned int iccSize = 0;
    if (!cmyk && jpeg_read_icc_profile(&cinfo, &icc, &iccSize) && icc != nullptr) {
        profile = std::make_unique<ProfileConversion>(icc, iccSize, out);
        free(icc);
    }

    jpeg_start_decompress(&cinfo);
    if (source.hitEnd || cinfo.output_components != 4) {
        jpeg_destroy_decompress(&cinfo);
        return B_ILLEGAL_DATA;
    }
    status_t status =
        out.Begin(cinfo.output_width, cinfo.output_height, Alpha::kOpaque, orientation);
    if (status != B_OK) {
        jpeg_destroy_decompress(&cinfo);
        return status;
    }
    while (cinfo.output_scanline < cinfo.output_height) {
        JSAMPROW rows[16];
        uint32 first = cinfo.output_scanline;
        uint32 count = cinfo.output_height - first < 16 ? cinfo.output_height - first : 16;
        for (uint32 i = 0; i < count; i++)
            rows[i] = out.Row(first + i);
        uint32 got = jpeg_read_scanlines(&cinfo, rows, count);
        if (got == 0 || source.hitEnd) {
            jpeg_destroy_decompress(&cinfo);
            // Cut short after some rows: the rows before this batch are
            // kept (the batch itself was made of missing data), the rest is
            // grey.
            if (!source.hitEnd || first == 0)
                return B_ILLEGAL_DATA;
            fill_missing_rows(out, first);
            return B_PARTIAL_DATA;
        }
        if (cmyk) {
            for (uint32 i = 0; i < got; i++)
                cmyk_to_bgra(rows[i], cinfo.output_width, cinfo.saw_Adobe_marker);
        } else if (profile != nullptr && profile->Converts()) {
            for (uint32 i = 0; i < got; i++)
                profile->Convert(rows[i], cinfo.output_width);
        }
    }
    // An end that comes after the last row costs nothing of the picture.
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    return B_OK;
}

class JPEGTranslator final : public ImageTranslator
{
public:
    const char* Name() const override { return "JPEG images"; }
    const char* Info() const override { return "JPEG images, decoded by libjpeg-turbo"; }

    status_t Identify(const SourceHead& head, BPositionIO*, translator_info* info) const override
    {
        if (head.length < 3 || head.bytes[0] != 0xFF || head.bytes[1] != 0xD8 ||
            head.bytes[2] != 0xFF)
            return B_NO_TRANSLATOR;
        fill_info(info, 'JPEG', "JPEG image", "image/jpeg", 0.8f, 0.8f);
        return B_OK;
    }

    status_t Decode(BPositionIO* source, const translator_info&, BitmapWriter& out) const override
    {
        jpeg_decompress_struct cinfo;
        ErrorManager error;
        auto* manager = new SourceManager;
        std::unique_ptr<ProfileConversion> profile;
        status_t status = decode(source, out, cinfo, error, *manager, profile);
        delete manager;
        return status;
    }
};

} // namespace

const ImageTranslator& jpeg_translator()
{
    // Never destroyed: a loader may still be decoding while the process ends.
    static const JPEGTranslator& kTranslator = *new JPEGTranslator;
    return kTranslator;
}

} // namespace BPrivate
