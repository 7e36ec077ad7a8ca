// Loads one GAEB file (GAEB 2000 or DA XML) N times (after one warm-up load) and prints the
// wall-clock and CPU time per load.
//   bench_load FILE [N]

#include <algorithm>
#include <chrono>
#include <ctime>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "gaeb/GaebCodepage.h"
#include "gaeb/GaebReader.h"

#include "BenchCount.h"

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s FILE [N]\n", argv[0]);
    return 2;
  }
  const int N = argc > 2 ? std::max(1, std::atoi(argv[2])) : 10;
  const std::u16string Name = quendal::Utf8ToUtf16(argv[1]);
  try {
    using Clock = std::chrono::steady_clock;
    double Best = 1e300, Sum = 0, CpuSum = 0;
    quendal::bench::TItemCounts Counts;
    {
      auto Doc = quendal::OpenGaebFile(Name);
      Counts = quendal::bench::CountItems(Doc->Items);
    }
    for (int I = 0; I < N; ++I) {
      auto T0 = Clock::now();
      std::clock_t C0 = std::clock();
      auto Doc = quendal::OpenGaebFile(Name);
      Doc.reset();
      double Ms = std::chrono::duration<double, std::milli>(Clock::now() - T0).count();
      CpuSum += 1000.0 * double(std::clock() - C0) / CLOCKS_PER_SEC;
      Best = std::min(Best, Ms);
      Sum += Ms;
    }
    std::printf("%s: %d loads (load and free), wall mean %.2f ms, best %.2f ms, CPU mean %.2f ms "
                "(%ld areas, %ld positions, %ld notes)\n",
                argv[1], N, Sum / N, Best, CpuSum / N, Counts.Areas, Counts.Positions, Counts.Notes);
  } catch (const std::exception& E) {
    std::fprintf(stderr, "%s\n", E.what());
    return 1;
  }
  return 0;
}
