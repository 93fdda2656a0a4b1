// SPDX-License-Identifier: GPL-3.0-or-later
// The preview scan of a folder tree ("Unterordner einbeziehen", kavio-cli -r) against the same
// number of generated mails in one folder: the time per file of each, with a warm page cache.
// The tree has three levels (the folder, groups, folders; see TEmlOptions::Folders).
//
// Sizes: 20,000 mails in 400 folders by default; KAVIO_BENCH_TREE_FILES and
// KAVIO_BENCH_TREE_FOLDERS set others (100000 and 2000 for the large tree). Counters:
// files_per_second and ns_per_file.

#include "extract/TFormViewMail.h"
#include "make-eml/EmlGenerator.h"
#include "rename/PreviewScan.h"
#include "report/Reporter.h"

#include <benchmark/benchmark.h>
#include <QByteArray>
#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <chrono>
#include <cstdio>
#include <map>
#include <memory>
#include <stdexcept>

namespace {

using namespace kavio;

int EnvInt(const char* AName, int ADefault) {
  bool ok = false;
  const int value = qEnvironmentVariableIntValue(AName, &ok);
  return ok && value > 0 ? value : ADefault;
}

const int Files = EnvInt("KAVIO_BENCH_TREE_FILES", 20'000);
const int Folders = EnvInt("KAVIO_BENCH_TREE_FOLDERS", 400);

// The mails, generated once per shape on first use: AFolders 0 for one folder.
const QTemporaryDir& Corpus(int AFolders) {
  static std::map<int, std::unique_ptr<QTemporaryDir>> corpora;
  auto& slot = corpora[AFolders];
  if (!slot) {
    slot = std::make_unique<QTemporaryDir>();
    if (!slot->isValid()) throw std::runtime_error("no temporary folder");
    const auto start = std::chrono::steady_clock::now();
    tools::TEmlGenerator generator({.Count = Files, .BodyKb = 4, .Seed = 42, .Folders = AFolders});
    generator.WriteFolder(slot->path());
    std::fprintf(stderr, "generated %d mails in %d folders in %s (%.1f s)\n", Files, AFolders, qPrintable(slot->path()),
                 std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  }
  return *slot;
}

rename::TScanResult Scan(const QString& AFolder, bool ARecursive) {
  report::TSilentReporter reporter;
  extract::TFormViewMail viewMail(&reporter);
  rename::TPreviewScan scan(viewMail, reporter);
  rename::TScanOptions options{rename::TMailKind::Eml, true, true};
  options.ReadAhead = true;  // as kavio-cli scans
  options.Recursive = ARecursive;
  return scan.ReadFolder(QFile::encodeName(AFolder), options);
}

// Arg: 0 one folder, 1 the tree.
void BM_PreviewTreeVsFlat(benchmark::State& AState) {
  const bool tree = AState.range(0) == 1;
  const QString folder = Corpus(tree ? Folders : 0).path();
  if (const rename::TScanResult first = Scan(folder, tree); first.Rows.size() != Files) {
    AState.SkipWithError("the scan did not read every file");
    return;
  }
  for (auto _ : AState) {
    const rename::TScanResult result = Scan(folder, tree);
    benchmark::DoNotOptimize(result.Rows.size());
  }
  AState.SetLabel(tree ? QStringLiteral("%1 mails in %2 folders").arg(Files).arg(Folders).toStdString()
                       : QStringLiteral("%1 mails in one folder").arg(Files).toStdString());
  AState.counters["files_per_second"] = benchmark::Counter(Files, benchmark::Counter::kIsIterationInvariantRate);
  AState.counters["ns_per_file"] =
      benchmark::Counter(Files / 1e9, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_PreviewTreeVsFlat)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
