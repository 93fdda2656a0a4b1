// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the commands of kavio-cli share: the console they run on, messages on stderr, the form of
// times, and the mail kinds.

#include "cli/CliOptions.h"
#include "cli/ProgressLine.h"
#include "platform/Tr.h"
#include "rename/PreviewScan.h"
#include "report/Reporter.h"

#include <QByteArrayList>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QTextStream>
#include <optional>

namespace kavio::cli {

extern const QString ProgramName;

// What a command knows of the terminal it runs on.
struct TConsole {
  QTextStream* In = nullptr;    // where apply reads its answer; stdin when null
  bool ErrIsTerminal = false;   // stderr is a terminal: long runs show a progress line there
  bool OutIsTerminal = false;   // stdout is a terminal too: the progress line goes before each row
  int Width = 80;               // the terminal's columns
  TProgressLine::TClock Clock;  // the progress line's clock; the steady clock when empty

  // The console of this process: isatty() of stdout and stderr, stderr's width.
  static TConsole OfProcess();
};

// A command: its arguments (after the command word, as the bytes given), stdout, stderr, console.
using TCommand = int (*)(const QByteArrayList& AArgs, QTextStream& AOut, QTextStream& AErr, const TConsole& AConsole);

// The arguments as text, for commands that take only words (names as the system would decode
// them).
QStringList ArgsAsText(const QByteArrayList& AArgs);

// "kavio-cli: Warnung: text" on one line, control characters escaped; ATitle empty for a plain
// message.
void WriteMessage(QTextStream& AErr, const QString& ATitle, QString AText);

// "kavio-cli: problem" and the usage line; returns the exit status of a usage error.
int UsageError(QTextStream& AErr, const QString& AProblem, const QString& AUsageLine);

// The part of preview's and apply's help that explains the name template (--name).
QString NameTemplateHelpText();

// "kavio-cli: Ordner nicht gefunden: ..." with the folder's bytes escaped, when AFolder is not a
// folder (following symbolic links); returns whether it is one.
bool CheckFolder(QTextStream& AErr, const QByteArray& AFolder);

// Time as ISO 8601 with the local offset in force at that instant, to the second; empty for none.
QString IsoTime(const QDateTime& AInstant);

// The mail kind of "eml", "msg", "outlook"; nothing for another word.
std::optional<rename::TMailKind> MailKindOf(const QByteArray& AWord);

// What preview and apply read alike: --date, --sender, --kind, --format, --windows-names and the one ORDNER,
// which must be a folder. Their scans read ahead.
struct TScanArgs {
  rename::TScanOptions Scan;
  bool Json = false;
  QByteArray Folder;
};
// The scan arguments of AArgs into AScanArgs; an exit status when they are wrong (the message is
// on AErr then, with AUsageLine).
std::optional<int> ReadScanArgs(const TParsedArgs& AArgs, QTextStream& AErr, const QString& AUsageLine,
                                TScanArgs& AScanArgs);

// Reports on stderr, in German as in the window, each message on a line of its own (the progress
// line cleared first); status texts go to the progress line; questions are answered No.
class TTerminalReporter : public report::IReporter {
 public:
  TTerminalReporter(QTextStream& AErr, TProgressLine& AProgress) : FErr(AErr), FProgress(AProgress) {}
  void Warning(const QString& AText) override { Write(Tr("CliSupport", "Warnung"), AText); }
  void Error(const QString& AText) override { Write(Tr("CliSupport", "Fehler"), AText); }
  void Information(const QString& AText) override { Write(Tr("CliSupport", "Information"), AText); }
  void Message(const QString& AText) override { Write({}, AText); }
  bool Confirm(const QString&) override { return false; }
  void Status(const QString& AText) override { FProgress.Show(AText); }

 protected:
  void Write(const QString& ATitle, const QString& AText) {
    FProgress.Clear();
    WriteMessage(FErr, ATitle, AText);
  }
  QTextStream& FErr;
  TProgressLine& FProgress;
};

// The terminal reporter of the commands that change files: the question is asked on stderr and
// answered on AIn ("j", "ja", "y", "yes"), or answered Yes at once with --yes.
class TAskingReporter : public TTerminalReporter {
 public:
  TAskingReporter(QTextStream& AErr, TProgressLine& AProgress, QTextStream& AIn, bool AAssumeYes)
      : TTerminalReporter(AErr, AProgress), FIn(AIn), FAssumeYes(AAssumeYes) {}
  bool Confirm(const QString& AText) override;

 private:
  QTextStream& FIn;
  bool FAssumeYes;
};

}  // namespace kavio::cli
