/*
 * Tests how TPdfDocument::AddImage takes pictures. A JPEG is stored byte for byte, with its size
 * and colour space read from its start-of-frame header. A PNG is decoded to RGB on white and
 * stored flate-compressed. Refused input gives index -1 and a 0×0 size, and equal bytes share one
 * stored image found by PictureKey. The helper Jpeg builds small synthetic files for the marker
 * scan, and Add gathers the index and the two out-parameters of one call.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "PdfTestUtil.h"
#include "pdf/Lookup3.h"
#include "pdf/PdfWriter.h"
#include "pdf/PngDecode.h"

using namespace quendal;
using namespace quendal::test;

namespace {

// SOI, then the given segments, then a start-of-frame segment and some filler bytes.
TBytes Jpeg(std::initializer_list<std::uint8_t> Before, std::uint8_t Sof, int H, int W, int Comps,
            std::initializer_list<std::uint8_t> After = {0xFF, 0xDA, 0, 2, 0, 0, 0xFF, 0xD9}) {
  TBytes B{0xFF, 0xD8};
  B.insert(B.end(), Before);
  // The frame header stores height before width, each big-endian after the precision byte 8, so
  // Jpeg({}, 0xC0, 20, 30, 3) must come back as W 30 and H 20.
  const std::uint8_t Frame[] = {0xFF, Sof, 0, 17, 8, std::uint8_t(H >> 8), std::uint8_t(H),
                                std::uint8_t(W >> 8), std::uint8_t(W), std::uint8_t(Comps)};
  B.insert(B.end(), std::begin(Frame), std::end(Frame));
  // After defaults to a start-of-scan segment and the end marker, so the file goes on past the
  // frame header.
  B.insert(B.end(), After);
  return B;
}

struct TResult {
  std::int32_t Index, W, H;
};

// R is zeroed first, but the refusal cases still see W and H as 0 only because AddImage writes
// them; BrokenJpegsNeverCrash checks this from -5.
TResult Add(TPdfDocument& D, TImageKind Kind, const TBytes& Data) {
  TResult R{};
  R.Index = D.AddImage(Kind, Data, R.W, R.H);
  return R;
}

} // namespace

TEST(Images, JpegFixtures) {
  struct Case {
    const char* File;
    int W, H;
    const char16_t* Space;
  } Cases[] = {
      {"rgb8x4.jpg", 8, 4, u"/DeviceRGB"},
      {"gray6x3.jpg", 6, 3, u"/DeviceGray"},
      {"progressive8x4.jpg", 8, 4, u"/DeviceRGB"},  // frame marker C2
  };
  TPdfDocument D;
  int Expected = 0;
  for (const auto& C : Cases) {
    const TBytes Data = ReadFixture(C.File);
    ASSERT_FALSE(Data.empty()) << C.File;
    const TResult R = Add(D, ikJpeg, Data);
    // Accepted pictures are numbered from 0 in the order they are added, one per distinct file.
    EXPECT_EQ(R.Index, Expected++) << C.File;
    EXPECT_EQ(R.W, C.W);
    EXPECT_EQ(R.H, C.H);
    const TPdfImage& Img = D.Image(R.Index);
    EXPECT_EQ(Img.Width, C.W);
    EXPECT_EQ(Img.Height, C.H);
    EXPECT_EQ(Img.ColorSpace, C.Space);
    EXPECT_EQ(Img.Filter, u"/DCTDecode");
    EXPECT_EQ(Img.Extra, u"");
    EXPECT_EQ(Img.Data, Data);  // stored unchanged
    // The stored key is what SamePictureStoredOnce relies on to find an equal picture again.
    EXPECT_EQ(Img.Key, PictureKey(Data));
  }
}

TEST(Images, JpegMarkerScan) {
  struct Case {
    const char* What;
    TBytes Data;
    // Each refused case must leave the document without images, and W and H at 0.
    int W, H;  // 0: refused
    const char16_t* Space;
  } Cases[] = {
      {"baseline", Jpeg({}, 0xC0, 20, 30, 3), 30, 20, u"/DeviceRGB"},
      {"Huffman table skipped by its length", Jpeg({0xFF, 0xC4, 0, 5, 1, 2, 3}, 0xC2, 7, 9, 1), 9, 7,
       u"/DeviceGray"},
      {"fill bytes", Jpeg({0xFF, 0xFF, 0xFF}, 0xC0, 2, 3, 3), 3, 2, u"/DeviceRGB"},
      {"markers without length", Jpeg({0xFF, 0x01, 0xFF, 0xD0, 0xFF, 0xD7}, 0xC1, 2, 3, 3), 3, 2,
       u"/DeviceRGB"},
      {"C8 and CC are segments", Jpeg({0xFF, 0xC8, 0, 2, 0xFF, 0xCC, 0, 4, 0, 0}, 0xCF, 1, 65535, 3),
       65535, 1, u"/DeviceRGB"},
      {"APP segment", Jpeg({0xFF, 0xE0, 0, 4, 'J', 'F'}, 0xC0, 300, 400, 3), 400, 300, u"/DeviceRGB"},
      {"CMYK", Jpeg({}, 0xC0, 5, 6, 4), 6, 5, u"/DeviceCMYK"},
      {"no FF where a marker is due", Jpeg({0x00}, 0xC0, 2, 3, 3), 0, 0, nullptr},
      {"height 0", Jpeg({}, 0xC0, 0, 3, 3), 0, 0, nullptr},
      {"width 0", Jpeg({}, 0xC0, 3, 0, 3), 0, 0, nullptr},
      {"two components", Jpeg({}, 0xC0, 3, 3, 2), 0, 0, nullptr},
      {"segment length past the end", Jpeg({0xFF, 0xE1, 0xFF, 0xFF}, 0xC0, 3, 3, 3), 0, 0, nullptr},
      {"frame header cut short", TBytes{0xFF, 0xD8, 0xFF, 0xC0, 0, 17, 8, 0, 3, 0, 3}, 0, 0, nullptr},
      {"no frame header", TBytes{0xFF, 0xD8, 0xFF, 0xE0, 0, 4, 0, 0, 0xFF, 0xD9, 0, 0, 0, 0}, 0, 0, nullptr},
      {"not a JPEG", TBytes{0x89, 'P', 'N', 'G', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, 0, 0, nullptr},
      {"too short", TBytes{0xFF, 0xD8, 0xFF}, 0, 0, nullptr},
  };
  // A fresh document per case, so an accepted picture is always index 0 and no earlier failure or
  // key interferes.
  for (const auto& C : Cases) {
    TPdfDocument D;
    const TResult R = Add(D, ikJpeg, C.Data);
    if (C.W == 0) {
      EXPECT_EQ(R.Index, -1) << C.What;
      EXPECT_EQ(R.W, 0) << C.What;
      EXPECT_EQ(R.H, 0) << C.What;
      EXPECT_EQ(D.ImageCount(), 0) << C.What;
      continue;
    }
    ASSERT_EQ(R.Index, 0) << C.What;
    EXPECT_EQ(R.W, C.W) << C.What;
    EXPECT_EQ(R.H, C.H) << C.What;
    EXPECT_EQ(D.Image(0).ColorSpace, C.Space) << C.What;
    const bool Cmyk = std::u16string(C.Space) == u"/DeviceCMYK";
    // Only four-component pictures get a Decode array, which by the PDF standard inverts each of
    // the four channels; gray and RGB carry nothing extra.
    EXPECT_EQ(D.Image(0).Extra, Cmyk ? u"/Decode [1 0 1 0 1 0 1 0]" : u"") << C.What;
  }
}

TEST(Images, BrokenJpegsNeverCrash) {
  // Every prefix of a real file, and the file with each byte set to FF or 00 in turn.
  const TBytes Good = ReadFixture("rgb8x4.jpg");
  TPdfDocument D;
  for (std::size_t N = 0; N < Good.size(); ++N) {
    TBytes Part(Good.begin(), Good.begin() + static_cast<std::ptrdiff_t>(N));
    std::int32_t W = -5, H = -5;
    const std::int32_t I = D.AddImage(ikJpeg, Part, W, H);
    // Any prefix is either refused with 0×0 or, once the frame header is whole, accepted at the
    // full 8×4, since only the header decides the size.
    EXPECT_TRUE(I == -1 ? W == 0 && H == 0 : W == 8 && H == 4) << N;
  }
  // A changed byte may still parse to another size, so only the result's shape is checked:
  // refused, or a positive size.
  for (std::size_t P = 0; P < 200 && P < Good.size(); ++P) {
    for (std::uint8_t V : {std::uint8_t(0xFF), std::uint8_t(0)}) {
      TBytes B = Good;
      B[P] = V;
      std::int32_t W, H;
      const std::int32_t I = D.AddImage(ikJpeg, B, W, H);
      EXPECT_TRUE(I == -1 || (W > 0 && H > 0)) << P;
    }
  }
}

TEST(Images, RefusedKindsAndData) {
  TPdfDocument D;
  const TBytes Jpg = ReadFixture("rgb8x4.jpg");
  EXPECT_EQ(Add(D, ikNone, Jpg).Index, -1);
  EXPECT_EQ(Add(D, ikJpeg, TBytes{}).Index, -1);
  EXPECT_EQ(Add(D, ikPng, TBytes{}).Index, -1);
  EXPECT_EQ(Add(D, ikJpeg, ReadFixture("rgba2x2.png")).Index, -1);  // PNG bytes are no JPEG
  EXPECT_EQ(D.ImageCount(), 0);
  // A failure is remembered for its own bytes only: other bytes are still tried.
  TBytes Cut(Jpg.begin(), Jpg.begin() + 8);
  EXPECT_EQ(Add(D, ikJpeg, Cut).Index, -1);
  EXPECT_EQ(Add(D, ikJpeg, Jpg).Index, 0);
}

TEST(Images, SamePictureStoredOnce) {
  TPdfDocument D;
  const TBytes A = ReadFixture("rgb8x4.jpg");
  // Copy is a separate buffer with equal bytes, so the match is by content, and the second call
  // must still report the size 8×4.
  const TBytes Copy = A;
  const TResult R1 = Add(D, ikJpeg, A);
  const TResult R2 = Add(D, ikJpeg, Copy);
  EXPECT_EQ(R1.Index, 0);
  EXPECT_EQ(R2.Index, 0);
  EXPECT_EQ(R2.W, 8);
  EXPECT_EQ(R2.H, 4);
  EXPECT_EQ(D.ImageCount(), 1);
  EXPECT_EQ(Add(D, ikJpeg, ReadFixture("gray6x3.jpg")).Index, 1);
  // Adding the first picture again after a different one still finds index 0.
  EXPECT_EQ(Add(D, ikJpeg, A).Index, 0);
}

TEST(Images, PictureKeyIsLengthAndLookup3) {
  const char* S = "Four score and seven years ago";
  // The key is the decimal length, a colon and the lookup3 hash with seed 0, here 0x17770551
  // written in hex.
  EXPECT_EQ(PictureKey(TBytes(S, S + 30)), u"30:17770551");
  EXPECT_EQ(PictureKey(TBytes{'a'}).substr(0, 2), u"1:");
  // Two different pictures of the same length: two images.
  TPdfDocument D;
  // A and B differ only in the low height byte, so their keys share the length part and differ in
  // the hash alone.
  const TBytes A = Jpeg({}, 0xC0, 20, 30, 3);
  const TBytes B = Jpeg({}, 0xC0, 21, 30, 3);
  ASSERT_EQ(A.size(), B.size());
  EXPECT_EQ(Add(D, ikJpeg, A).Index, 0);
  EXPECT_EQ(Add(D, ikJpeg, B).Index, 1);
  EXPECT_EQ(Add(D, ikJpeg, B).H, 21);
}

TEST(Images, PictureKeyFormat) {
  // 1234 bytes of value 7 give "1234:" plus eight uppercase hex digits, 13 characters.
  const std::u16string K = PictureKey(TBytes(1234, 7));
  ASSERT_EQ(K.size(), 13u);
  EXPECT_EQ(K.substr(0, 5), u"1234:");
  for (char16_t C : K.substr(5)) EXPECT_TRUE((C >= u'0' && C <= u'9') || (C >= u'A' && C <= u'F'));
}

TEST(Images, PngDecodedToRgbOnWhite) {
  TPdfDocument D;
  const TBytes Png = ReadFixture("rgba2x2.png");
  const TResult R = Add(D, ikPng, Png);
  ASSERT_EQ(R.Index, 0);
  EXPECT_EQ(R.W, 2);
  EXPECT_EQ(R.H, 2);
  const TPdfImage& Img = D.Image(0);
  EXPECT_EQ(Img.ColorSpace, u"/DeviceRGB");
  EXPECT_EQ(Img.Filter, u"/FlateDecode");
  EXPECT_EQ(Img.Extra, u"");
  // Opaque red, transparent green as white, black at alpha 128 as 127, opaque blue.
  const std::string Want("\xFF\x00\x00\xFF\xFF\xFF\x7F\x7F\x7F\x00\x00\xFF", 12);
  // Black at alpha 128 on white gives 0·128/255 + 255·127/255 = 127 in each channel.
  EXPECT_EQ(Inflate(AsString(Img.Data)), Want);
  EXPECT_EQ(Add(D, ikPng, Png).Index, 0);
  EXPECT_EQ(D.ImageCount(), 1);
  // A PNG cut inside its image data is refused.
  EXPECT_EQ(Add(D, ikPng, TBytes(Png.begin(), Png.begin() + 50)).Index, -1);
}
