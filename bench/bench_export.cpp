// The whole conversion of one GAEB file, timed against the least the same work can cost.
//   bench_export FILE [--form] [--runs N]
//
// Each run loads FILE with OpenGaebFile, lays the report out and writes the PDF into a
// temporary folder (the two halves of ExportPdf, timed apart), then frees everything. In the
// same run it times the floor: reading the file's bytes, for DA XML also parsing them with
// libxml2 alone (the readers' options) and freeing the tree, plus compressing the run's
// uncompressed page contents with zlib at the writer's level. The medians of the N runs
// (default 5) are printed, and the median of each run's whole / floor, which a busy machine
// disturbs less than the ratio of the medians; then the page count, the PDF's size and the
// process's peak resident memory.

#include <libxml/parser.h>
#include <libxml/tree.h>
#include <sys/resource.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "gaeb/GaebCodepage.h"
#include "gaeb/GaebFile.h"
#include "gaeb/GaebReader.h"
#include "gaeb/XmlDom.h"
#include "report/GaebPdfReport.h"

#include "BenchCount.h"

using namespace quendal;

namespace {

using Clock = std::chrono::steady_clock;

double MsSince(Clock::time_point T0) {
  return std::chrono::duration<double, std::milli>(Clock::now() - T0).count();
}

double Median(std::vector<double> V) {
  std::sort(V.begin(), V.end());
  const std::size_t N = V.size();
  return N % 2 ? V[N / 2] : (V[N / 2 - 1] + V[N / 2]) / 2;
}

long PeakRssKb() {
  rusage U{};
  getrusage(RUSAGE_SELF, &U);
  return U.ru_maxrss;
}

// The floor's reading and parsing: the bytes, and for DA XML a libxml2 tree of them.
double FloorLoad(const std::u16string& Name, bool Xml) {
  const auto T0 = Clock::now();
  const TBytes Bytes = ReadFileBytes(Name);
  if (Xml) {
    xmlDocPtr D = xmlReadMemory(reinterpret_cast<const char*>(Bytes.data()),
                                static_cast<int>(Bytes.size()), nullptr, nullptr,
                                XmlParseOptions());
    if (D == nullptr) {
      std::fprintf(stderr, "libxml2 cannot parse the file\n");
      std::exit(1);
    }
    xmlFreeDoc(D);
  }
  return MsSince(T0);
}

// The floor's compression: every page's content once, at the writer's level. Adds the
// number of content bytes to Bytes.
double FloorCompress(const TPdfDocument& Pdf, std::uint64_t& Bytes) {
  const auto T0 = Clock::now();
  std::vector<Bytef> Out;
  for (std::int32_t I = 0; I < Pdf.PageCount(); ++I) {
    const std::string& C = Pdf.Page(I).Content;
    Bytes += C.size();
    uLongf Len = compressBound(static_cast<uLong>(C.size()));
    Out.resize(Len);
    if (compress2(Out.data(), &Len, reinterpret_cast<const Bytef*>(C.data()),
                  static_cast<uLong>(C.size()), PdfCompressionLevel) != Z_OK) {
      std::fprintf(stderr, "zlib failed\n");
      std::exit(1);
    }
  }
  return MsSince(T0);
}

} // namespace

int main(int argc, char** argv) {
  const char* File = nullptr;
  bool Form = false;
  int Runs = 5;
  for (int I = 1; I < argc; ++I) {
    if (std::strcmp(argv[I], "--form") == 0) Form = true;
    else if (std::strcmp(argv[I], "--runs") == 0 && I + 1 < argc) Runs = std::max(1, std::atoi(argv[++I]));
    else if (File == nullptr && argv[I][0] != '-') File = argv[I];
    else File = nullptr, I = argc;
  }
  if (File == nullptr) {
    std::fprintf(stderr, "usage: %s FILE [--form] [--runs N]\n", argv[0]);
    return 2;
  }

  std::string Tmpl = (std::filesystem::temp_directory_path() / "bench_export-XXXXXX").string();
  if (::mkdtemp(Tmpl.data()) == nullptr) {
    std::perror("mkdtemp");
    return 1;
  }
  const std::filesystem::path Out = std::filesystem::path(Tmpl) / "out.pdf";
  const std::u16string Name = Utf8ToUtf16(File);
  const std::u16string Source = Utf8ToUtf16(std::filesystem::path(File).filename().string());

  std::vector<double> Load, Layout, Write, Whole, FloorRead, FloorZip, Floor, Ratio;
  std::int32_t Pages = 0;
  std::uintmax_t PdfSize = 0;
  std::uint64_t ContentBytes = 0;
  bench::TItemCounts Counts;
  bool IsXml = false;
  int Rc = 0;
  try {
    xmlInitParser();
    for (int R = 0; R < Runs; ++R) {
      const auto T0 = Clock::now();
      auto Doc = OpenGaebFile(Name);
      const double TLoad = MsSince(T0);
      if (R == 0) Counts = bench::CountItems(Doc->Items);
      IsXml = Doc->FileFormat == gfXml;

      auto Report = std::make_unique<TReport>(*Doc, Source, Form);
      const auto T1 = Clock::now();
      Report->Layout();
      const double TLayout = MsSince(T1);

      // Untimed for the conversion: the floor compresses the very contents just laid out.
      ContentBytes = 0;
      const double TZip = FloorCompress(Report->Document(), ContentBytes);
      Pages = Report->Document().PageCount();

      const auto T2 = Clock::now();
      Report->Save(Utf8ToUtf16(Out.string()));
      const double TWrite = MsSince(T2);
      const auto T3 = Clock::now();
      Report.reset();
      Doc.reset();
      const double TFree = MsSince(T3);

      const double TRead = FloorLoad(Name, IsXml);

      Load.push_back(TLoad);
      Layout.push_back(TLayout);
      Write.push_back(TWrite);
      Whole.push_back(TLoad + TLayout + TWrite + TFree);
      FloorRead.push_back(TRead);
      FloorZip.push_back(TZip);
      Floor.push_back(TRead + TZip);
      Ratio.push_back((TLoad + TLayout + TWrite + TFree) / (TRead + TZip));
    }
    PdfSize = std::filesystem::file_size(Out);
  } catch (const std::exception& E) {
    std::fprintf(stderr, "%s\n", E.what());
    Rc = 1;
  }
  std::error_code Ec;
  std::filesystem::remove_all(Tmpl, Ec);
  if (Rc != 0) return Rc;

  const double MWhole = Median(Whole), MFloor = Median(Floor);
  std::printf("%s%s: %ld positions, %ld areas, %ld notes; %d pages, PDF %.1f KB from %.1f KB "
              "of page content\n",
              File, Form ? " (form)" : "", Counts.Positions, Counts.Areas, Counts.Notes, Pages,
              static_cast<double>(PdfSize) / 1024.0, static_cast<double>(ContentBytes) / 1024.0);
  std::printf("medians of %d runs, ms:\n", Runs);
  std::printf("  load         %9.2f\n", Median(Load));
  std::printf("  layout       %9.2f\n", Median(Layout));
  std::printf("  write        %9.2f\n", Median(Write));
  std::printf("  whole        %9.2f   (%.2f us per position)\n", MWhole,
              Counts.Positions > 0 ? 1000.0 * MWhole / static_cast<double>(Counts.Positions) : 0.0);
  std::printf("  floor        %9.2f   (%s %.2f + compress %.2f)\n", MFloor,
              IsXml ? "read and parse" : "read", Median(FloorRead), Median(FloorZip));
  std::printf("  whole/floor  %9.2f   (median of the runs' own ratios)\n", Median(Ratio));
  std::printf("peak RSS       %9.1f MB\n", static_cast<double>(PeakRssKb()) / 1024.0);
  return 0;
}
