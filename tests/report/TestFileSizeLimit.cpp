// A process with a file size limit (RLIMIT_FSIZE) that keeps the default action of SIGXFSZ,
// which ends it: a PDF beyond the limit must end in the German message, not end the caller of
// ExportPdf part-way through the write. Each case runs in a child process of its own, with the
// signal at its default action under a limit of 100 KB, and exports a PDF of about 200 KB.

#include <gtest/gtest.h>

#include <pthread.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include "TestFiles.h"
#include "TestIsolation.h"
#include "gaeb/Exception.h"
#include "gaeb/GaebCodepage.h"
#include "gaeb/GaebModel.h"
#include "report/GaebPdf.h"

using namespace quendal;
using namespace quendal::test;
namespace fs = std::filesystem;

namespace {

const std::string Earlier = "%PDF-1.4 das bisherige Angebot\n";

std::string EntriesOf(const fs::path& Dir) {
  std::set<std::string> Names;
  for (const auto& E : fs::recursive_directory_iterator(Dir)) Names.insert(E.path().lexically_relative(Dir).string());
  std::string S;
  for (const std::string& N : Names) S += "|" + N;
  return S;
}

} // namespace

// The earlier PDF keeps every byte: written in place (its folder may not be written to), the
// PDF is refused before a byte changes; written anew, the new file is dropped. Nothing else is
// left, the message says that the earlier PDF is as it was, and afterwards the signal is
// neither pending nor blocked (or still blocked, where the caller had blocked it).
TEST(ReportDisk, FileSizeLimitEndsInAMessageNotTheProcess) {
  struct TCase {
    const char* What;
    bool WithEarlier;     // an earlier PDF of that name
    bool InPlace;         // its folder may not be written to
    bool CallerBlocks;    // the caller blocks SIGXFSZ itself
  } Cases[] = {
      {"new file, no earlier PDF", false, false, false},
      {"new file beside the earlier PDF", true, false, false},
      {"in place", true, true, false},
      {"new file, the caller blocks the signal", true, false, true},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.What);
    TTempDir T;
    fs::create_directories(T / "lv");
    const fs::path Pdf = T / "lv" / "angebot.pdf";
    if (C.WithEarlier) std::ofstream(Pdf) << Earlier;
    const TChildResult R = RunInChild(
        [&](std::string& Out) {
          if (C.InPlace) {
            fs::permissions(T / "lv", fs::perms(0555));
            if (!BecomeUnprivileged(T.Path())) return Out = "no other user", CannotIsolate;
          }
          sigset_t Only;
          sigemptyset(&Only);
          sigaddset(&Only, SIGXFSZ);
          const rlimit Limit{100 * 1024, 100 * 1024};
          if (::signal(SIGXFSZ, SIG_DFL) == SIG_ERR ||
              ::pthread_sigmask(C.CallerBlocks ? SIG_BLOCK : SIG_UNBLOCK, &Only, nullptr) != 0 ||
              ::setrlimit(RLIMIT_FSIZE, &Limit) != 0)
            return Out = "no file size limit", CannotIsolate;
          TGaebDoc Doc;
          Doc.LVBez = std::u16string(200000, u'x');  // the PDF's title, stored as it is
          try {
            ExportPdf(Doc, Utf8ToUtf16(Pdf.string()), u"angebot.x83", false);
            Out = "written";
          } catch (const Exception& E) {
            Out = E.what();
          }
          sigset_t Pending, Mask;
          ::sigpending(&Pending);
          ::pthread_sigmask(SIG_SETMASK, nullptr, &Mask);
          Out += std::string("\npending ") + (sigismember(&Pending, SIGXFSZ) ? "yes" : "no") +
                 ", blocked " + (sigismember(&Mask, SIGXFSZ) ? "yes" : "no") + "\n";
          Out += C.WithEarlier ? (ReadAll(Pdf) == Earlier ? "earlier" : "changed") : "";
          Out += EntriesOf(T.Path());
          return 0;
        },
        60);
    REQUIRE_ISOLATED(R);
    EXPECT_EQ(R.Code, 0) << "the export ended the process (a negative code is the signal)";
    EXPECT_EQ(R.Out, "Die Datei \u201E" + Pdf.string() +
                         "\u201C konnte nicht vollständig geschrieben werden: Die Datei wird zu groß." +
                         (C.WithEarlier ? " Die bisherige Datei ist unverändert erhalten." : "") +
                         "\npending no, blocked " + (C.CallerBlocks ? "yes" : "no") + "\n" +
                         (C.WithEarlier ? "earlier|lv|lv/angebot.pdf" : "|lv"));
  }
}
