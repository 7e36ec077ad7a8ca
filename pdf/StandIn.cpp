#include "pdf/StandIn.h"

#include <algorithm>
#include <array>
#include <utility>

namespace quendal {

namespace {

// Sorted by character, so a look-up is a binary search.
constexpr std::array<std::pair<char16_t, std::string_view>, 17> StandIns{{
    {u'\u03A9', "Ohm"},   // Greek capital omega
    {u'\u03BC', "\xB5"},  // Greek small mu, for the micro sign
    {u'\u2032', "'"},     // prime
    {u'\u2033', "\""},    // double prime
    {u'\u2126', "Ohm"},   // ohm sign
    {u'\u2190', "<-"},
    {u'\u2192', "->"},
    {u'\u2205', "\xD8"},  // empty set, used for the diameter
    {u'\u2219', "\xB7"},  // bullet operator
    {u'\u2248', "~"},
    {u'\u2260', "<>"},
    {u'\u2264', "<="},
    {u'\u2265', ">="},
    {u'\u22C5', "\xB7"},  // dot operator
    {u'\u2300', "\xD8"},  // diameter sign
    {u'\u2A7D', "<="},    // slanted less-than or equal
    {u'\u2A7E', ">="},    // slanted greater-than or equal
}};

static_assert(std::is_sorted(StandIns.begin(), StandIns.end(),
                             [](const auto& A, const auto& B) { return A.first < B.first; }));

} // namespace

std::string_view StandIn(char16_t C) {
  const auto It = std::lower_bound(StandIns.begin(), StandIns.end(), C,
                                   [](const auto& E, char16_t Key) { return E.first < Key; });
  return It != StandIns.end() && It->first == C ? It->second : std::string_view();
}

} // namespace quendal
