#pragma once
// The form in which a text is printed. The standard fonts are drawn in their Windows-1252
// encoding, one byte per glyph, so every character of a text becomes the bytes that say the
// same as well as the code page can: the character's own byte; nothing for a character that
// is meant to be invisible (a zero-width space, a direction mark, a byte-order mark); a blank
// for a control character the fonts have no glyph for; a stand-in for a sign ("<=" for "≤",
// pdf/StandIn); the base letter of a letter the code page lacks ("s" for "ś", "L" for "Ł") or
// the plain form of a compatibility character ("1/3" for "⅓"); and only where none of these
// says anything, "?". The writer measures, shortens and writes every text in this form, and the
// text flow wraps texts as printed, so what is measured is what is drawn.

#include <string>
#include <string_view>

namespace quendal {

// A control character: U+0000 to U+001F, U+007F (delete) and U+0080 to U+009F.
bool IsControlChar(char16_t C);

// The text with every control character, the tab included, as a blank: labels, rows and
// titles are drawn and stored as they are, outside the text flow, where a tab would print as
// a missing glyph and a control byte as whatever the reader's encoding puts there.
std::u16string Blanked(std::u16string_view S);

// A line or paragraph separator (U+2028, U+2029): the text flow breaks the line there; outside
// it, the writer prints a blank.
inline bool IsLineSeparator(char16_t C) { return C == u'\u2028' || C == u'\u2029'; }

// The text ready to be printed one code unit at a time: in composed form (pdf/Compose), and
// with every character beyond the Basic Multilingual Plane, which the code page can never
// hold, as one "?" instead of two code units. Text itself when it is so already, else the
// printed form, kept in Buf.
std::u16string_view PrintableView(std::u16string_view Text, std::u16string& Buf);

// The Windows-1252 bytes one code unit of a printable text prints as, possibly none. The
// control characters U+0000 to U+001F keep their byte (they have no width); U+007F to U+009F
// and the line and paragraph separators print as a blank.
std::string_view PrintedBytes(char16_t C);

// Whether C has a base form in the code page, and which (empty for a combining mark, which
// prints as nothing). Only consulted for characters without a byte or stand-in of their own.
bool BaseForm(char16_t C, std::string_view& Bytes);

} // namespace quendal
