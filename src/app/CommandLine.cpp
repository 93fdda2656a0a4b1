// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/CommandLine.h"

#include "KavioVersion.h"
#include "platform/Tr.h"

#include <QCommandLineParser>

namespace kavio::app {

QString UsageText() {
  return Tr("CommandLine",
            "Aufruf: kavio [--help] [--version] [--] [ORDNER]\n"
            "\n"
            "Öffnet das Fenster, das exportierte Mails (*.eml, *.msg) nach Datum und Absender benennt und\n"
            "ihre Dateizeit auf das Datum der Mail setzt; mit ORDNER gleich bei diesem Ordner (eine Datei\n"
            "steht für ihren Ordner). Läuft Kavio schon, kommt sein Fenster nach vorn und zeigt ORDNER.\n"
            "\n"
            "  -h, --help      diese Hilfe\n"
            "  -v, --version   die Version\n"
            "  --              Ende der Optionen (für einen ORDNER, der mit \"-\" beginnt)\n"
            "\n"
            "Exit-Status: 0 beendet, 2 falscher Aufruf.\n");
}

// KAVIO_FILE_VERSION must be a string literal, since the compiler joins it to the text.
QString VersionText() { return QStringLiteral("kavio " KAVIO_FILE_VERSION "\n"); }

TCommandLine ParseCommandLine(const QStringList& AArguments) {
  TCommandLine result;
  QCommandLineParser parser;
  const QCommandLineOption help(QStringList{QStringLiteral("h"), QStringLiteral("help")});
  const QCommandLineOption version(QStringList{QStringLiteral("v"), QStringLiteral("version")});
  parser.addOption(help);
  parser.addOption(version);
  // Any number of positional arguments passes parsing; more than one is refused below.
  parser.addPositionalArgument(QStringLiteral("ORDNER"), QString());
  // parse() rather than process(), so the parser never prints or exits by itself and every wrong
  // call ends as an Error result.
  if (!parser.parse(AArguments)) {
    result.Action = TCommandLine::TAction::Error;
    const QStringList unknown = parser.unknownOptionNames();
    // Unknown option names come without dashes: a one-letter name is shown as "-x", a longer one
    // as "--foo"; other faults fall back to the parser's own text.
    result.Problem = unknown.isEmpty()
                         ? parser.errorText()
                         : Tr("CommandLine", "unbekannte Option: ") +
                               (unknown.first().size() == 1 ? QStringLiteral("-") : QStringLiteral("--")) +
                               unknown.first();
    return result;
  }
  // Help is checked before version, and both before the folder count, so "--help --version a b"
  // gives Help.
  if (parser.isSet(help)) {
    result.Action = TCommandLine::TAction::Help;
    return result;
  }
  if (parser.isSet(version)) {
    result.Action = TCommandLine::TAction::Version;
    return result;
  }
  const QStringList folders = parser.positionalArguments();
  // Two folders give the problem "nur ein ORDNER, nicht 2".
  if (folders.size() > 1) {
    result.Action = TCommandLine::TAction::Error;
    result.Problem = Tr("CommandLine", "nur ein ORDNER, nicht %1").arg(folders.size());
    return result;
  }
  // Without a folder, Folder stays empty and Action stays Run.
  if (!folders.isEmpty()) result.Folder = folders.first();
  return result;
}

}  // namespace kavio::app
