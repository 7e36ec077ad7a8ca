#pragma once
// The base forms of the characters that Windows-1252 lacks (pdf/PrintedForm), generated into
// BaseFormTables.cpp by scripts/gen_base_forms.py from Python's unicodedata: a character's
// compatibility decomposition without its combining marks, or a plain letter for a few letters
// that have none, wherever that lies in the code page. Sorted by code point, so a look-up is a
// binary search.

#include <cstddef>
#include <string_view>

namespace quendal::baseform {

// Cp prints as the Windows-1252 bytes Bytes (none for a combining mark).
struct TBaseForm {
  char16_t Cp;
  std::string_view Bytes;
};
extern const TBaseForm BaseForms[];
extern const std::size_t BaseFormsCount;

} // namespace quendal::baseform
