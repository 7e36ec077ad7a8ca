// OpenGaebFile on arbitrary bytes: detection and whichever reader it picks
// must either load or raise quendal::Exception, never crash or hang, and
// never take memory out of all proportion to the input. Run e.g.
//   build-fuzz/fuzz/fuzz_open -dict=fuzz/xml.dict -max_len=65536 -max_total_time=600 \
//     fuzz/corpus-work/open fuzz/corpus/open fuzz/corpus/p2000

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

#include "gaeb/Exception.h"
#include "gaeb/GaebCodepage.h"
#include "gaeb/GaebReader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size) {
  char Name[] = "/tmp/quendal-fuzz-open-XXXXXX";
  int Fd = mkstemp(Name);
  if (Fd < 0) abort();
  for (std::size_t Done = 0; Done < Size;) {
    ssize_t N = write(Fd, Data + Done, Size - Done);
    if (N <= 0) abort();
    Done += std::size_t(N);
  }
  close(Fd);
  try {
    auto Doc = quendal::OpenGaebFile(quendal::Utf8ToUtf16(Name));
    (void)Doc->Total();
    (void)Doc->HasPrices();
  } catch (const quendal::Exception&) {
  }
  unlink(Name);
  return 0;
}
