// The written PDF file against the file system: each way its creation can be refused and what
// the user reads then, a folder without write permission, a full disk, links whose file does
// not exist yet, and a kill in the middle of writing. The cases that need another user or
// mounts of their own run in a child process (TestIsolation.h).

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <csignal>
#include <cstring>
#include <filesystem>
#include <set>

#include "PdfTestUtil.h"
#include "TestIsolation.h"
#include "gaeb/Exception.h"
#include "gaeb/GaebCodepage.h"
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

// Saves a small PDF to Path; "" when it was written, else the cause's number and the message.
std::string TrySave(const fs::path& Path) {
  try {
    TPdfDocument D;
    D.SaveToFile(Utf8ToUtf16(Path.string()));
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
// advice on; nothing is left behind, and earlier files keep their bytes. A folder without
// write permission still lets a writable PDF in it be written, in place.
TEST(PdfOutput, CreateFailuresNameTheirCause) {
  enum TAs { asCaller, asUser, asReadOnly };  // the child: unchanged, unprivileged, ro mount
  TTempDir T;
  fs::create_directories(T / "ro");
  fs::create_directories(T / "zu");
  std::ofstream(T / "datei.txt") << "x";
  std::ofstream(T / "ro" / "alt.pdf") << Earlier;
  std::ofstream(T / "zu" / "alt.pdf") << Earlier;
  std::ofstream(T / "geschuetzt.pdf") << Earlier;
  fs::permissions(T / "geschuetzt.pdf", fs::perms(0444));
  fs::permissions(T / "zu", fs::perms(0555));
  fs::create_symlink("schleife.pdf", T / "schleife.pdf");
  const std::string Loop = "Systemfehler " + std::to_string(ELOOP) + " (" + std::strerror(ELOOP) + ").";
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
      {"link loop", asCaller, T / "schleife.pdf", CreateFailure(T / "schleife.pdf", ccOther, Loop)},
      {"new PDF on a read-only file system", asReadOnly, T / "ro" / "neu.pdf",
       CreateFailure(T / "ro" / "neu.pdf", ccNoAccess, "Das Dateisystem ist schreibgeschützt.")},
      {"earlier PDF on a read-only file system", asReadOnly, T / "ro" / "alt.pdf",
       CreateFailure(T / "ro" / "alt.pdf", ccNoAccess, "Das Dateisystem ist schreibgeschützt.")},
      {"new PDF in a folder without write permission", asUser, T / "zu" / "neu.pdf",
       CreateFailure(T / "zu" / "neu.pdf", ccNoAccess, "Zugriff verweigert.")},
      {"writable PDF in a folder without write permission", asUser, T / "zu" / "alt.pdf", ""},
      {"write-protected PDF", asUser, T / "geschuetzt.pdf",
       CreateFailure(T / "geschuetzt.pdf", ccOther, "Zugriff verweigert.")},
  };
  const std::set<std::string> Before = Entries(T.Path());
  struct stat InPlace {};
  ASSERT_EQ(::stat((T / "zu" / "alt.pdf").c_str(), &InPlace), 0);
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.What);
    const TChildResult R = RunInChild([&](std::string& Out) {
      if (C.As == asUser && !BecomeUnprivileged(T.Path())) return Out = "no other user", CannotIsolate;
      if (C.As == asReadOnly && !(OwnMounts() && MountReadOnly(T / "ro")))
        return Out = "no read-only mount", CannotIsolate;
      Out = TrySave(C.Path);
      return 0;
    });
    REQUIRE_ISOLATED(R);
    EXPECT_EQ(R.Code, 0);
    EXPECT_EQ(R.Out, C.Want);
  }
  EXPECT_EQ(Entries(T.Path()), Before) << "no file made, none left behind";
  EXPECT_EQ(ReadAll(T / "ro" / "alt.pdf"), Earlier);
  EXPECT_EQ(ReadAll(T / "geschuetzt.pdf"), Earlier);
  // Written in place: the same file, now the new PDF, complete for a real reader.
  struct stat After {};
  ASSERT_EQ(::stat((T / "zu" / "alt.pdf").c_str(), &After), 0);
  EXPECT_EQ(After.st_ino, InPlace.st_ino);
  REQUIRE_TOOLS("qpdf");
  std::string Out;
  EXPECT_EQ(RunCommand("qpdf --check " + Quote(T / "zu" / "alt.pdf"), Out), 0) << Out;
}

// A disk that fills up while the PDF is written: the German message, the earlier PDF keeps
// every byte, and nothing else is left on the disk.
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
                       "nicht genug Speicherplatz frei.\n" +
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
