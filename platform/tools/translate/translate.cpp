// translate FILE...
//     Prints one line per file, the fields separated by tabs: the path, then
//     the format name, the size (width x height) and the colour space of the
//     decoded bitmap; or "not an image"; or "error" and what went wrong.
//     Every file is handled, whatever it holds: the exit status is 0 when
//     every line was written, 1 when the output failed, 2 for wrong usage.
// translate --write OUT.pam FILE
//     Decodes FILE and writes the bitmap as a PAM file (RGB_ALPHA, 8 bits).
//
// Files are identified and decoded exactly as the viewer does it: a roster
// with the default translators, Identify without hints, Translate into a
// BBitmapStream.
#include <Bitmap.h>
#include <BitmapStream.h>
#include <DataIO.h>
#include <File.h>
#include <TranslatorRoster.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

namespace
{

const char* describe(status_t status)
{
    switch (status) {
    case B_NO_MEMORY:
        return "too large or out of memory";
    case B_ILLEGAL_DATA:
        return "malformed or truncated data";
    case B_NO_TRANSLATOR:
        return "no translator";
    case B_IO_ERROR:
        return "input/output error";
    case B_ENTRY_NOT_FOUND:
        return "no such file";
    case B_PERMISSION_DENIED:
        return "permission denied";
    case B_IS_A_DIRECTORY:
        return "is a folder";
    case B_BAD_VALUE:
        return "bad value";
    default:
        return "failed";
    }
}

const char* space_name(color_space space)
{
    switch (space) {
    case B_RGB32:
        return "B_RGB32";
    case B_RGBA32:
        return "B_RGBA32";
    case B_RGB24:
        return "B_RGB24";
    case B_GRAY8:
        return "B_GRAY8";
    case B_CMAP8:
        return "B_CMAP8";
    default:
        return "other";
    }
}

enum class Result { kImage, kNotImage, kError };

// Identifies and decodes path; on success *bitmap holds the picture.
Result translate(BTranslatorRoster& roster, const char* path, translator_info* info,
                 std::unique_ptr<BBitmap>* bitmap, status_t* error)
{
    // A folder does not open; like any source that cannot be read, no
    // translator claims it.
    BFile file(path, B_READ_ONLY);
    *error = file.InitCheck();
    if (*error != B_OK && *error != B_IS_A_DIRECTORY)
        return Result::kError;
    if (roster.Identify(&file, nullptr, info, 0, nullptr, 0) != B_OK ||
        info->group != B_TRANSLATOR_BITMAP)
        return Result::kNotImage;
    BBitmapStream stream;
    *error = roster.Translate(&file, info, nullptr, &stream, B_TRANSLATOR_BITMAP);
    if (*error != B_OK)
        return Result::kError;
    BBitmap* detached = nullptr;
    if ((*error = stream.DetachBitmap(&detached)) != B_OK)
        return Result::kError;
    bitmap->reset(detached);
    return Result::kImage;
}

bool write_pam(const char* path, const BBitmap& bitmap)
{
    FILE* out = fopen(path, "wb");
    if (out == nullptr)
        return false;
    int32 width = bitmap.PixelWidth(), height = bitmap.PixelHeight();
    fprintf(out, "P7\nWIDTH %d\nHEIGHT %d\nDEPTH 4\nMAXVAL 255\nTUPLTYPE RGB_ALPHA\nENDHDR\n",
            int(width), int(height));
    std::string row(size_t(width) * 4, '\0');
    bool opaque = bitmap.ColorSpace() != B_RGBA32;
    for (int32 y = 0; y < height; y++) {
        const uint8* in =
            static_cast<const uint8*>(bitmap.Bits()) + size_t(y) * bitmap.BytesPerRow();
        for (int32 x = 0; x < width; x++) {
            row[size_t(x) * 4 + 0] = char(in[x * 4 + 2]);
            row[size_t(x) * 4 + 1] = char(in[x * 4 + 1]);
            row[size_t(x) * 4 + 2] = char(in[x * 4 + 0]);
            row[size_t(x) * 4 + 3] = char(opaque ? 255 : in[x * 4 + 3]);
        }
        fwrite(row.data(), 1, row.size(), out);
    }
    return fclose(out) == 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        fprintf(stderr, "usage: translate FILE...\n       translate --write OUT.pam FILE\n");
        return 2;
    }
    BTranslatorRoster roster;
    roster.AddTranslators();

    if (strcmp(argv[1], "--write") == 0) {
        if (argc != 4) {
            fprintf(stderr, "usage: translate --write OUT.pam FILE\n");
            return 2;
        }
        translator_info info;
        std::unique_ptr<BBitmap> bitmap;
        status_t error = B_OK;
        switch (translate(roster, argv[3], &info, &bitmap, &error)) {
        case Result::kImage:
            if (!write_pam(argv[2], *bitmap)) {
                fprintf(stderr, "translate: cannot write %s: %s\n", argv[2], strerror(errno));
                return 1;
            }
            return 0;
        case Result::kNotImage:
            fprintf(stderr, "translate: %s: not an image\n", argv[3]);
            return 1;
        case Result::kError:
            fprintf(stderr, "translate: %s: %s\n", argv[3], describe(error));
            return 1;
        }
    }

    int exitStatus = 0;
    for (int i = 1; i < argc; i++) {
        translator_info info;
        std::unique_ptr<BBitmap> bitmap;
        status_t error = B_OK;
        switch (translate(roster, argv[i], &info, &bitmap, &error)) {
        case Result::kImage:
            printf("%s\t%s\t%dx%d\t%s\n", argv[i], info.name, int(bitmap->PixelWidth()),
                   int(bitmap->PixelHeight()), space_name(bitmap->ColorSpace()));
            break;
        case Result::kNotImage:
            printf("%s\tnot an image\n", argv[i]);
            break;
        case Result::kError:
            printf("%s\terror\t%s\n", argv[i], describe(error));
            break;
        }
    }
    if (fflush(stdout) != 0 || ferror(stdout))
        exitStatus = 1;
    return exitStatus;
}
