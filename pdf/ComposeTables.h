#pragma once
// The Unicode data of composing a text (pdf/Compose), generated into ComposeTables.cpp by
// scripts/gen_compose_tables.py from Python's unicodedata. Every table is sorted by its first
// field, so a look-up is a binary search. The Hangul syllables are not in them: they decompose
// and compose by rule.

#include <cstddef>
#include <cstdint>

namespace quendal::compose {

// Code points First to Last share the canonical combining class Class (never 0).
struct TClassRange {
  char32_t First, Last;
  std::uint8_t Class;
};
extern const TClassRange ClassRanges[];
extern const std::size_t ClassRangesCount;

// The full canonical decomposition of Cp: Length code points of DecompPool from Offset on.
struct TDecomp {
  char32_t Cp;
  std::uint16_t Offset;
  std::uint8_t Length;
};
extern const TDecomp Decomps[];
extern const std::size_t DecompsCount;
extern const char32_t DecompPool[];

// First followed by Second composes to Composite; sorted by First, then Second.
struct TPair {
  char32_t First, Second, Composite;
};
extern const TPair Pairs[];
extern const std::size_t PairsCount;

// Code points First to Last may make a text change when it is composed; a text without any of
// them is composed already. All of them lie at U+0300 or above.
struct TRange {
  char32_t First, Last;
};
extern const TRange Unsure[];
extern const std::size_t UnsureCount;

} // namespace quendal::compose
