#pragma once
// The file layer of both readers and the format detection.

#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>

#include "gaeb/GaebCodepage.h"

namespace quendal {

// At most MaxCount bytes from the start of the file. A file that cannot be
// opened or read, a folder, and anything that is not a regular file (a pipe or
// device could deliver bytes without end) raise an Exception naming the file.
TBytes ReadFileBytes(const std::u16string& FileName,
                     std::size_t MaxCount = std::numeric_limits<std::size_t>::max());

} // namespace quendal
