// Nothing reaches the disk before the report is complete: when laying out fails, no file is
// left behind, a file of the same name keeps its bytes, and the user reads why in German.
//
// The failure is real, not simulated: a child process lowers its address-space limit a little
// above what it already uses and then exports a big bill, so the layout runs out of memory.

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <set>

#include "LayoutTestUtil.h"

#if defined(__SANITIZE_ADDRESS__)
#define QUENDAL_UNDER_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QUENDAL_UNDER_ASAN 1
#endif
#endif
#ifdef QUENDAL_UNDER_ASAN
constexpr bool UnderAsan = true;  // its shadow memory alone is far beyond any small limit
#else
constexpr bool UnderAsan = false;
#endif

using namespace quendal;
using namespace quendal::test;

namespace {

// The bytes of the address space in use now.
std::size_t AddressSpaceInUse() {
  std::ifstream In("/proc/self/statm");
  std::size_t Pages = 0;
  In >> Pages;
  return Pages * static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
}

// Remarks of 40,000 paragraphs of 200 characters: about 16 MB of text, whose layout lines and
// page content need several times the 16 MB the child is allowed beyond its start.
void FillBig(TGaebDoc& Doc) {
  std::u16string Text;
  for (int I = 0; I < 20; ++I) Text += u"Mauerwerk ";
  Doc.Vorbemerkungen.assign(40000, Para(Text));
}

std::set<std::string> FilesIn(const std::filesystem::path& Dir) {
  std::set<std::string> R;
  for (const auto& E : std::filesystem::directory_iterator(Dir)) R.insert(E.path().filename().string());
  return R;
}

TEST(ReportDisk, FailedLayoutLeavesNoFile) {
  if (UnderAsan) GTEST_SKIP() << "ASan cannot run under RLIMIT_AS; this test runs in the plain build";
  TGaebDoc Doc;
  FillBig(Doc);
  {
    // Without the limit the same bill is written: the failure below comes from the memory.
    TTempDir Free;
    ExportPdf(Doc, Utf8ToUtf16((Free / "frei.pdf").string()), u"big.x83", false);
    ASSERT_TRUE(std::filesystem::exists(Free / "frei.pdf"));
  }
  TTempDir Dir;
  const std::string Old = "%PDF-1.4 eine Datei, die vorher da war\n";
  Dir.Write("alt.pdf", Old);
  for (const char* Target : {"alt.pdf", "neu.pdf"}) {
    SCOPED_TRACE(Target);
    const std::string Path = (Dir / Target).string();
    const pid_t Child = ::fork();
    ASSERT_GE(Child, 0);
    if (Child == 0) {
      // 0: the export returned; 1: it raised the user's message; 2: the limit could not be
      // set; 3: it raised anything else.
      rlimit Limit{};
      ::getrlimit(RLIMIT_AS, &Limit);
      Limit.rlim_cur = AddressSpaceInUse() + (16u << 20);
      if (::setrlimit(RLIMIT_AS, &Limit) != 0) ::_exit(2);
      try {
        ExportPdf(Doc, Utf8ToUtf16(Path), u"big.x83", false);
      } catch (const Exception& E) {
        ::_exit(E.Message() == u"Die Datei konnte nicht verarbeitet werden: Der Arbeitsspeicher "
                               u"reicht nicht aus."
                    ? 1
                    : 3);
      } catch (...) {
        ::_exit(3);
      }
      ::_exit(0);
    }
    int Status = 0;
    ASSERT_EQ(::waitpid(Child, &Status, 0), Child);
    ASSERT_TRUE(WIFEXITED(Status)) << "the child ended by signal " << WTERMSIG(Status);
    ASSERT_EQ(WEXITSTATUS(Status), 1) << "0: no failure, 3: not the German out-of-memory message";
    EXPECT_TRUE(ReadAll(Dir / "alt.pdf") == Old) << "alt.pdf was changed";
    EXPECT_EQ(FilesIn(Dir.Path()), std::set<std::string>{"alt.pdf"});
  }
}

} // namespace
