// Loads one GAEB file with OpenGaebFile while the address space may grow by
// only HEADROOM_MB megabytes, and prints the message of the Exception it gets,
// or "loaded". A process of its own, so that no memory freed by earlier work
// is at hand. Used by the out-of-memory tests.
//   load_limited FILE HEADROOM_MB

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <fstream>

#include <sys/resource.h>
#include <unistd.h>

#include "gaeb/Exception.h"
#include "gaeb/GaebCodepage.h"
#include "gaeb/GaebReader.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s FILE HEADROOM_MB\n", argv[0]);
    return 2;
  }
  const std::u16string File = quendal::Utf8ToUtf16(argv[1]);
  long Pages = 0;
  std::ifstream("/proc/self/statm") >> Pages;
  const rlim_t Limit = rlim_t(Pages) * rlim_t(::sysconf(_SC_PAGESIZE)) +
                       (rlim_t(std::strtoul(argv[2], nullptr, 10)) << 20);
  const rlimit Rl{Limit, Limit};
  if (Pages <= 0 || ::setrlimit(RLIMIT_AS, &Rl) != 0) {
    std::printf("no address-space limit");
    return 1;
  }
  try {
    quendal::OpenGaebFile(File);
    std::printf("loaded");
  } catch (const quendal::Exception& E) {
    std::printf("%s", E.what());
  } catch (const std::exception& E) {
    std::printf("not our Exception: %s", E.what());
  }
  return 0;
}
