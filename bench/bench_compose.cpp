// Times bringing texts to composed form at two sizes, to show that it stays linear in the
// length of the text, also for long runs of marks, and what a text costs that is composed
// already (the quick look) or that needs the whole work. Built by bench/CMakeLists.txt:
//   build/bench/bench_compose
#include <cstdio>
#include <string>

#include "BenchText.h"
#include "pdf/Compose.h"

using namespace quendal;
using quendal::bench::Repeat;
using quendal::bench::TimeMs;

namespace {

struct TShape {
  const char* Name;
  std::u16string_view Part;  // repeated to about the size
};

} // namespace

int main() {
  const TShape Shapes[] = {
      {"composed German text", u"W\u00E4rmed\u00E4mmung nach DIN 4108 \u2013 12,50 \u20AC \u201Eja\u201C "},
      {"decomposed umlauts", u"Wa\u0308rmeda\u0308mmung fu\u0308r Tu\u0308ren \u03BB \u2264 0,035 "},
      {"one letter, then marks", u"\u0301\u0323"},
      {"marks of one class", u"\u0308"},
      {"Hangul letters", u"\u1100\u1161\u11A8 "},
      {"beyond the plane", u"\U0001D15E"},
  };
  for (const TShape& S : Shapes) {
    for (std::size_t N : {std::size_t(1'000'000), std::size_t(2'000'000)}) {
      std::u16string Text = u"o";  // a letter for the first marks to join
      Text += Repeat(S.Part, N / S.Part.size());
      std::size_t Out = 0;
      const double Ms = TimeMs([&] { Out = Composed(Text).size(); });
      std::printf("%-24s %9zu units %8.1f ms  %9zu units composed\n", S.Name, Text.size(), Ms, Out);
    }
  }
}
