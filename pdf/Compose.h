#pragma once
// Texts in composed form (Unicode's normalization form C): a letter followed by marks becomes
// the one character that holds them where Unicode has one, and marks stand in their canonical
// order. So "u" followed by a combining diaeresis, as texts copied from some systems hold it,
// prints and measures as "ü" and not as "u?". The PDF writer brings every text it prints or
// measures to this form before the code page, and the text flow every text it wraps.

#include <string>
#include <string_view>

namespace quendal {

// True when Text is certainly in composed form, found by one look at each code unit; false
// when it may not be (it then holds a mark, a character that never stands in composed text, or
// a character outside the Basic Multilingual Plane).
bool IsSurelyComposed(std::u16string_view Text);

// Text in composed form. Code units that are no characters (a lone surrogate) stay as they
// are. Linear in the length of Text, apart from sorting each run of marks.
std::u16string Composed(std::u16string_view Text);

// Text itself when it is surely composed, else its composed form, kept in Buf.
std::u16string_view ComposedView(std::u16string_view Text, std::u16string& Buf);

} // namespace quendal
