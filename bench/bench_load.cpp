// Loads one GAEB 2000 file N times and prints the time per load.
//   bench_load FILE [N]

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "gaeb/GaebCodepage.h"
#include "gaeb/GaebP2000.h"

namespace {

// Counts the items so the loads cannot be optimised away and the numbers can
// be checked against the file.
void Count(const std::vector<std::unique_ptr<quendal::TGaebItem>>& Items, long& Areas, long& Positions,
           long& Notes) {
  std::vector<const std::vector<std::unique_ptr<quendal::TGaebItem>>*> Stack{&Items};
  while (!Stack.empty()) {
    const auto* List = Stack.back();
    Stack.pop_back();
    for (const auto& I : *List) {
      if (I->Kind == quendal::gkBereich) ++Areas;
      else if (I->Kind == quendal::gkPosition) ++Positions;
      else ++Notes;
      Stack.push_back(&I->Children);
    }
  }
}

} // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s FILE [N]\n", argv[0]);
    return 2;
  }
  const int N = argc > 2 ? std::max(1, std::atoi(argv[2])) : 10;
  const std::u16string Name = quendal::Utf8ToUtf16(argv[1]);
  try {
    using Clock = std::chrono::steady_clock;
    double Best = 1e300, Sum = 0;
    long Areas = 0, Positions = 0, Notes = 0;
    for (int I = 0; I < N; ++I) {
      auto T0 = Clock::now();
      auto Doc = quendal::LoadP2000File(Name);
      double Ms = std::chrono::duration<double, std::milli>(Clock::now() - T0).count();
      Best = std::min(Best, Ms);
      Sum += Ms;
      if (I == 0) Count(Doc->Items, Areas, Positions, Notes);
    }
    std::printf("%s: %d loads, mean %.2f ms, best %.2f ms (%ld areas, %ld positions, %ld notes)\n",
                argv[1], N, Sum / N, Best, Areas, Positions, Notes);
  } catch (const std::exception& E) {
    std::fprintf(stderr, "%s\n", E.what());
    return 1;
  }
  return 0;
}
