#include "pdf/Lookup3.h"

namespace quendal {

// Interim until the real hash lands.
std::uint32_t hashlittle(const void* Key, std::size_t Length, std::uint32_t InitVal) {
  (void)Key;
  return InitVal ^ static_cast<std::uint32_t>(Length);
}

} // namespace quendal
