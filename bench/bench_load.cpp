// Loads one GAEB file (GAEB 2000 or DA XML) once in a fresh process, as the
// program does, then N times more, and prints the wall-clock time of the first
// load and the wall-clock and CPU time per further load. With N = 0 only the
// first load runs (for peak memory under /usr/bin/time -v). A file that is
// refused prints the message and the time until it was refused.
//   bench_load FILE [N]

#include <algorithm>
#include <chrono>
#include <ctime>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "gaeb/GaebCodepage.h"
#include "gaeb/GaebReader.h"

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
  const int N = argc > 2 ? std::max(0, std::atoi(argv[2])) : 10;
  const std::u16string Name = quendal::Utf8ToUtf16(argv[1]);
  using Clock = std::chrono::steady_clock;
  auto Since = [](Clock::time_point T0) {
    return std::chrono::duration<double, std::milli>(Clock::now() - T0).count();
  };
  const auto First = Clock::now();
  try {
    long Areas = 0, Positions = 0, Notes = 0;
    {
      auto Doc = quendal::OpenGaebFile(Name);
      Count(Doc->Items, Areas, Positions, Notes);
    }
    std::printf("%s: first load %.2f ms (%ld areas, %ld positions, %ld notes)\n", argv[1],
                Since(First), Areas, Positions, Notes);
    if (N == 0) return 0;
    double Best = 1e300, Sum = 0, CpuSum = 0;
    for (int I = 0; I < N; ++I) {
      auto T0 = Clock::now();
      std::clock_t C0 = std::clock();
      auto Doc = quendal::OpenGaebFile(Name);
      Doc.reset();
      double Ms = Since(T0);
      CpuSum += 1000.0 * double(std::clock() - C0) / CLOCKS_PER_SEC;
      Best = std::min(Best, Ms);
      Sum += Ms;
    }
    std::printf("%s: %d further loads (load and free), wall mean %.2f ms, best %.2f ms, "
                "CPU mean %.2f ms\n",
                argv[1], N, Sum / N, Best, CpuSum / N);
  } catch (const std::exception& E) {
    std::fprintf(stderr, "%s: refused after %.2f ms: %s\n", argv[1], Since(First), E.what());
    return 1;
  }
  return 0;
}
