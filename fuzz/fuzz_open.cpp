// OpenGaebFile on arbitrary bytes: detection and whichever reader it picks
// must either load or raise quendal::Exception, never crash or hang.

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
