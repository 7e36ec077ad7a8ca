#include "gaeb/GaebFile.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "gaeb/Exception.h"

namespace quendal {

namespace {

std::u16string SystemReason(int Err) {
  const char* Msg = std::strerror(Err);
  try {
    return Utf8ToUtf16(Msg);
  } catch (const Exception&) {
    return DecodeCp1252(reinterpret_cast<const std::uint8_t*>(Msg), std::strlen(Msg));
  }
}

[[noreturn]] void FailRead(const std::u16string& FileName, const std::u16string& Reason) {
  throw Exception(u"Die Datei „" + FileName + u"“ kann nicht gelesen werden: " + Reason);
}

} // namespace

TBytes ReadFileBytes(const std::u16string& FileName, std::size_t MaxCount) {
  const std::string Path = Utf16ToUtf8(FileName);
  if (Path.find('\0') != std::string::npos) FailRead(FileName, SystemReason(ENOENT));
  int Fd;
  do Fd = ::open(Path.c_str(), O_RDONLY | O_CLOEXEC);
  while (Fd < 0 && errno == EINTR);
  if (Fd < 0) FailRead(FileName, SystemReason(errno));
  struct TCloser {
    int Fd;
    ~TCloser() { ::close(Fd); }
  } Closer{Fd};

  struct stat St {};
  if (::fstat(Fd, &St) != 0) FailRead(FileName, SystemReason(errno));
  if (S_ISDIR(St.st_mode)) FailRead(FileName, SystemReason(EISDIR));
  if (!S_ISREG(St.st_mode)) FailRead(FileName, u"Sie ist keine gewöhnliche Datei.");

  TBytes Bytes;
  if (St.st_size > 0) Bytes.reserve(std::min(MaxCount, std::size_t(St.st_size)));
  std::uint8_t Chunk[65536];
  while (Bytes.size() < MaxCount) {
    ssize_t N = ::read(Fd, Chunk, std::min(sizeof Chunk, MaxCount - Bytes.size()));
    if (N < 0) {
      if (errno == EINTR) continue;
      FailRead(FileName, SystemReason(errno));
    }
    if (N == 0) break;
    Bytes.insert(Bytes.end(), Chunk, Chunk + N);
  }
  return Bytes;
}

} // namespace quendal
