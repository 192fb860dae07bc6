// Decoding through the translation kit against the raw libraries on the same
// files, and identification against reading the first 4 KiB, as ratios
// measured in one run. The files are made here, in a temporary folder.
//
//   JPEG 6000 x 4000 baseline: roster / libjpeg-turbo   budget 1.10
//   PNG 4000 x 3000 RGBA:      roster / libspng         budget 1.10
//   identifying 1000 files:    roster / first 4 KiB     budget 2.00
//
// and, as figures without a budget, the cost of colour conversion: the same
// JPEG with a wide-gamut profile against libjpeg-turbo alone, and the JPEG
// without a profile decoded for a screen that publishes a profile of its own.
#include <Bitmap.h>
#include <BitmapStream.h>
#include <File.h>
#include <TranslatorRoster.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <fcntl.h>
#include <jpeglib.h>
#include <spng.h>
#include <unistd.h>
#include "tests/support/FixtureFiles.h"

namespace
{

typedef std::vector<uint8> Bytes;

// Uses the steady clock, which never steps back when the system time is set, so a duration cannot
// come out negative.
double seconds_of(const std::function<void()>& work)
{
    auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The best of several alternating runs of each, so that both see the same
// machine.
std::pair<double, double> race(const std::function<void()>& ours,
                               const std::function<void()>& theirs, int rounds)
{
    // Both start far above any real run, so the first timed round replaces them. With rounds at 0
    // they would be returned as they stand.
    double a = 1e9, b = 1e9;
    // This first pair of calls is not timed: it takes the one-off costs, such as reading the file
    // into the page cache, out of the figures. With 5 rounds each side therefore runs 6 times.
    ours(); // warm the caches and the libraries
    theirs();
    for (int i = 0; i < rounds; i++) {
        a = std::min(a, seconds_of(ours));
        b = std::min(b, seconds_of(theirs));
    }
    // In seconds, ours first; report() divides the first by the second, so the order of the
    // arguments decides which way the ratio reads.
    return {a, b};
}

// Ends the program when the file cannot be opened or takes fewer bytes than given, so no
// measurement runs on a cut-off file.
void write_file(const std::string& path, const void* data, size_t size)
{
    FILE* f = fopen(path.c_str(), "wb");
    if (f == nullptr || fwrite(data, 1, size, f) != size) {
        perror(path.c_str());
        exit(1);
    }
    fclose(f);
}

// Something like a photograph: smooth shapes with a little grain.
std::vector<uint8> photo_rgb(uint32 w, uint32 h, int channels)
{
    std::vector<uint8> pixels(size_t(w) * h * channels);
    // A fixed seed makes the pixels the same on every run, which keeps the files, and so the
    // ratios, comparable.
    uint32 noise = 12345;
    for (uint32 y = 0; y < h; y++) {
        for (uint32 x = 0; x < w; x++) {
            noise = noise * 1103515245u + 12345u;
            // The top four bits give 0 to 15, so the grain runs from -8 to 7. The multiplication
            // above wraps at 32 bits, which is well defined for unsigned values.
            int grain = int(noise >> 28) - 8;
            uint8* p = &pixels[(size_t(y) * w + x) * channels];
            p[0] = uint8(std::clamp(int(128 + 100 * std::sin(x * 0.004) + grain), 0, 255));
            p[1] = uint8(std::clamp(int(128 + 100 * std::cos(y * 0.003) + grain), 0, 255));
            // Here the clamp matters: at the top left corner 0 - 8 becomes 0, and at the far
            // corner of a 6000 x 4000 image 9998 / 40 = 249 plus 7 is 256 and becomes 255. The two
            // waves above stay within 20 to 235.
            p[2] = uint8(std::clamp(int((x + y) / 40 % 256) + grain, 0, 255));
            // Alpha falls from 255 at the left edge to about half at the right: at x = 3999 of
            // 4000 the quotient is 254, its half 127, and alpha 128.
            if (channels == 4)
                p[3] = uint8(255 - (x * 255 / w) / 2);
        }
    }
    return pixels;
}

// The pixels are made in full first and the callback only looks them up. The grain depends on the
// order in which it is generated, so computing it inside the callback would tie the image to the
// order in which the writer asks.
void make_jpeg(const std::string& path, uint32 w, uint32 h)
{
    std::vector<uint8> rgb = photo_rgb(w, h, 3);
    const bool written =
        fixture::write_rgb_jpeg(path, int(w), int(h), [&](int x, int y, uint8* out) {
            const uint8* p = &rgb[(size_t(y) * w + size_t(x)) * 3];
            out[0] = p[0];
            out[1] = p[1];
            out[2] = p[2];
        });
    if (!written) {
        perror(path.c_str());
        exit(1);
    }
}

void make_png(const std::string& path, uint32 w, uint32 h)
{
    std::vector<uint8> rgba = photo_rgb(w, h, 4);
    spng_ctx* ctx = spng_ctx_new(SPNG_CTX_ENCODER);
    FILE* f = fopen(path.c_str(), "wb");
    // The context only borrows the FILE, so it is freed first and the file closed afterwards by
    // this function.
    spng_set_png_file(ctx, f);
    spng_ihdr ihdr = {};
    ihdr.width = w;
    ihdr.height = h;
    ihdr.bit_depth = 8;
    ihdr.color_type = SPNG_COLOR_TYPE_TRUECOLOR_ALPHA;
    spng_set_ihdr(ctx, &ihdr);
    // SPNG_FMT_PNG says that the buffer is already laid out as the header describes, here four
    // bytes a pixel, so the header must be set before this call. Finalizing also writes the chunk
    // that ends the file.
    spng_encode_image(ctx, rgba.data(), rgba.size(), SPNG_FMT_PNG, SPNG_ENCODE_FINALIZE);
    spng_ctx_free(ctx);
    fclose(f);
}

// The file with a wide-gamut (Adobe RGB-like) profile in an APP2 segment.
void add_profile(const std::string& from, const std::string& to)
{
    const Bytes icc = fixture::wide_gamut_profile();

    Bytes jpeg;
    if (FILE* f = fopen(from.c_str(), "rb")) {
        uint8 buffer[65536];
        size_t n;
        while ((n = fread(buffer, 1, sizeof buffer, f)) > 0)
            jpeg.insert(jpeg.end(), buffer, buffer + n);
        fclose(f);
    }
    const char tag[] = "ICC_PROFILE";
    // The segment's length counts its own two bytes, the tag with its terminating zero (12), the
    // two numbering bytes and the profile, but not the marker. A 500-byte profile gives 516,
    // stored high byte first as 0x02 0x04. As the field has 16 bits, one segment holds at most
    // 65519 bytes of profile.
    const size_t length = 2 + sizeof tag + 2 + icc.size();
    // The segment goes directly behind the two-byte start marker, ahead of the other segments; the
    // rest of the file follows unchanged from byte 2.
    Bytes out = {jpeg[0], jpeg[1], 0xff, 0xe2, uint8(length >> 8), uint8(length)};
    out.insert(out.end(), tag, tag + sizeof tag);
    // Chunk number 1 of a total of 1: the profile is not split over several segments.
    out.push_back(1);
    out.push_back(1);
    out.insert(out.end(), icc.begin(), icc.end());
    out.insert(out.end(), jpeg.begin() + 2, jpeg.end());
    write_file(to, out.data(), out.size());
}

// The viewer's way: identify, translate into a bitmap stream, detach.
void decode_with_roster(BTranslatorRoster& roster, const std::string& path)
{
    // Opening and identifying the file are part of the timed work, and a failure ends the program,
    // so a decode that breaks off early cannot pass for a fast one.
    BFile file(path.c_str(), B_READ_ONLY);
    translator_info info;
    if (roster.Identify(&file, nullptr, &info, 0, nullptr, 0) != B_OK) {
        fprintf(stderr, "not identified: %s\n", path.c_str());
        exit(1);
    }
    BBitmapStream stream;
    BBitmap* bitmap = nullptr;
    if (roster.Translate(&file, &info, nullptr, &stream, B_TRANSLATOR_BITMAP) != B_OK ||
        stream.DetachBitmap(&bitmap) != B_OK) {
        fprintf(stderr, "not decoded: %s\n", path.c_str());
        exit(1);
    }
    // Detaching hands the bitmap over to the caller, so it is freed here, within the timed call,
    // as the reference decoders free their pixels.
    delete bitmap;
}

// libjpeg-turbo on its own, into 32-bit pixels as the roster gives them.
void decode_jpeg_raw(const std::string& path)
{
    FILE* f = fopen(path.c_str(), "rb");
    jpeg_decompress_struct cinfo;
    jpeg_error_mgr error;
    cinfo.err = jpeg_std_error(&error);
    jpeg_create_decompress(&cinfo);
    jpeg_stdio_src(&cinfo, f);
    jpeg_read_header(&cinfo, TRUE);
    // Must come after the header is read, which sets the default output format, and before
    // decompression starts, which fixes it. The four bytes a pixel in the row size below depend on
    // it.
    cinfo.out_color_space = JCS_EXT_BGRA;
    jpeg_start_decompress(&cinfo);
    size_t row = size_t(cinfo.output_width) * 4;
    auto* pixels = static_cast<uint8*>(calloc(1, row * cinfo.output_height));
    while (cinfo.output_scanline < cinfo.output_height) {
        JSAMPROW rows[16];
        // Up to 16 rows are offered at a time, but the library may deliver fewer. The loop
        // therefore goes by output_scanline, which the library advances, and not by n.
        uint32 n = std::min<uint32>(16, cinfo.output_height - cinfo.output_scanline);
        for (uint32 i = 0; i < n; i++)
            rows[i] = pixels + (cinfo.output_scanline + i) * row;
        jpeg_read_scanlines(&cinfo, rows, n);
    }
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    fclose(f);
    free(pixels);
}

// Decodes the whole image in one call into a buffer of the size the library reports, 48,000,000
// bytes for 4000 x 3000 RGBA. Like the JPEG reference, it includes allocating and freeing the
// pixels in its time.
void decode_png_raw(const std::string& path)
{
    FILE* f = fopen(path.c_str(), "rb");
    spng_ctx* ctx = spng_ctx_new(0);
    spng_set_png_file(ctx, f);
    size_t size = 0;
    spng_decoded_image_size(ctx, SPNG_FMT_RGBA8, &size);
    auto* pixels = static_cast<uint8*>(calloc(1, size));
    spng_decode_image(ctx, pixels, size, SPNG_FMT_RGBA8, SPNG_DECODE_TRNS);
    spng_ctx_free(ctx);
    fclose(f);
    free(pixels);
}

// The verdict is only printed: a ratio over the budget does not change the exit code. A ratio
// equal to the budget passes.
void report(const char* label, std::pair<double, double> t, double budget)
{
    double ratio = t.first / t.second;
    printf("%-34s roster %8.2f ms   reference %8.2f ms   ratio %.3f (budget %.2f) %s\n", label,
           t.first * 1e3, t.second * 1e3, ratio, budget, ratio <= budget ? "ok" : "OVER BUDGET");
}

} // namespace

int main()
{
    std::string base =
        std::filesystem::temp_directory_path().string() + "/bench-translation-XXXXXX";
    // mkdtemp replaces the six X's in place, so it needs a writable buffer with a terminating
    // zero; the folder's real name is read back from it afterwards.
    std::vector<char> name(base.begin(), base.end());
    name.push_back('\0');
    if (mkdtemp(name.data()) == nullptr) {
        perror("mkdtemp");
        return 1;
    }
    std::string folder = name.data();

    // Made once, outside the timed calls, so that loading the translators does not count towards a
    // decode.
    BTranslatorRoster roster;
    roster.AddTranslators();

    std::string jpeg = folder + "/big.jpg";
    make_jpeg(jpeg, 6000, 4000);
    report("JPEG 6000x4000 baseline",
           race([&] { decode_with_roster(roster, jpeg); }, [&] { decode_jpeg_raw(jpeg); }, 5),
           1.10);

    std::string profiled = folder + "/profiled.jpg";
    // The profiled file holds the same compressed image as the plain one, and the raw decoder does
    // nothing with the profile, so the ratio shows what handling it adds.
    add_profile(jpeg, profiled);
    {
        auto t = race([&] { decode_with_roster(roster, profiled); },
                      [&] { decode_jpeg_raw(profiled); }, 5);
        printf("%-34s roster %8.2f ms   reference %8.2f ms   ratio %.3f (the profile's cost)\n",
               "JPEG 6000x4000 with a profile", t.first * 1e3, t.second * 1e3, t.first / t.second);
    }
    {
        // A separate roster takes the screen profile, while the one above goes on to serve the PNG
        // and identification runs.
        BTranslatorRoster forScreen;
        forScreen.AddTranslators();
        const std::vector<uint8> monitor = fixture::monitor_profile();
        forScreen.SetScreenProfile(monitor.data(), monitor.size());
        auto t =
            race([&] { decode_with_roster(forScreen, jpeg); }, [&] { decode_jpeg_raw(jpeg); }, 5);
        printf("%-34s roster %8.2f ms   reference %8.2f ms   ratio %.3f (the screen's cost)\n",
               "JPEG 6000x4000 for a screen profile", t.first * 1e3, t.second * 1e3,
               t.first / t.second);
    }

    std::string png = folder + "/big.png";
    make_png(png, 4000, 3000);
    report("PNG 4000x3000 RGBA",
           race([&] { decode_with_roster(roster, png); }, [&] { decode_png_raw(png); }, 5), 1.10);

    // 1000 files: small images of several formats, text, sound-like data.
    std::vector<std::string> files;
    std::vector<uint8> bytes;
    for (int i = 0; i < 1000; i++) {
        std::string path = folder + "/mixed-" + std::to_string(i);
        // The five kinds take turns, which gives 200 files of each.
        switch (i % 5) {
        case 0:
            make_jpeg(path, 64 + i % 7, 48);
            break;
        case 1:
            make_png(path, 32, 32 + i % 5);
            break;
        case 2: {
            std::string text = "A note beside a picture, number " + std::to_string(i) + ".\n";
            // 200 lines of 50 bytes make 10,000 bytes, well past the 4096 that the reference
            // reads.
            for (int k = 0; k < 200; k++)
                text += "More words to make the file longer than one read.\n";
            write_file(path, text.data(), text.size());
            break;
        }
        case 3: {
            bytes.assign(12000, uint8(i));
            // Copies 16 bytes without the literal's terminating zero. WebP images also begin with
            // RIFF, so the first four bytes alone do not settle that this is no image.
            memcpy(bytes.data(), "RIFF\x00\x00\x00\x00WAVEfmt ", 16);
            write_file(path, bytes.data(), bytes.size());
            break;
        }
        case 4: {
            bytes.assign(9000, 0);
            for (size_t k = 0; k < bytes.size(); k++)
                bytes[k] = uint8(k * 31 + i);
            write_file(path, bytes.data(), bytes.size());
            break;
        }
        }
        files.push_back(path);
    }
    int images = 0;
    auto identify_all = [&] {
        // race() calls this 8 times, once to warm up and 7 times for the figures; without the
        // reset the count printed at the end would add up over all of them.
        images = 0;
        for (const std::string& path : files) {
            BFile file(path.c_str(), B_READ_ONLY);
            translator_info info;
            // Unlike in decode_with_roster, a file that is not identified is an expected result
            // here and is simply not counted.
            if (roster.Identify(&file, nullptr, &info, 0, nullptr, 0) == B_OK &&
                info.group == B_TRANSLATOR_BITMAP)
                images++;
        }
    };
    // The reference opens each file anew, as the identification does, and makes a single read; a
    // file shorter than the buffer just yields fewer bytes.
    auto read_heads = [&] {
        uint8 head[4096];
        for (const std::string& path : files) {
            int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
            if (fd >= 0) {
                if (read(fd, head, sizeof head) < 0)
                    perror("read");
                close(fd);
            }
        }
    };
    report("identify 1000 mixed files", race(identify_all, read_heads, 7), 2.00);
    printf("(%d of the 1000 files are images)\n", images);

    // With an error code passed in, a failed removal is not thrown, so it cannot spoil a finished
    // run.
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
    return 0;
}
