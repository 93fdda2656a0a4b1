// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/ApplyCommand.h"

#include "cli/Cli.h"
#include "cli/CliOptions.h"
#include "cli/NameOutput.h"
#include "extract/TFormViewMail.h"
#include "platform/ErrnoText.h"
#include "platform/FileOps.h"
#include "platform/Tr.h"
#include "rename/ApplyReasons.h"
#include "rename/ApplyRun.h"
#include "rename/Journal.h"
#include "rename/NameRule.h"

#include <QFile>
#include <QJsonObject>
#include <cerrno>
#include <cstdio>

namespace kavio::cli {

// Returns the full German help text with the name-template help appended. RunApply prints it for
// --help, and RunCli's table lists it for "kavio-cli --help".
QString ApplyUsageText() {
  return Tr("ApplyCommand",
            "Aufruf: kavio-cli apply [-d] [-s] [-k eml|msg|outlook] [-r] [-f tsv|json] [--name SCHEMA]\n"
            "                      [--windows-names] [--no-backup] [-y] [--] ORDNER\n"
            "\n"
            "Legt ein Backup der Maildateien an (ORDNER/yyyymmdd_hhmmss_EmailBackup.zip), benennt dann\n"
            "jede Datei um und setzt ihre Dateizeit auf das Datum der Mail; fragt vorher\n"
            "\"Möchten Sie die Änderungen jetzt durchführen?\"\n"
            "\n"
            "  -d, --date               Jahr, Monat und Tag dem Dateinamen voranstellen\n"
            "  -s, --sender             den Absender dem Dateinamen voranstellen\n"
            "  -r, --recursive          Unterordner einbeziehen (wie bei preview): jede Datei wird in\n"
            "                           ihrem Ordner umbenannt; ein Backup in ORDNER mit den Pfaden unter\n"
            "                           ORDNER, ein Journal für den ganzen Lauf\n"
            "      --name SCHEMA        eigenes Namensschema statt -d und -s, z. B.\n"
            "                           '{datum:yyyy-MM-dd_HHmm}_{betreff}_{name}' (siehe unten)\n"
            "      --previous-name SCHEMA  ein früher benutztes Namensschema: Namen, die es gebildet\n"
            "                           hat, werden auf ihren alten Namen zurückgeführt (mehrfach möglich)\n"
            "  -k, --kind eml|msg|outlook  Art der Maildateien (Vorgabe: eml)\n"
            "  -f, --format tsv|json    Zeilen mit Tabulatoren (Vorgabe) oder JSON-Zeilen\n"
            "      --windows-names      Namen auch für Windows-Datenträger tauglich machen: die Regeln\n"
            "                           von FAT, exFAT, NTFS und SMB auf jedem Dateisystem anwenden\n"
            "      --no-backup          kein Backup anlegen\n"
            "  -y, --yes                nicht fragen\n"
            "  -h, --help               diese Hilfe\n"
            "  --                       Ende der Optionen (für einen ORDNER, der mit \"-\" beginnt)\n"
            "\n"
            "Ausgabe je Datei: Ergebnis (renamed, redated, unchanged, renamed-date-failed, skipped),\n"
            "alter Name, jetziger Name, neue Zeit, Grund (deutsch), Code (englisch); am Ende eine Zeile\n"
            "\"summary\". Mit -r dazu als letzte Spalte der Ordner der Datei unter ORDNER (JSON: folder);\n"
            "ein ausgelassener Ordner ist eine Zeile skipped mit seinem Grund. Namen wie bei preview.\n"
            "Ein neuer Name, den schon eine andere Datei hat, bekommt\n"
            "\" (2)\", \" (3)\", ... vor der Endung; nie wird eine Datei ersetzt.\n"
            "Exit-Status: 0 alle Dateien erledigt, 1 einige übersprungen oder abgebrochen,\n"
            "2 falscher Aufruf oder Backup fehlgeschlagen.\n") +
         NameTemplateHelpText();
}

namespace {
// The one-line form of the usage, shown after a usage error both by ParseArgs failures and by
// ReadScanArgs.
QString UsageLine() {
  return Tr(
      "ApplyCommand",
      "Aufruf: kavio-cli apply [-d] [-s] [-k eml|msg|outlook] [-r] [-f tsv|json] [--name SCHEMA] [--windows-names] "
      "[--no-backup] [-y] [--] ORDNER (mehr mit --help)");
}

// The long names are the keys that TParsedArgs::Has and Value look up. Entries with short letter 0
// can only be given in their long form. "kind", "format", "name" and "previous-name" take a value;
// the rest are flags.
const QList<TOptionDef> Options = {
    {'d', "date", false}, {'s', "sender", false},      {'k', "kind", true},       {'f', "format", true},
    {0, "name", true},    {0, "previous-name", true},  {0, "no-backup", false},   {'y', "yes", false},
    {'h', "help", false}, {0, "windows-names", false}, {'r', "recursive", false},
};

// The question is asked on stderr and answered on the input.
QString StateOf(rename::TApplyOutcome AOutcome) {
  // Outcomes not listed here, FolderSkipped among them, all become "skipped". This is the same
  // grouping RunApply uses for its skipped count, apart from FolderSkipped, which it counts
  // separately.
  switch (AOutcome) {
    case rename::TApplyOutcome::Renamed:
      return QStringLiteral("renamed");
    case rename::TApplyOutcome::Redated:
      return QStringLiteral("redated");
    case rename::TApplyOutcome::Unchanged:
      return QStringLiteral("unchanged");
    case rename::TApplyOutcome::RenamedDateFailed:
      return QStringLiteral("renamed-date-failed");
    default:
      return QStringLiteral("skipped");
  }
}

// Why a file was not (fully) done: the German text and the English code word.
rename::TReason ReasonOf(const rename::TApplyFile& AFile) {
  using rename::TApplyOutcome;
  // Renamed and Unchanged rows get the "no-date" reason only when the mail had no valid date.
  // Redated always had one. Every other outcome passes on the reason text and code that the run
  // set.
  switch (AFile.Outcome) {
    case TApplyOutcome::Renamed:
      if (AFile.MailDate.isValid()) return {};
      return {Tr("ApplyCommand", "kein Datum, die Zeit bleibt"), QStringLiteral("no-date")};
    case TApplyOutcome::Unchanged:
      if (AFile.MailDate.isValid()) return {};
      return {Tr("ApplyCommand", "kein Datum"), QStringLiteral("no-date")};
    case TApplyOutcome::Redated:
      return {};
    default:
      return {AFile.Reason, AFile.Code};
  }
}

// The new time of the row: the mail's, where it was written or already there.
QString NewTimeOf(const rename::TApplyFile& AFile) {
  using rename::TApplyOutcome;
  // Only these three outcomes carry a mail time. For skipped and date-failed rows the column stays
  // empty.
  const bool set = AFile.Outcome == TApplyOutcome::Renamed || AFile.Outcome == TApplyOutcome::Redated ||
                   AFile.Outcome == TApplyOutcome::Unchanged;
  return set ? IsoTime(AFile.MailDate) : QString();
}

}  // namespace

// Columns in order: state, old name, current name, new time, reason, code, and with AWithFolder
// the folder. The reason text has its backslashes doubled after EscapedText, so a row is always
// one line with exactly that many tabs.
QString ApplyTsvRow(const rename::TApplyFile& AFile, bool AWithFolder) {
  return StateOf(AFile.Outcome) + QLatin1Char('\t') + EscapedName(AFile.OldNameBytes) + QLatin1Char('\t') +
         EscapedName(AFile.CurrentNameBytes) + QLatin1Char('\t') + NewTimeOf(AFile) + QLatin1Char('\t') +
         EscapedText(ReasonOf(AFile).Text).replace(QLatin1Char('\\'), QLatin1String("\\\\")) + QLatin1Char('\t') +
         ReasonOf(AFile).Code + (AWithFolder ? QLatin1Char('\t') + EscapedName(AFile.Folder) : QString()) +
         QLatin1Char('\n');
}

// The names go through InsertName rather than plain strings, because they are raw bytes that need
// not be UTF-8. The reason text needs no escaping here, since the JSON encoder does that.
QString ApplyJsonRow(const rename::TApplyFile& AFile, bool AWithFolder) {
  QJsonObject object{
      {QStringLiteral("state"), StateOf(AFile.Outcome)},
      {QStringLiteral("new_time"), NewTimeOf(AFile)},
      {QStringLiteral("reason"), ReasonOf(AFile).Text},
      {QStringLiteral("code"), ReasonOf(AFile).Code},
  };
  InsertName(object, QStringLiteral("old_name"), AFile.OldNameBytes);
  InsertName(object, QStringLiteral("current_name"), AFile.CurrentNameBytes);
  if (AWithFolder) InsertName(object, QStringLiteral("folder"), AFile.Folder);
  return JsonLine(object) + QLatin1Char('\n');
}

int RunApply(const QByteArrayList& AArgs, QTextStream& AOut, QTextStream& AErr, const TConsole& AConsole) {
  TParsedArgs args;
  // ParseArgs returns a message only on failure. Because parsing comes first, an unknown option is
  // a usage error even when -h is also given.
  if (const auto problem = ParseArgs(AArgs, Options, args)) return UsageError(AErr, *problem, UsageLine());
  if (args.Has("help")) {
    AOut << ApplyUsageText() << Qt::flush;
    return ExitOk;
  }
  TScanArgs scanArgs;
  // A status comes back only when the scan arguments were wrong and the message is already
  // written. That status is then the exit status.
  if (const auto status = ReadScanArgs(args, AErr, UsageLine(), scanArgs)) return *status;
  rename::TApplyOptions options;
  options.Scan = scanArgs.Scan;
  options.Backup = !args.Has("no-backup");
  const bool assumeYes = args.Has("yes");
  const bool json = scanArgs.Json;
  const QByteArray& folder = scanArgs.Folder;
  const bool tree = options.Scan.Recursive;

  QTextStream stdinStream(stdin);
  // AConsole.In replaces stdin when it is set, for example by a caller that supplies the answer.
  // stdinStream is built anyway, so the reference always has a live object.
  QTextStream& input = AConsole.In ? *AConsole.In : stdinStream;
  TProgressLine progress(AErr, AConsole.ErrIsTerminal, AConsole.Width, AConsole.Clock);
  // The reporter asks the question on AErr and reads the answer from input. With -y it gets
  // assumeYes.
  TAskingReporter reporter(AErr, progress, input, assumeYes);
  extract::TFormViewMail viewMail(&reporter);
  rename::TPreviewScan scan(viewMail, reporter);
  // The chain is built bottom up: viewMail reports to the reporter, scan reads mails through
  // viewMail, and run works on scan. All four are locals that outlive ExecuteFolder.
  rename::TApplyRun run(scan, reporter);
  rename::TJournalWriter journal;  // every change is journalled first, for "kavio-cli undo"
  run.SetJournal(&journal);
  // A folder with nothing to change gets neither a backup nor a journal.
  run.SetCheckFirst(true);
  rename::TApplyHooks hooks;
  // Rows are printed while the run goes on, one per finished file. The progress line is cleared
  // first when stdout is a terminal, because both share the screen. Each row is flushed so that it
  // is out before the next file starts.
  hooks.FileDone = [&](const rename::TApplyFile& AFile) {
    if (AConsole.OutIsTerminal) progress.Clear();
    AOut << (json ? ApplyJsonRow(AFile, tree) : ApplyTsvRow(AFile, tree)) << Qt::flush;
  };
  run.SetHooks(hooks);

  rename::TApplyResult result;
  try {
    result = run.ExecuteFolder(folder, options);
  } catch (const rename::TBackupError& e) {
    AOut.flush();
    progress.Clear();
    WriteMessage(AErr, Tr("ApplyCommand", "Fehler"), e.Text());
    return ExitUsage;
  } catch (const rename::TApplyError& e) {
    AOut.flush();
    progress.Clear();
    WriteMessage(AErr, Tr("ApplyCommand", "Fehler"), e.Text());
    return ExitSomeFailed;
  }
  progress.Clear();
  switch (result.End) {
    // No mail files: exit 0 with no rows and no summary line.
    case rename::TApplyResult::TEnd::NoFiles:
      return ExitOk;
    case rename::TApplyResult::TEnd::NothingToChange:
      // No run, no backup, no journal: each file as it stays, then the summary.
      for (const auto& file : result.Files) AOut << (json ? ApplyJsonRow(file, tree) : ApplyTsvRow(file, tree));
      break;
    case rename::TApplyResult::TEnd::Cancelled:
    case rename::TApplyResult::TEnd::Busy:
      WriteMessage(AErr, {}, Tr("ApplyCommand", "abgebrochen, nichts geändert"));
      return ExitSomeFailed;
    // The journal has written its own message, so nothing is added here.
    case rename::TApplyResult::TEnd::Refused:  // the journal's message is out
      return ExitSomeFailed;
    case rename::TApplyResult::TEnd::Completed:
      break;
  }
  // The slots are 0 renamed, 1 redated, 2 unchanged, 3 skipped (every outcome not named below), 4
  // renamed-date-failed. For example, outcomes Renamed, Renamed, Skipped give {2,0,0,1,0}.
  int counts[5] = {0, 0, 0, 0, 0};
  int skippedFolders = 0;  // folders of a tree not entered: rows of their own, not files
  for (const auto& file : result.Files) {
    switch (file.Outcome) {
      case rename::TApplyOutcome::FolderSkipped:
        ++skippedFolders;
        break;
      case rename::TApplyOutcome::Renamed:
        ++counts[0];
        break;
      case rename::TApplyOutcome::Redated:
        ++counts[1];
        break;
      case rename::TApplyOutcome::Unchanged:
        ++counts[2];
        break;
      case rename::TApplyOutcome::RenamedDateFailed:
        ++counts[4];
        break;
      default:
        ++counts[3];
    }
  }
  // This is empty when no backup was made (--no-backup), and then the summary has no backup field.
  const QByteArray archive = QFile::encodeName(result.ArchivePath);
  if (json) {
    // "files" leaves out skipped folders. For example, 6 rows of which 1 is FolderSkipped give
    // files=5. JSON always has renamed_date_failed, whereas TSV shows it only when it is above 0.
    QJsonObject summary{{QStringLiteral("summary"), true},
                        {QStringLiteral("files"), static_cast<int>(result.Files.size()) - skippedFolders},
                        {QStringLiteral("renamed"), counts[0]},
                        {QStringLiteral("redated"), counts[1]},
                        {QStringLiteral("unchanged"), counts[2]},
                        {QStringLiteral("skipped"), counts[3]},
                        {QStringLiteral("renamed_date_failed"), counts[4]}};
    if (skippedFolders > 0) summary.insert(QStringLiteral("skipped_folders"), skippedFolders);
    if (!archive.isEmpty()) InsertName(summary, QStringLiteral("backup"), archive);
    AOut << JsonLine(summary) << '\n';
  } else {
    // The TSV summary always has the first five fields. renamed_date_failed, skipped_folders and
    // backup are appended only when present.
    AOut << "summary\tfiles=" << result.Files.size() - skippedFolders << "\trenamed=" << counts[0]
         << "\tredated=" << counts[1] << "\tunchanged=" << counts[2] << "\tskipped=" << counts[3];
    if (counts[4] > 0) AOut << "\trenamed_date_failed=" << counts[4];
    if (skippedFolders > 0) AOut << "\tskipped_folders=" << skippedFolders;
    if (!archive.isEmpty()) AOut << "\tbackup=" << EscapedName(archive);
    AOut << '\n';
  }
  AOut.flush();
  // Exit 1 when any file or folder was left undone, when an Outlook source was missing, or when
  // the journal reported an error. Otherwise exit 0.
  return counts[3] > 0 || counts[4] > 0 || skippedFolders > 0 || result.OutlookMissing || !result.JournalError.isEmpty()
             ? ExitSomeFailed
             : ExitOk;
}

}  // namespace kavio::cli
