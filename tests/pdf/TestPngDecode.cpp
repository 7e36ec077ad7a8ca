/*
 * Tests DecodePng, which turns the bytes of a PNG file into a width, a height and 8-bit RGB
 * pixels, and reports whether it succeeded. Most test files are assembled in memory from single
 * chunks, so each case changes one thing from a valid picture. A corpus listed in manifest.txt is
 * checked against stored pixels and against ImageMagick. Other tests cover sample scaling and
 * alpha blending, all five row filters, inputs that must be refused with nothing written, faults
 * that must be tolerated, and the 100,000,000-pixel limit.
 */
#include "pdf/PngDecode.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "pdf/PngTestUtil.h"

using quendal::DecodePng;
using namespace quendal::test;

namespace {

// Corpus directory; each picture NAME has NAME.png, may have NAME.rgb and NAME.im.rgb, and is
// listed in manifest.txt.
const std::string DataDir = std::string(QUENDAL_TEST_DATA) + "/png/";

// Reads the whole file in binary and replaces Out; fails only when the file cannot be opened, so
// an empty file reads as success.
bool ReadFile(const std::string& Path, Bytes& Out) {
  std::ifstream F(Path, std::ios::binary);
  if (!F)
    return false;
  Out.assign(std::istreambuf_iterator<char>(F), std::istreambuf_iterator<char>());
  return true;
}

// W and H start at -1, so a test that expects 0 shows that DecodePng itself reset them.
struct TDecoded {
  bool Ok = false;
  std::int32_t W = -1, H = -1;
  Bytes Pixels;
};

TDecoded Decode(const Bytes& Data) {
  TDecoded R;
  R.Ok = DecodePng(Data, R.W, R.H, R.Pixels);
  return R;
}

// A small valid picture: 2 x 2 RGB, filter 0.
Bytes Rgb2x2Raw() { return {0, 255, 0, 0, 0, 255, 0, 0, 0, 0, 255, 10, 20, 30}; }
// Wraps the raw rows in IHDR (8-bit, colour type 2 = RGB), one IDAT and IEND.
Bytes Rgb2x2() { return Png({Ihdr(2, 2, 8, 2), Idat(Rgb2x2Raw()), Iend()}); }
// The raw rows without their two filter bytes: 14 - 2 = 12 bytes, three per pixel.
const Bytes Rgb2x2Pixels = {255, 0, 0, 0, 255, 0, 0, 0, 255, 10, 20, 30};

} // namespace

// Every picture of the corpus (written by scripts/gen_png_corpus.py) against the expected pixels
// and against ImageMagick's decoding of the same file. ImageMagick reduces 16-bit samples by
// rounding (v / 257) where this decoder keeps the high byte, and blends a 16-bit alpha at full
// precision where this decoder blends the alpha's high byte and rounds down; those pictures
// carry their own expected pixels (NAME.rgb) and may differ from ImageMagick by at most 1 per
// reason. Pictures ImageMagick refuses ("noim") are only checked against NAME.rgb; pictures
// that break the PNG format's rules ("refused", bad_*.png) are refused.
TEST(PngDecode, CorpusMatchesExpectedAndImageMagick) {
  std::ifstream Manifest(DataDir + "manifest.txt");
  ASSERT_TRUE(Manifest) << "missing " << DataDir << "manifest.txt";
  std::string Line;
  int Count = 0, Refused = 0;
  while (std::getline(Manifest, Line)) {
    std::istringstream In(Line);
    std::string Name, Flags;
    std::int32_t W = 0, H = 0;
    // A line without a name, width, height and flags field is skipped, not counted.
    if (!(In >> Name >> W >> H >> Flags))
      continue;
    SCOPED_TRACE(Name);
    Bytes File, Rule, Im;
    ASSERT_TRUE(ReadFile(DataDir + Name + ".png", File));
    // A refused picture must fail and leave W at 0 and the pixels empty.
    if (Flags == "refused") {
      ++Refused;
      const TDecoded D = Decode(File);
      EXPECT_FALSE(D.Ok);
      EXPECT_EQ(D.W, 0);
      EXPECT_TRUE(D.Pixels.empty());
      continue;
    }
    ++Count;
    // The exact check uses NAME.rgb when it exists and otherwise ImageMagick's pixels.
    bool HasRule = ReadFile(DataDir + Name + ".rgb", Rule);
    bool HasIm = ReadFile(DataDir + Name + ".im.rgb", Im);
    ASSERT_TRUE(HasRule || HasIm);
    TDecoded D = Decode(File);
    ASSERT_TRUE(D.Ok);
    EXPECT_EQ(D.W, W);
    EXPECT_EQ(D.H, H);
    ASSERT_EQ(D.Pixels.size(), static_cast<std::size_t>(W) * H * 3);
    EXPECT_TRUE(D.Pixels == (HasRule ? Rule : Im)) << "pixels differ from the expected ones";
    // "noim" pictures must have no ImageMagick file at all.
    if (Flags == "noim") {
      EXPECT_FALSE(HasIm);
      continue;
    }
    ASSERT_TRUE(HasIm);
    // Each flag adds one: a picture flagged with both hi16 and blend may differ from ImageMagick
    // by up to 2.
    int Tolerance = 0;
    if (Flags.find("hi16") != std::string::npos)
      ++Tolerance;
    if (Flags.find("blend") != std::string::npos)
      ++Tolerance;
    // A NAME.rgb file must exist exactly when some tolerance applies; otherwise ImageMagick's
    // pixels alone define the expectation.
    EXPECT_EQ(HasRule, Tolerance > 0);
    ASSERT_EQ(Im.size(), D.Pixels.size());
    int MaxDiff = 0;
    for (std::size_t I = 0; I < Im.size(); ++I)
      MaxDiff = std::max(MaxDiff, std::abs(int(Im[I]) - int(D.Pixels[I])));
    EXPECT_LE(MaxDiff, Tolerance);
  }
  // These lower bounds catch a manifest that silently lost most of its lines.
  EXPECT_GE(Count, 60);
  EXPECT_GE(Refused, 40);
}

TEST(PngDecode, SampleScalingAndCompositing) {
  struct TCase {
    const char* What;
    Bytes File;
    Bytes Expect;
  };
  // Three entries: black, white and (40, 50, 60).
  const Bytes Plte = {0, 0, 0, 255, 255, 255, 40, 50, 60};
  const TCase Cases[] = {
      {"grey depth 1, sample 1", Png({Ihdr(1, 1, 1, 0), Idat({0, 0x80})}), {255, 255, 255}},
      {"grey depth 2, sample 1", Png({Ihdr(1, 1, 2, 0), Idat({0, 0x40})}), {85, 85, 85}},
      {"grey depth 4, sample 7", Png({Ihdr(1, 1, 4, 0), Idat({0, 0x70})}), {119, 119, 119}},
      {"RGB depth 16 keeps the high bytes",
       Png({Ihdr(1, 1, 16, 2), Idat({0, 0x12, 0xFF, 0xAB, 0x01, 0x80, 0x80})}),
       {0x12, 0xAB, 0x80}},
      {"palette alpha 128 over colour 0 and over colour 255",
       Png({Ihdr(2, 1, 8, 3), Chunk("PLTE", Plte), Chunk("tRNS", {128, 128}), Idat({0, 0, 1})}),
       {127, 127, 127, 255, 255, 255}},
      {"palette index beyond the palette is black and opaque",
       Png({Ihdr(3, 1, 8, 3), Chunk("PLTE", Plte), Chunk("tRNS", {255, 255, 0}),
            Idat({0, 2, 3, 4})}),
       {255, 255, 255, 0, 0, 0, 0, 0, 0}},
      {"RGBA alpha 0 is white whatever the colour",
       Png({Ihdr(1, 1, 8, 6), Idat({0, 10, 20, 30, 0})}), {255, 255, 255}},
      {"grey+alpha blending rounds down",
       Png({Ihdr(1, 1, 8, 4), Idat({0, 100, 128})}), {177, 177, 177}},
      {"grey key compares raw samples",
       Png({Ihdr(3, 1, 16, 0), Chunk("tRNS", {0x12, 0x34}),
            Idat({0, 0x12, 0x34, 0x12, 0x35, 0x00, 0x00})}),
       {255, 255, 255, 0x12, 0x12, 0x12, 0, 0, 0}},
      {"RGB key needs all three samples",
       Png({Ihdr(2, 1, 8, 2), Chunk("tRNS", {0, 1, 0, 2, 0, 3}), Idat({0, 1, 2, 3, 1, 2, 4})}),
       {255, 255, 255, 1, 2, 4}},
      {"Adam7 of 1 x 1 uses only the first pass",
       Png({Ihdr(1, 1, 8, 0, 1), Idat({0, 42})}), {42, 42, 42}},
      {"surplus inflated data are ignored",
       Png({Ihdr(1, 1, 8, 0), Idat({0, 42, 7, 7, 7, 7})}), {42, 42, 42}},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.What);
    TDecoded D = Decode(C.File);
    ASSERT_TRUE(D.Ok);
    // The expectation must hold exactly W * H pixels of three bytes each.
    EXPECT_EQ(D.W * D.H * 3, static_cast<std::int32_t>(C.Expect.size()));
    EXPECT_EQ(D.Pixels, C.Expect);
  }
}

// All five filter types, on the first row and below it, with a left distance of 1 (depth 1), 3 (RGB) and 8 (RGBA 16), checked
// against pictures written without filters.
TEST(PngDecode, FiltersUseTheRightNeighbours) {
  // Rows of 12 or 16 bytes with filters 0..4, and the same rows unfiltered.
  const int H = 5;
  // 16 bytes per row is the widest stride used; rows with a 12-byte stride use only the first 60
  // bytes. The pattern (I * 97 + 13) % 256 gives neighbours that differ.
  Bytes Plain(static_cast<std::size_t>(16 * H));
  for (std::size_t I = 0; I < Plain.size(); ++I)
    Plain[I] = static_cast<std::uint8_t>((I * 97 + 13) % 256);
  // Row Y uses filter (Y + First) % 5, so over First = 0..4 every filter appears on the first row
  // and on later rows. A (left), B (up) and C (up-left) are 0 outside the picture. The uint8 cast
  // wraps X - Pred modulo 256.
  auto Filtered = [&](int Stride, int Dist, int First) {
    Bytes Out;
    for (int Y = 0; Y < H; ++Y) {
      int Ft = (Y + First) % 5;
      Out.push_back(static_cast<std::uint8_t>(Ft));
      for (int J = 0; J < Stride; ++J) {
        int X = Plain[Y * Stride + J];
        int A = J >= Dist ? Plain[Y * Stride + J - Dist] : 0;
        int B = Y > 0 ? Plain[(Y - 1) * Stride + J] : 0;
        int C = (Y > 0 && J >= Dist) ? Plain[(Y - 1) * Stride + J - Dist] : 0;
        int P = A + B - C, Pa = std::abs(P - A), Pb = std::abs(P - B), Pc = std::abs(P - C);
        // Paeth breaks ties in the order A, B, C; Average rounds down.
        int Paeth = (Pa <= Pb && Pa <= Pc) ? A : (Pb <= Pc ? B : C);
        int Pred[5] = {0, A, B, (A + B) / 2, Paeth};
        Out.push_back(static_cast<std::uint8_t>(X - Pred[Ft]));
      }
    }
    return Out;
  };
  auto Unfiltered = [&](int Stride) {
    Bytes Out;
    for (int Y = 0; Y < H; ++Y) {
      Out.push_back(0);
      Out.insert(Out.end(), Plain.begin() + Y * Stride, Plain.begin() + (Y + 1) * Stride);
    }
    return Out;
  };
  struct TKind {
    int W, Depth, ColorType, Stride, Dist;
  } Kinds[] = {{4, 8, 2, 12, 3}, {96, 1, 0, 12, 1}, {2, 16, 6, 16, 8}};
  for (const TKind& K : Kinds) {
    // Reference decoding of the same rows, each with filter 0.
    TDecoded B = Decode(Png({Ihdr(K.W, H, K.Depth, K.ColorType), Idat(Unfiltered(K.Stride))}));
    ASSERT_TRUE(B.Ok);
    for (int First = 0; First < 5; ++First) { // every filter type also on the first row
      SCOPED_TRACE(testing::Message() << "colour type " << K.ColorType << ", first filter " << First);
      TDecoded A = Decode(
          Png({Ihdr(K.W, H, K.Depth, K.ColorType), Idat(Filtered(K.Stride, K.Dist, First))}));
      ASSERT_TRUE(A.Ok);
      EXPECT_EQ(A.Pixels, B.Pixels);
    }
  }
}

TEST(PngDecode, RefusedPictures) {
  Bytes Good = Rgb2x2();
  Bytes Raw = Rgb2x2Raw();
  // The file ends inside the second IDAT chunk: the first holds an incomplete stream.
  Bytes Z = Zlib(Raw);
  // The stream is split 6 bytes before its end into two IDAT chunks.
  Bytes Cut = Png({Ihdr(2, 2, 8, 2), Chunk("IDAT", Bytes(Z.begin(), Z.end() - 6)),
                   Chunk("IDAT", Bytes(Z.end() - 6, Z.end()))});
  // Cutting 7 bytes removes the second chunk's CRC and 3 of its 6 data bytes; no IEND follows.
  Cut.resize(Cut.size() - 7);
  // All rows can be inflated, but the stream lacks its end (the Adler-32 checksum).
  Bytes NoAdler = Png({Ihdr(2, 2, 8, 2), Chunk("IDAT", Bytes(Z.begin(), Z.end() - 4)), Iend()});
  // 13 of the 14 bytes that two rows of 1 + 6 need.
  Bytes Short = Raw;
  Short.pop_back();
  Bytes BadFilter = Raw;
  // Byte 7 is the second row's filter byte, outside 0..4.
  BadFilter[7] = 5;
  Bytes Garbage = Zlib(Raw);
  Garbage[Garbage.size() / 2] ^= 0xFF;
  // Byte 2 is the first deflate byte after the 2-byte zlib header; 0xFF selects block type 3,
  // which deflate reserves.
  Garbage[2] = 0xFF; // not even a valid block header
  Bytes BadSig = Good;
  BadSig[1] = 'p';
  Bytes TopLen = Png({Ihdr(2, 2, 8, 2)});
  Put32(TopLen, 0x80000000U); // length with the top bit set, before any IDAT
  TopLen.insert(TopLen.end(), {'I', 'D', 'A', 'T'});
  Bytes Long = Png({Ihdr(2, 2, 8, 2)});
  Bytes LongIdat = Idat(Raw);
  // The low byte of the big-endian length is raised by one.
  LongIdat[3] = static_cast<std::uint8_t>(LongIdat[3] + 1); // one byte more than the file holds
  Long.insert(Long.end(), LongIdat.begin(), LongIdat.end() - 4);
  // After the type, the file holds the original data plus three zero bytes, two fewer than the
  // longer data and its CRC need.
  Long.resize(Long.size() + 3, 0);
  Bytes Overflow = Png({Ihdr(2, 2, 8, 2)});
  // Offset plus 12 bytes of framing plus this length exceeds 2^31 - 1.
  Put32(Overflow, 0x7FFFFFFFU);
  Overflow.insert(Overflow.end(), {'I', 'D', 'A', 'T', 1, 2, 3, 4});

  struct TCase {
    const char* What;
    Bytes File;
  } Cases[] = {
      {"empty input", {}},
      {"32 bytes", Bytes(Good.begin(), Good.begin() + 32)},
      {"wrong signature", BadSig},
      {"no IHDR", Png({Idat(Raw), Iend(), Iend()})},
      {"width 0", Png({Ihdr(0, 2, 8, 2), Idat(Raw)})},
      {"height 0", Png({Ihdr(2, 0, 8, 2), Idat(Raw)})},
      {"width with the top bit set", Png({Ihdr(0x80000002U, 2, 8, 2), Idat(Raw)})},
      {"height with the top bit set", Png({Ihdr(2, 0xFFFFFFFFU, 8, 2), Idat(Raw)})},
      {"no IDAT", Png({Ihdr(2, 2, 8, 2), Iend(), Iend()})},
      {"empty IDAT", Png({Ihdr(2, 2, 8, 2), Chunk("IDAT", {}), Iend()})},
      {"IDAT after IEND", Png({Ihdr(2, 2, 8, 2), Iend(), Idat(Raw)})},
      {"colour type 5", Png({Ihdr(2, 2, 8, 5), Idat(Raw)})},
      {"colour type 1", Png({Ihdr(2, 2, 8, 1), Idat(Raw)})},
      {"bit depth 3", Png({Ihdr(2, 2, 3, 2), Idat(Raw)})},
      {"bit depth 0", Png({Ihdr(2, 2, 0, 2), Idat(Raw)})},
      {"bit depth 32", Png({Ihdr(2, 2, 32, 2), Idat(Raw)})},
      {"not zlib data", Png({Ihdr(2, 2, 8, 2), Chunk("IDAT", Garbage)})},
      {"cut off inside the compressed data", Cut},
      {"compressed stream without its end", NoAdler},
      {"inflated data one byte short", Png({Ihdr(2, 2, 8, 2), Idat(Short), Iend()})},
      {"filter type 5", Png({Ihdr(2, 2, 8, 2), Idat(BadFilter), Iend()})},
      {"filter type 255 in the last Adam7 pass",
       Png({Ihdr(1, 2, 8, 0, 1), Idat({0, 1, 255, 2})})},
      {"Adam7 data one byte short", Png({Ihdr(3, 3, 8, 0, 1), Idat({0, 1, 0, 2, 0, 3, 0, 4, 5, 0})})},
      {"chunk length with the top bit set before IDAT", TopLen},
      {"chunk length that overflows p + 12 + L", Overflow},
      {"IDAT chunk longer than the file", Long},
      {"10000 x 10001 pixels", Png({Ihdr(10000, 10001, 1, 0), Idat({0, 0})})},
      {"100000 x 100000 pixels", Png({Ihdr(100000, 100000, 16, 6), Idat(Raw)})},
      {"1 x 100000001 pixels", Png({Ihdr(1, 100000001, 1, 0), Idat(Raw)})},
      {"10000 x 10000 pixels with too little data", Png({Ihdr(10000, 10000, 16, 6), Idat(Raw)})},
      // Pictures that break the format's rules; each was once read as some picture.
      {"tRNS before IHDR", Png({Chunk("tRNS", {0, 1, 0, 2, 0, 3}), Ihdr(2, 2, 8, 2), Idat(Raw)})},
      {"tRNS too short for RGB", Png({Ihdr(2, 2, 8, 2), Chunk("tRNS", {0, 1, 0, 2, 0}), Idat(Raw)})},
      {"tRNS on grey+alpha", Png({Ihdr(1, 1, 8, 4), Chunk("tRNS", {0, 9}), Idat({0, 9, 255})})},
      {"a second IHDR", Png({Ihdr(5, 5, 16, 6), Ihdr(1, 1, 8, 0), Idat({0, 42})})},
      {"a second IHDR shorter than 13 bytes",
       Png({Ihdr(1, 1, 8, 0), Chunk("IHDR", {0, 0, 0, 9, 0, 0, 0, 9, 8, 0, 0, 0}), Idat({0, 42})})},
      {"interlace method 2", Png({Ihdr(1, 1, 8, 0, 2), Idat({0, 42})})},
      {"RGB of depth 1", Png({Ihdr(2, 1, 1, 2), Idat({0, 0b10101100})})},
      {"palette of 5 bytes", Png({Ihdr(1, 1, 8, 3), Chunk("PLTE", {1, 2, 3, 4, 5}), Idat({0, 0})})},
      {"more palette alpha values than entries",
       Png({Ihdr(1, 1, 8, 3), Chunk("PLTE", {1, 2, 3}), Chunk("tRNS", {255, 0}), Idat({0, 0})})},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.What);
    TDecoded D = Decode(C.File);
    EXPECT_FALSE(D.Ok);
    // Every refusal resets W and H to 0 and leaves no pixels, whatever failed.
    EXPECT_EQ(D.W, 0);
    EXPECT_EQ(D.H, 0);
    EXPECT_TRUE(D.Pixels.empty());
  }
}

TEST(PngDecode, ToleratedFaults) {
  Bytes Raw = Rgb2x2Raw();
  Bytes BadCrc = Rgb2x2();
  { // flip every CRC byte
    // The walk starts after the 8-byte signature. A chunk takes 12 + L bytes: length, type, L data
    // bytes and CRC.
    std::size_t P = 8;
    while (P + 12 <= BadCrc.size()) {
      // The length is big-endian.
      std::uint32_t L = (std::uint32_t(BadCrc[P]) << 24) | (BadCrc[P + 1] << 16) |
                        (BadCrc[P + 2] << 8) | BadCrc[P + 3];
      for (int K = 0; K < 4; ++K)
        BadCrc[P + 8 + L + K] ^= 0x5A;
      P += L + 12;
    }
  }
  Bytes NoIend = Png({Ihdr(2, 2, 8, 2), Idat(Raw)});
  Bytes CutChunk = Png({Ihdr(2, 2, 8, 2), Idat(Raw), Chunk("tEXt", Bytes(40, 'x'))});
  // Leaves 24 of tEXt's 40 data bytes and no CRC, after the complete image data.
  CutChunk.resize(CutChunk.size() - 20);
  Bytes TopLenAfter = Png({Ihdr(2, 2, 8, 2), Idat(Raw)});
  // The same kind of length as TopLen in RefusedPictures, but placed after the image data, so
  // decoding still succeeds.
  Put32(TopLenAfter, 0xFFFFFFF0U);
  TopLenAfter.insert(TopLenAfter.end(), {'I', 'D', 'A', 'T', 9, 9, 9, 9});
  Bytes TailBytes = Png({Ihdr(2, 2, 8, 2), Idat(Raw)});
  TailBytes.insert(TailBytes.end(), {1, 2, 3, 4, 5, 6, 7});
  Bytes Z = Zlib(Raw);
  // The zlib stream is split after 3 bytes, with an unknown chunk and an empty IDAT in between;
  // the data of every IDAT chunk must be joined.
  Bytes Split = Png({Ihdr(2, 2, 8, 2), Chunk("IDAT", Bytes(Z.begin(), Z.begin() + 3)),
                     Chunk("zzZz", {1, 2, 3}), Chunk("IDAT", {}),
                     Chunk("IDAT", Bytes(Z.begin() + 3, Z.end())), Iend()});
  Bytes AfterIend = Rgb2x2();
  Bytes More = Chunk("IDAT", {1, 2, 3});
  // IDAT data placed after IEND must not join the stream.
  AfterIend.insert(AfterIend.end(), More.begin(), More.end());
  // "idat" differs from "IDAT" only in case; its bytes must not reach the inflater.
  Bytes Lower = Png({Ihdr(2, 2, 8, 2), Idat(Raw), Chunk("idat", {1, 2, 3}), Iend()});

  struct TCase {
    const char* What;
    Bytes File;
  } Cases[] = {
      {"wrong CRCs", BadCrc},
      {"missing IEND", NoIend},
      {"chunk cut off by the end of the file", CutChunk},
      {"chunk length with the top bit set after the image data", TopLenAfter},
      {"bytes after the last chunk", TailBytes},
      {"IDAT split with an unknown chunk between", Split},
      {"chunks after IEND are not read", AfterIend},
      {"chunk names are compared case-sensitively", Lower},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.What);
    TDecoded D = Decode(C.File);
    ASSERT_TRUE(D.Ok);
    EXPECT_EQ(D.W, 2);
    EXPECT_EQ(D.H, 2);
    EXPECT_EQ(D.Pixels, Rgb2x2Pixels);
  }
}

// W x H of exactly 100,000,000 passes the limit: an all-black 1-bit picture decodes.
TEST(PngDecode, PictureAtThePixelLimit) {
  const std::uint32_t W = 10000, H = 10000;
  // Each row is a filter byte 0 and 10000 / 8 = 1250 zero bytes, so every pixel is black.
  Bytes Raw(static_cast<std::size_t>(H) * (1 + W / 8), 0);
  TDecoded D = Decode(Png({Ihdr(W, H, 1, 0), Idat(Raw), Iend()}));
  ASSERT_TRUE(D.Ok);
  EXPECT_EQ(D.W, 10000);
  EXPECT_EQ(D.H, 10000);
  // 10000 x 10000 pixels at three bytes each.
  ASSERT_EQ(D.Pixels.size(), 300000000U);
  EXPECT_EQ(D.Pixels.front(), 0);
  EXPECT_EQ(D.Pixels.back(), 0);
}
