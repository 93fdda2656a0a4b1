// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/PreviewCommand.h"

#include "cli/Cli.h"
#include "cli/CliOptions.h"
#include "cli/NameOutput.h"
#include "extract/TFormViewMail.h"
#include "platform/Tr.h"
#include "rename/NameRule.h"

#include <QJsonObject>

namespace kavio::cli {

// The full help is the command's own text followed by the name-template part that apply shows too.
QString PreviewUsageText() {
  return Tr("PreviewCommand",
            "Aufruf: kavio-cli preview [-d] [-s] [-k eml|msg|outlook] [-r] [-f tsv|json] [--name SCHEMA]\n"
            "                        [--windows-names] [--] ORDNER\n"
            "\n"
            "Zeigt für jede Maildatei des Ordners den jetzigen und den neuen Namen und die jetzige und\n"
            "die neue Dateizeit; ändert nichts.\n"
            "\n"
            "  -d, --date               Jahr, Monat und Tag dem Dateinamen voranstellen\n"
            "  -s, --sender             den Absender dem Dateinamen voranstellen\n"
            "  -r, --recursive          Unterordner einbeziehen: alle Ordner unter ORDNER (ohne versteckte,\n"
            "                           ohne symbolische Verknüpfungen, nur dasselbe Dateisystem, bis\n"
            "                           64 Ebenen tief); jede Datei bleibt in ihrem Ordner\n"
            "      --name SCHEMA        eigenes Namensschema statt -d und -s, z. B.\n"
            "                           '{datum:yyyy-MM-dd_HHmm}_{betreff}_{name}' (siehe unten)\n"
            "      --previous-name SCHEMA  ein früher benutztes Namensschema: Namen, die es gebildet\n"
            "                           hat, werden auf ihren alten Namen zurückgeführt (mehrfach möglich)\n"
            "  -k, --kind eml|msg|outlook  Art der Maildateien (Vorgabe: eml): eml Internet-Mails,\n"
            "                           msg Outlook-Dateien direkt gelesen, outlook über Outlook\n"
            "  -f, --format tsv|json    Tabelle mit Kopfzeile (Vorgabe) oder JSON-Zeilen\n"
            "      --windows-names      Namen auch für Windows-Datenträger tauglich machen: die Regeln\n"
            "                           von FAT, exFAT, NTFS und SMB auf jedem Dateisystem anwenden\n"
            "  -h, --help               diese Hilfe\n"
            "  --                       Ende der Optionen (für einen ORDNER, der mit \"-\" beginnt)\n"
            "\n"
            "Spalten: old_name, old_time, new_name, new_time, state (ok, unreadable, vanished, refused),\n"
            "reason (warum die Datei nicht lesbar ist oder apply den neuen Namen ablehnt, auf Deutsch),\n"
            "code (derselbe Grund als gleichbleibender englischer Schlüssel für Skripte, etwa\n"
            "\"cfb-directory-loop\", \"header-too-large\", \"open-failed:EACCES\", \"leading-dot\").\n"
            "Mit -r dazu als letzte Spalte folder: der Ordner der Datei unter ORDNER (leer für ORDNER\n"
            "selbst); ein Ordner, der nicht durchsucht wird, ist eine Zeile mit state skipped, leerem\n"
            "Namen und dem Grund (code folder-symlink, folder-other-filesystem, folder-loop,\n"
            "folder-too-deep, folder-unreadable:EACCES).\n"
            "Namen: \\\\ \\t \\n \\r, \\xNN für ein Byte\n"
            "(Steuerzeichen oder kein UTF-8), \\uNNNN für C1- und Bidi-Steuerzeichen. JSON: dazu\n"
            "old_name_base64 und new_name_base64 mit den Bytes der Namen (mit -r auch folder und\n"
            "folder_base64).\n"
            "Exit-Status: 0 alle Dateien gelesen, 1 einige nicht lesbar oder ihr neuer Name abgelehnt\n"
            "oder ein Ordner ausgelassen,\n"
            "2 falscher Aufruf oder Ordner nicht vorhanden.\n") +
         NameTemplateHelpText();
}

// The header's seven columns match the seven cells PreviewTsvRow writes; the tree header adds the
// eighth, folder.
const QString PreviewTsvHeader = QStringLiteral("old_name\told_time\tnew_name\tnew_time\tstate\treason\tcode\n");
const QString PreviewTreeTsvHeader =
    QStringLiteral("old_name\told_time\tnew_name\tnew_time\tstate\treason\tcode\tfolder\n");

namespace {
// The short usage line, printed after every usage error.
QString UsageLine() {
  return Tr(
      "PreviewCommand",
      "Aufruf: kavio-cli preview [-d] [-s] [-k eml|msg|outlook] [-r] [-f tsv|json] [--name SCHEMA] [--windows-names] "
      "[--] ORDNER (mehr mit --help)");
}

// Each entry is short letter, long name, takes a value. A 0 means there is no short form, so name,
// previous-name and windows-names exist only in long form.
const QList<TOptionDef> Options = {
    {'d', "date", false},       {'s', "sender", false},      {'k', "kind", true},
    {'f', "format", true},      {'h', "help", false},        {0, "name", true},
    {0, "previous-name", true}, {0, "windows-names", false}, {'r', "recursive", false},
};

// The new name's bytes as the new-name cell: none for a file that vanished or a skipped folder.
QByteArray NewNameOf(const rename::TPreviewRow& ARow) {
  // A vanished file or a skipped folder gives empty bytes, so both the TSV cell and
  // new_name_base64 are empty for it.
  return ARow.State == rename::TRowState::Vanished || ARow.State == rename::TRowState::Skipped ? QByteArray()
                                                                                               : ARow.NewNameBytes;
}

// Why the row is not "ok", in German: the reader's reason, why apply refuses the new name, or
// what a name template left out.
QString ReasonOf(const rename::TPreviewRow& ARow) {
  // A row that was not read keeps the reader's own reason. For a read mail, a refusal text takes
  // precedence over a template's note; the note is used only when the refusal text is empty.
  if (ARow.State != rename::TRowState::Read) return ARow.Reason;
  const QString refusal = rename::NameRefusalText(ARow.Refusal);
  return refusal.isEmpty() ? ARow.Note : refusal;
}

// The same reason as a stable English key ("subject-unreadable" for a template's note).
QString CodeOf(const rename::TPreviewRow& ARow) {
  // Chooses in the same order as ReasonOf, so the reason and code columns always describe the same
  // cause.
  if (ARow.State != rename::TRowState::Read) return ARow.ReasonCode;
  const QString refusal = rename::NameRefusalKey(ARow.Refusal);
  return refusal.isEmpty() ? ARow.NoteKey : refusal;
}

}  // namespace

QString PreviewStateName(const rename::TPreviewRow& ARow) {
  switch (ARow.State) {
    case rename::TRowState::Read:
      // A read mail is "ok" only when apply would take its new name without refusal.
      return ARow.Refusal == rename::TNameRefusal::None ? QStringLiteral("ok") : QStringLiteral("refused");
    case rename::TRowState::Unreadable:
      return QStringLiteral("unreadable");
    case rename::TRowState::Vanished:
      return QStringLiteral("vanished");
    case rename::TRowState::Skipped:
      return QStringLiteral("skipped");
  }
  // Reached only for a state outside the four listed, which gives an empty state cell.
  return {};
}

QString PreviewTsvRow(const rename::TPreviewRow& ARow, bool AWithFolder) {
  // Names go through EscapedName, which is reversible byte for byte, and texts through
  // EscapedText, so no tab or line break can appear inside a cell and split the row. The cells
  // follow the header's order, and an invalid time gives an empty cell.
  return EscapedName(ARow.OldNameBytes) + QLatin1Char('\t') + IsoTime(ARow.OldTime) + QLatin1Char('\t') +
         EscapedName(NewNameOf(ARow)) + QLatin1Char('\t') + IsoTime(ARow.MailDate) + QLatin1Char('\t') +
         PreviewStateName(ARow) + QLatin1Char('\t') + EscapedText(ReasonOf(ARow)) + QLatin1Char('\t') +
         EscapedText(CodeOf(ARow)) + (AWithFolder ? QLatin1Char('\t') + EscapedName(ARow.Folder) : QString()) +
         QLatin1Char('\n');
}

QString PreviewJsonRow(const rename::TPreviewRow& ARow, bool AWithFolder) {
  QJsonObject object{
      {QStringLiteral("old_time"), IsoTime(ARow.OldTime)},
      {QStringLiteral("new_time"), IsoTime(ARow.MailDate)},
      {QStringLiteral("state"), PreviewStateName(ARow)},
      {QStringLiteral("reason"), ReasonOf(ARow)},
      {QStringLiteral("code"), CodeOf(ARow)},
  };
  // Each name adds two keys, the readable UTF-8 and "_base64" with the exact bytes.
  InsertName(object, QStringLiteral("old_name"), ARow.OldNameBytes);
  InsertName(object, QStringLiteral("new_name"), NewNameOf(ARow));
  if (AWithFolder) InsertName(object, QStringLiteral("folder"), ARow.Folder);
  return JsonLine(object) + QLatin1Char('\n');
}

int RunPreview(const QByteArrayList& AArgs, QTextStream& AOut, QTextStream& AErr, const TConsole& AConsole) {
  TParsedArgs args;
  // Unknown options, missing values and values given to flags end here with exit status 2.
  if (const auto problem = ParseArgs(AArgs, Options, args)) return UsageError(AErr, *problem, UsageLine());
  // --help is honoured before the scan arguments are checked, so "preview --help" needs no folder,
  // and a wrong --kind or --format is not reported with it.
  if (args.Has("help")) {
    AOut << PreviewUsageText() << Qt::flush;
    return ExitOk;
  }
  TScanArgs scanArgs;
  if (const auto status = ReadScanArgs(args, AErr, UsageLine(), scanArgs)) return *status;
  const rename::TScanOptions& options = scanArgs.Scan;
  const bool json = scanArgs.Json;
  const QByteArray& folder = scanArgs.Folder;

  // The progress line writes nothing unless stderr is a terminal.
  TProgressLine progress(AErr, AConsole.ErrIsTerminal, AConsole.Width, AConsole.Clock);
  TTerminalReporter reporter(AErr, progress);
  extract::TFormViewMail viewMail(&reporter);
  rename::TPreviewScan scan(viewMail, reporter);
  const bool tree = options.Recursive;
  // The header is written before the scan, so it comes first even when the folder holds no mail;
  // JSON lines have no header.
  if (!json) AOut << (tree ? PreviewTreeTsvHeader : PreviewTsvHeader);
  int count = 0, refused = 0;
  const auto writeRow = [&](const rename::TPreviewRow& ARow) {
    // When stdout is the same terminal, the progress line is cleared first so the row does not
    // land after its text. The flush shows the row before the next drawing of the line.
    if (AConsole.OutIsTerminal) progress.Clear();
    AOut << (json ? PreviewJsonRow(ARow, tree) : PreviewTsvRow(ARow, tree));
    if (AConsole.OutIsTerminal) AOut.flush();
    // Refusals are counted from the rows themselves; the comparison adds 0 or 1.
    refused += ARow.State == rename::TRowState::Read && ARow.Refusal != rename::TNameRefusal::None;
    // A skipped folder gets its row but is not counted as a file read.
    if (ARow.State == rename::TRowState::Skipped) return;  // a folder, not a file
    ++count;
    // One file gives "1 Datei gelesen", two give "2 Dateien gelesen". Show() itself skips a
    // drawing when the last one was less than its interval ago.
    if (progress.Enabled())
      progress.Show(count == 1 ? Tr("PreviewCommand", "Vorschau: 1 Datei gelesen")
                               : Tr("PreviewCommand", "Vorschau: %1 Dateien gelesen").arg(count));
  };
  // ReadFolder calls writeRow for each row as it goes, so rows appear while the scan runs.
  const rename::TScanResult result = scan.ReadFolder(folder, options, writeRow);
  // The progress line is removed before the last output is flushed, so the terminal ends clean.
  progress.Clear();
  AOut.flush();
  // Any unreadable, vanished or refused file, any skipped folder, or a missing Outlook makes the
  // exit status 1.
  if (result.OutlookMissing || result.UnreadableCount > 0 || result.VanishedCount > 0 || refused > 0 ||
      result.SkippedFolderCount > 0)
    return ExitSomeFailed;
  return ExitOk;
}

}  // namespace kavio::cli
