// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/UndoCommand.h"

#include "cli/Cli.h"
#include "cli/CliOptions.h"
#include "cli/CliSupport.h"
#include "cli/NameOutput.h"
#include "platform/DateTime.h"
#include "platform/ErrnoText.h"
#include "platform/FileOps.h"
#include "platform/Tr.h"
#include "rename/UndoRun.h"

#include <unistd.h>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <cstdio>

namespace kavio::cli {

// The help text starts with a blank line.
QString UndoUsageText() {
  return Tr("UndoCommand",
            "\n"
            "Aufruf: kavio-cli undo [--yes] ORDNER\n"
            "       kavio-cli undo --list ORDNER\n"
            "\n"
            "  undo              macht die letzten Änderungen von apply (oder des Fensters) in ORDNER\n"
            "                    rückgängig: alte Namen und alte Dateizeiten auf die Nanosekunde;\n"
            "                    noch einmal aufgerufen die Änderungen davor. Eine Datei, die seither\n"
            "                    umbenannt, ersetzt oder verändert wurde oder deren alter Name vergeben\n"
            "                    ist, wird übersprungen; keine Datei wird ersetzt.\n"
            "                    Übersprungene Dateien bleiben vorgemerkt: der nächste Aufruf versucht sie\n"
            "                    zuerst wieder. Wurde ORDNER umbenannt, verschoben oder neu eingebunden,\n"
            "                    werden seine Änderungen an den Dateien erkannt, die er enthält.\n"
            "  --list            zeigt die Änderungen, die rückgängig gemacht werden können, neueste zuerst,\n"
            "                    mit der Zahl der noch offenen Dateien\n"
            "  --yes             nicht fragen\n"
            "\n"
            "Ausgabe je Datei, durch Tabulator getrennt: Ergebnis (restored, skipped), Name nach der\n"
            "Änderung, alter Name, alte Zeit, Grund; am Ende eine Zeile \"summary\". Änderungen von\n"
            "apply -r werden in jedem Unterordner zurückgenommen; deren Dateien stehen mit ihrem Pfad\n"
            "unter ORDNER da (\"a/b/name\"), eine Datei, deren Ordner seither entfernt oder umbenannt\n"
            "wurde, wird übersprungen (folder missing). Die Journale liegen in\n"
            "$XDG_STATE_HOME/kavio/journal (Vorgabe ~/.local/state/kavio/journal).\n"
            "Exit-Status wie bei apply.\n");
}

namespace {

// Local time with its offset, to the nanosecond.
QString IsoTimeNs(const rename::TFileTimeNs& ATime) {
  // The journal's seconds are read as UTC seconds since the epoch and shown in local time through
  // the platform's zone rules. The nanoseconds are added separately below, since QDateTime holds
  // only milliseconds.
  const QDateTime local = platform::InstantToLocal(QDateTime::fromSecsSinceEpoch(ATime.Seconds, Qt::UTC));
  // offsetFromUtc() is in seconds: -16200 gives "-", 16200 / 3600 = 4 and 16200 % 3600 / 60 = 30,
  // so "-04:30".
  const int offset = local.offsetFromUtc();
  const QString zone = QStringLiteral("%1%2:%3")
                           .arg(offset < 0 ? QLatin1Char('-') : QLatin1Char('+'))
                           .arg(std::abs(offset) / 3600, 2, 10, QLatin1Char('0'))
                           .arg(std::abs(offset) % 3600 / 60, 2, 10, QLatin1Char('0'));
  // The nanoseconds are padded to nine digits, so 5 becomes ".000000005".
  return local.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")) + QLatin1Char('.') +
         QStringLiteral("%1").arg(ATime.Nanoseconds, 9, 10, QLatin1Char('0')) + zone;
}

// Fixed English words for the reason column. A restored file has none, and the failures that carry
// an errno append its code.
QString ReasonOf(const rename::TUndoFile& AFile) {
  using rename::TUndoOutcome;
  switch (AFile.Outcome) {
    case TUndoOutcome::Restored:
      return {};
    case TUndoOutcome::NotFound:
      return QStringLiteral("not found");
    case TUndoOutcome::Replaced:
      return QStringLiteral("replaced");
    case TUndoOutcome::Changed:
      return QStringLiteral("changed since");
    case TUndoOutcome::NameTaken:
      return QStringLiteral("name taken");
    case TUndoOutcome::RenameFailed:
      return QStringLiteral("rename failed: ") + platform::ErrnoCode(AFile.Errno);
    case TUndoOutcome::TimeFailed:
      return QStringLiteral("time failed: ") + platform::ErrnoCode(AFile.Errno);
    case TUndoOutcome::FolderMissing:
      return QStringLiteral("folder missing: ") + platform::ErrnoCode(AFile.Errno);
  }
  return {};
}

// The checks go in order: running comes before cut, cut before partly undone. Otherwise a run is
// complete when it ended, and interrupted when it did not.
QString StateOf(const rename::TJournalRun& ARun) {
  if (ARun.InProgress) return QStringLiteral("running");
  if (ARun.Cut) return QStringLiteral("cut");
  if (ARun.UndoneCount > 0) return QStringLiteral("partly-undone");
  return ARun.Ended ? QStringLiteral("complete") : QStringLiteral("interrupted");
}

QString UsageLine() {
  return Tr("UndoCommand", "Aufruf: kavio-cli undo [--yes] ORDNER | kavio-cli undo --list ORDNER");
}

int List(rename::TUndoRun& AUndo, const QByteArray& AFolder, QTextStream& AOut, QTextStream& AErr) {
  const rename::TJournalList list = AUndo.Runs(AFolder);
  // Journals that could not be read are reported on stderr, and the runs that could be read are
  // still listed.
  for (const QString& problem : list.Problems) WriteMessage(AErr, Tr("UndoCommand", "Fehler"), problem);
  AOut << "started\tfiles\tstate\tjournal\tfolder\n";
  // files: the steps still to take back; folder: where the run was made.
  for (const auto& run : list.Runs)
    AOut << IsoTimeNs(run.Started) << '\t' << run.Steps.size() << '\t' << StateOf(run) << '\t' << EscapedName(run.File)
         << '\t' << EscapedName(run.Folder.Path) << '\n';
  AOut.flush();
  // Any journal problem makes the exit status 1, even when runs were listed.
  return list.Problems.isEmpty() ? ExitOk : ExitSomeFailed;
}

}  // namespace

int RunUndo(const QByteArrayList& AArgs, QTextStream& AOut, QTextStream& AErr, const TConsole& AConsole) {
  // None of these takes a value, so a value given to any of them is a usage error from ParseArgs.
  static const QList<TOptionDef> options = {{'y', "yes"}, {0, "list"}, {'h', "help"}};
  TParsedArgs args;
  if (const auto problem = ParseArgs(AArgs, options, args)) return UsageError(AErr, *problem, UsageLine());
  if (args.Has("help")) {
    AOut << UndoUsageText() << Qt::flush;
    return ExitOk;
  }
  const bool assumeYes = args.Has("yes");
  const bool list = args.Has("list");
  // --list also needs exactly one folder.
  if (args.Operands.size() != 1) return UsageError(AErr, Tr("UndoCommand", "genau ein ORDNER erwartet"), UsageLine());
  const QByteArray folderBytes = args.Operands.first();
  if (!CheckFolder(AErr, folderBytes)) return ExitUsage;

  // Answers are read from AConsole.In when it is set and from stdin otherwise.
  QTextStream stdinStream(stdin);
  QTextStream& input = AConsole.In ? *AConsole.In : stdinStream;
  TProgressLine progress(AErr, AConsole.ErrIsTerminal, AConsole.Width, AConsole.Clock);
  // With --yes, Confirm answers Yes without reading anything.
  TAskingReporter reporter(AErr, progress, input, assumeYes);
  rename::TUndoRun undo(reporter);
  rename::TUndoResult result;
  // The try covers both listing and undoing, so a TJournalError from either ends with exit status
  // 1.
  try {
    // Listing returns its own status and never reaches the hooks or Execute.
    if (list) return List(undo, folderBytes, AOut, AErr);
    rename::TUndoHooks hooks;
    // Called for each file as the undo proceeds, so rows appear while it runs.
    hooks.FileDone = [&](const rename::TUndoFile& AFile) {
      if (AConsole.OutIsTerminal) progress.Clear();
      // A file of a subfolder (a tree run) by its path below ORDNER.
      const QByteArray prefix = AFile.Step.Folder.isEmpty() ? QByteArray() : AFile.Step.Folder + '/';
      // The old time is shown only for a restored file; a skipped row leaves that cell empty.
      // Qt::endl flushes each row.
      AOut << (AFile.Skipped() ? "skipped" : "restored") << '\t' << EscapedName(prefix + AFile.Step.NewName) << '\t'
           << EscapedName(prefix + AFile.Step.OldName) << '\t'
           << (AFile.Outcome == rename::TUndoOutcome::Restored ? IsoTimeNs(AFile.Step.OldTime) : QString()) << '\t'
           << EscapedText(ReasonOf(AFile)) << Qt::endl;
    };
    undo.SetHooks(hooks);
    result = undo.Execute(folderBytes);
  } catch (const rename::TJournalError& e) {
    // The rows written so far are flushed to stdout before the error goes to stderr.
    AOut.flush();
    AErr << ProgramName << ": " << Tr("UndoCommand", "Fehler") << ": " << e.Text() << Qt::endl;
    return ExitSomeFailed;
  }
  // A refusal returns 1 without a message of its own here, while a cancelled or busy run says that
  // nothing was changed.
  switch (result.End) {
    case rename::TUndoResult::TEnd::NothingToUndo:
      return ExitOk;
    case rename::TUndoResult::TEnd::Refused:
      return ExitSomeFailed;
    case rename::TUndoResult::TEnd::Cancelled:
    case rename::TUndoResult::TEnd::Busy:
      AErr << ProgramName << ": " << Tr("UndoCommand", "abgebrochen, nichts geändert") << Qt::endl;
      return ExitSomeFailed;
    case rename::TUndoResult::TEnd::Completed:
      break;
  }
  // Restored is files minus skipped: 5 files with 2 skipped give restored=3, and the exit status
  // is 1.
  const int skipped = result.SkippedCount();
  AOut << "summary\tfiles=" << result.Files.size() << "\trestored=" << result.Files.size() - skipped
       << "\tskipped=" << skipped << "\tleft=" << result.Left << "\tjournal=" << EscapedName(result.Run.File)
       << Qt::endl;
  return skipped > 0 ? ExitSomeFailed : ExitOk;
}

}  // namespace kavio::cli
