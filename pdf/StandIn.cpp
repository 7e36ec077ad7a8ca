#include "pdf/StandIn.h"

#include <algorithm>
#include <array>
#include <utility>

namespace quendal {

namespace {

// Sorted by character, so a look-up is a binary search.
constexpr std::array<std::pair<char16_t, std::string_view>, 90> StandIns{{
    {u'\u0132', "IJ"},  // the ligatures ij
    {u'\u0133', "ij"},
    // The Greek letters by their names; the capital omega is the unit ohm, and the small mu
    // stands for the micro sign, which the code page holds.
    {u'\u0391', "Alpha"},   {u'\u0392', "Beta"},    {u'\u0393', "Gamma"},   {u'\u0394', "Delta"},
    {u'\u0395', "Epsilon"}, {u'\u0396', "Zeta"},    {u'\u0397', "Eta"},     {u'\u0398', "Theta"},
    {u'\u0399', "Iota"},    {u'\u039A', "Kappa"},   {u'\u039B', "Lambda"},  {u'\u039C', "My"},
    {u'\u039D', "Ny"},      {u'\u039E', "Xi"},      {u'\u039F', "Omikron"}, {u'\u03A0', "Pi"},
    {u'\u03A1', "Rho"},     {u'\u03A3', "Sigma"},   {u'\u03A4', "Tau"},     {u'\u03A5', "Ypsilon"},
    {u'\u03A6', "Phi"},     {u'\u03A7', "Chi"},     {u'\u03A8', "Psi"},     {u'\u03A9', "Ohm"},
    {u'\u03B1', "alpha"},   {u'\u03B2', "beta"},    {u'\u03B3', "gamma"},   {u'\u03B4', "delta"},
    {u'\u03B5', "epsilon"}, {u'\u03B6', "zeta"},    {u'\u03B7', "eta"},     {u'\u03B8', "theta"},
    {u'\u03B9', "iota"},    {u'\u03BA', "kappa"},   {u'\u03BB', "lambda"},  {u'\u03BC', "\xB5"},
    {u'\u03BD', "ny"},      {u'\u03BE', "xi"},      {u'\u03BF', "omikron"}, {u'\u03C0', "pi"},
    {u'\u03C1', "rho"},     {u'\u03C2', "sigma"},   {u'\u03C3', "sigma"},   {u'\u03C4', "tau"},
    {u'\u03C5', "ypsilon"}, {u'\u03C6', "phi"},     {u'\u03C7', "chi"},     {u'\u03C8', "psi"},
    {u'\u03C9', "omega"},
    {u'\u2032', "'"},     // prime
    {u'\u2033', "\""},    // double prime
    // Superscript and subscript digits as digits; superscript one to three are in the code page.
    {u'\u2070', "0"}, {u'\u2074', "4"}, {u'\u2075', "5"}, {u'\u2076', "6"}, {u'\u2077', "7"},
    {u'\u2078', "8"}, {u'\u2079', "9"},
    {u'\u2080', "0"}, {u'\u2081', "1"}, {u'\u2082', "2"}, {u'\u2083', "3"}, {u'\u2084', "4"},
    {u'\u2085', "5"}, {u'\u2086', "6"}, {u'\u2087', "7"}, {u'\u2088', "8"}, {u'\u2089', "9"},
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
    // The Latin ligatures as their letters (U+FB05 is a long s with t).
    {u'\uFB00', "ff"}, {u'\uFB01', "fi"}, {u'\uFB02', "fl"}, {u'\uFB03', "ffi"}, {u'\uFB04', "ffl"},
    {u'\uFB05', "st"}, {u'\uFB06', "st"},
}};

static_assert(std::is_sorted(StandIns.begin(), StandIns.end(),
                             [](const auto& A, const auto& B) { return A.first < B.first; }));
static_assert(std::adjacent_find(StandIns.begin(), StandIns.end(), [](const auto& A, const auto& B) {
                return A.first == B.first;
              }) == StandIns.end());

} // namespace

std::string_view StandIn(char16_t C) {
  const auto It = std::lower_bound(StandIns.begin(), StandIns.end(), C,
                                   [](const auto& E, char16_t Key) { return E.first < Key; });
  return It != StandIns.end() && It->first == C ? It->second : std::string_view();
}

} // namespace quendal
