// The written PDF file against the file system: each way its creation can be refused and what
// the user reads then, a folder without write permission, a full disk, links whose file does
// not exist yet, and a kill in the middle of writing. The cases that need another user or
// mounts of their own run in a child process (TestIsolation.h).

#include <gtest/gtest.h>
#include <grp.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <csignal>
#include <cstring>
#include <filesystem>
#include <set>

#include "PdfTestUtil.h"
#include "TestIsolation.h"
#include "gaeb/Exception.h"
#include "gaeb/GaebCodepage.h"
#include "pdf/PdfClock.h"
#include "pdf/PdfOutput.h"
#include "pdf/PdfWriter.h"

using namespace quendal;
using namespace quendal::test;
namespace fs = std::filesystem;

namespace {

const std::string Earlier = "%PDF-1.4 eine Datei, die vorher da war\n";

std::set<std::string> Entries(const fs::path& Dir) {
  std::set<std::string> Names;
  for (const auto& E : fs::recursive_directory_iterator(Dir))
    Names.insert(E.path().lexically_relative(Dir).string());
  return Names;
}

// Saves Doc, or else a small PDF, to Path; "" when it was written, else the cause's number and
// the message.
std::string TrySave(const fs::path& Path, TPdfDocument* Doc = nullptr) {
  try {
    TPdfDocument Small;
    (Doc ? *Doc : Small).SaveToFile(Utf8ToUtf16(Path.string()));
    return "";
  } catch (const EFCreateError& E) {
    return std::to_string(E.Cause()) + " " + E.what();
  } catch (const Exception& E) {
    return std::string("write ") + E.what();
  }
}

std::string CreateFailure(const fs::path& Path, TCreateCause Cause, const std::string& Reason) {
  return std::to_string(Cause) + " Die Datei \u201E" + Path.string() +
         "\u201C kann nicht erstellt werden: " + Reason;
}

} // namespace

// Every refusal names the file and says why in German, with the cause the window builds its
// advice on, and at once: a pipe must not keep the save waiting for a reader. Nothing is left
// behind, and earlier files keep their bytes. A folder without write permission still lets a
// writable PDF in it be written, in place.
TEST(PdfOutput, CreateFailuresNameTheirCause) {
  enum TAs { asCaller, asUser, asReadOnly };  // the child: unchanged, unprivileged, ro mount
  TTempDir T;
  fs::create_directories(T / "ro");
  fs::create_directories(T / "zu");
  fs::create_directories(T / "ordner.pdf");
  std::ofstream(T / "datei.txt") << "x";
  std::ofstream(T / "ro" / "alt.pdf") << Earlier;
  std::ofstream(T / "zu" / "alt.pdf") << Earlier;
  std::ofstream(T / "geschuetzt.pdf") << Earlier;
  ASSERT_EQ(::mkfifo((T / "pipe.pdf").c_str(), 0666), 0);
  ASSERT_EQ(::mkfifo((T / "zu" / "pipe.pdf").c_str(), 0666), 0);
  fs::permissions(T / "geschuetzt.pdf", fs::perms(0444));
  fs::permissions(T / "zu", fs::perms(0555));
  fs::create_symlink("schleife.pdf", T / "schleife.pdf");
  const std::string Pipe = "Sie ist keine gewöhnliche Datei, sondern eine Pipe (FIFO).";
  struct TCase {
    const char* What;
    TAs As;
    fs::path Path;
    std::string Want;  // "" when the PDF is written
  } Cases[] = {
      {"missing folder", asCaller, T / "fehlt" / "x.pdf",
       CreateFailure(T / "fehlt" / "x.pdf", ccNoFolder, "Der Ordner existiert nicht.")},
      {"a file in the path", asCaller, T / "datei.txt" / "x.pdf",
       CreateFailure(T / "datei.txt" / "x.pdf", ccNoFolder, "Ein Teil des Pfades ist kein Ordner.")},
      {"link loop", asCaller, T / "schleife.pdf",
       CreateFailure(T / "schleife.pdf", ccLink,
                     "Der Pfad führt über zu viele symbolische Verknüpfungen, vermutlich im Kreis.")},
      {"a folder", asCaller, T / "ordner.pdf", CreateFailure(T / "ordner.pdf", ccNotAFile, "Der Pfad ist ein Ordner.")},
      {"a pipe without a reader", asCaller, T / "pipe.pdf", CreateFailure(T / "pipe.pdf", ccNotAFile, Pipe)},
      {"a pipe in a folder without write permission", asUser, T / "zu" / "pipe.pdf",
       CreateFailure(T / "zu" / "pipe.pdf", ccNotAFile, Pipe)},
      {"a device", asCaller, "/dev/null",
       CreateFailure("/dev/null", ccNotAFile, "Sie ist keine gewöhnliche Datei, sondern ein Gerät.")},
      {"new PDF on a read-only file system", asReadOnly, T / "ro" / "neu.pdf",
       CreateFailure(T / "ro" / "neu.pdf", ccNoAccess, "Das Dateisystem ist schreibgeschützt.")},
      {"earlier PDF on a read-only file system", asReadOnly, T / "ro" / "alt.pdf",
       CreateFailure(T / "ro" / "alt.pdf", ccNoAccess, "Das Dateisystem ist schreibgeschützt.")},
      {"new PDF in a folder without write permission", asUser, T / "zu" / "neu.pdf",
       CreateFailure(T / "zu" / "neu.pdf", ccNoAccess, "Zugriff verweigert.")},
      {"writable PDF in a folder without write permission", asUser, T / "zu" / "alt.pdf", ""},
      {"write-protected PDF", asUser, T / "geschuetzt.pdf",
       CreateFailure(T / "geschuetzt.pdf", ccProtected, "Die Datei ist schreibgeschützt.")},
  };
  const std::set<std::string> Before = Entries(T.Path());
  struct stat InPlace {};
  ASSERT_EQ(::stat((T / "zu" / "alt.pdf").c_str(), &InPlace), 0);
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.What);
    const TChildResult R = RunInChild(
        [&](std::string& Out) {
          if (C.As == asUser && !BecomeUnprivileged(T.Path())) return Out = "no other user", CannotIsolate;
          if (C.As == asReadOnly && !(OwnMounts() && MountReadOnly(T / "ro")))
            return Out = "no read-only mount", CannotIsolate;
          Out = TrySave(C.Path);
          return 0;
        },
        20);
    REQUIRE_ISOLATED(R);
    EXPECT_EQ(R.Code, 0) << "a save that blocks is ended by SIGALRM";
    EXPECT_EQ(R.Out, C.Want);
  }
  EXPECT_EQ(Entries(T.Path()), Before) << "no file made, none left behind";
  EXPECT_EQ(ReadAll(T / "ro" / "alt.pdf"), Earlier);
  EXPECT_EQ(ReadAll(T / "geschuetzt.pdf"), Earlier);
  EXPECT_TRUE(fs::is_fifo(T / "pipe.pdf"));
  EXPECT_TRUE(fs::is_character_file("/dev/null"));
  // Written in place: the same file, now the new PDF, complete for a real reader.
  struct stat After {};
  ASSERT_EQ(::stat((T / "zu" / "alt.pdf").c_str(), &After), 0);
  EXPECT_EQ(After.st_ino, InPlace.st_ino);
  REQUIRE_TOOLS("qpdf");
  std::string Out;
  EXPECT_EQ(RunCommand("qpdf --check " + Quote(T / "zu" / "alt.pdf"), Out), 0) << Out;
}

// A disk that fills up while the PDF is written: the German message, which says that the
// earlier PDF is as it was, the earlier PDF keeps every byte, and nothing else is left on the
// disk.
TEST(PdfOutput, FullDiskKeepsTheEarlierPdf) {
  TTempDir T;
  const TChildResult R = RunInChild([&](std::string& Out) {
    if (!OwnMounts() || !MountSmall(T.Path(), 64 * 1024)) return Out = "no small mount", CannotIsolate;
    std::ofstream(T / "alt.pdf") << Earlier;
    TPdfDocument D;
    D.Title = std::u16string(200000, u'x');  // stored as it is, so the file needs 200 KB
    try {
      D.SaveToFile(Utf8ToUtf16((T / "alt.pdf").string()));
      Out = "written";
    } catch (const Exception& E) {
      Out = E.what();
    }
    Out += "\n" + ReadAll(T / "alt.pdf");
    for (const std::string& Name : Entries(T.Path())) Out += "|" + Name;
    return 0;
  });
  REQUIRE_ISOLATED(R);
  EXPECT_EQ(R.Out, "Die Datei \u201E" + (T / "alt.pdf").string() +
                       "\u201C konnte nicht vollständig geschrieben werden: Auf dem Datenträger ist "
                       "nicht genug Speicherplatz frei. Die bisherige Datei ist unverändert erhalten.\n" +
                       Earlier + "|alt.pdf");
}

// A link whose file does not exist yet stays a link, and its file is made: beside it, in
// another folder, and at the end of a chain of links.
TEST(PdfOutput, DanglingLinkGetsItsFileMade) {
  TTempDir T;
  fs::create_directories(T / "woanders");
  struct TCase {
    const char* What;
    std::vector<std::pair<fs::path, fs::path>> Links;  // link, where it points
    fs::path Made;
  } Cases[] = {
      {"beside it", {{T / "a.pdf", "a-ziel.pdf"}}, T / "a-ziel.pdf"},
      {"elsewhere", {{T / "b.pdf", T / "woanders" / "b-ziel.pdf"}}, T / "woanders" / "b-ziel.pdf"},
      {"chain", {{T / "c.pdf", "woanders/c1.pdf"}, {T / "woanders" / "c1.pdf", "c-ziel.pdf"}},
       T / "woanders" / "c-ziel.pdf"},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.What);
    for (const auto& [Link, To] : C.Links) fs::create_symlink(To, Link);
    const std::set<std::string> Before = Entries(T.Path());
    EXPECT_EQ(TrySave(C.Links.front().first), "");
    for (const auto& [Link, To] : C.Links) EXPECT_TRUE(fs::is_symlink(Link)) << Link;
    EXPECT_EQ(ReadAll(C.Made).rfind("%PDF-1.4", 0), 0u);
    std::set<std::string> Want = Before;
    Want.insert(C.Made.lexically_relative(T.Path()).string());
    EXPECT_EQ(Entries(T.Path()), Want) << "the file made and nothing else";
  }
}

// A kill in the middle of writing (the out-of-memory killer, a crash) leaves nothing behind,
// and an earlier PDF of that name as it was.
TEST(PdfOutput, KillDuringWriteLeavesNothing) {
  for (const bool WithEarlier : {false, true}) {
    SCOPED_TRACE(WithEarlier ? "with an earlier PDF" : "without one");
    TTempDir T;
    if (WithEarlier) std::ofstream(T / "neu.pdf") << Earlier;
    const TChildResult R = RunInChild([&](std::string&) {
      TPdfOutput Out(Utf8ToUtf16((T / "neu.pdf").string()));
      const std::string Part = "%PDF-1.4 halb geschrieben";
      Out.Write(reinterpret_cast<const std::uint8_t*>(Part.data()), Part.size());
      ::kill(::getpid(), SIGKILL);
      return 0;
    });
    EXPECT_EQ(R.Code, -SIGKILL) << R.Out;
    EXPECT_EQ(Entries(T.Path()), WithEarlier ? std::set<std::string>{"neu.pdf"} : std::set<std::string>{});
    if (WithEarlier) {
      EXPECT_EQ(ReadAll(T / "neu.pdf"), Earlier);
    }
  }
}

namespace {

constexpr uid_t Planter = 4242;  // a user other than root and the one the test runs as
constexpr uid_t Nobody = 65534;

// In a child run by root: takes on the user "nobody", leaving every file's owner as it is.
bool BecomeNobody() {
  return ::setgroups(0, nullptr) == 0 && ::setresgid(Nobody, Nobody, Nobody) == 0 &&
         ::setresuid(Nobody, Nobody, Nobody) == 0;
}

const std::string ForeignLink =
    "Der Name ist eine symbolische Verknüpfung, die ein anderer Benutzer in einem gemeinsam "
    "genutzten Ordner angelegt hat; ihr wird aus Sicherheitsgründen nicht gefolgt.";

} // namespace

// A link in a folder that everyone may write to and that has the sticky bit (as /tmp) is
// followed only when it is the user's own or the folder owner's, as the kernel's protection of
// such folders would follow it; another user's link there is refused, root included, before
// anything is made anywhere. Elsewhere a link is followed whoever made it.
TEST(PdfOutput, SharedFolderLinksAsTheKernelWouldFollowThem) {
  enum TAs { asRoot, asNobody };
  struct TCase {
    const char* What;
    mode_t Folder;     // access rights of the folder that holds the link
    uid_t LinkOwner;
    TAs As;
    bool ViaOwnLink;   // the name saved to is the user's own link to that link
    bool Followed;
  } Cases[] = {
      {"another user's link, saved by root", 01777, Planter, asRoot, false, false},
      {"another user's link, saved by an ordinary user", 01777, Planter, asNobody, false, false},
      {"another user's link behind the user's own", 01777, Planter, asNobody, true, false},
      {"the user's own link", 01777, Nobody, asNobody, false, true},
      {"the folder owner's link", 01777, 0, asNobody, false, true},
      {"another user's link in a folder without the sticky bit", 0777, Planter, asNobody, false, true},
      {"another user's link in a sticky folder only its owner may write to", 01755, Planter, asRoot, false, true},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.What);
    TTempDir T;
    const fs::path Shared = T / "geteilt", Link = Shared / "angebot.pdf", Own = Shared / "meins.pdf";
    const fs::path Target = T / "ziel" / "angebot.pdf";
    const fs::path Saved = C.ViaOwnLink ? Own : Link;
    const TChildResult R = RunInChild([&](std::string& Out) {
      if (::geteuid() != 0) return Out = "links of other users need root", CannotIsolate;
      fs::create_directories(T / "ziel");
      fs::create_directories(Shared);
      fs::create_symlink(Target, Link);
      fs::create_symlink(Link, Own);
      if (::chmod(T.Path().c_str(), 0755) != 0 || ::chmod((T / "ziel").c_str(), 0777) != 0 ||
          ::chmod(Shared.c_str(), C.Folder) != 0 || ::lchown(Link.c_str(), C.LinkOwner, C.LinkOwner) != 0 ||
          ::lchown(Own.c_str(), Nobody, Nobody) != 0)
        return Out = "no links of other users", CannotIsolate;
      for (const std::string& Name : Entries(T.Path())) Out += Name + "|";
      Out += "\n";
      if (C.As == asNobody && !BecomeNobody()) return Out = "no other user", CannotIsolate;
      Out += TrySave(Saved);
      return 0;
    });
    REQUIRE_ISOLATED(R);
    EXPECT_EQ(R.Code, 0);
    const std::string Made = R.Out.substr(0, R.Out.find('\n'));
    EXPECT_EQ(R.Out.substr(Made.size() + 1), C.Followed ? "" : CreateFailure(Saved, ccLink, ForeignLink));
    std::string Now;
    for (const std::string& Name : Entries(T.Path())) Now += Name + "|";
    if (C.Followed) {
      EXPECT_EQ(ReadAll(Target).rfind("%PDF-1.4", 0), 0u);
    } else {
      EXPECT_EQ(Now, Made) << "nothing made anywhere";
    }
    EXPECT_TRUE(fs::is_symlink(Link));
  }
}

// Another user's PDF in a shared folder with the sticky bit, write-protected by its access
// rights or writable but, by the sticky bit, not to be replaced by anyone but its owner: the
// save is refused as a file of another user, not as a folder that may not be written to, and
// the file keeps its bytes.
TEST(PdfOutput, AnotherUsersPdfInASharedFolderIsReportedAsSuch) {
  for (const mode_t Mode : {0644, 0666}) {
    SCOPED_TRACE(Mode);
    TTempDir T;
    const fs::path Pdf = T / "angebot.pdf";
    const TChildResult R = RunInChild([&](std::string& Out) {
      std::ofstream(Pdf) << Earlier;
      if (::geteuid() != 0 || ::chmod(T.Path().c_str(), 01777) != 0 || ::chown(Pdf.c_str(), Planter, Planter) != 0 ||
          ::chmod(Pdf.c_str(), Mode) != 0 || !BecomeNobody())
        return Out = "no other users", CannotIsolate;
      Out = TrySave(Pdf);
      return 0;
    });
    REQUIRE_ISOLATED(R);
    EXPECT_EQ(R.Out, CreateFailure(Pdf, ccProtected,
                                   "Die Datei gehört einem anderen Benutzer und ist für Sie schreibgeschützt."));
    EXPECT_EQ(ReadAll(Pdf), Earlier);
    EXPECT_EQ(Entries(T.Path()), std::set<std::string>{"angebot.pdf"}) << "nothing left behind";
  }
}

// Where only the earlier PDF may be written, not its folder, the new PDF replaces its bytes
// once the whole of it is at hand and its room on the disk is reserved. A full disk leaves the
// earlier bytes untouched; so does a file size limit below the new PDF's size, also on a file
// system that reserves nothing (ramfs): it is refused before a byte changes. The message says
// that the earlier file is as it was. Written, the file holds exactly the PDF a save elsewhere
// gives, however long the earlier file was.
TEST(PdfOutput, InPlaceKeepsTheEarlierPdfUnlessTheNewOneIsComplete) {
  struct TCase {
    const char* What;
    std::size_t Disk;     // size of the tmpfs, which reserves room; 0: a ramfs, which does not
    std::size_t Longer;   // bytes the earlier file has beyond its first line
    rlim_t Limit;         // file size limit; 0: none
    std::string Reason;   // "" when written
  } Cases[] = {
      {"full disk", 64 * 1024, 0, 0, "Auf dem Datenträger ist nicht genug Speicherplatz frei."},
      {"file size limit below the new PDF", 0, 0, 32 * 1024, "Die Datei wird zu groß."},
      {"room enough, earlier file shorter", 1 << 20, 0, 0, ""},
      {"room enough, earlier file longer", 1 << 20, 300000, 0, ""},
  };
  SetPdfClock(1700000000);
  TPdfDocument D;
  D.Title = std::u16string(200000, u'x');  // stored as it is, so the file needs 200 KB
  TTempDir Elsewhere;
  D.SaveToFile(Utf8ToUtf16((Elsewhere / "neu.pdf").string()));
  const std::string Reference = ReadAll(Elsewhere / "neu.pdf");
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.What);
    TTempDir T;
    const fs::path Pdf = T / "zu" / "alt.pdf";
    const std::string Old = Earlier + std::string(C.Longer, 'e');
    const TChildResult R = RunInChild([&](std::string& Out) {
      if (!OwnMounts() || !(C.Disk > 0 ? MountSmall(T.Path(), C.Disk)
                                       : ::mount("ramfs", T.Path().c_str(), "ramfs", 0, nullptr) == 0))
        return Out = "no mount of its own", CannotIsolate;
      fs::create_directories(T / "zu");
      std::ofstream(Pdf) << Old;
      // Long ago, so that any write shows.
      const timespec Then[2] = {{1000000000, 0}, {1000000000, 0}};
      if (::utimensat(AT_FDCWD, Pdf.c_str(), Then, 0) != 0) return Out = "no file times", CannotIsolate;
      fs::permissions(T / "zu", fs::perms(0555));
      if (!BecomeUnprivileged(T.Path())) return Out = "no other user", CannotIsolate;
      struct stat Before {}, After {};
      ::stat(Pdf.c_str(), &Before);
      const rlimit Lim{C.Limit, C.Limit};
      if (C.Limit > 0 && (::signal(SIGXFSZ, SIG_IGN) == SIG_ERR || ::setrlimit(RLIMIT_FSIZE, &Lim) != 0))
        return Out = "no file size limit", CannotIsolate;
      Out = TrySave(Pdf, &D);
      const std::string Now = ReadAll(Pdf);
      ::stat(Pdf.c_str(), &After);
      Out += std::string("\n") + (Now == Old ? "earlier" : Now == Reference ? "new" : "other") +
             (After.st_mtim.tv_sec == Then[1].tv_sec ? " untouched" : " rewritten") +
             (After.st_ino == Before.st_ino ? " in place" : " replaced");
      for (const std::string& Name : Entries(T.Path())) Out += "|" + Name;
      return 0;
    });
    REQUIRE_ISOLATED(R);
    const std::string Files = " in place|zu|zu/alt.pdf";
    EXPECT_EQ(R.Out, C.Reason.empty() ? "\nnew rewritten" + Files
                                      : "write Die Datei \u201E" + Pdf.string() +
                                            "\u201C konnte nicht vollständig geschrieben werden: " + C.Reason +
                                            " Die bisherige Datei ist unverändert erhalten.\nearlier untouched" +
                                            Files);
  }
  SetPdfClock(0);
}
