#pragma once
// Bob Jenkins' lookup3 hash (hashlittle), used to find equal pictures.

#include <cstddef>
#include <cstdint>

namespace quendal {

std::uint32_t hashlittle(const void* Key, std::size_t Length, std::uint32_t InitVal);

} // namespace quendal
