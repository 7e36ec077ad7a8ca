// The whole conversion on arbitrary bytes: OpenGaebFile reads them as a file, and a bill that
// loads is exported with ExportPdf in both modes into a temporary folder. Loading may refuse
// the bytes with an Exception; a loaded bill must convert in both modes into a complete file,
// every picture the export names as printed as the placeholder must stand on a page the file
// has, and nothing but that file may be left in the folder. Exported onto itself, it is
// refused and keeps its bytes; so is a new version renamed over it after loading, as an editor
// saves. A pipe named like a PDF is refused at once, never waited on. Run e.g.
//   build-fuzz/fuzz/fuzz_export -max_len=65536 -max_total_time=900 fuzz/corpus-work/export \
//     fuzz/corpus/open fuzz/corpus/p2000 ../shared/samples/*

#include <sys/stat.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "gaeb/Exception.h"
#include "gaeb/GaebCodepage.h"
#include "gaeb/GaebReader.h"
#include "report/GaebPdf.h"

namespace {

[[noreturn]] void Fail(const char* What) {
  std::fprintf(stderr, "fuzz_export: %s\n", What);
  std::abort();
}

const std::filesystem::path& Folder() {
  static const std::filesystem::path F = [] {
    std::string T = (std::filesystem::temp_directory_path() / "quendal-fuzz-export-XXXXXX").string();
    if (::mkdtemp(T.data()) == nullptr) Fail("no temporary folder");
    if (::mkfifo((std::filesystem::path(T) / "pipe.pdf").c_str(), 0600) != 0) Fail("no pipe");
    return std::filesystem::path(T);
  }();
  return F;
}

std::string ReadAll(const std::filesystem::path& P) {
  std::ifstream In(P, std::ios::binary);
  return std::string{std::istreambuf_iterator<char>(In), {}};
}

// Whether exporting Doc to Target is refused as the bill itself, without touching it.
void ExpectRefusedAsBill(const quendal::TGaebDoc& Doc, const std::filesystem::path& Target) {
  try {
    quendal::ExportPdf(Doc, quendal::Utf8ToUtf16(Target.string()), u"bill.x83", false);
    Fail("a bill was written over by its own PDF");
  } catch (const quendal::EFCreateError&) {
    Fail("a bill as its own PDF was taken for a file that cannot be created");
  } catch (const quendal::Exception&) {
  }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size) {
  const auto In = Folder() / "bill.x83";
  const auto Out = Folder() / "bill.pdf";
  std::ofstream(In, std::ios::binary).write(reinterpret_cast<const char*>(Data), std::streamsize(Size));
  std::unique_ptr<quendal::TGaebDoc> Doc;
  try {
    Doc = quendal::OpenGaebFile(quendal::Utf8ToUtf16(In.string()));
  } catch (const quendal::Exception&) {
    return 0;
  }
  for (const bool Form : {false, true}) {
    quendal::TExportNotes Notes;
    try {
      quendal::ExportPdf(*Doc, quendal::Utf8ToUtf16(Out.string()), u"bill.x83", Form, Notes);
    } catch (const std::exception& E) {
      std::fprintf(stderr, "%s\n", E.what());
      Fail("a loaded bill did not convert");
    }
    std::ifstream Pdf(Out, std::ios::binary);
    const std::string Bytes{std::istreambuf_iterator<char>(Pdf), {}};
    if (Bytes.compare(0, 8, "%PDF-1.4") != 0 || Bytes.size() < 6 ||
        Bytes.compare(Bytes.size() - 6, 6, "%%EOF\n") != 0)
      Fail("the PDF is not complete");
    const std::size_t Count = Bytes.find("/Count ", Bytes.find("/Type /Pages "));
    const long Pages = Count == std::string::npos ? 0 : std::atol(Bytes.c_str() + Count + 7);
    for (const std::u16string& Place : Notes.LostPictures) {
      const std::string P = quendal::Utf16ToUtf8(Place);
      const std::size_t At = P.rfind(" (Seite ");
      const long Page = At == std::string::npos ? 0 : std::atol(P.c_str() + At + 8);
      if (Page < 1 || Page > Pages || P.back() != ')') Fail("a placeholder is named on a page the PDF lacks");
    }
  }
  const std::string Bytes(reinterpret_cast<const char*>(Data), Size);
  ExpectRefusedAsBill(*Doc, In);
  if (ReadAll(In) != Bytes) Fail("the bill lost its bytes");
  // A new version saved by renaming it over the bill.
  const auto New = Folder() / "bill.new";
  std::ofstream(New, std::ios::binary) << Bytes << "\n";
  std::filesystem::rename(New, In);
  ExpectRefusedAsBill(*Doc, In);
  if (ReadAll(In) != Bytes + "\n") Fail("the new version of the bill lost its bytes");
  try {
    quendal::ExportPdf(*Doc, quendal::Utf8ToUtf16((Folder() / "pipe.pdf").string()), u"bill.x83", false);
    Fail("a PDF was written into a pipe");
  } catch (const quendal::EFCreateError& E) {
    if (E.Cause() != quendal::ccNotAFile) Fail("a pipe was refused for another cause");
  }
  if (std::distance(std::filesystem::directory_iterator(Folder()), {}) != 3)
    Fail("something besides the bill, its PDF and the pipe was left in the folder");
  std::filesystem::remove(Out);
  return 0;
}
