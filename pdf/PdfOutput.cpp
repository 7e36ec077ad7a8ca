#include "pdf/PdfOutput.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>

#include "gaeb/Exception.h"
#include "gaeb/GaebCodepage.h"

namespace quendal {

namespace {

std::u16string SystemReason(int Err) {
  switch (Err) {
  case EACCES:
  case EPERM: return u"Zugriff verweigert.";
  case ENOENT: return u"Der Ordner existiert nicht.";
  case ENOTDIR: return u"Ein Teil des Pfades ist kein Ordner.";
  case EISDIR: return u"Der Pfad ist ein Ordner.";
  case EROFS: return u"Das Dateisystem ist schreibgeschützt.";
  case ENOSPC: return u"Auf dem Datenträger ist nicht genug Speicherplatz frei.";
  case EDQUOT: return u"Das Speicherkontingent ist erschöpft.";
  case ENAMETOOLONG: return u"Der Dateiname ist zu lang.";
  case EBUSY:
  case ETXTBSY: return u"Die Datei wird von einem anderen Programm verwendet.";
  case EFBIG: return u"Die Datei wird zu groß.";
  case EIO: return u"Ein-/Ausgabefehler.";
  default: break;
  }
  return u"Systemfehler " + Utf8ToUtf16(std::to_string(Err)) + u" (" +
         Utf8ToUtf16(std::strerror(Err)) + u").";
}

int OpenRetrying(const char* Path, int Flags) {
  int Fd;
  do Fd = ::open(Path, Flags | O_CLOEXEC, 0666);
  while (Fd < 0 && errno == EINTR);
  return Fd;
}

// The folder part of a path: "." for a bare name.
std::string FolderOf(const std::string& Path) {
  const std::size_t Slash = Path.rfind('/');
  if (Slash == std::string::npos) return ".";
  return Slash == 0 ? "/" : Path.substr(0, Slash);
}

// Eight hexadecimal digits that differ from save to save and from process to process.
std::string UniqueSuffix() {
  static std::atomic<unsigned> Counter{0};
  std::uint64_t X = static_cast<std::uint64_t>(
                        std::chrono::steady_clock::now().time_since_epoch().count()) ^
                    (static_cast<std::uint64_t>(::getpid()) << 32) ^ (++Counter * 0x9E3779B97F4A7C15u);
  X ^= X >> 31;
  X *= 0xBF58476D1CE4E5B9u;
  X ^= X >> 29;
  static const char Hex[] = "0123456789abcdef";
  std::string S(8, '0');
  for (char& C : S) {
    C = Hex[X & 15];
    X >>= 4;
  }
  return S;
}

} // namespace

TPdfOutput::TPdfOutput(const std::u16string& FileName) : FName(FileName) {
  FTarget = Utf16ToUtf8(FileName);
  if (FTarget.empty() || FTarget.find('\0') != std::string::npos) FailCreate(ENOENT);
  struct stat St {};
  // A symbolic link goes on pointing where it did; the file it names is the one replaced.
  if (::lstat(FTarget.c_str(), &St) == 0 && S_ISLNK(St.st_mode)) {
    if (char* Real = ::realpath(FTarget.c_str(), nullptr)) {
      FTarget = Real;
      std::free(Real);
    }
  }
  const bool Exists = ::stat(FTarget.c_str(), &St) == 0;
  if (Exists && S_ISDIR(St.st_mode)) FailCreate(EISDIR);
  // A file the user may not write to stays refused, as when it was written in place.
  if (Exists && ::access(FTarget.c_str(), W_OK) != 0) FailCreate(errno);
  if (Exists && !S_ISREG(St.st_mode)) {
    FFd = OpenRetrying(FTarget.c_str(), O_WRONLY | O_TRUNC);
    if (FFd < 0) FailCreate(errno);
    return;
  }
  // A hidden name, so the file does not show as a PDF while it is written.
  const std::string Folder = FolderOf(FTarget);
  for (int Try = 0; FFd < 0; ++Try) {
    FTemp = Folder + "/.quendal-" + UniqueSuffix() + ".tmp";
    FFd = OpenRetrying(FTemp.c_str(), O_WRONLY | O_CREAT | O_EXCL);
    if (FFd < 0 && (errno != EEXIST || Try == 100)) {
      const int Err = errno;
      FTemp.clear();
      FailCreate(Err, true);
    }
  }
  // The new file keeps the access rights of the one it replaces.
  if (Exists) (void)::fchmod(FFd, St.st_mode & 07777);
}

TPdfOutput::~TPdfOutput() {
  if (FFd >= 0) ::close(FFd);
  if (!FTemp.empty()) ::unlink(FTemp.c_str());
}

void TPdfOutput::Write(const std::uint8_t* Data, std::size_t Size) {
  while (Size > 0) {
    const ssize_t N = ::write(FFd, Data, Size);
    if (N < 0 && errno == EINTR) continue;
    if (N <= 0) FailWrite(N < 0 ? errno : EIO);
    Data += N;
    Size -= static_cast<std::size_t>(N);
  }
}

void TPdfOutput::Commit() {
  const int Fd = FFd;
  FFd = -1;
  if (::close(Fd) != 0 && errno != EINTR) FailWrite(errno);
  if (FTemp.empty()) return;
  if (::rename(FTemp.c_str(), FTarget.c_str()) != 0) FailCreate(errno, true);
  FTemp.clear();
}

void TPdfOutput::FailCreate(int Err, bool InFolder) const {
  TCreateCause Cause = ccOther;
  if (Err == EROFS || (InFolder && (Err == EACCES || Err == EPERM)))
    Cause = ccNoAccess;
  else if (InFolder && (Err == ENOENT || Err == ENOTDIR))
    Cause = ccNoFolder;
  throw EFCreateError(u"Die Datei \u201E" + FName + u"\u201C kann nicht erstellt werden: " +
                          SystemReason(Err),
                      Cause);
}

void TPdfOutput::FailWrite(int Err) const {
  throw Exception(u"Die Datei \u201E" + FName +
                  u"\u201C konnte nicht vollständig geschrieben werden: " + SystemReason(Err));
}

} // namespace quendal
