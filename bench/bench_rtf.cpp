// Times the RTF reader on large synthetic texts at two sizes, to show that
// reading stays linear in the input size. The code-page shapes name a new page
// with every word (page numbers never used before in the process, up to the
// 65535 there are), so they show what a hostile text costs the first time.
// Built by bench/CMakeLists.txt:
//   build/bench/bench_rtf [sample.p83 ...]   (files: every RTF value in them is read)
#include <chrono>
#include <cstdio>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>

#include "BenchText.h"
#include "gaeb/GaebCodepage.h"
#include "gaeb/GaebRtf.h"

using namespace quendal;
using quendal::bench::Repeat;
using quendal::bench::TimeMs;

namespace {

// "\ansicpgN" followed by Tail, about N characters; every N is a page number
// not named before in this process, as long as there are any left.
std::u16string CodePageSwitches(std::size_t N, std::u16string_view Tail) {
  static std::int32_t NextPage = 1;
  std::u16string S = u"{\\rtf1\\ansi ";
  while (S.size() < N) {
    S += u"\\ansicpg";
    for (char C : std::to_string(NextPage)) S += char16_t(C);
    S += Tail;
    NextPage = NextPage == 65535 ? 1 : NextPage + 1;
  }
  return S + u"}";
}

struct TShape {
  const char* Name;
  std::function<std::u16string(std::size_t)> Make; // text of about N characters
};

} // namespace

int main(int argc, char** argv) {
  const TShape Shapes[] = {
      {"styled text", [](std::size_t N) {
         return u"{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}" +
                Repeat(u"\\plain\\fs20 Dachabdichtung \\b gem\\'e4\\'df\\b0  DIN\\tab x\\u8364?\\par\r\n", N / 60) + u"}";
       }},
      {"one style, one paragraph", [](std::size_t N) { return u"{\\rtf1 " + Repeat(u"abcdefghij", N / 10) + u"}"; }},
      {"picture hex", [](std::size_t N) {
         return u"{\\rtf1{\\pict\\pngblip\\picwgoal100\\pichgoal100 " + Repeat(u"89504e470d0a1a0a\r\n", N / 18) + u"}}";
       }},
      {"deep nesting", [](std::size_t N) { return Repeat(u"{", N) + u"x"; }},
      {"fallback skip", [](std::size_t N) { return u"{\\rtf1\\uc2147483647 \\u65 " + Repeat(u"z", N) + u"}"; }},
      {"paragraph ends", [](std::size_t N) { return u"{\\rtf1 " + Repeat(u"a\\par ", N / 6) + u"}"; }},
      {"code pages, escapes", [](std::size_t N) { return CodePageSwitches(N, u" x\\'e4 "); }},
      {"code pages, no escapes", [](std::size_t N) { return CodePageSwitches(N, u" xyzw "); }},
      {"escapes, no code pages", [](std::size_t N) { return u"{\\rtf1 " + Repeat(u"\\ansi xyzw\\'e4 ", N / 16) + u"}"; }},
  };
  for (const auto& S : Shapes) {
    for (std::size_t N : {std::size_t(1'000'000), std::size_t(2'000'000)}) {
      const std::u16string Text = S.Make(N);
      std::size_t Paras = 0;
      const double Ms = TimeMs([&] { Paras = RtfToParas(Text).size(); });
      std::printf("%-26s %9zu chars %9.1f ms  %zu paragraphs\n", S.Name, Text.size(), Ms, Paras);
    }
  }
  for (int A = 1; A < argc; ++A) {
    std::ifstream F(argv[A], std::ios::binary);
    const std::vector<std::uint8_t> Bytes((std::istreambuf_iterator<char>(F)), {});
    const std::u16string Text = DecodeCp1252(Bytes);
    // Every "{\rtf" to the next "[end]" is one text; good enough for timing.
    std::size_t Texts = 0, Chars = 0;
    double Ms = 0;
    for (std::size_t P = Text.find(u"{\\rtf"); P != std::u16string::npos; P = Text.find(u"{\\rtf", P + 1)) {
      const std::size_t E = Text.find(u"[end]", P);
      const std::u16string_view Value = std::u16string_view(Text).substr(P, E == std::u16string::npos ? std::u16string::npos : E - P);
      Ms += TimeMs([&] { TextToParas(Value); });
      ++Texts;
      Chars += Value.size();
    }
    std::printf("%s: %zu RTF texts, %zu chars, %.1f ms\n", argv[A], Texts, Chars, Ms);
  }
}
