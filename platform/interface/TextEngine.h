// The text machinery behind BFont, BView's strings and BTextView: one pango
// context over fontconfig, used under one lock (pango objects are not shared
// safely between threads otherwise).
#pragma once

#include <mutex>
#include <string>

#include <Font.h>

typedef struct _PangoContext PangoContext;
typedef struct _PangoFontDescription PangoFontDescription;
typedef struct _PangoLayout PangoLayout;

namespace interface_private
{

// Held around every use of the context and of layouts made from it.
std::recursive_mutex& TextLock();
PangoContext* TextContext();

// A new description of the font (free with pango_font_description_free).
PangoFontDescription* Describe(const BFont& font);
// A single-paragraph layout of the text in the font, without wrapping (a
// reference of its own: release it with g_object_unref). It may be shared
// with other callers: only read it.
PangoLayout* MakeLayout(const BFont& font, const char* text, int32 length);

// The text with every byte that is not part of valid UTF-8 replaced by '?',
// so that byte offsets stay the same (pango takes only valid UTF-8).
std::string ValidUtf8(const char* text, int32 length);
// The text with every byte that is not part of valid UTF-8 replaced by the
// replacement character U+FFFD, as a text is shown where offsets do not
// matter (a window's title).
std::string WithReplacementCharacters(const std::string& text);

void FontHeight(const BFont& font, font_height* height);
float TextWidth(const BFont& font, const char* text, int32 length);
// Lays the text out in the font and renders it into a surface of its own,
// which leaves the font's faces and glyphs in the caches.
void RenderAside(const BFont& font, const char* text);

} // namespace interface_private
