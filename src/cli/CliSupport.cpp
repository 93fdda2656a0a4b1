// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/CliSupport.h"

#include "cli/Cli.h"
#include "cli/NameOutput.h"
#include "platform/DateTime.h"
#include "platform/Tr.h"

#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <QFile>

namespace kavio::cli {

const QString ProgramName = QStringLiteral("kavio-cli");

TConsole TConsole::OfProcess() {
  TConsole console;
  console.ErrIsTerminal = ::isatty(STDERR_FILENO) == 1;
  console.OutIsTerminal = ::isatty(STDOUT_FILENO) == 1;
  winsize size{};
  if (console.ErrIsTerminal && ::ioctl(STDERR_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 0)
    console.Width = size.ws_col;
  return console;
}

QStringList ArgsAsText(const QByteArrayList& AArgs) {
  QStringList text;
  for (const QByteArray& arg : AArgs) text.append(QFile::decodeName(arg));
  return text;
}

void WriteMessage(QTextStream& AErr, const QString& ATitle, QString AText) {
  // "\r\n" is replaced before a lone "\n" so a Windows line break becomes one blank, not two. A
  // lone "\r" is left for simplified() below, which turns every run of whitespace into a single
  // blank and trims the ends: "a\r\n\nb " becomes "a  b " and then "a b".
  AText.replace(QLatin1String("\r\n"), QLatin1String(" ")).replace(QLatin1Char('\n'), QLatin1Char(' '));
  AErr << ProgramName << ": " << (ATitle.isEmpty() ? QString() : ATitle + QStringLiteral(": "))
       << EscapedText(AText.simplified()) << Qt::endl;
}

QString NameTemplateHelpText() {
  return Tr("CliSupport",
            "\n"
            "Namensschema: fester Text und Platzhalter; die Endung bleibt immer erhalten.\n"
            "  {datum}              Datum der Mail als yyyyMMdd (Ortszeit)\n"
            "  {datum:FORMAT}       FORMAT aus yyyy yy MM dd HH mm ss und - _ . Leerzeichen\n"
            "  {datum-utc}, {datum-utc:FORMAT}  dasselbe in UTC\n"
            "  {absender}           Anzeigename, sonst Adresse des Absenders (\"@\" und \".\" ersetzt)\n"
            "  {adresse}            Adresse des Absenders\n"
            "  {empfaenger}         Anzeigename, sonst Adresse des ersten Empfängers\n"
            "  {betreff}            Betreff ohne Re:, AW:, Fwd:, WG:, Fw: und [n] am Anfang\n"
            "  {name}               alter Name ohne Endung und ohne früher vorangestellte Teile\n"
            "Zu lange Namen werden gekürzt (erst Betreff, dann Absender und Empfänger, dann der alte\n"
            "Name, mit \"…\"). Ein leeres Feld hinterlässt keine doppelten Trennzeichen. Ein\n"
            "unbekannter Platzhalter ist ein falscher Aufruf (Exit-Status 2).\n");
}

int UsageError(QTextStream& AErr, const QString& AProblem, const QString& AUsageLine) {
  // The problem is escaped because it can quote the user's own bytes, such as an unknown option.
  // The usage line is the program's own text and is written as it is.
  AErr << ProgramName << ": " << EscapedText(AProblem) << Qt::endl;
  AErr << AUsageLine << Qt::endl;
  return ExitUsage;
}

bool CheckFolder(QTextStream& AErr, const QByteArray& AFolder) {
  struct stat st {};
  // An empty name is refused before stat() is called. stat() follows symbolic links, so a link to
  // a folder passes as a folder.
  if (!AFolder.isEmpty() && ::stat(AFolder.constData(), &st) == 0 && S_ISDIR(st.st_mode)) return true;
  AErr << ProgramName << ": " << Tr("CliSupport", "Ordner nicht gefunden: ") << EscapedName(AFolder) << Qt::endl;
  return false;
}

QString IsoTime(const QDateTime& AInstant) {
  if (!AInstant.isValid()) return {};
  // In UTC and through the zone rules read once (platform::LocalZone): Qt's own local-time
  // conversions ask the C library, which looks at /etc/localtime again on every call.
  QDateTime utc = AInstant.toUTC();
  // Drops the milliseconds so the instant is a whole second before its offset is looked up;
  // 12:00:00.750 becomes 12:00:00.
  utc = utc.addMSecs(-utc.time().msec());
  // toOffsetFromUtc keeps the instant and only changes the offset it is shown with. That offset is
  // the one platform::InstantToLocal reports for this very instant, so two dates on either side of
  // a daylight-saving change show different offsets.
  return utc.toOffsetFromUtc(platform::InstantToLocal(utc).offsetFromUtc()).toString(Qt::ISODate);
}

std::optional<rename::TMailKind> MailKindOf(const QByteArray& AWord) {
  if (AWord == "eml") return rename::TMailKind::Eml;
  if (AWord == "msg") return rename::TMailKind::MsgDirect;
  if (AWord == "outlook") return rename::TMailKind::MsgOutlook;
  return std::nullopt;
}

std::optional<int> ReadScanArgs(const TParsedArgs& AArgs, QTextStream& AErr, const QString& AUsageLine,
                                TScanArgs& AScanArgs) {
  // --date and --sender are flags: being given at all switches them on.
  AScanArgs.Scan.UsePreStrg = AArgs.Has("date");
  AScanArgs.Scan.UseFromStrg = AArgs.Has("sender");
  // Every scan of preview and apply reads ahead, whatever options are given.
  AScanArgs.Scan.ReadAhead = true;
  // A name template, and templates used before whose names are read back; a template that is
  // not valid ends the command before any file is read.
  const auto readTemplate = [&](const QByteArray& AText, rename::TNameTemplatePtr& ATemplate) -> std::optional<int> {
    QString problem;
    const auto parsed = rename::TNameTemplate::Parse(QString::fromUtf8(AText), &problem);
    // Parse fills problem with the reason. The template text is escaped in the message, since it
    // comes from the command line.
    if (!parsed)
      return UsageError(AErr, QStringLiteral("Namensschema \"%1\": %2").arg(EscapedName(AText), problem), AUsageLine);
    ATemplate = std::make_shared<const rename::TNameTemplate>(*parsed);
    return std::nullopt;
  };
  // Options is walked in the order given. Each --previous-name is appended, so all of them are
  // kept in that order, while each --name overwrites Template, so the last one wins.
  for (const TParsedArgs::TOption& option : AArgs.Options) {
    if (option.Long == "name") {
      if (const auto status = readTemplate(option.Value, AScanArgs.Scan.Names.Template)) return status;
    } else if (option.Long == "previous-name") {
      rename::TNameTemplatePtr previous;
      if (const auto status = readTemplate(option.Value, previous)) return status;
      AScanArgs.Scan.Names.Previous.append(previous);
    }
  }
  // Checked only after every template has parsed, so a template that is not valid is reported
  // before this conflict is.
  if (AScanArgs.Scan.Names.Template && (AScanArgs.Scan.UsePreStrg || AScanArgs.Scan.UseFromStrg))
    return UsageError(AErr, Tr("CliSupport", "--name schließt --date und --sender aus"), AUsageLine);
  AScanArgs.Scan.WindowsNames = AArgs.Has("windows-names");
  AScanArgs.Scan.Recursive = AArgs.Has("recursive");
  // Value() gives the last --kind given. Without one, Kind keeps the default of TScanOptions.
  if (const auto kind = AArgs.Value("kind")) {
    const auto mailKind = MailKindOf(*kind);
    if (!mailKind) return UsageError(AErr, Tr("CliSupport", "unbekannte Art: ") + EscapedName(*kind), AUsageLine);
    AScanArgs.Scan.Kind = *mailKind;
  }
  if (const auto format = AArgs.Value("format")) {
    // Json stays false when --format is absent, so the default is TSV.
    if (*format != "tsv" && *format != "json")
      return UsageError(AErr, Tr("CliSupport", "unbekanntes Format: ") + EscapedName(*format), AUsageLine);
    AScanArgs.Json = *format == "json";
  }
  // Both no folder and two or more folders are usage errors.
  if (AArgs.Operands.size() != 1) return UsageError(AErr, Tr("CliSupport", "genau ein ORDNER erwartet"), AUsageLine);
  AScanArgs.Folder = AArgs.Operands.first();
  // CheckFolder has already written its message, so only the status is returned here.
  if (!CheckFolder(AErr, AScanArgs.Folder)) return ExitUsage;
  return std::nullopt;
}

bool TAskingReporter::Confirm(const QString& AText) {
  if (FAssumeYes) return true;
  // Clears the progress line so the question starts at the left edge and no leftover text trails
  // it.
  FProgress.Clear();
  // A question of several lines is asked on one: its line breaks become blanks.
  QString question = AText;
  question.replace(QStringLiteral("\r\n"), QStringLiteral(" ")).replace(QLatin1Char('\n'), QLatin1Char(' '));
  FErr << EscapedText(question) << " [j/N] " << Qt::flush;
  // The answer is trimmed and lower-cased: "  Ja\n" becomes "ja" and counts as Yes. An empty line,
  // or the end of input where readLine() returns empty, is No.
  const QString answer = FIn.readLine().trimmed().toLower();
  return answer == QLatin1String("j") || answer == QLatin1String("ja") || answer == QLatin1String("y") ||
         answer == QLatin1String("yes");
}

}  // namespace kavio::cli
