#include "pdf/Lookup3.h"

namespace quendal {

namespace {

constexpr std::uint32_t Rot(std::uint32_t X, int K) { return (X << K) | (X >> (32 - K)); }

void Mix(std::uint32_t& A, std::uint32_t& B, std::uint32_t& C) {
  A -= C; A ^= Rot(C, 4);  C += B;
  B -= A; B ^= Rot(A, 6);  A += C;
  C -= B; C ^= Rot(B, 8);  B += A;
  A -= C; A ^= Rot(C, 16); C += B;
  B -= A; B ^= Rot(A, 19); A += C;
  C -= B; C ^= Rot(B, 4);  B += A;
}

void Final(std::uint32_t& A, std::uint32_t& B, std::uint32_t& C) {
  C ^= B; C -= Rot(B, 14);
  A ^= C; A -= Rot(C, 11);
  B ^= A; B -= Rot(A, 25);
  C ^= B; C -= Rot(B, 16);
  A ^= C; A -= Rot(C, 4);
  B ^= A; B -= Rot(A, 14);
  C ^= B; C -= Rot(B, 24);
}

// Little-endian word from up to four bytes; missing high bytes count as zero.
std::uint32_t LoadLE(const std::uint8_t* P, std::size_t N) {
  std::uint32_t V = 0;
  for (std::size_t I = 0; I < N && I < 4; ++I)
    V |= static_cast<std::uint32_t>(P[I]) << (8 * I);
  return V;
}

} // namespace

// Reads the key byte by byte, so the result is the same on every platform and for every
// alignment; this equals the published hashlittle on little-endian machines.
std::uint32_t hashlittle(const void* Key, std::size_t Length, std::uint32_t InitVal) {
  const auto* K = static_cast<const std::uint8_t*>(Key);
  std::uint32_t A, B, C;
  A = B = C = 0xdeadbeefU + static_cast<std::uint32_t>(Length) + InitVal;

  while (Length > 12) {
    A += LoadLE(K, 4);
    B += LoadLE(K + 4, 4);
    C += LoadLE(K + 8, 4);
    Mix(A, B, C);
    Length -= 12;
    K += 12;
  }
  if (Length == 0)
    return C; // only reached for an empty key: the last block is never empty otherwise
  A += LoadLE(K, Length);
  if (Length > 4)
    B += LoadLE(K + 4, Length - 4);
  if (Length > 8)
    C += LoadLE(K + 8, Length - 8);
  Final(A, B, C);
  return C;
}

} // namespace quendal
