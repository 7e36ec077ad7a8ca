#pragma once
// Format detection: the one entry point that loads a GAEB file of either kind.

#include <memory>
#include <string>

#include "gaeb/GaebModel.h"

namespace quendal {

// Looks at the first 4096 bytes and hands the file to the GAEB 2000 or the
// DA XML reader. Refuses GAEB 90 and everything else with a German message;
// the readers' own exceptions pass through unchanged, and a failure of the
// C++ library (out of memory above all) leaves as an Exception with a German
// message too (GuardUserErrors).
std::unique_ptr<TGaebDoc> OpenGaebFile(const std::u16string& FileName);

} // namespace quendal
