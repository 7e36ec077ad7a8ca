#pragma once
// Field texts of GAEB 2000 files: RTF, or plain text with character entities,
// into rich paragraphs.

#include <string>
#include <string_view>

#include "gaeb/GaebModel.h"

namespace quendal {

// RTF (after leading white space, "{\rtf" in any case) goes to RtfToParas,
// anything else is plain text with entities decoded.
TRichParas TextToParas(std::u16string_view S);
TRichParas RtfToParas(std::u16string_view S);

} // namespace quendal
