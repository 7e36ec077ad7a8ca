// libFuzzer target: loads arbitrary bytes as a GAEB 2000 file. Run e.g.
//   build-fuzz/fuzz/fuzz_p2000 -dict=fuzz/fuzz_p2000.dict -max_total_time=600 \
//     fuzz/corpus-work/p2000 fuzz/corpus/p2000

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

#include "gaeb/GaebCodepage.h"
#include "gaeb/GaebP2000.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  char Path[] = "/tmp/fuzz_p2000_XXXXXX";
  int Fd = mkstemp(Path);
  if (Fd < 0) std::abort();
  for (size_t Done = 0; Done < Size;) {
    ssize_t N = write(Fd, Data + Done, Size - Done);
    if (N <= 0) std::abort();
    Done += size_t(N);
  }
  close(Fd);
  try {
    auto Doc = quendal::LoadP2000File(quendal::Utf8ToUtf16(Path));
    (void)Doc->Total();
  } catch (const quendal::Exception&) {
    // Refusing bad input with a message is fine.
  }
  unlink(Path);
  return 0;
}
