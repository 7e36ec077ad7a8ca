// Loads DA XML files through OpenGaebFile and reports the time per load.
// Usage: bench_xml FILE [REPEAT]   (peak memory: run it under /usr/bin/time -v)

#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "gaeb/GaebCodepage.h"
#include "gaeb/GaebReader.h"

using namespace quendal;

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s FILE [REPEAT]\n", argv[0]);
    return 2;
  }
  int Repeat = argc > 2 ? std::atoi(argv[2]) : 1;
  double Best = 1e300, Sum = 0;
  std::size_t Positions = 0;
  double Total = 0;
  for (int R = 0; R < Repeat; ++R) {
    auto T0 = std::chrono::steady_clock::now();
    auto Doc = OpenGaebFile(Utf8ToUtf16(argv[1]));
    // Only OpenGaebFile is timed. The count below, and freeing Doc at the end of each pass, fall
    // outside Ms.
    double Ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - T0).count();
    Best = std::min(Best, Ms);
    Sum += Ms;
    Total = Doc->Total();
    // Positions and Total are set anew on every pass, so the printed figures come from the last
    // load alone.
    Positions = 0;
    // The tree is walked with an explicit stack instead of recursion, so a deeply nested bill
    // cannot exhaust the call stack. Each item is visited once.
    std::vector<const TGaebItem*> Stack;
    for (const auto& I : Doc->Items) Stack.push_back(I.get());
    while (!Stack.empty()) {
      const TGaebItem* I = Stack.back();
      Stack.pop_back();
      // The bool adds 1 for a position and 0 for any other kind.
      Positions += I->Kind == gkPosition;
      for (const auto& C : I->Children) Stack.push_back(C.get());
    }
  }
  std::printf("%s: %zu positions, total %.2f, load best %.1f ms, mean %.1f ms over %d\n", argv[1],
              Positions, Total, Best, Sum / Repeat, Repeat);
  return 0;
}
