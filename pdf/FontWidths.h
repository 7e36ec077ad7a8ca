#pragma once
// Advance widths of the standard fonts Helvetica and Helvetica-Bold, 1/1000 of the font size,
// for the WinAnsiEncoding codes 32 to 255 (index = code - 32). The oblique fonts share them.

#include <cstdint>

namespace quendal {

extern const std::int16_t HelveticaWidths[224];
extern const std::int16_t HelveticaBoldWidths[224];

} // namespace quendal
