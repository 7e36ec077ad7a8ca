#include "gaeb/GaebFile.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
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
  return {static_cast<std::uint64_t>(St.st_dev), static_cast<std::uint64_t>(St.st_ino), true, {}};
}

// The file a path names, opened for reading. Without waiting: a pipe would block the open
// until some program writes to it, so the open does not wait, and what is no regular file is
// refused before a byte is read. Raises as ReadFileBytes says.
int OpenRegular(const std::u16string& FileName, const std::string& Path, struct stat& St) {
  int Fd;
  do Fd = ::open(Path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  while (Fd < 0 && errno == EINTR);
  if (Fd < 0) FailRead(FileName, FileErrorReason(errno));
  const auto Refuse = [&](const std::u16string& Reason) {
    ::close(Fd);
    FailRead(FileName, Reason);
  };
  if (::fstat(Fd, &St) != 0) Refuse(FileErrorReason(errno));
  if (S_ISDIR(St.st_mode)) Refuse(FileErrorReason(EISDIR));
  if (!S_ISREG(St.st_mode)) Refuse(NotRegularReason(St.st_mode));
  const int Flags = ::fcntl(Fd, F_GETFL);
  if (Flags < 0 || ::fcntl(Fd, F_SETFL, Flags & ~O_NONBLOCK) != 0) Refuse(FileErrorReason(errno));
  return Fd;
}

// Reads as ReadFileBytes says and, where Identity is given, reports the file read.
TBytes ReadBytes(const std::u16string& FileName, std::size_t MaxCount, TFileIdentity* Identity) {
  const std::string Path = Utf16ToUtf8(FileName);
  if (Path.find('\0') != std::string::npos) FailRead(FileName, FileErrorReason(ENOENT));
  struct stat St {};
  struct TCloser {
    int Fd;
    ~TCloser() { ::close(Fd); }
  } Closer{OpenRegular(FileName, Path, St)};
  const int Fd = Closer.Fd;
  // Taken from the open file itself, so it is the file whose bytes follow even when the name
  // is pointed elsewhere meanwhile.
  if (Identity) {
    *Identity = IdentityOf(St);
    for (const std::string& Name : FollowLinks(Path).Names) {
      std::string Resolved = ResolvedName(Name);
      if (!Resolved.empty()) Identity->Names.push_back(std::move(Resolved));
    }
  }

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

bool WasReadThrough(const std::u16string& FileName, const TFileIdentity& Identity) {
  const std::string Path = Utf16ToUtf8(FileName);
  if (Identity.Names.empty() || Path.empty() || Path.find('\0') != std::string::npos) return false;
  // The name itself counts, not only where it leads now: a link the bill was read through may
  // have been pointed at a new version of it since. So does every link on the way.
  for (const std::string& Name : FollowLinks(Path).Names) {
    const std::string Resolved = ResolvedName(Name);
    if (!Resolved.empty() &&
        std::find(Identity.Names.begin(), Identity.Names.end(), Resolved) != Identity.Names.end())
      return true;
  }
  return false;
}

std::string FolderOf(const std::string& Path) {
  const std::size_t Slash = Path.rfind('/');
  if (Slash == std::string::npos) return ".";
  return Slash == 0 ? "/" : Path.substr(0, Slash);
}

TLinkChain FollowLinks(const std::string& Path) {
  TLinkChain Chain;
  Chain.Names.push_back(Path);
  // The system's own bound on links followed in one path.
  for (int Hop = 0; Hop <= 40; ++Hop) {
    const std::string& Name = Chain.Names.back();
    struct stat Link {};
    if (::lstat(Name.c_str(), &Link) != 0 || !S_ISLNK(Link.st_mode)) return Chain;
    // A link in a folder that everyone may write to, but only the owner of a file may
    // rename or remove it in (the sticky bit, as /tmp): anyone may have put it there to
    // send the file elsewhere, so only this user's and the folder owner's links are trusted.
    struct stat Folder {};
    if (Link.st_uid != ::geteuid() && ::stat(FolderOf(Name).c_str(), &Folder) == 0 &&
        (Folder.st_mode & (S_ISVTX | S_IWOTH)) == (S_ISVTX | S_IWOTH) && Link.st_uid != Folder.st_uid) {
      Chain.End = leForeign;
      return Chain;
    }
    char Buf[PATH_MAX];
    const ssize_t N = ::readlink(Name.c_str(), Buf, sizeof Buf);
    if (N <= 0 || N == ssize_t(sizeof Buf)) return Chain;
    const std::string To(Buf, std::size_t(N));
    Chain.Names.push_back(To[0] == '/' ? To : FolderOf(Name) + "/" + To);
  }
  Chain.End = leLoop;
  return Chain;
}

std::string ResolvedName(const std::string& Path) {
  const std::size_t Slash = Path.rfind('/');
  const std::string Last = Slash == std::string::npos ? Path : Path.substr(Slash + 1);
  // A name that is itself a step in the folder tree is resolved whole.
  const bool Whole = Last.empty() || Last == "." || Last == "..";
  char* Real = ::realpath(Whole ? Path.c_str() : FolderOf(Path).c_str(), nullptr);
  if (Real == nullptr) return {};
  std::string Resolved = Real;
  std::free(Real);
  if (Whole) return Resolved;
  return (Resolved == "/" ? "" : Resolved) + "/" + Last;
}

std::u16string FileErrorReason(int Err, bool Writing) {
  // Every cause that opening, reading, writing, flushing, renaming, linking or examining a
  // file can give, on a local disk or a network drive.
  switch (Err) {
  case ENOENT:
    return Writing ? u"Der Ordner existiert nicht." : u"Die Datei oder ihr Ordner existiert nicht.";
  case ENOTDIR: return u"Ein Teil des Pfades ist kein Ordner.";
  case EACCES:
  case EPERM: return u"Zugriff verweigert.";
  case ENAMETOOLONG: return u"Der Dateiname ist zu lang.";
  case EISDIR: return u"Der Pfad ist ein Ordner.";
  case ELOOP:
    return u"Der Pfad führt über zu viele symbolische Verknüpfungen, vermutlich im Kreis.";
  case ENOSPC: return u"Auf dem Datenträger ist nicht genug Speicherplatz frei.";
  case EDQUOT: return u"Das Speicherkontingent ist erschöpft.";
  case EFBIG:
  case EOVERFLOW: return Writing ? u"Die Datei wird zu groß." : u"Die Datei ist zu groß.";
  case EROFS: return u"Das Dateisystem ist schreibgeschützt.";
  case EBUSY:
  case ETXTBSY: return u"Die Datei wird von einem anderen Programm verwendet.";
  case EAGAIN: return u"Die Datei ist von einem anderen Programm gesperrt.";
  case EIO: return u"Ein-/Ausgabefehler.";
  case ENXIO:
  case ENODEV: return u"Sie ist keine gewöhnliche Datei, sondern ein Gerät oder Socket.";
  case EMFILE:
  case ENFILE: return u"Es sind zu viele Dateien gleichzeitig geöffnet.";
  case ENOMEM: return u"Nicht genug Arbeitsspeicher.";
  case EMLINK: return u"Die Datei hat zu viele Verknüpfungen.";
  case EEXIST:
  case ENOTEMPTY: return u"Unter diesem Namen gibt es bereits eine Datei.";
  case EXDEV: return u"Die Datei liegt auf einem anderen Laufwerk.";
  case EINVAL:
  case EOPNOTSUPP:
  case ENOSYS: return u"Das Dateisystem unterstützt diesen Vorgang nicht.";
  case ESTALE: return u"Die Datei ist auf dem Netzlaufwerk nicht mehr vorhanden.";
  case ENOTCONN:
  case ETIMEDOUT:
  case ECONNABORTED:
  case EHOSTDOWN:
  case EHOSTUNREACH: return u"Das Netzlaufwerk ist nicht erreichbar.";
  case EINTR: return u"Der Vorgang wurde unterbrochen.";
  default: break;
  }
  return u"Systemfehler " + Utf8ToUtf16(std::to_string(Err)) + u" (" + SystemText(Err) + u").";
}

std::u16string NotRegularReason(unsigned Mode) {
  if (S_ISDIR(Mode)) return FileErrorReason(EISDIR);
  std::u16string What = u"ein Gerät";
  if (S_ISFIFO(Mode)) What = u"eine Pipe (FIFO)";
  else if (S_ISSOCK(Mode)) What = u"ein Socket";
  return u"Sie ist keine gewöhnliche Datei, sondern " + What + u".";
}

} // namespace quendal
