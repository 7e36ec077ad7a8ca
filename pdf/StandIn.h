#pragma once
// Faithful Windows-1252 stand-ins for signs the code page lacks. Text is printed in the
// standard fonts' Windows-1252 encoding, where such a sign would become "?": "≤ 160 A" would
// read "? 160 A" and "λ ≤ 0,035" "? <= 0,035", and no longer say what the bill requires.

#include <string_view>

namespace quendal {

// The Windows-1252 bytes printed in place of C ("<=" for "≤", "Ohm" for "Ω", "\xD8" for "∅",
// a Greek letter's name such as "lambda" for "λ", the digit of a superscript or subscript
// digit, the letters of a ligature such as "fi"), or empty when C has none (also for every
// character the code page holds itself).
std::string_view StandIn(char16_t C);

} // namespace quendal
