// SPDX-License-Identifier: GPL-3.0-or-later
// The apply step and the backup on a folder of 10,000 generated mails: files per second of the
// per-file step (read the mail again, rename, re-date; the two scans not counted), without and
// with the journal that makes the run undoable (its records, batched syncs and the final sync
// counted), and of the bare rename plus re-dating, and the backup's MB/s beside Info-ZIP's
// "zip -q" over the same files.

#include "extract/TFormViewMail.h"
#include "platform/FileOps.h"
#include "platform/Folder.h"
#include "rename/ApplyRun.h"
#include "rename/BackupArchive.h"
#include "rename/FolderListing.h"
#include "rename/Journal.h"

#include <benchmark/benchmark.h>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <chrono>
#include <cstdio>
#include <cstdlib>

using namespace kavio;

namespace {

constexpr int FileCount = 10000;

// Generates FileCount mail files in its own temporary folder when constructed; Bytes totals their
// sizes.
struct TFolder {
  QTemporaryDir Dir;
  qint64 Bytes = 0;
  QStringList OldNames;

  TFolder() {
    // The fixed seed 42 makes every run produce the same body lengths, words and attachment bytes.
    QRandomGenerator random(42);
    static const char* const words[] = {"Angebot", "Rechnung",  "Termin", "bitte",   "danke",  "und",   "der", "die",
                                        "das",     "Lieferung", "Grüße",  "Projekt", "morgen", "heute", "wir", "Ihnen"};
    for (int i = 0; i < FileCount; ++i) {
      // Zero-padded to five digits, so i = 7 gives "Mail 00007.eml".
      const QString name = QString("Mail %1.eml").arg(i, 5, 10, QChar('0'));
      // The header fields cycle with i; for i = 123, sender 123 % 97 = 26, day 1 + 123 % 28 = 12,
      // hour "1" followed by 123 % 10 = 13.
      QByteArray text = "From: Absender " + QByteArray::number(i % 97) + " <a" + QByteArray::number(i % 97) +
                        "@example.de>\r\nTo: ich@example.de\r\nSubject: Nachricht " + QByteArray::number(i) +
                        "\r\nDate: " + QByteArray::number(1 + i % 28) + " Mar 2015 1" + QByteArray::number(i % 10) +
                        ":00:00 +0100\r\nMessage-ID: <" + QByteArray::number(i) +
                        "@example.de>\r\nMIME-Version: 1.0\r\nContent-Type: text/plain; charset=UTF-8\r\n\r\n";
      // The target length is between 1000 and 8999 bytes; words are appended until the text
      // reaches it, and about one in twelve is followed by CRLF instead of a space.
      const int textBytes = 1000 + static_cast<int>(random.bounded(8000));
      while (text.size() < textBytes) {
        text += words[random.bounded(16)];
        text += random.bounded(12) == 0 ? "\r\n" : " ";
      }
      if (i % 5 == 0) {  // every fifth with an attachment that does not compress
        // The size is 4 × (1000 to 5999) bytes, a multiple of four, so fillRange can fill exactly
        // noise.size() / 4 quint32 values.
        QByteArray noise(4 * static_cast<int>(1000 + random.bounded(5000)), '\0');
        random.fillRange(reinterpret_cast<quint32*>(noise.data()), noise.size() / 4);
        text += "\r\n--b\r\nContent-Transfer-Encoding: base64\r\n\r\n";
        const QByteArray encoded = noise.toBase64();
        // The base64 text is split into lines of 76 characters, each ended with CRLF.
        for (qsizetype at = 0; at < encoded.size(); at += 76) text += encoded.mid(at, 76) + "\r\n";
      }
      QFile file(Dir.path() + "/" + name);
      // The benchmarks need every file, so a file that cannot be created stops the program.
      if (!file.open(QIODevice::WriteOnly)) std::abort();
      file.write(text);
      // Bytes is the sum used by SetBytesProcessed in BM_Backup and BM_InfoZip.
      Bytes += text.size();
      OldNames << name;
    }
  }
};

// The function-local static builds the folder on the first call, from the fprintf in main, so
// generation is never timed; every benchmark then works on the same files, including the names
// left by earlier renames.
TFolder& Folder() {
  static TFolder folder;
  return folder;
}

// These hold the mean seconds per iteration of WriteBackup and of zip; main divides one by the
// other.
double BackupSeconds = 0;
double InfoZipSeconds = 0;

// Only the journal's BeginRun and EndRun and the per-file ChangeFile calls are timed; opening the
// folder and listing the names happen while timing is paused.
void ApplyStep(benchmark::State& AState, bool AJournal) {
  TFolder& folder = Folder();
  report::TSilentReporter reporter;
  extract::TFormViewMail viewMail(&reporter);
  rename::TPreviewScan scan(viewMail, reporter);
  rename::TApplyRun run(scan, reporter);
  QTemporaryDir state;  // on the same disk as the mails
  rename::TJournalWriter journal(QFile::encodeName(state.path() + "/journal"));
  if (AJournal) run.SetJournal(&journal);
  // This flag alternates between true and false from one iteration to the next and feeds both scan
  // options.
  bool on = true;
  for (auto _ : AState) {
    AState.PauseTiming();
    const platform::TFolder dir(QFile::encodeName(folder.Dir.path()));  // opened once per run, as the run does
    const QList<QByteArray> names = rename::ListMailFileNames(dir, QStringLiteral("*.eml"));
    const rename::TScanOptions options{rename::TMailKind::Eml, on, on};  // every file moves each time
    on = !on;
    AState.ResumeTiming();
    if (AJournal) journal.BeginRun(folder.Dir.path());
    int done = 0;
    for (const QByteArray& name : names)
      done += run.ChangeFile(dir, name, options).Outcome == rename::TApplyOutcome::Renamed;
    if (AJournal) journal.EndRun();
    // Any other outcome leaves done below FileCount and marks the run as failed.
    if (done != FileCount) AState.SkipWithError("not every file was renamed");
  }
  // With 4 iterations this reports 40,000 items.
  AState.SetItemsProcessed(AState.iterations() * FileCount);
}

void BM_ApplyStep(benchmark::State& AState) { ApplyStep(AState, false); }
void BM_ApplyStepJournal(benchmark::State& AState) { ApplyStep(AState, true); }

void BM_RenameAndRedate(benchmark::State& AState) {
  TFolder& folder = Folder();
  const platform::TFolder dir(QFile::encodeName(folder.Dir.path()));
  const QList<QByteArray> names = rename::ListMailFileNames(dir, QStringLiteral("*.eml"));
  // Every file gets the same write time, 1 March 2015 12:00 UTC.
  const timespec instant = platform::ToTimespec(QDateTime(QDate(2015, 3, 1), QTime(12, 0), Qt::UTC));
  // While there is true, the files carry their listed names; each pass renames a to "x" + a or
  // back, so "Mail 00007.eml" and "xMail 00007.eml" take turns.
  bool there = true;
  for (auto _ : AState) {
    for (const QByteArray& name : names) {
      const QByteArray a = name, b = "x" + name;
      // A nonzero result from either call counts as a failure.
      if (dir.RenameNoReplace(there ? a : b, there ? b : a) != 0 || dir.SetLastWriteTime(there ? b : a, instant) != 0)
        AState.SkipWithError("rename or re-dating failed");
    }
    there = !there;
  }
  AState.SetItemsProcessed(AState.iterations() * FileCount);
  if (!there)  // back to the names of the listing
    for (const QByteArray& name : names) dir.RenameNoReplace("x" + name, name);
}

void BM_Backup(benchmark::State& AState) {
  TFolder& folder = Folder();
  report::TSilentReporter reporter;
  // The time is passed to WriteBackup and moves on one second per iteration, so each call gets a
  // different time.
  QDateTime now(QDate(2015, 1, 31), QTime(14, 25, 1));
  double seconds = 0;
  for (auto _ : AState) {
    // A separate steady clock times WriteBackup alone, so the paused size check and removal are
    // left out of BackupSeconds.
    const auto t0 = std::chrono::steady_clock::now();
    const QString archive = rename::WriteBackup(folder.Dir.path(), rename::TMailKind::Eml, reporter, now);
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    AState.PauseTiming();
    // The size is in decimal megabytes, and the last iteration's value is the one reported.
    AState.counters["archive_MB"] = static_cast<double>(QFileInfo(archive).size()) / 1e6;
    QFile::remove(archive);
    now = now.addSecs(1);
    AState.ResumeTiming();
  }
  // For example, 3 iterations taking 6 s in total give 2 s.
  BackupSeconds = seconds / static_cast<double>(AState.iterations());
  AState.SetBytesProcessed(AState.iterations() * folder.Bytes);
}

void BM_InfoZip(benchmark::State& AState) {
  TFolder& folder = Folder();
  const QString archive = folder.Dir.path() + "/infozip.zip";
  // zip runs inside the mail folder at level 6; the glob takes only .eml files, so the archive it
  // writes there is never added to itself.
  const QByteArray command = "cd '" + QFile::encodeName(folder.Dir.path()) + "' && zip -q -6 infozip.zip *.eml";
  double seconds = 0;
  for (auto _ : AState) {
    const auto t0 = std::chrono::steady_clock::now();
    // A nonzero exit status, including the one from a shell that cannot find zip, marks the run as
    // failed.
    if (std::system(command.constData()) != 0) AState.SkipWithError("zip failed (is Info-ZIP installed?)");
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    AState.PauseTiming();
    AState.counters["archive_MB"] = static_cast<double>(QFileInfo(archive).size()) / 1e6;
    // The archive is removed each time, so the next zip writes a new archive rather than updating
    // the old one.
    QFile::remove(archive);
    AState.ResumeTiming();
  }
  InfoZipSeconds = seconds / static_cast<double>(AState.iterations());
  AState.SetBytesProcessed(AState.iterations() * folder.Bytes);
}

// Fixed iteration counts keep the runs over 10,000 files short, and real time includes time spent
// waiting on the disk.
BENCHMARK(BM_ApplyStep)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(4);
BENCHMARK(BM_ApplyStepJournal)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(4);
BENCHMARK(BM_RenameAndRedate)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(4);
BENCHMARK(BM_Backup)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_InfoZip)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  // This first call to Folder() generates the mails before any benchmark starts.
  std::fprintf(stderr, "%d files, %.1f MB\n", FileCount, static_cast<double>(Folder().Bytes) / 1e6);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  // The ratio is printed only when both BM_Backup and BM_InfoZip have run.
  if (BackupSeconds > 0 && InfoZipSeconds > 0)
    std::fprintf(stderr, "backup / zip -q time: %.2f (target at most 1.20)\n", BackupSeconds / InfoZipSeconds);
  return 0;
}
