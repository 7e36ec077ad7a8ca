#include "pdf/PdfOutput.h"

#include <fcntl.h>
#include <pthread.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <ctime>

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

// The sentence on an earlier file that a failed save left as it was.
constexpr char16_t EarlierKept[] = u" Die bisherige Datei ist unverändert erhalten.";

sigset_t SizeSignalOnly() {
  sigset_t Set;
  sigemptyset(&Set);
  sigaddset(&Set, SIGXFSZ);
  return Set;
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

// Writes all of Bytes from the start of the file; false with errno set when it cannot.
bool WriteWhole(int Fd, const std::vector<std::uint8_t>& Bytes) {
  for (std::size_t Done = 0; Done < Bytes.size();) {
    const ssize_t N = ::pwrite(Fd, Bytes.data() + Done, Bytes.size() - Done, off_t(Done));
    if (N < 0 && errno == EINTR) continue;
    if (N <= 0) {
      if (N == 0) errno = EIO;
      return false;
    }
    Done += std::size_t(N);
  }
  return true;
}

// Makes Fd hold exactly Bytes, on the disk; 0 or the errno of the step that failed. A file
// system that cannot flush says EINVAL.
int Replace(int Fd, const std::vector<std::uint8_t>& Bytes) {
  if (!WriteWhole(Fd, Bytes) || ::ftruncate(Fd, off_t(Bytes.size())) != 0) return errno;
  if (::fsync(Fd) != 0 && errno != EINVAL) return errno;
  return 0;
}

} // namespace

TFileSizeSignalHold::TFileSizeSignalHold() {
  const sigset_t Only = SizeSignalOnly();
  sigset_t Before, Pending;
  // Where the mask cannot be set nothing is held, and nothing is to be taken back at the end.
  if (::pthread_sigmask(SIG_BLOCK, &Only, &Before) != 0) {
    FWasPending = true;
    return;
  }
  FBlocked = !sigismember(&Before, SIGXFSZ);
  FWasPending = ::sigpending(&Pending) == 0 && sigismember(&Pending, SIGXFSZ);
}

TFileSizeSignalHold::~TFileSizeSignalHold() {
  const int Err = errno;
  const sigset_t Only = SizeSignalOnly();
  sigset_t Pending;
  // Raised by a write here while it was blocked: taken without waiting, so that it neither
  // ends the process once unblocked nor reaches a caller that blocks it itself.
  if (!FWasPending && ::sigpending(&Pending) == 0 && sigismember(&Pending, SIGXFSZ)) {
    const timespec Now{0, 0};
    while (::sigtimedwait(&Only, nullptr, &Now) < 0 && errno == EINTR) {
    }
  }
  if (FBlocked) ::pthread_sigmask(SIG_UNBLOCK, &Only, nullptr);
  errno = Err;
}

TPdfOutput::TPdfOutput(const std::u16string& FileName) : FName(FileName) {
  FTarget = Utf16ToUtf8(FileName);
  if (FTarget.empty() || FTarget.find('\0') != std::string::npos) FailCreate(ENOENT, ccOther);
  // A symbolic link goes on pointing where it did; the file it names is the one written,
  // made where it does not exist yet.
  const TLinkChain Chain = FollowLinks(FTarget);
  if (Chain.End == leLoop) FailCreate(ELOOP, ccLink);
  if (Chain.End == leForeign)
    FailCreate(EACCES, ccLink,
               u"Der Name ist eine symbolische Verknüpfung, die ein anderer Benutzer in einem "
               u"gemeinsam genutzten Ordner angelegt hat; ihr wird aus Sicherheitsgründen nicht "
               u"gefolgt.");
  FTarget = Chain.Names.back();
  struct stat St {};
  const bool Exists = ::stat(FTarget.c_str(), &St) == 0;
  // Nothing but a regular file is replaced: a pipe would not even let the open return.
  if (Exists && !S_ISREG(St.st_mode)) FailCreate(0, ccNotAFile, NotRegularReason(St.st_mode));
  // A file the user may not write to stays refused, as when it was written in place. Checked
  // with the rights the file operations use, not the rights of the user who started the
  // program.
  if (Exists && ::faccessat(AT_FDCWD, FTarget.c_str(), W_OK, AT_EACCESS) != 0) {
    if (errno == EACCES || errno == EPERM) FailProtected(St);
    FailCreate(errno, errno == EROFS ? ccNoAccess : ccOther);
  }
  if (!OpenNew()) {
    const int Err = errno;
    // A folder that may not be written to can still hold a PDF that may: that one is written
    // in place, as it always was, without the protection of a new file.
    if (Exists && (Err == EACCES || Err == EPERM)) {
      OpenInPlace();
      return;
    }
    FailInFolder(Err);
  }
  // The new file keeps the access rights of the one it replaces.
  if (Exists) (void)::fchmod(FFd, St.st_mode & 07777);
  FHadEarlier = Exists;
}

TPdfOutput::~TPdfOutput() {
  if (FFd >= 0) ::close(FFd);
  if (!FTemp.empty()) ::unlink(FTemp.c_str());
}

void TPdfOutput::OpenInPlace() {
  // Read too, so the earlier bytes can be put back. Without waiting and without following a
  // link, should the name have become a pipe or a link since it was looked at.
  FFd = OpenRetrying(FTarget.c_str(), O_RDWR | O_NONBLOCK | O_NOFOLLOW | O_NOCTTY);
  if (FFd < 0) FailCreate(errno, errno == ELOOP ? ccLink : errno == EROFS ? ccNoAccess : ccOther);
  struct stat St {};
  if (::fstat(FFd, &St) != 0) FailCreate(errno, ccOther);
  if (!S_ISREG(St.st_mode)) FailCreate(0, ccNotAFile, NotRegularReason(St.st_mode));
  const int Flags = ::fcntl(FFd, F_GETFL);
  if (Flags < 0 || ::fcntl(FFd, F_SETFL, Flags & ~O_NONBLOCK) != 0) FailCreate(errno, ccOther);
  FInPlace = true;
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
  if (FInPlace) {
    FPending.insert(FPending.end(), Data, Data + Size);
    return;
  }
  while (Size > 0) {
    const ssize_t N = ::write(FFd, Data, Size);
    if (N < 0 && errno == EINTR) continue;
    if (N <= 0) FailWrite(N < 0 ? errno : EIO, FHadEarlier ? EarlierKept : u"");
    Data += N;
    Size -= static_cast<std::size_t>(N);
  }
}

void TPdfOutput::Commit() {
  if (FInPlace) {
    CommitInPlace();
    return;
  }
  const bool Replaces = FAnonymous || !FTemp.empty();
  // On the disk before it takes the name, so that after a power cut the name shows the old
  // PDF or the new one, never an empty file. A file system that cannot flush says EINVAL.
  const std::u16string Earlier = FHadEarlier ? EarlierKept : u"";
  if (Replaces && ::fsync(FFd) != 0 && errno != EINVAL) FailWrite(errno, Earlier);
  if (FAnonymous) {
    FTemp = MakeHiddenName(FolderOf(FTarget),
                           [&](const std::string& Name) { return LinkAnonymous(FFd, Name); });
    if (FTemp.empty()) FailInFolder(errno);
  }
  const int Fd = FFd;
  FFd = -1;
  if (::close(Fd) != 0 && errno != EINTR) FailWrite(errno, Earlier);
  if (!Replaces) return;
  if (::rename(FTemp.c_str(), FTarget.c_str()) != 0) {
    const int Err = errno;
    // In a folder with the sticky bit (as /tmp) only a file's owner and the folder's may
    // replace it.
    struct stat St {}, Folder {};
    if ((Err == EPERM || Err == EACCES) && ::lstat(FTarget.c_str(), &St) == 0 &&
        ::stat(FolderOf(FTarget).c_str(), &Folder) == 0 && (Folder.st_mode & S_ISVTX) != 0 &&
        St.st_uid != ::geteuid())
      FailProtected(St);
    FailInFolder(Err);
  }
  FTemp.clear();
  SyncFolder(FolderOf(FTarget));
}

void TPdfOutput::CommitInPlace() {
  const std::u16string Kept = EarlierKept;
  // Beyond the process's file size limit the writing would stop part-way: refused before a
  // byte changes.
  rlimit Limit{};
  if (::getrlimit(RLIMIT_FSIZE, &Limit) == 0 && Limit.rlim_cur != RLIM_INFINITY &&
      FPending.size() > Limit.rlim_cur)
    FailWrite(EFBIG, Kept);
  // The earlier bytes, to put back should the new ones not all reach the disk.
  struct stat St {};
  if (::fstat(FFd, &St) != 0) FailWrite(errno, Kept);
  std::vector<std::uint8_t> Earlier(std::size_t(St.st_size));
  for (std::size_t Done = 0; Done < Earlier.size();) {
    const ssize_t N = ::pread(FFd, Earlier.data() + Done, Earlier.size() - Done, off_t(Done));
    if (N < 0 && errno == EINTR) continue;
    if (N < 0) FailWrite(errno, Kept);
    if (N == 0) {
      Earlier.resize(Done);  // shortened meanwhile: what is there is what is kept
      break;
    }
    Done += std::size_t(N);
  }
  // The room for the whole new file, before a byte of the earlier one changes: a full disk
  // or an exhausted quota refuses it here. The size stays as it is until the bytes are
  // written. A file system without reservations gets none; the earlier bytes can still be
  // put back where they were.
  if (!FPending.empty() && ::fallocate(FFd, FALLOC_FL_KEEP_SIZE, 0, off_t(FPending.size())) != 0 &&
      errno != EOPNOTSUPP && errno != ENOSYS)
    FailWrite(errno, Kept);
  const int Err = Replace(FFd, FPending);
  if (Err == 0) {
    // On the disk already; a close can lose nothing more.
    ::close(FFd);
    FFd = -1;
    return;
  }
  FailWrite(Err, Replace(FFd, Earlier) == 0
                     ? Kept
                     : u" Die bisherige Datei ist beschädigt: Sie konnte nicht wiederhergestellt werden.");
}

void TPdfOutput::FailCreate(int Err, TCreateCause Cause, std::u16string Reason) const {
  if (Reason.empty()) Reason = FileErrorReason(Err, true);
  throw EFCreateError(u"Die Datei \u201E" + FName + u"\u201C kann nicht erstellt werden: " + Reason, Cause,
                      Reason);
}

void TPdfOutput::FailInFolder(int Err) const {
  TCreateCause Cause = ccOther;
  if (Err == EROFS || Err == EACCES || Err == EPERM)
    Cause = ccNoAccess;
  else if (Err == ENOENT || Err == ENOTDIR)
    Cause = ccNoFolder;
  FailCreate(Err, Cause);
}

void TPdfOutput::FailProtected(const struct stat& St) const {
  FailCreate(EACCES, ccProtected,
             St.st_uid == ::geteuid() ? u"Die Datei ist schreibgeschützt."
                                      : u"Die Datei gehört einem anderen Benutzer und ist für Sie "
                                        u"schreibgeschützt.");
}

void TPdfOutput::FailWrite(int Err, const std::u16string& Earlier) const {
  throw Exception(u"Die Datei \u201E" + FName +
                  u"\u201C konnte nicht vollständig geschrieben werden: " +
                  FileErrorReason(Err, true) + Earlier);
}

} // namespace quendal
