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

// The system's own text for Err. It may come in the locale's language and code page, so text
// that is not UTF-8 is taken as Windows-1252 rather than refused.
std::u16string SystemText(int Err) {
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

TFileIdentity IdentityOf(const struct stat& St) {
  return {static_cast<std::uint64_t>(St.st_dev), static_cast<std::uint64_t>(St.st_ino), true};
}

// Reads as ReadFileBytes says and, where Identity is given, reports the file read.
TBytes ReadBytes(const std::u16string& FileName, std::size_t MaxCount, TFileIdentity* Identity) {
  const std::string Path = Utf16ToUtf8(FileName);
  if (Path.find('\0') != std::string::npos) FailRead(FileName, FileErrorReason(ENOENT));
  int Fd;
  do Fd = ::open(Path.c_str(), O_RDONLY | O_CLOEXEC);
  while (Fd < 0 && errno == EINTR);
  if (Fd < 0) FailRead(FileName, FileErrorReason(errno));
  struct TCloser {
    int Fd;
    ~TCloser() { ::close(Fd); }
  } Closer{Fd};

  struct stat St {};
  if (::fstat(Fd, &St) != 0) FailRead(FileName, FileErrorReason(errno));
  if (S_ISDIR(St.st_mode)) FailRead(FileName, FileErrorReason(EISDIR));
  if (!S_ISREG(St.st_mode)) FailRead(FileName, u"Sie ist keine gewöhnliche Datei.");
  // Taken from the open file itself, so it is the file whose bytes follow even when the name
  // is pointed elsewhere meanwhile.
  if (Identity) *Identity = IdentityOf(St);

  TBytes Bytes;
  if (St.st_size > 0) Bytes.reserve(std::min(MaxCount, std::size_t(St.st_size)));
  std::uint8_t Chunk[65536];
  while (Bytes.size() < MaxCount) {
    ssize_t N = ::read(Fd, Chunk, std::min(sizeof Chunk, MaxCount - Bytes.size()));
    if (N < 0) {
      if (errno == EINTR) continue;
      FailRead(FileName, FileErrorReason(errno));
    }
    if (N == 0) break;
    Bytes.insert(Bytes.end(), Chunk, Chunk + N);
  }
  return Bytes;
}

} // namespace

TBytes ReadFileBytes(const std::u16string& FileName, std::size_t MaxCount) {
  return ReadBytes(FileName, MaxCount, nullptr);
}

TBytes ReadFileBytes(const std::u16string& FileName, TFileIdentity& Identity) {
  return ReadBytes(FileName, std::numeric_limits<std::size_t>::max(), &Identity);
}

bool IsSameFile(const std::u16string& FileName, const TFileIdentity& Identity) {
  if (!Identity.Known) return false;
  const std::string Path = Utf16ToUtf8(FileName);
  struct stat St {};
  if (Path.find('\0') != std::string::npos || ::stat(Path.c_str(), &St) != 0) return false;
  const TFileIdentity Other = IdentityOf(St);
  return Other.Device == Identity.Device && Other.Inode == Identity.Inode;
}

std::u16string FileErrorReason(int Err, bool Writing) {
  switch (Err) {
  case ENOENT:
    return Writing ? u"Der Ordner existiert nicht." : u"Die Datei oder ihr Ordner existiert nicht.";
  case ENOTDIR: return u"Ein Teil des Pfades ist kein Ordner.";
  case EACCES:
  case EPERM: return u"Zugriff verweigert.";
  case ENAMETOOLONG: return u"Der Dateiname ist zu lang.";
  case EISDIR: return u"Der Pfad ist ein Ordner.";
  case ENOSPC: return u"Auf dem Datenträger ist nicht genug Speicherplatz frei.";
  case EDQUOT: return u"Das Speicherkontingent ist erschöpft.";
  case EFBIG: return Writing ? u"Die Datei wird zu groß." : u"Die Datei ist zu groß.";
  case EROFS: return u"Das Dateisystem ist schreibgeschützt.";
  case EBUSY:
  case ETXTBSY: return u"Die Datei wird von einem anderen Programm verwendet.";
  case EIO: return u"Ein-/Ausgabefehler.";
  default: break;
  }
  return u"Systemfehler " + Utf8ToUtf16(std::to_string(Err)) + u" (" + SystemText(Err) + u").";
}

} // namespace quendal
