// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/Cli.h"

#include "KavioVersion.h"
#include "cli/ApplyCommand.h"
#include "cli/CliSupport.h"
#include "cli/NameOutput.h"
#include "cli/PreviewCommand.h"
#include "cli/UndoCommand.h"
#include "platform/Tr.h"
#include "rename/LocalZoneNote.h"

#include <QFile>

namespace kavio::cli {

namespace {

// The short usage shown after every usage error at the top level.
QString UsageLine() {
  return Tr("Cli", "Aufruf: kavio-cli BEFEHL [OPTIONEN] ORDNER; Befehle: preview, apply, undo (mehr mit --help)");
}

QString IntroText() {
  return Tr("Cli",
            "kavio-cli gibt Maildateien (.eml, .msg) das Datum und den Absender der Mail in den Namen\n"
            "und das Datum der Mail als Dateizeit. \"kavio-cli BEFEHL --help\" zeigt die Hilfe eines\n"
            "Befehls; \"kavio-cli --version\" die Version.\n"
            "\n");
}

// The commands, by their word.
struct TCommandEntry {
  // Compared byte for byte with the first argument.
  const char* Word;
  TCommand Run;
  QString (*UsageText)();  // for "kavio-cli --help"
};

// The order here is the order of the sections in "kavio-cli --help".
const TCommandEntry Commands[] = {
    {"preview", RunPreview, PreviewUsageText},
    {"apply", RunApply, ApplyUsageText},
    {"undo", RunUndo, UndoUsageText},
};

}  // namespace

// --help, -h and --version are recognised only as the first word. After a command word they belong
// to that command's own parser.
int RunCli(const QByteArrayList& AArgs, QTextStream& AOut, QTextStream& AErr, const TConsole& AConsole) {
  if (AArgs.isEmpty()) return UsageError(AErr, Tr("Cli", "kein Befehl angegeben"), UsageLine());
  const QByteArray& command = AArgs.first();
  if (command == "--help" || command == "-h") {
    AOut << IntroText();
    for (const TCommandEntry& entry : Commands) AOut << entry.UsageText() << '\n';
    AOut.flush();
    return ExitOk;
  }
  if (command == "--version") {
    AOut << ProgramName << ' ' << KAVIO_FILE_VERSION << '\n' << Qt::flush;
    return ExitOk;
  }
  for (const TCommandEntry& entry : Commands)
    if (command == entry.Word) {
      // Once for the run: every time it shows would otherwise be UTC without a word.
      if (const QString note = rename::LocalZoneNote(); !note.isEmpty()) WriteMessage(AErr, {}, note);
      // The command gets the remaining words without its own word, and its status becomes the
      // program's exit status.
      return entry.Run(AArgs.mid(1), AOut, AErr, AConsole);
    }
  // Any other first word is a usage error with exit 2. A leading '-' is reported as an option and
  // anything else as a command.
  if (command.startsWith('-'))
    return UsageError(AErr, Tr("Cli", "unbekannte Option: ") + EscapedName(command), UsageLine());
  return UsageError(AErr, Tr("Cli", "unbekannter Befehl: ") + EscapedName(command), UsageLine());
}

// Each word is turned into bytes with the local file-name encoding, and then the byte version
// runs.
int RunCli(const QStringList& AArgs, QTextStream& AOut, QTextStream& AErr, const TConsole& AConsole) {
  QByteArrayList args;
  for (const QString& arg : AArgs) args.append(QFile::encodeName(arg));
  return RunCli(args, AOut, AErr, AConsole);
}

}  // namespace kavio::cli
