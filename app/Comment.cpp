#include "app/Comment.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <new>

#include <Bitmap.h>
#include <Entry.h>
#include <File.h>
#include <Screen.h>
#include <TextView.h>
#include <UTF8.h>
#include <View.h>

#include "app/Common.h"
#include "toolkit/MiscUtils.h"
#include "toolkit/StringUtils.h"

namespace
{

// The height of the layout engine's text rectangle: taller than any box.
constexpr float kTextRectHeight = 10000;

// Without a screen to measure, the box is held to this height.
constexpr float kFallbackMaxBoxHeight = 4096;

// Ends the last line of a box that cannot hold the whole text.
constexpr char kEllipsis[] = "\u2026";

std::string to_upper_ascii(std::string s)
{
    for (char& c : s) {
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    }
    return s;
}

// The box is sized by the padding and the font size. The preferences dialog
// keeps them within these ranges; a damaged settings file could hold any
// value, and a padding of a few thousand pixels would ask for a box of
// gigabytes.
constexpr float kMinPadding = 0;
constexpr float kMaxPadding = 100;
constexpr float kMinFontSize = 5;
constexpr float kMaxFontSize = 50;
constexpr float kDefaultFontSize = 12;

float comment_padding()
{
    const float padding = gPrefs.fCommentPadding;
    return std::isfinite(padding) ? std::clamp(padding, kMinPadding, kMaxPadding) : kMinPadding;
}

float comment_font_size()
{
    const float size = gPrefs.fCommentFontSize;
    return std::isfinite(size) ? std::clamp(size, kMinFontSize, kMaxFontSize) : kDefaultFontSize;
}

bool is_line_end(char c)
{
    return c == '\n' || c == '\r';
}

bool is_utf8_continuation(char c)
{
    return (static_cast<unsigned char>(c) & 0xc0) == 0x80;
}

// How much of a long text the first layout takes, per line of the box: as
// many characters of an average width (about 0.4 of the font's size) as the
// line holds, and a few at least. Too little costs another layout of twice
// as much; too much, laying out what is not shown.
constexpr size_t kMinFirstLayoutBytesPerLine = 8;
constexpr float kAverageCharacterPerSize = 0.4f;

float line_height(const font_height& height)
{
    return height.ascent + height.descent + height.leading;
}

// Drops a UTF-8 sequence that the end of the text cuts short, so that the
// head of a longer file still reads (and is detected) as UTF-8. The
// converters of the other encodings leave a cut character out by themselves.
void drop_cut_utf8_sequence(std::string* text)
{
    int following = 0;
    for (size_t i = text->size(); i > 0 && following < 7; i--) {
        const unsigned char b = static_cast<unsigned char>((*text)[i - 1]);
        if ((b & 0xc0) == 0x80) {
            following++;
            continue;
        }
        if ((b & 0xc0) == 0xc0) {
            int needed = 0;
            for (unsigned char bit = 0x40; (b & bit) != 0 && bit != 0; bit >>= 1)
                needed++;
            if (needed > following)
                text->resize(i - 1);
        }
        return;
    }
}

// The length of the first `count` paragraphs of text, without the break
// after the last of them. Paragraphs end where the layout engine breaks
// them: at LF, CR, or CR LF.
size_t paragraphs_length(const std::string& text, int32 count)
{
    int32 seen = 0;
    for (size_t i = 0; i < text.size(); i++) {
        if (!is_line_end(text[i]))
            continue;
        if (++seen >= count)
            return i;
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
            i++;
    }
    return text.size();
}

} // namespace

TComment::TComment()
{
    fLayoutEngine =
        new BTextView(BRect(0, 0, -1, -1), "OffscreenTextView", BRect(0, 0, -1, -1), 0, 0);
    rgb_color color;
    fLayoutEngine->GetFontAndColor(&fFont, &color);
}

TComment::~TComment()
{
    DeleteBox();
    delete fLayoutEngine;
}

status_t TComment::GetTextFileName(const std::string& imagePath, const std::string& ext,
                                   std::string* resultPath)
{
    *resultPath = reext(imagePath, ext);
    if (BEntry(resultPath->c_str(), false).Exists())
        return B_OK;
    *resultPath = reext(imagePath, to_upper_ascii(ext));
    if (BEntry(resultPath->c_str(), false).Exists())
        return B_OK;
    return B_ERROR;
}

TCommentSettings TCommentSettings::FromPrefs()
{
    return TCommentSettings{gPrefs.fEnableComment, gPrefs.fCommentFileExts,
                            gPrefs.fCommentEncoding};
}

status_t TComment::Load(const std::string& imagePath)
{
    Clear();
    const TCommentSettings settings = TCommentSettings::FromPrefs();
    status_t status = B_OK;
    if (fAhead.has_value() && fAhead->imagePath == imagePath && fAhead->settings == settings) {
        fText = std::move(fAhead->text);
        status = fAhead->status;
    } else {
        status = ReadText(imagePath, settings, &fText);
    }
    fAhead.reset();

    // A comment that was never given a width would be laid out in a column
    // one pixel wide, a line per character, only to be laid out again at
    // once by the Resize that gives it its width.
    if (!fText.empty() && fWidth > 0)
        Resize(fWidth);
    return status;
}

void TComment::ReadAhead(const std::string& imagePath, const TCommentSettings& settings)
{
    Ahead ahead{imagePath, settings, B_OK, std::string()};
    ahead.status = ReadText(imagePath, settings, &ahead.text);
    fAhead = std::move(ahead);
}

status_t TComment::ReadText(const std::string& imagePath, const TCommentSettings& settings,
                            std::string* text)
{
    text->clear();
    if (!settings.enabled)
        return B_OK;

    std::string path;
    bool found = false;
    for (const std::string& ext : settings.fileExts) {
        if (GetTextFileName(imagePath, ext, &path) == B_OK) {
            found = true;
            break;
        }
    }
    if (!found)
        return B_ERROR;

    std::string raw;
    if (!ReadFile(path, &raw))
        return B_OK; // unreadable: no comment
    while (!raw.empty() && is_line_end(raw.back()))
        raw.pop_back();
    if (raw.empty())
        return B_OK;

    // Sized for the worst case of every decoder, so that no valid text is cut.
    const int32 size = static_cast<int32>(raw.size());
    const int32 capacity = kMaxUTF8BytesPerSourceByte * size;
    std::string output;
    try {
        output.resize(static_cast<size_t>(capacity) + 1);
        ConvertToUTF8(raw.data(), size, output.data(), capacity, settings.encoding);
        text->assign(output.c_str()); // up to the first NUL
    } catch (const std::bad_alloc&) {
        text->clear(); // no memory: no comment
    }
    return B_OK;
}

bool TComment::ReadFile(const std::string& path, std::string* contents)
{
    BFile file(path.c_str(), B_READ_ONLY);
    if (file.InitCheck() != B_OK)
        return false;
    off_t size = 0;
    if (file.GetSize(&size) != B_OK || size < 0)
        return false;
    const bool cut = size > kMaxCommentFileSize;
    try {
        contents->resize(static_cast<size_t>(std::min(size, kMaxCommentFileSize)));
    } catch (const std::bad_alloc&) {
        return false;
    }
    size_t done = 0;
    while (done < contents->size()) {
        const ssize_t got = file.Read(contents->data() + done, contents->size() - done);
        if (got < 0)
            return false;
        if (got == 0)
            break; // the file shrank meanwhile
        done += static_cast<size_t>(got);
    }
    contents->resize(done);
    if (cut)
        drop_cut_utf8_sequence(contents);
    return true;
}

void TComment::ConvertToUTF8(const char* source, int32 sourceLength, char* destination,
                             int32 destinationCapacity)
{
    ConvertToUTF8(source, sourceLength, destination, destinationCapacity, gPrefs.fCommentEncoding);
}

void TComment::ConvertToUTF8(const char* source, int32 sourceLength, char* destination,
                             int32 destinationCapacity, int32 commentEncoding)
{
    if (destination == nullptr || destinationCapacity < 0)
        return;
    if (source == nullptr || sourceLength < 0)
        sourceLength = 0;

    int32 encoding = 0;
    switch (commentEncoding) {
    case kCmtEncShiftJIS:
        encoding = B_SJIS_CONVERSION;
        break;
    case kCmtEncJIS:
        encoding = B_JIS_CONVERSION;
        break;
    case kCmtEncAutoDetect: {
        // detect_charset reads up to a NUL; the source need not have one.
        std::string text(source, static_cast<size_t>(sourceLength));
        encoding = detect_charset(text.c_str());
        break;
    }
    default:
        break;
    }

    int32 written = 0;
    if (encoding != 0) {
        int32 consumed = sourceLength;
        int32 produced = destinationCapacity;
        int32 state = 0;
        if (convert_to_utf8(encoding, source, &consumed, destination, &produced, &state,
                            B_SUBSTITUTE) == B_OK) {
            written = produced;
        } else {
            encoding = 0;
        }
    }
    if (encoding == 0) {
        written = std::min(sourceLength, destinationCapacity);
        if (written > 0)
            std::memcpy(destination, source, static_cast<size_t>(written));
    }
    destination[written] = '\0';
}

void TComment::Resize(float width)
{
    const float padding = comment_padding();
    fWidth = std::max(width, 2 * padding + 1);

    font_height height;
    fFont.GetHeight(&height);
    const int32 maxLines = MaxBoxLines(line_height(height), padding);

    fLayoutEngine->SetTextRect(BRect(0, 0, fWidth - 2 * padding, kTextRectHeight));
    LayOut(maxLines);

    DeleteBox();
    fCut = false;
    if (fText.empty())
        return;
    const int32 lines = std::min(fLayoutEngine->CountLines(), maxLines);
    // Cut: more lines than the box holds, or text beyond what was laid out
    // (other than the breaks that end it).
    fCut = fLayoutEngine->CountLines() > lines;
    for (size_t i = static_cast<size_t>(fLayoutEngine->TextLength()); !fCut && i < fText.size();
         i++)
        fCut = !is_line_end(fText[i]);
    float widest = 0;
    for (int32 i = 0; i < lines; i++)
        widest = std::max(widest, fLayoutEngine->LineWidth(i));

    const BRect bounds(0, 0, 2 * padding + widest, line_height(height) * lines + 2 * padding);
    // At the screen's scale, so that the text is as sharp as the window's.
    fBoxBitmap = new BBitmap(bounds, B_BITMAP_ACCEPTS_VIEWS | B_BITMAP_AT_SCREEN_SCALE, B_RGBA32);
    if (!fBoxBitmap->IsValid()) {
        DeleteBox();
        return;
    }
    fDrawingView = new BView(bounds, "ImageView", 0, 0);
    fBoxBitmap->AddChild(fDrawingView);
    ApplyFont();
    Draw();
}

void TComment::LayOut(int32 maxLines)
{
    // Only the text that can reach the box is laid out, the lines past it
    // are never drawn. Each paragraph gives at least one line, so no more
    // than maxLines of them count; of those, a head of the text is laid out,
    // twice as long each time, until it gives more lines than the box holds.
    // A narrow column then costs as little as a wide one: laying out takes
    // time in proportion to the text laid out, and a narrow column needs
    // little of it. The lines before the last two of a head are those of
    // the whole text, since a line's end depends only on what follows it
    // up to the next line.
    const size_t paragraphs = paragraphs_length(fText, maxLines);
    const float average = std::max(1.0f, kAverageCharacterPerSize * fFont.Size());
    const float wrapWidth = fLayoutEngine->TextRect().Width();
    const size_t perLine = std::max(
        kMinFirstLayoutBytesPerLine,
        static_cast<size_t>(std::clamp(wrapWidth / average, 0.0f, float(kMaxCommentFileSize))));
    size_t length = std::min(paragraphs, perLine * static_cast<size_t>(maxLines + 2));
    for (;;) {
        // A head ends at a character's first byte (a sequence has at most 4).
        for (int back = 0; back < 3 && length < paragraphs && is_utf8_continuation(fText[length]);
             back++)
            length--;
        fLayoutEngine->SetText(fText.c_str(), static_cast<int32>(length));
        if (length >= paragraphs || fLayoutEngine->CountLines() > maxLines + 1)
            return;
        length = std::min(paragraphs, 2 * length);
    }
}

int32 TComment::MaxBoxLines(float lineHeight, float padding) const
{
    float maxHeight = BScreen(B_MAIN_SCREEN_ID).Frame().Height() + 1;
    if (!(maxHeight >= 1))
        maxHeight = kFallbackMaxBoxHeight;
    if (fMaxHeight > 0)
        maxHeight = std::min(maxHeight, fMaxHeight);
    if (!(lineHeight > 0))
        return std::numeric_limits<int32>::max();
    const float fitting = (maxHeight - 2 * padding) / lineHeight;
    return fitting < 1 ? 1
                       : static_cast<int32>(std::min(
                             fitting, static_cast<float>(std::numeric_limits<int32>::max() / 2)));
}

BFont TComment::PreferredFont()
{
    BFont font;
    font.SetFamilyAndStyle(gPrefs.fCommentFontFamily.c_str(), nullptr);
    font.SetSize(comment_font_size());
    return font;
}

status_t TComment::SetFont()
{
    fFont = PreferredFont();
    ApplyFont();
    Resize(fWidth);
    return B_OK;
}

status_t TComment::ApplyFont()
{
    // Setting the font lays the text out again; spare that when it is the same.
    BFont current;
    fLayoutEngine->GetFontAndColor(&current, nullptr);
    if (current != fFont)
        fLayoutEngine->SetFontAndColor(&fFont, B_FONT_ALL);
    if (fBoxBitmap != nullptr && fBoxBitmap->Lock()) {
        fDrawingView->SetFont(&fFont);
        fBoxBitmap->Unlock();
    }
    return B_OK;
}

void TComment::Draw()
{
    if (!(fLayoutEngine->TextRect().Width() > 0) || fBoxBitmap == nullptr)
        return;
    if (!fBoxBitmap->Lock())
        return;

    const float padding = comment_padding();
    fDrawingView->SetDrawingMode(B_OP_COPY);
    fDrawingView->SetHighColor(gPrefs.fColors[kColTargetCommentBackground]);
    fDrawingView->FillRect(fDrawingView->Bounds(), B_SOLID_HIGH);

    fDrawingView->SetDrawingMode(B_OP_ALPHA);
    fDrawingView->SetHighColor(gPrefs.fColors[kColTargetComment]);
    font_height height;
    fDrawingView->GetFontHeight(&height);
    const float lineHeight = line_height(height);

    const char* text = fLayoutEngine->Text();
    const int32 length = fLayoutEngine->TextLength();
    const int32 lines = std::min(fLayoutEngine->CountLines(), MaxBoxLines(lineHeight, padding));
    for (int32 i = 0; i < lines; i++) {
        const int32 start = std::clamp(fLayoutEngine->OffsetAt(i), int32(0), length);
        int32 end = std::clamp(fLayoutEngine->OffsetAt(i + 1), start, length);
        // The line break that ends a line (CR, LF or both) is not drawn.
        while (end > start && is_line_end(text[end - 1]))
            end--;
        const BPoint where(padding, padding + height.ascent + i * lineHeight);
        if (fCut && i == lines - 1) {
            // The last line the box holds ends in an ellipsis, for which it
            // gives up as many of its characters as needed.
            const float room = fLayoutEngine->TextRect().Width();
            std::string line(text + start, static_cast<size_t>(end - start));
            while (!line.empty() && fDrawingView->StringWidth((line + kEllipsis).c_str()) > room) {
                while (!line.empty() && is_utf8_continuation(line.back()))
                    line.pop_back();
                if (!line.empty())
                    line.pop_back();
            }
            line += kEllipsis;
            fDrawingView->DrawString(line.c_str(), static_cast<int32>(line.size()), where);
            continue;
        }
        fDrawingView->DrawString(text + start, end - start, where);
    }
    fDrawingView->Sync();
    fBoxBitmap->Unlock();
}

status_t TComment::SetProgressMessage(const std::string& message)
{
    Clear();
    fText = message;
    Resize(fWidth);
    return B_OK;
}

void TComment::Clear()
{
    fText.clear();
    DeleteBox();
}

void TComment::DeleteBox()
{
    delete fBoxBitmap; // and with it the drawing view
    fBoxBitmap = nullptr;
    fDrawingView = nullptr;
}
