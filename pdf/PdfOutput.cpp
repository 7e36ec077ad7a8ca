#include "pdf/PdfOutput.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <climits>

#include "gaeb/Exception.h"
#include "gaeb/GaebCodepage.h"
#include "gaeb/GaebFile.h"

namespace quendal {

namespace {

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

// The file a chain of symbolic links ends at, whether that file exists or not; Path itself
// when it is no link. Err is ELOOP for a chain that does not end.
std::string FollowLinks(std::string Path, int& Err) {
  Err = 0;
  // The system's own bound on links followed in one path.
  for (int Hop = 0; Hop <= 40; ++Hop) {
    struct stat St {};
    if (::lstat(Path.c_str(), &St) != 0 || !S_ISLNK(St.st_mode)) return Path;
    char Buf[PATH_MAX];
    const ssize_t N = ::readlink(Path.c_str(), Buf, sizeof Buf);
    if (N <= 0 || N == ssize_t(sizeof Buf)) return Path;
    const std::string To(Buf, std::size_t(N));
    Path = To[0] == '/' ? To : FolderOf(Path) + "/" + To;
  }
  Err = ELOOP;
  return Path;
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

// Gives a fresh hidden name in Folder to a file through MakeName(Name), which returns false
// with errno set when it fails; a name already taken is tried again with another suffix.
// Hidden, so the file does not show as a PDF while it is being written. Empty on failure.
template <typename TMake> std::string MakeHiddenName(const std::string& Folder, TMake MakeName) {
  for (int Try = 0;; ++Try) {
    std::string Name = Folder + "/.quendal-" + UniqueSuffix() + ".tmp";
    if (MakeName(Name)) return Name;
    if (errno != EEXIST || Try == 100) return {};
  }
}

// Gives the anonymous file Fd the name Name. The link through /proc needs no privilege; the
// direct one serves where /proc is not mounted.
bool LinkAnonymous(int Fd, const std::string& Name) {
  const std::string Self = "/proc/self/fd/" + std::to_string(Fd);
  if (::linkat(AT_FDCWD, Self.c_str(), AT_FDCWD, Name.c_str(), AT_SYMLINK_FOLLOW) == 0) return true;
  if (errno != ENOENT) return false;
  return ::linkat(Fd, "", AT_FDCWD, Name.c_str(), AT_EMPTY_PATH) == 0;
}

// Puts the folder's entries on the disk, so the new name survives a power cut. A failure is
// not reported: the PDF is complete and in its place, and the user could do nothing about it.
void SyncFolder(const std::string& Folder) {
  const int Fd = OpenRetrying(Folder.c_str(), O_RDONLY | O_DIRECTORY);
  if (Fd < 0) return;
  (void)::fsync(Fd);
  ::close(Fd);
}

} // namespace

TPdfOutput::TPdfOutput(const std::u16string& FileName) : FName(FileName) {
  FTarget = Utf16ToUtf8(FileName);
  if (FTarget.empty() || FTarget.find('\0') != std::string::npos) FailCreate(ENOENT);
  // A symbolic link goes on pointing where it did; the file it names is the one written,
  // made where it does not exist yet.
  int Err;
  FTarget = FollowLinks(FTarget, Err);
  if (Err != 0) FailCreate(Err);
  struct stat St {};
  const bool Exists = ::stat(FTarget.c_str(), &St) == 0;
  if (Exists && S_ISDIR(St.st_mode)) FailCreate(EISDIR);
  // A file the user may not write to stays refused, as when it was written in place.
  if (Exists && ::access(FTarget.c_str(), W_OK) != 0) FailCreate(errno);
  if (Exists && !S_ISREG(St.st_mode)) {
    OpenInPlace();
    return;
  }
  if (!OpenNew()) {
    Err = errno;
    // A folder that may not be written to can still hold a PDF that may: that one is written
    // in place, as it always was, without the protection of a new file. A failed write
    // leaves it part-written then.
    if (Exists && (Err == EACCES || Err == EPERM)) {
      OpenInPlace();
      return;
    }
    FailCreate(Err, true);
  }
  // The new file keeps the access rights of the one it replaces.
  if (Exists) (void)::fchmod(FFd, St.st_mode & 07777);
}

TPdfOutput::~TPdfOutput() {
  if (FFd >= 0) ::close(FFd);
  if (!FTemp.empty()) ::unlink(FTemp.c_str());
}

void TPdfOutput::OpenInPlace() {
  FFd = OpenRetrying(FTarget.c_str(), O_WRONLY | O_TRUNC);
  if (FFd < 0) FailCreate(errno);
}

bool TPdfOutput::OpenNew() {
  const std::string Folder = FolderOf(FTarget);
  // Without a name a kill cannot leave it behind; it gets one only when it is complete.
  FFd = OpenRetrying(Folder.c_str(), O_TMPFILE | O_WRONLY);
  if (FFd >= 0) {
    FAnonymous = true;
    return true;
  }
  // Neither the kernel nor the file system of every folder offers files without a name.
  if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) return false;
  FTemp = MakeHiddenName(Folder, [&](const std::string& Name) {
    FFd = OpenRetrying(Name.c_str(), O_WRONLY | O_CREAT | O_EXCL);
    return FFd >= 0;
  });
  return FFd >= 0;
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
  const bool Replaces = FAnonymous || !FTemp.empty();
  // On the disk before it takes the name, so that after a power cut the name shows the old
  // PDF or the new one, never an empty file. A file system that cannot flush says EINVAL.
  if (Replaces && ::fsync(FFd) != 0 && errno != EINVAL) FailWrite(errno);
  if (FAnonymous) {
    FTemp = MakeHiddenName(FolderOf(FTarget),
                           [&](const std::string& Name) { return LinkAnonymous(FFd, Name); });
    if (FTemp.empty()) FailCreate(errno, true);
  }
  const int Fd = FFd;
  FFd = -1;
  if (::close(Fd) != 0 && errno != EINTR) FailWrite(errno);
  if (!Replaces) return;
  if (::rename(FTemp.c_str(), FTarget.c_str()) != 0) FailCreate(errno, true);
  FTemp.clear();
  SyncFolder(FolderOf(FTarget));
}

void TPdfOutput::FailCreate(int Err, bool InFolder) const {
  TCreateCause Cause = ccOther;
  if (Err == EROFS || (InFolder && (Err == EACCES || Err == EPERM)))
    Cause = ccNoAccess;
  else if (InFolder && (Err == ENOENT || Err == ENOTDIR))
    Cause = ccNoFolder;
  throw EFCreateError(u"Die Datei \u201E" + FName + u"\u201C kann nicht erstellt werden: " +
                          FileErrorReason(Err, true),
                      Cause);
}

void TPdfOutput::FailWrite(int Err) const {
  throw Exception(u"Die Datei \u201E" + FName +
                  u"\u201C konnte nicht vollständig geschrieben werden: " +
                  FileErrorReason(Err, true));
}

} // namespace quendal
