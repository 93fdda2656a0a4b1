// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/ApplyCommand.h"

#include "cli/Cli.h"
#include "cli/CliOptions.h"
#include "cli/NameOutput.h"
#include "extract/TFormViewMail.h"
#include "platform/FileOps.h"
#include "rename/ApplyRun.h"
#include "rename/Journal.h"
#include "rename/NameRule.h"

#include <QFile>
#include <QJsonObject>
#include <cerrno>
#include <cstdio>

namespace kavio::cli {

const QString ApplyUsageText = QStringLiteral(
    "Aufruf: kavio-cli apply [-d] [-s] [-k eml|msg|outlook] [-f tsv|json] [--no-backup] [-y] [--] ORDNER\n"
    "\n"
    "Legt ein Backup der Maildateien an (ORDNER/yyyymmdd_hhmmss_EmailBackup.zip), benennt dann\n"
    "jede Datei um und setzt ihre Dateizeit auf das Datum der Mail; fragt vorher\n"
    "\"Möchten Sie die Änderungen jetzt durchführen?\"\n"
    "\n"
    "  -d, --date               Jahr, Monat und Tag dem Dateinamen voranstellen\n"
    "  -s, --sender             den Absender dem Dateinamen voranstellen\n"
    "  -k, --kind eml|msg|outlook  Art der Maildateien (Vorgabe: eml)\n"
    "  -f, --format tsv|json    Zeilen mit Tabulatoren (Vorgabe) oder JSON-Zeilen\n"
    "      --no-backup          kein Backup anlegen\n"
    "  -y, --yes                nicht fragen\n"
    "  -h, --help               diese Hilfe\n"
    "  --                       Ende der Optionen (für einen ORDNER, der mit \"-\" beginnt)\n"
    "\n"
    "Ausgabe je Datei: Ergebnis (renamed, redated, unchanged, skipped), alter Name, jetziger Name,\n"
    "neue Zeit, Grund; am Ende eine Zeile \"summary\". Namen wie bei preview.\n"
    "Exit-Status: 0 alle Dateien erledigt, 1 einige übersprungen oder abgebrochen,\n"
    "2 falscher Aufruf oder Backup fehlgeschlagen.\n");

namespace {

const QString UsageLine = QStringLiteral(
    "Aufruf: kavio-cli apply [-d] [-s] [-k eml|msg|outlook] [-f tsv|json] [--no-backup] [-y] [--] ORDNER (mehr mit "
    "--help)");

const QList<TOptionDef> Options = {
    {'d', "date", false},    {'s', "sender", false}, {'k', "kind", true},  {'f', "format", true},
    {0, "no-backup", false}, {'y', "yes", false},    {'h', "help", false},
};

// The question is asked on stderr and answered on the input.
QString StateOf(rename::TApplyOutcome AOutcome) {
  switch (AOutcome) {
    case rename::TApplyOutcome::Renamed:
      return QStringLiteral("renamed");
    case rename::TApplyOutcome::Redated:
      return QStringLiteral("redated");
    case rename::TApplyOutcome::Unchanged:
      return QStringLiteral("unchanged");
    default:
      return QStringLiteral("skipped");
  }
}

QString ReasonOf(const rename::TApplyFile& AFile) {
  using rename::TApplyOutcome;
  switch (AFile.Outcome) {
    case TApplyOutcome::Renamed:
      return AFile.MailDate.isValid() ? QString() : QStringLiteral("no date, time kept");
    case TApplyOutcome::Unchanged:
      return AFile.MailDate.isValid() ? QString() : QStringLiteral("no date");
    case TApplyOutcome::Redated:
      return {};
    case TApplyOutcome::Unreadable:
      return QStringLiteral("unreadable");
    case TApplyOutcome::Vanished:
      return QStringLiteral("vanished");
    case TApplyOutcome::RenameFailed: {
      const rename::TNameRefusal refusal = rename::CheckNewFileName(AFile.NewNameBytes);
      if (refusal != rename::TNameRefusal::None) return QStringLiteral("refused: ") + rename::NameRefusalKey(refusal);
      if (AFile.Errno == EEXIST) return QStringLiteral("name exists");
      return QStringLiteral("rename failed: ") + platform::ErrorText(AFile.Errno);
    }
    case TApplyOutcome::DateFailed:
      if (AFile.Errno == platform::ReadOnlyFileError) return QStringLiteral("date failed: read-only");
      return QStringLiteral("date failed: ") + platform::ErrorText(AFile.Errno);
    case TApplyOutcome::AccessError:
      return QStringLiteral("access error: ") + platform::ErrorText(AFile.Errno);
  }
  return {};
}

// The new time of the row: the mail's, where it was written or already there.
QString NewTimeOf(const rename::TApplyFile& AFile) {
  using rename::TApplyOutcome;
  const bool set = AFile.Outcome == TApplyOutcome::Renamed || AFile.Outcome == TApplyOutcome::Redated ||
                   AFile.Outcome == TApplyOutcome::Unchanged;
  return set ? IsoTime(AFile.MailDate) : QString();
}

}  // namespace

QString ApplyTsvRow(const rename::TApplyFile& AFile) {
  return StateOf(AFile.Outcome) + QLatin1Char('\t') + EscapedName(AFile.OldNameBytes) + QLatin1Char('\t') +
         EscapedName(AFile.CurrentNameBytes) + QLatin1Char('\t') + NewTimeOf(AFile) + QLatin1Char('\t') +
         EscapedText(ReasonOf(AFile)).replace(QLatin1Char('\\'), QLatin1String("\\\\")) + QLatin1Char('\n');
}

QString ApplyJsonRow(const rename::TApplyFile& AFile) {
  QJsonObject object{
      {QStringLiteral("state"), StateOf(AFile.Outcome)},
      {QStringLiteral("new_time"), NewTimeOf(AFile)},
      {QStringLiteral("reason"), ReasonOf(AFile)},
  };
  InsertName(object, QStringLiteral("old_name"), AFile.OldNameBytes);
  InsertName(object, QStringLiteral("current_name"), AFile.CurrentNameBytes);
  return JsonLine(object) + QLatin1Char('\n');
}

int RunApply(const QByteArrayList& AArgs, QTextStream& AOut, QTextStream& AErr, const TConsole& AConsole) {
  TParsedArgs args;
  if (const auto problem = ParseArgs(AArgs, Options, args)) return UsageError(AErr, *problem, UsageLine);
  if (args.Has("help")) {
    AOut << ApplyUsageText << Qt::flush;
    return ExitOk;
  }
  TScanArgs scanArgs;
  if (const auto status = ReadScanArgs(args, AErr, UsageLine, scanArgs)) return *status;
  rename::TApplyOptions options;
  options.Scan = scanArgs.Scan;
  options.Backup = !args.Has("no-backup");
  const bool assumeYes = args.Has("yes");
  const bool json = scanArgs.Json;
  const QByteArray& folder = scanArgs.Folder;

  QTextStream stdinStream(stdin);
  QTextStream& input = AConsole.In ? *AConsole.In : stdinStream;
  TProgressLine progress(AErr, AConsole.ErrIsTerminal, AConsole.Width, AConsole.Clock);
  TAskingReporter reporter(AErr, progress, input, assumeYes);
  extract::TFormViewMail viewMail(&reporter);
  rename::TPreviewScan scan(viewMail, reporter);
  rename::TApplyRun run(scan, reporter);
  rename::TJournalWriter journal;  // every change is journalled first, for "kavio-cli undo"
  run.SetJournal(&journal);
  // A folder with nothing to change gets neither a backup nor a journal.
  run.SetCheckFirst(true);
  rename::TApplyHooks hooks;
  hooks.FileDone = [&](const rename::TApplyFile& AFile) {
    if (AConsole.OutIsTerminal) progress.Clear();
    AOut << (json ? ApplyJsonRow(AFile) : ApplyTsvRow(AFile)) << Qt::flush;
  };
  run.SetHooks(hooks);

  rename::TApplyResult result;
  try {
    result = run.ExecuteFolder(folder, options);
  } catch (const rename::TBackupError& e) {
    AOut.flush();
    progress.Clear();
    WriteMessage(AErr, QStringLiteral("Fehler"), e.Text());
    return ExitUsage;
  } catch (const rename::TApplyError& e) {
    AOut.flush();
    progress.Clear();
    WriteMessage(AErr, QStringLiteral("Fehler"), e.Text());
    return ExitSomeFailed;
  }
  progress.Clear();
  switch (result.End) {
    case rename::TApplyResult::TEnd::NoFiles:
      return ExitOk;
    case rename::TApplyResult::TEnd::NothingToChange:
      // No run, no backup, no journal: each file as it stays, then the summary.
      for (const auto& file : result.Files) AOut << (json ? ApplyJsonRow(file) : ApplyTsvRow(file));
      break;
    case rename::TApplyResult::TEnd::Cancelled:
    case rename::TApplyResult::TEnd::Busy:
      WriteMessage(AErr, {}, QStringLiteral("abgebrochen, nichts geändert"));
      return ExitSomeFailed;
    case rename::TApplyResult::TEnd::Completed:
      break;
  }
  int counts[4] = {0, 0, 0, 0};
  for (const auto& file : result.Files) {
    switch (file.Outcome) {
      case rename::TApplyOutcome::Renamed:
        ++counts[0];
        break;
      case rename::TApplyOutcome::Redated:
        ++counts[1];
        break;
      case rename::TApplyOutcome::Unchanged:
        ++counts[2];
        break;
      default:
        ++counts[3];
    }
  }
  const QByteArray archive = QFile::encodeName(result.ArchivePath);
  if (json) {
    QJsonObject summary{
        {QStringLiteral("summary"), true},        {QStringLiteral("files"), static_cast<int>(result.Files.size())},
        {QStringLiteral("renamed"), counts[0]},   {QStringLiteral("redated"), counts[1]},
        {QStringLiteral("unchanged"), counts[2]}, {QStringLiteral("skipped"), counts[3]}};
    if (!archive.isEmpty()) InsertName(summary, QStringLiteral("backup"), archive);
    AOut << JsonLine(summary) << '\n';
  } else {
    AOut << "summary\tfiles=" << result.Files.size() << "\trenamed=" << counts[0] << "\tredated=" << counts[1]
         << "\tunchanged=" << counts[2] << "\tskipped=" << counts[3];
    if (!archive.isEmpty()) AOut << "\tbackup=" << EscapedName(archive);
    AOut << '\n';
  }
  AOut.flush();
  return counts[3] > 0 || result.OutlookMissing ? ExitSomeFailed : ExitOk;
}

}  // namespace kavio::cli
