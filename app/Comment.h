// TComment: the comment of an image, drawn as a box of wrapped text over it.
//
// A comment is a plain-text file beside the image with the same base name and
// one of the comment file extensions of gPrefs, each tried as stored and then
// in upper case. Load finds, reads and decodes it (UTF-8, Shift-JIS, JIS, or
// guessed per file by detect_charset) and lays it out; Resize lays the text
// out for a width and renders the box; the viewer draws Image() over the
// image with alpha blending. The same box also shows the viewer's short
// notices in place of the comment (SetProgressMessage).
//
// Line ends inside the text (LF, CR, or CR LF) each end a line; they are not
// drawn. Trailing ones are cut when the file is read.
//
// Every setting comes from gPrefs when it is needed: enable comment, comment
// encoding, comment file extensions, font family and size, padding, and the
// colours kColTargetComment (the text) and kColTargetCommentBackground (the
// box, whose alpha the box keeps in its pixels).
//
// Limits. A caption is short: of a comment file larger than
// kMaxCommentFileSize only that many bytes are read (a character cut at
// their end is left out), so that a long text beside an image shows its
// beginning without holding up stepping. The box is never taller than the
// screen: the lines that would lie below that are not laid out or rendered,
// and the layout engine breaks words longer than it allows, so that laying
// out takes a bounded time whatever the text's shape.
// Padding and font size are held to the ranges the preferences dialog
// allows (0-100 pixels, 5-50 points), whatever a settings file says.
//
// Threads: every operation runs on the thread of the window that shows the
// comment (the viewer's), except ReadAhead, which a loader thread calls on the
// comment of the image it made, before handing the image over. The box
// bitmap's lock is taken around all drawing into it.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include <Font.h>
#include <SupportDefs.h>

class BBitmap;
class BTextView;
class BView;

// Of a comment file, at most this many bytes are read: more text than fills
// a large screen, and few enough to lay out at once.
inline constexpr off_t kMaxCommentFileSize = 32 * 1024;

// The most bytes of UTF-8 that one byte of a comment file can become: a
// half-width katakana of Shift-JIS, or of JIS after a shift, is one byte that
// becomes three.
inline constexpr int32 kMaxUTF8BytesPerSourceByte = 3;

// The preferences that decide which file is a comment and how it reads.
struct TCommentSettings {
    bool enabled = true;
    std::vector<std::string> fileExts;
    int32 encoding = 0;

    // The current ones of gPrefs (the window's thread).
    static TCommentSettings FromPrefs();
    bool operator==(const TCommentSettings&) const = default;
};

class TComment
{
public:
    TComment();
    ~TComment();
    TComment(const TComment&) = delete;
    TComment& operator=(const TComment&) = delete;

    // The comment file of the image for one extension: the image path with
    // its extension replaced by ext, else by ext in upper case (ASCII letters
    // only). B_OK when an entry of that path exists (links are not followed);
    // B_ERROR otherwise, with *resultPath holding the upper-case attempt.
    status_t GetTextFileName(const std::string& imagePath, const std::string& ext,
                             std::string* resultPath);

    // Empties the comment, then (when comments are enabled) finds the comment
    // file by the extensions in order, reads it, cuts its trailing CR and LF
    // bytes, decodes it by the encoding preference and lays it out for the
    // stored width (a comment never given a width is laid out by its first
    // Resize). B_ERROR when no comment file exists; B_OK otherwise, also when
    // comments are disabled or the file is empty or unreadable (the comment
    // then stays empty).
    status_t Load(const std::string& imagePath);

    // Finds, reads and decodes the comment file of the image for the
    // settings, without laying it out, and keeps the text for the next Load
    // of the same image: a loader reads the comment with its picture, so
    // that showing the picture does not wait for the file system. Load reads
    // again when the settings have changed meanwhile.
    void ReadAhead(const std::string& imagePath, const TCommentSettings& settings);

    // Decodes sourceLength bytes by the encoding preference into destination,
    // which has room for destinationCapacity bytes and a terminating NUL, and
    // terminates the output. Output that does not fit is cut off: a
    // capacity of kMaxUTF8BytesPerSourceByte x sourceLength always fits. A
    // text that the converter rejects is copied as it is.
    void ConvertToUTF8(const char* source, int32 sourceLength, char* destination,
                       int32 destinationCapacity);
    // The same for the encoding preference given (kCmtEnc...).
    void ConvertToUTF8(const char* source, int32 sourceLength, char* destination,
                       int32 destinationCapacity, int32 commentEncoding);

    // Lays the text out for a box of the given width (at least 2 x padding
    // + 1; lines wrap at width - 2 x padding) and renders the box. The box is
    // as wide as the widest line and its padding, and one line height (the
    // font's ascent + descent + leading) per line high.
    void Resize(float width);
    // The box is never taller than this many pixels (0: than the screen);
    // the next Resize applies it. A text with more lines than fit is cut
    // after the last whole line, which ends in an ellipsis.
    void SetMaxHeight(float height) { fMaxHeight = height; }
    // Whether the box shows less than the whole text.
    bool IsCut() const { return fCut; }

    // Takes the comment font's family and size from gPrefs, applies them and
    // lays the text out again. Always B_OK.
    status_t SetFont();
    // The font the preferences ask for.
    static BFont PreferredFont();
    // Applies the font to the layout engine and the box's drawing view.
    // Always B_OK.
    status_t ApplyFont();

    // Renders the box from the current layout and colours: the box colour
    // over the whole box, then the text blended onto it line by line.
    void Draw();

    // Shows the message in the box in place of the comment. Always B_OK.
    status_t SetProgressMessage(const std::string& message);

    // Empties the text and deletes the box.
    void Clear();

    // The rendered box (B_RGBA32, bounds (0, 0, box width, box height)), or
    // null when there is nothing to show. Owned by the comment; valid until
    // the next Load, Resize, SetFont, SetProgressMessage or Clear.
    BBitmap* Image() const { return fBoxBitmap; }

    // The comment text in UTF-8 (empty when there is none).
    const std::string& Text() const { return fText; }

private:
    // A comment read ahead, with what it was read for.
    struct Ahead {
        std::string imagePath;
        TCommentSettings settings;
        status_t status;
        std::string text;
    };

    // Finds, reads and decodes the comment file into *text (empty when
    // there is none); the status is Load's.
    status_t ReadText(const std::string& imagePath, const TCommentSettings& settings,
                      std::string* text);
    void DeleteBox();
    // Reads the file, or its first kMaxCommentFileSize bytes; false when it
    // cannot be read.
    bool ReadFile(const std::string& path, std::string* contents);
    // Gives the layout engine as much of the text as the box can show.
    void LayOut(int32 maxLines);
    // The most lines of the current font that the box may hold.
    int32 MaxBoxLines(float lineHeight, float padding) const;

    float fWidth = 0;
    float fMaxHeight = 0;
    bool fCut = false;
    std::string fText;
    std::optional<Ahead> fAhead;
    BBitmap* fBoxBitmap = nullptr; // with fDrawingView as its child
    BFont fFont;
    BTextView* fLayoutEngine = nullptr;
    BView* fDrawingView = nullptr; // owned by fBoxBitmap
};
