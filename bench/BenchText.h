#pragma once
// Timing one call and making long synthetic texts, shared by the benchmarks of text work.

#include <chrono>
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

namespace quendal::bench {

// How long F takes, in milliseconds.
inline double TimeMs(const std::function<void()>& F) {
  const auto T0 = std::chrono::steady_clock::now();
  F();
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - T0).count();
}

// Part, Count times.
inline std::u16string Repeat(std::u16string_view Part, std::size_t Count) {
  std::u16string S;
  S.reserve(Part.size() * Count);
  for (std::size_t I = 0; I < Count; ++I) S += Part;
  return S;
}

} // namespace quendal::bench
