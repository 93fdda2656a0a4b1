<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="de">
<context>
    <name>ApplyCommand</name>
    <message>
        <source>kein Datum, die Zeit bleibt</source>
        <translation>no date, the time stays</translation>
    </message>
    <message>
        <source>kein Datum</source>
        <translation>no date</translation>
    </message>
    <message>
        <source>Fehler</source>
        <translation>Error</translation>
    </message>
    <message>
        <source>abgebrochen, nichts geändert</source>
        <translation>cancelled, nothing changed</translation>
    </message>
    <message>
        <source>Aufruf: kavio-cli apply [-d] [-s] [-k eml|msg|outlook] [-r] [-f tsv|json] [--name SCHEMA]
                      [--windows-names] [--no-backup] [-y] [--] ORDNER

Legt ein Backup der Maildateien an (ORDNER/yyyymmdd_hhmmss_EmailBackup.zip), benennt dann
jede Datei um und setzt ihre Dateizeit auf das Datum der Mail; fragt vorher
&quot;Möchten Sie die Änderungen jetzt durchführen?&quot;

  -d, --date               Jahr, Monat und Tag dem Dateinamen voranstellen
  -s, --sender             den Absender dem Dateinamen voranstellen
  -r, --recursive          Unterordner einbeziehen (wie bei preview): jede Datei wird in
                           ihrem Ordner umbenannt; ein Backup in ORDNER mit den Pfaden unter
                           ORDNER, ein Journal für den ganzen Lauf
      --name SCHEMA        eigenes Namensschema statt -d und -s, z. B.
                           &apos;{datum:yyyy-MM-dd_HHmm}_{betreff}_{name}&apos; (siehe unten)
      --previous-name SCHEMA  ein früher benutztes Namensschema: Namen, die es gebildet
                           hat, werden auf ihren alten Namen zurückgeführt (mehrfach möglich)
  -k, --kind eml|msg|outlook  Art der Maildateien (Vorgabe: eml)
  -f, --format tsv|json    Zeilen mit Tabulatoren (Vorgabe) oder JSON-Zeilen
      --windows-names      Namen auch für Windows-Datenträger tauglich machen: die Regeln
                           von FAT, exFAT, NTFS und SMB auf jedem Dateisystem anwenden
      --no-backup          kein Backup anlegen
  -y, --yes                nicht fragen
  -h, --help               diese Hilfe
  --                       Ende der Optionen (für einen ORDNER, der mit &quot;-&quot; beginnt)

Ausgabe je Datei: Ergebnis (renamed, redated, unchanged, renamed-date-failed, skipped),
alter Name, jetziger Name, neue Zeit, Grund (deutsch), Code (englisch); am Ende eine Zeile
&quot;summary&quot;. Mit -r dazu als letzte Spalte der Ordner der Datei unter ORDNER (JSON: folder);
ein ausgelassener Ordner ist eine Zeile skipped mit seinem Grund. Namen wie bei preview.
Ein neuer Name, den schon eine andere Datei hat, bekommt
&quot; (2)&quot;, &quot; (3)&quot;, ... vor der Endung; nie wird eine Datei ersetzt.
Exit-Status: 0 alle Dateien erledigt, 1 einige übersprungen oder abgebrochen,
2 falscher Aufruf oder Backup fehlgeschlagen.
</source>
        <translation>Usage: kavio-cli apply [-d] [-s] [-k eml|msg|outlook] [-r] [-f tsv|json] [--name TEMPLATE]
                      [--windows-names] [--no-backup] [-y] [--] FOLDER

Backs up the mail files (FOLDER/yyyymmdd_hhmmss_EmailBackup.zip), then renames each file
and sets its file time to the date of the mail; asks first
&quot;Do you want to apply the changes now?&quot;

  -d, --date               put year, month and day in front of the file name
  -s, --sender             put the sender in front of the file name
  -r, --recursive          include subfolders (as with preview): each file is renamed in
                           its own folder; one backup in FOLDER with the paths below
                           FOLDER, one journal for the whole run
      --name TEMPLATE      own name template instead of -d and -s, e.g.
                           &apos;{datum:yyyy-MM-dd_HHmm}_{betreff}_{name}&apos; (see below)
      --previous-name TEMPLATE  a name template used before: names it made are
                           taken back to their old names (may be given more than once)
  -k, --kind eml|msg|outlook  kind of mail files (default: eml)
  -f, --format tsv|json    tab-separated lines (default) or JSON lines
      --windows-names      make names fit for Windows drives as well: apply the rules
                           of FAT, exFAT, NTFS and SMB on every file system
      --no-backup          do not make a backup
  -y, --yes                do not ask
  -h, --help               this help
  --                       end of options (for a FOLDER that begins with &quot;-&quot;)

Output per file: result (renamed, redated, unchanged, renamed-date-failed, skipped),
old name, current name, new time, reason (in the language of the messages), code (English);
at the end a &quot;summary&quot; line. With -r also, as the last column, the file&apos;s folder below FOLDER
(JSON: folder); a folder left out is a skipped line with its reason. Names as with preview.
A new name that another file has already gets &quot; (2)&quot;, &quot; (3)&quot;, ... before the extension;
no file is ever replaced.
Exit status: 0 all files done, 1 some skipped or cancelled,
2 wrong usage or backup failed.
</translation>
    </message>
    <message>
        <source>Aufruf: kavio-cli apply [-d] [-s] [-k eml|msg|outlook] [-r] [-f tsv|json] [--name SCHEMA] [--windows-names] [--no-backup] [-y] [--] ORDNER (mehr mit --help)</source>
        <translation>Usage: kavio-cli apply [-d] [-s] [-k eml|msg|outlook] [-r] [-f tsv|json] [--name TEMPLATE] [--windows-names] [--no-backup] [-y] [--] FOLDER (more with --help)</translation>
    </message>
</context>
<context>
    <name>ApplyReasons</name>
    <message>
        <source>Eine Datei dieses Namens ist schon vorhanden.</source>
        <translation>A file with this name already exists.</translation>
    </message>
    <message>
        <source>Der neue Name enthält ein Zeichen, das dieses Dateisystem nicht erlaubt.</source>
        <translation>The new name contains a character that this file system does not allow.</translation>
    </message>
    <message>
        <source>Der neue Name ist für dieses Dateisystem zu lang.</source>
        <translation>The new name is too long for this file system.</translation>
    </message>
    <message>
        <source>Keine Berechtigung.</source>
        <translation>Permission denied.</translation>
    </message>
    <message>
        <source>Der Datenträger ist schreibgeschützt.</source>
        <translation>The drive is read-only.</translation>
    </message>
    <message>
        <source>Auf dem Datenträger ist kein Platz mehr frei.</source>
        <translation>The drive is full.</translation>
    </message>
    <message>
        <source>Die Datei ist nicht mehr vorhanden.</source>
        <translation>The file no longer exists.</translation>
    </message>
    <message>
        <source>Die Datei wird von einem anderen Programm benutzt.</source>
        <translation>The file is in use by another program.</translation>
    </message>
    <message>
        <source>Ein-/Ausgabefehler des Datenträgers.</source>
        <translation>Input/output error on the drive.</translation>
    </message>
    <message>
        <source>Das Dateisystem kann nicht ohne Ersetzen umbenennen.</source>
        <translation>The file system cannot rename without replacing.</translation>
    </message>
    <message>
        <source>Die Datei ist keine einfache Datei mehr.</source>
        <translation>The file is no longer a regular file.</translation>
    </message>
    <message>
        <source>Das Dateisystem kann diese Zeit nicht speichern.</source>
        <translation>The file system cannot store this time.</translation>
    </message>
    <message>
        <source>Die Datei liegt auf einem anderen Datenträger.</source>
        <translation>The file is on another drive.</translation>
    </message>
</context>
<context>
    <name>ApplyRun</name>
    <message>
        <source>Es wurden keine Dateien gefunden.<byte value="xd"/>
Der Vorgang wird abgebrochen.</source>
        <translation>No files were found.<byte value="xd"/>
The operation is cancelled.</translation>
    </message>
    <message>
        <source>Möchten Sie die Änderungen jetzt durchführen?</source>
        <translation>Do you want to apply the changes now?</translation>
    </message>
    <message>
        <source>Die Dateiattribute werden geändert.</source>
        <translation>Changing the file attributes.</translation>
    </message>
    <message>
        <source>Sonstiger Fehler beim Dateizugriff</source>
        <translation>Other error accessing the file</translation>
    </message>
    <message>
        <source>Es gibt nichts zu ändern.</source>
        <translation>There is nothing to change.</translation>
    </message>
    <message>
        <source>1 Datei wird umbenannt oder neu datiert.</source>
        <translation>1 file will be renamed or re-dated.</translation>
    </message>
    <message>
        <source>%1 Dateien werden umbenannt oder neu datiert.</source>
        <translation>%1 files will be renamed or re-dated.</translation>
    </message>
    <message>
        <source>Vorher wird ein Backup der Mails in diesem Ordner angelegt.</source>
        <translation>The mails in this folder are backed up first.</translation>
    </message>
    <message>
        <source>Es wird kein Backup angelegt.</source>
        <translation>No backup is made.</translation>
    </message>
    <message>
        <source>Die Dateiattribute werden geändert. %1 / %2</source>
        <translation>Changing the file attributes. %1 / %2</translation>
    </message>
    <message>
        <source>Die Datei &quot;</source>
        <translation>The file &quot;</translation>
    </message>
    <message>
        <source>&quot; konnte nicht eingelesen und interpretiert werden und wird übersprungen.</source>
        <translation>&quot; could not be read and is skipped.</translation>
    </message>
    <message>
        <source>&quot; konnte nicht umbenannt werden und wird übersprungen.</source>
        <translation>&quot; could not be renamed and is skipped.</translation>
    </message>
    <message>
        <source>Das Datum der Datei &quot;</source>
        <translation>The date of the file &quot;</translation>
    </message>
    <message>
        <source>&quot; konnte nicht geändert werden und die Datei wird übersprungen.</source>
        <translation>&quot; could not be changed; the file is skipped.</translation>
    </message>
    <message>
        <source>Es ist ein Zugriffsfehler auf die Datei </source>
        <translation>An error occurred accessing the file </translation>
    </message>
    <message>
        <source>&quot; wurde in &quot;</source>
        <translation>&quot; was renamed to &quot;</translation>
    </message>
    <message>
        <source>&quot; umbenannt, ihr Datum konnte aber nicht gesetzt werden. </source>
        <translation>&quot;, but its date could not be set. </translation>
    </message>
    <message>
        <source>&quot; ist nicht mehr vorhanden (seit der Vorschau entfernt oder umbenannt) und wird übersprungen.</source>
        <translation>&quot; no longer exists (removed or renamed since the preview) and is skipped.</translation>
    </message>
    <message>
        <source>Mehrere Dateien nacheinander konnten nicht geändert werden: </source>
        <translation>Several files in a row could not be changed: </translation>
    </message>
    <message>
        <source> Der Vorgang wird abgebrochen; %1 weitere Dateien wurden nicht angefasst.</source>
        <translation> The operation is cancelled; %1 more files were left untouched.</translation>
    </message>
    <message>
        <source>Nicht bearbeitet: der Vorgang wurde abgebrochen.</source>
        <translation>Not processed: the operation was cancelled.</translation>
    </message>
    <message>
        <source> Die Änderungen enden vor der Datei &quot;</source>
        <translation> The changes end before the file &quot;</translation>
    </message>
    <message>
        <source>&quot;; sie und die %1 folgenden bleiben unverändert.</source>
        <translation>&quot;; it and the %1 after it stay unchanged.</translation>
    </message>
    <message>
        <source>Die Datei konnte nicht als Mail gelesen werden.</source>
        <translation>The file could not be read as a mail.</translation>
    </message>
    <message>
        <source> aufgetreten: &quot;</source>
        <translation>: &quot;</translation>
    </message>
</context>
<context>
    <name>Automation</name>
    <message>
        <source>Fehler der Automatisierung (%1)</source>
        <translation>Automation error (%1)</translation>
    </message>
</context>
<context>
    <name>BackupArchive</name>
    <message>
        <source>Fehler beim Positionieren in der Datei</source>
        <translation>seek error in the file</translation>
    </message>
    <message>
        <source>die Datei konnte nicht geschlossen werden</source>
        <translation>the file could not be closed</translation>
    </message>
    <message>
        <source>die temporäre Datei konnte nicht angelegt werden</source>
        <translation>the temporary file could not be created</translation>
    </message>
    <message>
        <source>die temporäre Datei konnte nicht umbenannt werden</source>
        <translation>the temporary file could not be renamed</translation>
    </message>
    <message>
        <source>nicht genug Arbeitsspeicher</source>
        <translation>not enough memory</translation>
    </message>
    <message>
        <source>ungültiger Name oder Wert</source>
        <translation>invalid name or value</translation>
    </message>
    <message>
        <source>die Datei konnte nicht geöffnet werden</source>
        <translation>the file could not be opened</translation>
    </message>
    <message>
        <source>das Archiv ist beschädigt</source>
        <translation>the archive is damaged</translation>
    </message>
    <message>
        <source>Fehler %1 der Zip-Bibliothek</source>
        <translation>zip library error %1</translation>
    </message>
    <message>
        <source>Fehler der Zip-Bibliothek: %1</source>
        <translation>zip library error: %1</translation>
    </message>
    <message>
        <source>Im Ordner &quot;%1&quot; lag die unvollständige Datei &quot;%2&quot; eines abgebrochenen Backups; sie wurde entfernt.</source>
        <translation>The folder &quot;%1&quot; held the incomplete file &quot;%2&quot; of a cancelled backup; it was removed.</translation>
    </message>
    <message>
        <source>Ein Backup der Emails wird erstellt.</source>
        <translation>Backing up the mails.</translation>
    </message>
    <message>
        <source>Ein Backup der Emails wird erstellt in   %1   %2%</source>
        <translation>Backing up the mails to   %1   %2%</translation>
    </message>
    <message>
        <source> Es wurde keine Datei geändert.</source>
        <translation> No file was changed.</translation>
    </message>
    <message>
        <source>die Datei ist nicht mehr vorhanden</source>
        <translation>the file no longer exists</translation>
    </message>
    <message>
        <source>Die Datei &quot;%1&quot; konnte für das Backup nicht gelesen werden (%2).</source>
        <translation>The file &quot;%1&quot; could not be read for the backup (%2).</translation>
    </message>
    <message>
        <source>Das Backup &quot;%1&quot; konnte nicht geschrieben werden: keine Dateien.</source>
        <translation>The backup &quot;%1&quot; could not be written: no files.</translation>
    </message>
    <message>
        <source>Das Backup &quot;%1&quot; konnte nicht geschrieben werden: es hält nicht jede Datei vollständig.</source>
        <translation>The backup &quot;%1&quot; could not be written: it does not hold every file completely.</translation>
    </message>
    <message>
        <source>Das Backup &quot;%1&quot; konnte nicht geschrieben werden (%2).</source>
        <translation>The backup &quot;%1&quot; could not be written (%2).</translation>
    </message>
    <message>
        <source>Schreibfehler</source>
        <translation>write error</translation>
    </message>
    <message>
        <source>Lesefehler</source>
        <translation>read error</translation>
    </message>
</context>
<context>
    <name>Cli</name>
    <message>
        <source>Aufruf: kavio-cli BEFEHL [OPTIONEN] ORDNER; Befehle: preview, apply, undo (mehr mit --help)</source>
        <translation>Usage: kavio-cli COMMAND [OPTIONS] FOLDER; commands: preview, apply, undo (more with --help)</translation>
    </message>
    <message>
        <source>kavio-cli gibt Maildateien (.eml, .msg) das Datum und den Absender der Mail in den Namen
und das Datum der Mail als Dateizeit. &quot;kavio-cli BEFEHL --help&quot; zeigt die Hilfe eines
Befehls; &quot;kavio-cli --version&quot; die Version.

</source>
        <translation>kavio-cli puts the date and the sender of the mail into the names of mail files (.eml, .msg)
and sets their file time to the date of the mail. &quot;kavio-cli COMMAND --help&quot; shows the help
of a command; &quot;kavio-cli --version&quot; the version.

</translation>
    </message>
    <message>
        <source>kein Befehl angegeben</source>
        <translation>no command given</translation>
    </message>
    <message>
        <source>unbekannte Option: </source>
        <translation>unknown option: </translation>
    </message>
    <message>
        <source>unbekannter Befehl: </source>
        <translation>unknown command: </translation>
    </message>
</context>
<context>
    <name>CliOptions</name>
    <message>
        <source>unbekannte Option: </source>
        <translation>unknown option: </translation>
    </message>
    <message>
        <source>Option --%1 braucht einen Wert</source>
        <translation>option --%1 needs a value</translation>
    </message>
    <message>
        <source>Option --%1 nimmt keinen Wert</source>
        <translation>option --%1 takes no value</translation>
    </message>
</context>
<context>
    <name>CliSupport</name>
    <message>
        <source>
Namensschema: fester Text und Platzhalter; die Endung bleibt immer erhalten.
  {datum}              Datum der Mail als yyyyMMdd (Ortszeit)
  {datum:FORMAT}       FORMAT aus yyyy yy MM dd HH mm ss und - _ . Leerzeichen
  {datum-utc}, {datum-utc:FORMAT}  dasselbe in UTC
  {absender}           Anzeigename, sonst Adresse des Absenders (&quot;@&quot; und &quot;.&quot; ersetzt)
  {adresse}            Adresse des Absenders
  {empfaenger}         Anzeigename, sonst Adresse des ersten Empfängers
  {betreff}            Betreff ohne Re:, AW:, Fwd:, WG:, Fw: und [n] am Anfang
  {name}               alter Name ohne Endung und ohne früher vorangestellte Teile
Zu lange Namen werden gekürzt (erst Betreff, dann Absender und Empfänger, dann der alte
Name, mit &quot;…&quot;). Ein leeres Feld hinterlässt keine doppelten Trennzeichen. Ein
unbekannter Platzhalter ist ein falscher Aufruf (Exit-Status 2).
</source>
        <translation>
Name template: fixed text and placeholders; the extension is always kept.
  {datum}              date of the mail as yyyyMMdd (local time)
  {datum:FORMAT}       FORMAT made of yyyy yy MM dd HH mm ss and - _ . space
  {datum-utc}, {datum-utc:FORMAT}  the same in UTC
  {absender}           display name, else address of the sender (&quot;@&quot; and &quot;.&quot; replaced)
  {adresse}            address of the sender
  {empfaenger}         display name, else address of the first recipient
  {betreff}            subject without Re:, AW:, Fwd:, WG:, Fw: and [n] at the start
  {name}               old name without extension and without parts put in front before
Names that are too long are shortened (first the subject, then sender and recipient, then the
old name, with &quot;…&quot;). An empty field leaves no doubled separators. An unknown
placeholder is a wrong usage (exit status 2).
</translation>
    </message>
    <message>
        <source>Ordner nicht gefunden: </source>
        <translation>folder not found: </translation>
    </message>
    <message>
        <source>--name schließt --date und --sender aus</source>
        <translation>--name cannot be combined with --date or --sender</translation>
    </message>
    <message>
        <source>unbekannte Art: </source>
        <translation>unknown kind: </translation>
    </message>
    <message>
        <source>unbekanntes Format: </source>
        <translation>unknown format: </translation>
    </message>
    <message>
        <source>genau ein ORDNER erwartet</source>
        <translation>exactly one FOLDER expected</translation>
    </message>
    <message>
        <source>Warnung</source>
        <translation>Warning</translation>
    </message>
    <message>
        <source>Fehler</source>
        <translation>Error</translation>
    </message>
    <message>
        <source>Information</source>
        <translation>Information</translation>
    </message>
</context>
<context>
    <name>CommandLine</name>
    <message>
        <source>Aufruf: kavio [--help] [--version] [--] [ORDNER]

Öffnet das Fenster, das exportierte Mails (*.eml, *.msg) nach Datum und Absender benennt und
ihre Dateizeit auf das Datum der Mail setzt; mit ORDNER gleich bei diesem Ordner (eine Datei
steht für ihren Ordner). Läuft Kavio schon, kommt sein Fenster nach vorn und zeigt ORDNER.

  -h, --help      diese Hilfe
  -v, --version   die Version
  --              Ende der Optionen (für einen ORDNER, der mit &quot;-&quot; beginnt)

Exit-Status: 0 beendet, 2 falscher Aufruf.
</source>
        <translation>Usage: kavio [--help] [--version] [--] [FOLDER]

Opens the window that names exported mails (*.eml, *.msg) by date and sender and sets
their file time to the date of the mail; with FOLDER right at that folder (a file stands
for its folder). If Kavio is running already, its window comes to the front and shows FOLDER.

  -h, --help      this help
  -v, --version   the version
  --              end of options (for a FOLDER that begins with &quot;-&quot;)

Exit status: 0 finished, 2 wrong usage.
</translation>
    </message>
    <message>
        <source>unbekannte Option: </source>
        <translation>unknown option: </translation>
    </message>
    <message>
        <source>nur ein ORDNER, nicht %1</source>
        <translation>only one FOLDER, not %1</translation>
    </message>
</context>
<context>
    <name>CompoundError</name>
    <message>
        <source>keine Verbunddatei (der Dateikopf fehlt)</source>
        <translation>not a compound file (the file header is missing)</translation>
    </message>
    <message>
        <source>Dateikopf der Verbunddatei ungültig</source>
        <translation>invalid compound file header</translation>
    </message>
    <message>
        <source>Sektortabelle der Verbunddatei beschädigt</source>
        <translation>compound file sector table damaged</translation>
    </message>
    <message>
        <source>Verzeichnis der Verbunddatei beschädigt</source>
        <translation>compound file directory damaged</translation>
    </message>
    <message>
        <source>Verzeichnis der Verbunddatei verweist auf Sektor %1 zurück</source>
        <translation>compound file directory loops back to sector %1</translation>
    </message>
    <message>
        <source>Verzeichnis der Verbunddatei zu groß oder zu tief verschachtelt</source>
        <translation>compound file directory too large or nested too deeply</translation>
    </message>
    <message>
        <source>Datenstrom %1 der Verbunddatei beschädigt</source>
        <translation>compound file stream %1 damaged</translation>
    </message>
    <message>
        <source>Lesefehler: Datei kürzer als angegeben</source>
        <translation>read error: file shorter than stated</translation>
    </message>
    <message>
        <source>Verbunddatei kann nicht geschrieben werden</source>
        <translation>compound file cannot be written</translation>
    </message>
    <message>
        <source>Verbunddatei beschädigt</source>
        <translation>compound file damaged</translation>
    </message>
    <message>
        <source>Lesefehler: </source>
        <translation>read error: </translation>
    </message>
</context>
<context>
    <name>ErrnoText</name>
    <message>
        <source>keine Berechtigung</source>
        <translation>permission denied</translation>
    </message>
    <message>
        <source>kein Platz auf dem Datenträger</source>
        <translation>no space left on the drive</translation>
    </message>
    <message>
        <source>Speicherkontingent erschöpft</source>
        <translation>disk quota exceeded</translation>
    </message>
    <message>
        <source>schreibgeschütztes Dateisystem</source>
        <translation>read-only file system</translation>
    </message>
    <message>
        <source>Datei nicht gefunden</source>
        <translation>file not found</translation>
    </message>
    <message>
        <source>kein Ordner</source>
        <translation>not a folder</translation>
    </message>
    <message>
        <source>ist ein Ordner</source>
        <translation>is a folder</translation>
    </message>
    <message>
        <source>Name schon vergeben</source>
        <translation>name already taken</translation>
    </message>
    <message>
        <source>Ordner nicht leer</source>
        <translation>folder not empty</translation>
    </message>
    <message>
        <source>Name zu lang</source>
        <translation>name too long</translation>
    </message>
    <message>
        <source>ungültiger Wert oder keine einfache Datei</source>
        <translation>invalid value or not a regular file</translation>
    </message>
    <message>
        <source>anderer Datenträger</source>
        <translation>another drive</translation>
    </message>
    <message>
        <source>Ein-/Ausgabefehler des Datenträgers</source>
        <translation>input/output error on the drive</translation>
    </message>
    <message>
        <source>symbolische Verknüpfung</source>
        <translation>symbolic link</translation>
    </message>
    <message>
        <source>Datei wird benutzt</source>
        <translation>file in use</translation>
    </message>
    <message>
        <source>von einem anderen Programm gesperrt</source>
        <translation>locked by another program</translation>
    </message>
    <message>
        <source>vom Dateisystem nicht unterstützt</source>
        <translation>not supported by the file system</translation>
    </message>
    <message>
        <source>vom System nicht unterstützt</source>
        <translation>not supported by the system</translation>
    </message>
    <message>
        <source>zu viele offene Dateien</source>
        <translation>too many open files</translation>
    </message>
    <message>
        <source>zu viele offene Dateien im System</source>
        <translation>too many open files in the system</translation>
    </message>
    <message>
        <source>kein Speicher frei</source>
        <translation>out of memory</translation>
    </message>
    <message>
        <source>Datei zu groß</source>
        <translation>file too large</translation>
    </message>
    <message>
        <source>Wert außerhalb des Bereichs des Dateisystems</source>
        <translation>value out of the file system&apos;s range</translation>
    </message>
    <message>
        <source>Netzwerkdatei nicht mehr gültig</source>
        <translation>network file no longer valid</translation>
    </message>
    <message>
        <source>Gerät nicht vorhanden</source>
        <translation>no such device</translation>
    </message>
    <message>
        <source>ungültiger Dateideskriptor</source>
        <translation>bad file descriptor</translation>
    </message>
    <message>
        <source>zu viele Verknüpfungen</source>
        <translation>too many links</translation>
    </message>
    <message>
        <source>Zeitüberschreitung</source>
        <translation>timed out</translation>
    </message>
    <message>
        <source>Systemfehler %1 (%2)</source>
        <translation>system error %1 (%2)</translation>
    </message>
</context>
<context>
    <name>FolderListing</name>
    <message>
        <source>Symbolische Verknüpfung auf einen Ordner; ihr wird nicht gefolgt.</source>
        <translation>Symbolic link to a folder; it is not followed.</translation>
    </message>
    <message>
        <source>Anderes Dateisystem (Einhängepunkt); der Ordner wird nicht durchsucht.</source>
        <translation>Another file system (mount point); the folder is not searched.</translation>
    </message>
    <message>
        <source>Der Ordner kommt im Baum schon vor (Schleife); er wird nicht noch einmal durchsucht.</source>
        <translation>The folder occurs in the tree already (loop); it is not searched again.</translation>
    </message>
    <message>
        <source>Mehr als %1 Ordnerebenen tief; der Ordner wird nicht durchsucht.</source>
        <translation>More than %1 folder levels deep; the folder is not searched.</translation>
    </message>
    <message>
        <source>Der Ordner kann nicht gelesen werden: </source>
        <translation>The folder cannot be read: </translation>
    </message>
</context>
<context>
    <name>HandlerBoundary</name>
    <message>
        <source>Unbekannter Fehler</source>
        <translation>Unknown error</translation>
    </message>
</context>
<context>
    <name>JournalCatalogue</name>
    <message>
        <source>Der Ordner kann nicht geprüft werden:</source>
        <translation>The folder cannot be checked:</translation>
    </message>
    <message>
        <source>Kein Ordner:</source>
        <translation>Not a folder:</translation>
    </message>
    <message>
        <source>Der Ordner für die Journale ist unbekannt: weder XDG_STATE_HOME noch HOME ist gesetzt.</source>
        <translation>The folder for the journals is unknown: neither XDG_STATE_HOME nor HOME is set.</translation>
    </message>
    <message>
        <source>Der Ordner der Journale kann nicht gelesen werden:</source>
        <translation>The journal folder cannot be read:</translation>
    </message>
    <message>
        <source> Es wurde nichts geändert.</source>
        <translation> Nothing was changed.</translation>
    </message>
    <message>
        <source>Der Ordner der Journale kann nicht geprüft werden:</source>
        <translation>The journal folder cannot be checked:</translation>
    </message>
    <message>
        <source>In den Ordner der Journale &quot;</source>
        <translation>The journal folder &quot;</translation>
    </message>
    <message>
        <source>&quot; kann nicht geschrieben werden: </source>
        <translation>&quot; cannot be written to: </translation>
    </message>
    <message>
        <source>Im Ordner der Journale &quot;</source>
        <translation>The journal folder &quot;</translation>
    </message>
    <message>
        <source>&quot; ist kein Platz: das Journal braucht bis zu %1 KiB, frei sind %2 KiB.</source>
        <translation>&quot; is full: the journal needs up to %1 KiB, %2 KiB are free.</translation>
    </message>
    <message>
        <source>Das Journal &quot;</source>
        <translation>The journal &quot;</translation>
    </message>
    <message>
        <source>&quot; kann nicht fortgeschrieben werden: </source>
        <translation>&quot; cannot be continued: </translation>
    </message>
    <message>
        <source>. Es wurde nichts geändert.</source>
        <translation>. Nothing was changed.</translation>
    </message>
    <message>
        <source>&quot; wird gerade verwendet. Es wurde nichts geändert.</source>
        <translation>&quot; is in use. Nothing was changed.</translation>
    </message>
    <message>
        <source>&quot; ist kein Platz für die Vermerke der Rücknahme (%1 Bytes). Es wurde nichts geändert.</source>
        <translation>&quot; has no room for the undo records (%1 bytes). Nothing was changed.</translation>
    </message>
    <message>
        <source>Das Journal kann nicht fortgeschrieben werden:</source>
        <translation>The journal cannot be continued:</translation>
    </message>
    <message>
        <source>Das Journal kann nicht gesichert werden:</source>
        <translation>The journal cannot be saved:</translation>
    </message>
</context>
<context>
    <name>JournalFormat</name>
    <message>
        <source>kein Platz</source>
        <translation>no space</translation>
    </message>
    <message>
        <source>keine Schreibrechte</source>
        <translation>no write permission</translation>
    </message>
    <message>
        <source>keine Schreibrechte (der Datenträger ist schreibgeschützt)</source>
        <translation>no write permission (the drive is read-only)</translation>
    </message>
    <message>
        <source>Der Ordner der Journale kann nicht gesichert werden:</source>
        <translation>The journal folder cannot be saved:</translation>
    </message>
</context>
<context>
    <name>JournalReader</name>
    <message>
        <source>Das Journal &quot;</source>
        <translation>The journal &quot;</translation>
    </message>
    <message>
        <source>&quot; wird nicht verwendet: </source>
        <translation>&quot; is not used: </translation>
    </message>
    <message>
        <source>keine Journaldatei.</source>
        <translation>not a journal file.</translation>
    </message>
    <message>
        <source>sein Kopf ist beschädigt.</source>
        <translation>its header is damaged.</translation>
    </message>
    <message>
        <source>Im Journal &quot;</source>
        <translation>In the journal &quot;</translation>
    </message>
    <message>
        <source>&quot; ist </source>
        <translation>&quot;, </translation>
    </message>
    <message>
        <source> beschädigt und wird übergangen.</source>
        <translation> is damaged and is passed over.</translation>
    </message>
    <message>
        <source>: ein zweiter Kopf.</source>
        <translation>: a second header.</translation>
    </message>
    <message>
        <source>Format %1 ist unbekannt (dieses Programm kennt bis %2).</source>
        <translation>format %1 is unknown (this program knows up to %2).</translation>
    </message>
    <message>
        <source>: Werte außerhalb des Bereichs.</source>
        <translation>: values out of range.</translation>
    </message>
    <message>
        <source>der Kopf fehlt.</source>
        <translation>the header is missing.</translation>
    </message>
    <message>
        <source> folgt auf das Ende des Laufs.</source>
        <translation> follows the end of the run.</translation>
    </message>
    <message>
        <source>: Schritt %1 ist doppelt.</source>
        <translation>: step %1 appears twice.</translation>
    </message>
    <message>
        <source>: unbekannte Art %1.</source>
        <translation>: unknown kind %1.</translation>
    </message>
    <message>
        <source>: zu kurz.</source>
        <translation>: too short.</translation>
    </message>
    <message>
        <source>: zu lang.</source>
        <translation>: too long.</translation>
    </message>
    <message>
        <source>Das Journal kann nicht gelesen werden:</source>
        <translation>The journal cannot be read:</translation>
    </message>
    <message>
        <source>Das Journal ist keine Datei:</source>
        <translation>The journal is not a file:</translation>
    </message>
    <message>
        <source>Eintrag %1</source>
        <translation>record %1</translation>
    </message>
</context>
<context>
    <name>JournalWriter</name>
    <message>
        <source>Der Ordner für die Journale kann nicht angelegt werden:</source>
        <translation>The folder for the journals cannot be created:</translation>
    </message>
    <message>
        <source>Der Ordner der Journale kann nicht geprüft werden:</source>
        <translation>The journal folder cannot be checked:</translation>
    </message>
    <message>
        <source>Das Journal darf nicht im Mailordner liegen: &quot;</source>
        <translation>The journal must not be in the mail folder: &quot;</translation>
    </message>
    <message>
        <source>Das Journal kann nicht angelegt werden:</source>
        <translation>The journal cannot be created:</translation>
    </message>
    <message>
        <source>Das Journal kann nicht gesperrt werden:</source>
        <translation>The journal cannot be locked:</translation>
    </message>
    <message>
        <source>Das Journal kann nicht geschrieben werden:</source>
        <translation>The journal cannot be written:</translation>
    </message>
    <message>
        <source>Das Journal kann nicht gesichert werden:</source>
        <translation>The journal cannot be saved:</translation>
    </message>
    <message>
        <source>Das Journal &quot;</source>
        <translation>The journal &quot;</translation>
    </message>
    <message>
        <source>&quot; kann nicht weitergeschrieben werden: </source>
        <translation>&quot; cannot be written further: </translation>
    </message>
    <message>
        <source> im Ordner der Journale &quot;</source>
        <translation> in the journal folder &quot;</translation>
    </message>
    <message>
        <source>Das Journal kann nicht abgebildet werden:</source>
        <translation>The journal cannot be mapped:</translation>
    </message>
    <message>
        <source>Ein Journaleintrag ohne begonnenen Lauf.</source>
        <translation>A journal record without a started run.</translation>
    </message>
    <message>
        <source>Ein Journaleintrag mit ungültigen Werten für &quot;</source>
        <translation>A journal record with invalid values for &quot;</translation>
    </message>
</context>
<context>
    <name>Language</name>
    <message>
        <source>de_DE</source>
        <translation>en_US</translation>
    </message>
</context>
<context>
    <name>LocalZoneNote</name>
    <message>
        <source>Zeitzone %1 nicht gefunden, es wird UTC verwendet</source>
        <translation>time zone %1 not found, using UTC</translation>
    </message>
</context>
<context>
    <name>MailError</name>
    <message>
        <source>nicht zu öffnen: </source>
        <translation>cannot be opened: </translation>
    </message>
    <message>
        <source>nicht lesbar: </source>
        <translation>not readable: </translation>
    </message>
    <message>
        <source>nicht lesbar: Kopfbereich größer als %1 MiB</source>
        <translation>not readable: header block larger than %1 MiB</translation>
    </message>
    <message>
        <source>nicht lesbar: die Datei ist leer</source>
        <translation>not readable: the file is empty</translation>
    </message>
    <message>
        <source>keine Verbindung zu Outlook</source>
        <translation>no connection to Outlook</translation>
    </message>
    <message>
        <source>Outlook macht aus der Datei kein Element</source>
        <translation>Outlook makes no item of the file</translation>
    </message>
    <message>
        <source>Empfangszeit von Outlook nicht lesbar</source>
        <translation>received time from Outlook not readable</translation>
    </message>
</context>
<context>
    <name>MessageDialogs</name>
    <message>
        <source>Warnung</source>
        <translation>Warning</translation>
    </message>
    <message>
        <source>Fehler</source>
        <translation>Error</translation>
    </message>
    <message>
        <source>Bestätigen</source>
        <translation>Confirm</translation>
    </message>
    <message>
        <source>&amp;Ja</source>
        <translation>&amp;Yes</translation>
    </message>
    <message>
        <source>&amp;Nein</source>
        <translation>&amp;No</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Informationen</source>
        <translation>Information</translation>
    </message>
</context>
<context>
    <name>MsgError</name>
    <message>
        <source>Eigenschaften der Nachricht beschädigt</source>
        <translation>message properties damaged</translation>
    </message>
</context>
<context>
    <name>NameRule</name>
    <message>
        <source>Der neue Name wäre leer.</source>
        <translation>The new name would be empty.</translation>
    </message>
    <message>
        <source>Der neue Name wäre &quot;.&quot; oder &quot;..&quot;.</source>
        <translation>The new name would be &quot;.&quot; or &quot;..&quot;.</translation>
    </message>
    <message>
        <source>Der neue Name beginnt mit einem Punkt; die Datei wäre versteckt.</source>
        <translation>The new name begins with a dot; the file would be hidden.</translation>
    </message>
    <message>
        <source>Der neue Name enthält einen Schrägstrich &quot;/&quot;.</source>
        <translation>The new name contains a slash &quot;/&quot;.</translation>
    </message>
    <message>
        <source>Der neue Name enthält Steuerzeichen.</source>
        <translation>The new name contains control characters.</translation>
    </message>
    <message>
        <source>Der neue Name enthält Zeichen, die die Schreibrichtung umkehren.</source>
        <translation>The new name contains characters that reverse the writing direction.</translation>
    </message>
    <message>
        <source>Der neue Name ist länger als die erlaubten %1 Bytes.</source>
        <translation>The new name is longer than the allowed %1 bytes.</translation>
    </message>
    <message>
        <source>Der neue Name enthält ein Zeichen, das dieses Dateisystem nicht erlaubt (&lt; &gt; : &quot; \ | ? *).</source>
        <translation>The new name contains a character that this file system does not allow (&lt; &gt; : &quot; \ | ? *).</translation>
    </message>
    <message>
        <source>Der neue Name endet mit einem Punkt oder Leerzeichen; das erlaubt dieses Dateisystem nicht.</source>
        <translation>The new name ends with a dot or a space, which this file system does not allow.</translation>
    </message>
    <message>
        <source>Der neue Name ist ein Gerätename (CON, PRN, AUX, NUL, COM1–9, LPT1–9), den dieses Dateisystem nicht erlaubt.</source>
        <translation>The new name is a device name (CON, PRN, AUX, NUL, COM1–9, LPT1–9), which this file system does not allow.</translation>
    </message>
    <message>
        <source>Der neue Name ist länger als die erlaubten %1 Zeichen.</source>
        <translation>The new name is longer than the allowed %1 characters.</translation>
    </message>
</context>
<context>
    <name>NameTemplate</name>
    <message>
        <source>Das Namensschema ist leer.</source>
        <translation>The name template is empty.</translation>
    </message>
    <message>
        <source>Schließende Klammer &quot;}&quot; ohne öffnende an Stelle %1.</source>
        <translation>Closing brace &quot;}&quot; without an opening one at position %1.</translation>
    </message>
    <message>
        <source>Ein Schrägstrich &quot;/&quot; ist im Namensschema nicht erlaubt.</source>
        <translation>A slash &quot;/&quot; is not allowed in the name template.</translation>
    </message>
    <message>
        <source>Das Namensschema enthält Steuerzeichen.</source>
        <translation>The name template contains control characters.</translation>
    </message>
    <message>
        <source>Öffnende Klammer &quot;{&quot; ohne schließende an Stelle %1.</source>
        <translation>Opening brace &quot;{&quot; without a closing one at position %1.</translation>
    </message>
    <message>
        <source>Das Datumsformat in {%1} ist leer.</source>
        <translation>The date format in {%1} is empty.</translation>
    </message>
    <message>
        <source>Unbekanntes Zeichen &quot;%1&quot; im Datumsformat von {%2}; erlaubt sind yyyy, yy, MM, dd, HH, mm, ss und - _ . sowie Leerzeichen.</source>
        <translation>Unknown character &quot;%1&quot; in the date format of {%2}; allowed are yyyy, yy, MM, dd, HH, mm, ss and - _ . and spaces.</translation>
    </message>
    <message>
        <source>Der Platzhalter {%1} kennt kein Format.</source>
        <translation>The placeholder {%1} takes no format.</translation>
    </message>
    <message>
        <source>Der Platzhalter {name} darf nur einmal vorkommen.</source>
        <translation>The placeholder {name} may appear only once.</translation>
    </message>
    <message>
        <source>Unbekannter Platzhalter {%1}.</source>
        <translation>Unknown placeholder {%1}.</translation>
    </message>
    <message>
        <source>Der Betreff konnte nicht gelesen werden und fehlt im Namen.</source>
        <translation>The subject could not be read and is missing from the name.</translation>
    </message>
    <message>
        <source>Der Empfänger konnte nicht gelesen werden und fehlt im Namen.</source>
        <translation>The recipient could not be read and is missing from the name.</translation>
    </message>
</context>
<context>
    <name>PreviewCommand</name>
    <message>
        <source>Vorschau: 1 Datei gelesen</source>
        <translation>Preview: 1 file read</translation>
    </message>
    <message>
        <source>Vorschau: %1 Dateien gelesen</source>
        <translation>Preview: %1 files read</translation>
    </message>
    <message>
        <source>Aufruf: kavio-cli preview [-d] [-s] [-k eml|msg|outlook] [-r] [-f tsv|json] [--name SCHEMA]
                        [--windows-names] [--] ORDNER

Zeigt für jede Maildatei des Ordners den jetzigen und den neuen Namen und die jetzige und
die neue Dateizeit; ändert nichts.

  -d, --date               Jahr, Monat und Tag dem Dateinamen voranstellen
  -s, --sender             den Absender dem Dateinamen voranstellen
  -r, --recursive          Unterordner einbeziehen: alle Ordner unter ORDNER (ohne versteckte,
                           ohne symbolische Verknüpfungen, nur dasselbe Dateisystem, bis
                           64 Ebenen tief); jede Datei bleibt in ihrem Ordner
      --name SCHEMA        eigenes Namensschema statt -d und -s, z. B.
                           &apos;{datum:yyyy-MM-dd_HHmm}_{betreff}_{name}&apos; (siehe unten)
      --previous-name SCHEMA  ein früher benutztes Namensschema: Namen, die es gebildet
                           hat, werden auf ihren alten Namen zurückgeführt (mehrfach möglich)
  -k, --kind eml|msg|outlook  Art der Maildateien (Vorgabe: eml): eml Internet-Mails,
                           msg Outlook-Dateien direkt gelesen, outlook über Outlook
  -f, --format tsv|json    Tabelle mit Kopfzeile (Vorgabe) oder JSON-Zeilen
      --windows-names      Namen auch für Windows-Datenträger tauglich machen: die Regeln
                           von FAT, exFAT, NTFS und SMB auf jedem Dateisystem anwenden
  -h, --help               diese Hilfe
  --                       Ende der Optionen (für einen ORDNER, der mit &quot;-&quot; beginnt)

Spalten: old_name, old_time, new_name, new_time, state (ok, unreadable, vanished, refused),
reason (warum die Datei nicht lesbar ist oder apply den neuen Namen ablehnt, auf Deutsch),
code (derselbe Grund als gleichbleibender englischer Schlüssel für Skripte, etwa
&quot;cfb-directory-loop&quot;, &quot;header-too-large&quot;, &quot;open-failed:EACCES&quot;, &quot;leading-dot&quot;).
Mit -r dazu als letzte Spalte folder: der Ordner der Datei unter ORDNER (leer für ORDNER
selbst); ein Ordner, der nicht durchsucht wird, ist eine Zeile mit state skipped, leerem
Namen und dem Grund (code folder-symlink, folder-other-filesystem, folder-loop,
folder-too-deep, folder-unreadable:EACCES).
Namen: \\ \t \n \r, \xNN für ein Byte
(Steuerzeichen oder kein UTF-8), \uNNNN für C1- und Bidi-Steuerzeichen. JSON: dazu
old_name_base64 und new_name_base64 mit den Bytes der Namen (mit -r auch folder und
folder_base64).
Exit-Status: 0 alle Dateien gelesen, 1 einige nicht lesbar oder ihr neuer Name abgelehnt
oder ein Ordner ausgelassen,
2 falscher Aufruf oder Ordner nicht vorhanden.
</source>
        <translation>Usage: kavio-cli preview [-d] [-s] [-k eml|msg|outlook] [-r] [-f tsv|json] [--name TEMPLATE]
                        [--windows-names] [--] FOLDER

Shows for every mail file in the folder the current and the new name and the current and
the new file time; changes nothing.

  -d, --date               put year, month and day in front of the file name
  -s, --sender             put the sender in front of the file name
  -r, --recursive          include subfolders: every folder below FOLDER (no hidden ones,
                           no symbolic links, only the same file system, up to
                           64 levels deep); each file stays in its folder
      --name TEMPLATE      own name template instead of -d and -s, e.g.
                           &apos;{datum:yyyy-MM-dd_HHmm}_{betreff}_{name}&apos; (see below)
      --previous-name TEMPLATE  a name template used before: names it made are
                           taken back to their old names (may be given more than once)
  -k, --kind eml|msg|outlook  kind of mail files (default: eml): eml Internet mails,
                           msg Outlook files read directly, outlook through Outlook
  -f, --format tsv|json    table with a header line (default) or JSON lines
      --windows-names      make names fit for Windows drives as well: apply the rules
                           of FAT, exFAT, NTFS and SMB on every file system
  -h, --help               this help
  --                       end of options (for a FOLDER that begins with &quot;-&quot;)

Columns: old_name, old_time, new_name, new_time, state (ok, unreadable, vanished, refused),
reason (why the file is unreadable or apply refuses the new name, in the language of the
messages), code (the same reason as a stable English key for scripts, such as
&quot;cfb-directory-loop&quot;, &quot;header-too-large&quot;, &quot;open-failed:EACCES&quot;, &quot;leading-dot&quot;).
With -r also, as the last column, folder: the file&apos;s folder below FOLDER (empty for FOLDER
itself); a folder that is not searched is a line with state skipped, an empty
name and the reason (code folder-symlink, folder-other-filesystem, folder-loop,
folder-too-deep, folder-unreadable:EACCES).
Names: \\ \t \n \r, \xNN for a byte
(control character or not UTF-8), \uNNNN for C1 and bidi control characters. JSON: also
old_name_base64 and new_name_base64 with the bytes of the names (with -r also folder and
folder_base64).
Exit status: 0 all files read, 1 some unreadable or their new name refused
or a folder left out,
2 wrong usage or folder not found.
</translation>
    </message>
    <message>
        <source>Aufruf: kavio-cli preview [-d] [-s] [-k eml|msg|outlook] [-r] [-f tsv|json] [--name SCHEMA] [--windows-names] [--] ORDNER (mehr mit --help)</source>
        <translation>Usage: kavio-cli preview [-d] [-s] [-k eml|msg|outlook] [-r] [-f tsv|json] [--name TEMPLATE] [--windows-names] [--] FOLDER (more with --help)</translation>
    </message>
</context>
<context>
    <name>PreviewScan</name>
    <message>
        <source>Outlook wurde nicht gefunden. <byte value="xd"/>
Die Dateien können mit dieser Option ohne Outlook nicht gelesen werden.<byte value="xd"/>
Die Bearbeitung wird abgebrochen.</source>
        <translation>Outlook was not found. <byte value="xd"/>
With this option the files cannot be read without Outlook.<byte value="xd"/>
Processing is cancelled.</translation>
    </message>
    <message>
        <source>Die Daten der Datei </source>
        <translation>The data of the file </translation>
    </message>
    <message>
        <source> konnten nicht richtig gelesen werden.</source>
        <translation> could not be read correctly.</translation>
    </message>
    <message>
        <source>… und %1 weitere</source>
        <translation>… and %1 more</translation>
    </message>
</context>
<context>
    <name>ProgramInfo</name>
    <message>
        <source>Manipulation von Dateidatum und Dateiname von exportierten Emails</source>
        <translation>Dates and names for exported e-mail files</translation>
    </message>
    <message>
        <source>Kontakt: </source>
        <translation>Contact: </translation>
    </message>
</context>
<context>
    <name>SourceFolder</name>
    <message>
        <source>Das Verzeichnis &quot;%1&quot; kann nicht gelesen werden.</source>
        <translation>The folder &quot;%1&quot; cannot be read.</translation>
    </message>
</context>
<context>
    <name>TAppIniFileStorage</name>
    <message>
        <source>Die Einstellungen konnten nicht in der Datei %1 gespeichert werden. Die Einstellungen dieser Sitzung gehen verloren.</source>
        <translation>The settings could not be saved in the file %1. The settings of this session are lost.</translation>
    </message>
    <message>
        <source> Kavio startet mit den Grundeinstellungen und schreibt die Datei beim Beenden nicht.</source>
        <translation> Kavio starts with the default settings and does not write the file on exit.</translation>
    </message>
    <message>
        <source>Die Einstellungsdatei %1 ist ein Verweis auf %2, das es nicht gibt.</source>
        <translation>The settings file %1 is a link to %2, which does not exist.</translation>
    </message>
    <message>
        <source>Die Einstellungsdatei %1 ist keine gewöhnliche Datei.</source>
        <translation>The settings file %1 is not a regular file.</translation>
    </message>
    <message>
        <source>Die Einstellungsdatei %1 ist größer als %2 KiB und wird nicht gelesen.</source>
        <translation>The settings file %1 is larger than %2 KiB and is not read.</translation>
    </message>
    <message>
        <source>Die Einstellungsdatei %1 kann nicht gelesen werden (%2).</source>
        <translation>The settings file %1 cannot be read (%2).</translation>
    </message>
</context>
<context>
    <name>TApplication</name>
    <message>
        <source>Im Programm ist ein Fehler aufgetreten:

</source>
        <translation>An error occurred in the program:

</translation>
    </message>
    <message>
        <source>

Soll das Programm weiterlaufen? Mit „Nein“ wird es beendet.</source>
        <translation>

Should the program keep running? “No” closes it.</translation>
    </message>
    <message>
        <source>Unbekannter Fehler</source>
        <translation>Unknown error</translation>
    </message>
</context>
<context>
    <name>TDialogReporter</name>
    <message>
        <source>Für die weiteren Dateien nicht mehr anzeigen</source>
        <translation>Do not show again for the remaining files</translation>
    </message>
    <message>
        <source>Eine weitere Meldung wurde nicht einzeln angezeigt:</source>
        <translation>One more message was not shown on its own:</translation>
    </message>
    <message>
        <source>%1 weitere Meldungen wurden nicht einzeln angezeigt:</source>
        <translation>%1 more messages were not shown on their own:</translation>
    </message>
</context>
<context>
    <name>TDirectoryEdit</name>
    <message>
        <source>Ordner auswählen</source>
        <translation>Choose folder</translation>
    </message>
    <message>
        <source>Ordner auswählen (Alt+Pfeil nach unten)</source>
        <translation>Choose folder (Alt+Down)</translation>
    </message>
    <message>
        <source>&amp;Zuletzt verwendete Ordner</source>
        <translation>&amp;Recent folders</translation>
    </message>
</context>
<context>
    <name>TFormInfo</name>
    <message>
        <source>Das Programm bearbeitet die Dateieigenschaften von exportierten  </source>
        <translation>The program edits the file properties of exported  </translation>
    </message>
    <message>
        <source>Emaildateien mit den Endungen &apos;.eml&apos; und &apos;.msg&apos;.  </source>
        <translation>e-mail files with the extensions &apos;.eml&apos; and &apos;.msg&apos;.  </translation>
    </message>
    <message>
        <source>Der Dateiinhalt wird dabei nicht verändert. </source>
        <translation>The file contents are not changed. </translation>
    </message>
    <message>
        <source>Kavio kann das Dateidatum und die Dateizeit auf den Zeitpunkt des  </source>
        <translation>Kavio can set the file date and time to the moment the  </translation>
    </message>
    <message>
        <source>Versands der  Email ändern und das Emaildatum kann dem Dateinamen  </source>
        <translation>e-mail was sent, and it can put the e-mail date in front of the file name  </translation>
    </message>
    <message>
        <source>mit Jahr, Monat und Tag im Format JJJJMMTT voranstellen.  </source>
        <translation>as year, month and day in the form YYYYMMDD.  </translation>
    </message>
    <message>
        <source>Zusätzlich kann der Absender zum Dateinamen hinzugefügt werden. Vor  </source>
        <translation>The sender can be added to the file name as well. Before  </translation>
    </message>
    <message>
        <source>der Änderung erscheint eine nochmalige Sicherheitsabfrage. </source>
        <translation>any change you are asked to confirm it. </translation>
    </message>
    <message>
        <source>Das Quellverzeichnis wird mit einem Klick auf das Ordnerzeichen  </source>
        <translation>Choose the source folder with a click on the folder icon,  </translation>
    </message>
    <message>
        <source>ausgewählt oder kann vom Explorer aus mit Drag und Drop in das Programm  </source>
        <translation>or drag and drop it from the file manager into the program  </translation>
    </message>
    <message>
        <source>gezogen werden. </source>
        <translation>window. </translation>
    </message>
    <message>
        <source>Mit einem Rechtsklick auf das Verzeichnis können die letzten  </source>
        <translation>A right-click on the folder field lets you pick  </translation>
    </message>
    <message>
        <source>verwendeten Emailquellen direkt eingetragen werden. </source>
        <translation>one of the recently used mail folders. </translation>
    </message>
    <message>
        <source>Vor jeder Änderung kann das Programm automatisch ein Backup anlegen,  </source>
        <translation>Before every change the program can make a backup automatically,  </translation>
    </message>
    <message>
        <source>Aktivieren Sie dazu die Option &quot;Backup erstellen&quot;. </source>
        <translation>To do so, turn on the option &quot;Create backup&quot;. </translation>
    </message>
    <message>
        <source>z.B. 20141219_171646_EmailBackup.zip </source>
        <translation>e.g. 20141219_171646_EmailBackup.zip </translation>
    </message>
</context>
<context>
    <name>TFormMainApply</name>
    <message>
        <source>Es konnte keine Datei geändert werden.</source>
        <translation>No file could be changed.</translation>
    </message>
    <message>
        <source>Es wurde keine Datei geändert: alle Dateien haben schon ihren Namen und ihre Zeit.</source>
        <translation>No file was changed: all files already have their name and time.</translation>
    </message>
</context>
<context>
    <name>TFormMainFolder</name>
    <message>
        <source>Mehr als %1 Ordner: Änderungen in weiteren Unterordnern werden nicht von selbst bemerkt. F5 liest alle Ordner neu ein.</source>
        <translation>More than %1 folders: changes in further subfolders are not noticed by themselves. F5 reads all folders again.</translation>
    </message>
</context>
<context>
    <name>TFormMainHandlers</name>
    <message>
        <source>Auf diesem System ist Outlook nicht als Automatisierungsserver verfügbar; diese Option kann daher nicht gewählt werden. Die Dateien im Microsoft-Format werden mit &quot;*.msg (direkt)&quot; eingelesen.</source>
        <translation>Outlook is not available as an automation server on this system, so this option cannot be chosen. Files in the Microsoft format are read with &quot;*.msg (direct)&quot;.</translation>
    </message>
</context>
<context>
    <name>TFormMainHints</name>
    <message>
        <source>Informationen zum Programm (F1)</source>
        <translation>About the program (F1)</translation>
    </message>
    <message>
        <source>Wählen Sie das Verzeichnis, in dem die exportierten Emails liegen. Es kann auch mit der Maus vom Explorer ein Verzeichnis oder eine Datei &quot;hineingezogen&quot; werden. Mit der rechten Maustaste können Sie bisher verwendete Verzeichnisse auswählen.</source>
        <translation>Choose the folder that holds the exported e-mails. You can also drag a folder or a file here from the file manager. With the right mouse button you can pick a folder used before.</translation>
    </message>
    <message>
        <source>Sie können dem Dateinamen das Datum in der Form JJJJMMTT_ voranstellen oder diese Markierung wieder entfernen.</source>
        <translation>You can put the date in the form YYYYMMDD_ in front of the file name, or remove that mark again.</translation>
    </message>
    <message>
        <source>Der Absendername wird vor dem Dateinamen eingefügt. Falls kein Absendername eingetragen ist, wird die Emailadresse verwendet.</source>
        <translation>The sender name is put in front of the file name. If there is no sender name, the e-mail address is used.</translation>
    </message>
    <message>
        <source>Die neuen Namen werden so gebildet, dass sie auch auf USB-Sticks (FAT, exFAT), NTFS-Laufwerken und Windows-Freigaben gültig sind: Zeichen wie : ? * &quot; &lt; &gt; | \ im Absender werden zu &quot;_&quot;. Auf solchen Datenträgern gilt das immer.</source>
        <translation>The new names are made valid on USB sticks (FAT, exFAT), NTFS drives and Windows shares as well: characters such as : ? * &quot; &lt; &gt; | \ in the sender become &quot;_&quot;. On such drives this always applies.</translation>
    </message>
    <message>
        <source>Es wird vor jeder Änderung ein Backup aller Emails in einer ZIP-Datei im aktuellen Verzeichnis erstellt.</source>
        <translation>Before every change, all e-mails are backed up to a ZIP file in the current folder.</translation>
    </message>
    <message>
        <source>Wählen Sie aus, ob Dateien mit der Endung *.eml oder *.msg bearbeitet werden.</source>
        <translation>Choose whether files with the extension *.eml or *.msg are processed.</translation>
    </message>
    <message>
        <source>Die Datei liegt im Standard-EML-Format vor und wird direkt eingelesen und interpretiert.</source>
        <translation>The file is in the standard EML format and is read directly.</translation>
    </message>
    <message>
        <source>Die Datei liegt im Microsoft-Format vor und wird direkt eingelesen und interpretiert (wenn sich Microsoft an die eigenen Vorgaben hält).</source>
        <translation>The file is in the Microsoft format and is read directly (as long as Microsoft follows its own specification).</translation>
    </message>
    <message>
        <source>Die Datei liegt im Microsoft-Format vor und wird über Outlook eingelesen und interpretiert (Sie können eine Aufforderung bekommen, dem Programm für 10 Minuten den Zugriff auf Outlook zu erlauben).</source>
        <translation>The file is in the Microsoft format and is read through Outlook (you may be asked to allow the program access to Outlook for 10 minutes).</translation>
    </message>
    <message>
        <source>Starten der Änderung. Das Dateidatum und evtl. der Dateiname werden geändert.</source>
        <translation>Starts the change. The file date and, if chosen, the file name are changed.</translation>
    </message>
    <message>
        <source>Liste mit den noch unveränderten Dateinamen.</source>
        <translation>List of the file names as they are now.</translation>
    </message>
    <message>
        <source>Liste mit den noch unveränderten Zeiten.</source>
        <translation>List of the file times as they are now.</translation>
    </message>
    <message>
        <source>Liste mit den evtl. veränderten Dateinamen.</source>
        <translation>List of the file names after the change.</translation>
    </message>
    <message>
        <source>Liste mit den neuen Zeiten.</source>
        <translation>List of the new times.</translation>
    </message>
    <message>
        <source>Die Mails aller Ordner unter dem gewählten Verzeichnis werden mit bearbeitet, jede in ihrem Ordner. Versteckte Ordner, Verknüpfungen und andere Datenträger werden nicht durchsucht. Es entstehen ein Backup und ein Rückgängig-Schritt für alle Ordner zusammen. F5 liest die Ordner neu ein.</source>
        <translation>The mails of all folders below the chosen folder are processed as well, each in its own folder. Hidden folders, links and other drives are not searched. There is one backup and one undo step for all folders together. F5 reads the folders again.</translation>
    </message>
</context>
<context>
    <name>TFormMainLayout</name>
    <message>
        <source>Quellverzeichnis</source>
        <translation>Source folder</translation>
    </message>
    <message>
        <source>Optionen</source>
        <translation>Options</translation>
    </message>
    <message>
        <source>Dateinamen ergänzen</source>
        <translation>Add to file names</translation>
    </message>
    <message>
        <source>&amp;Jahr, Monat und Tag dem Dateinamen voranstellen</source>
        <translation>Prefix file names with &amp;year, month and day</translation>
    </message>
    <message>
        <source>den &amp;Absender dem Dateinamen voranstellen</source>
        <translation>Prefix file names with the &amp;sender</translation>
    </message>
    <message>
        <source>&amp;Backup erstellen</source>
        <translation>Create &amp;backup</translation>
    </message>
    <message>
        <source>Namen auch für Windows-Datenträger tauglich machen</source>
        <translation>Make names fit for Windows drives</translation>
    </message>
    <message>
        <source>berücksichtigte Dateiendung</source>
        <translation>File extension</translation>
    </message>
    <message>
        <source>Änderungen durchführen</source>
        <translation>Apply changes</translation>
    </message>
    <message>
        <source>Original Dateinamen</source>
        <translation>Original file names</translation>
    </message>
    <message>
        <source>Original Dateizeiten</source>
        <translation>Original file times</translation>
    </message>
    <message>
        <source>Geänderte Dateinamen</source>
        <translation>Changed file names</translation>
    </message>
    <message>
        <source>Neue Dateizeiten</source>
        <translation>New file times</translation>
    </message>
    <message>
        <source>*.&amp;msg (direkt)</source>
        <translation>*.&amp;msg (direct)</translation>
    </message>
    <message>
        <source>&amp;Unterordner einbeziehen</source>
        <translation>Include s&amp;ubfolders</translation>
    </message>
    <message>
        <source>Neu einlesen (F5)</source>
        <translation>Read again (F5)</translation>
    </message>
    <message>
        <source>Liest alle Ordner des Baums neu ein.</source>
        <translation>Reads all folders of the tree again.</translation>
    </message>
</context>
<context>
    <name>TFormMainResult</name>
    <message>
        <source>1 Datei</source>
        <translation>1 file</translation>
    </message>
    <message>
        <source> Dateien</source>
        <translation> files</translation>
    </message>
    <message>
        <source>umbenannt</source>
        <translation>renamed</translation>
    </message>
    <message>
        <source>neu datiert</source>
        <translation>re-dated</translation>
    </message>
    <message>
        <source>übersprungen</source>
        <translation>skipped</translation>
    </message>
    <message>
        <source>kein Backup</source>
        <translation>no backup</translation>
    </message>
    <message>
        <source>Backup: </source>
        <translation>Backup: </translation>
    </message>
    <message>
        <source>zurückgesetzt</source>
        <translation>restored</translation>
    </message>
    <message>
        <source>Ordner ö&amp;ffnen</source>
        <translation>Open &amp;folder</translation>
    </message>
    <message>
        <source>Öffnet den Ordner mit den Mails und dem Backup im Dateimanager.</source>
        <translation>Opens the folder with the mails and the backup in the file manager.</translation>
    </message>
    <message>
        <source>Hinweis schließen</source>
        <translation>Close notice</translation>
    </message>
    <message>
        <source>„</source>
        <translation>“</translation>
    </message>
    <message>
        <source>“</source>
        <translation>”</translation>
    </message>
    <message>
        <source>Der Ordner lässt sich nicht lesen.</source>
        <translation>The folder cannot be read.</translation>
    </message>
    <message>
        <source>Der Ordner %1 existiert nicht.</source>
        <translation>The folder %1 does not exist.</translation>
    </message>
    <message>
        <source>%1 ist kein Ordner.</source>
        <translation>%1 is not a folder.</translation>
    </message>
    <message>
        <source>Keine %1-Dateien in diesem Ordner.</source>
        <translation>No %1 files in this folder.</translation>
    </message>
    <message>
        <source>Keine %1-Dateien in diesem Ordner — 1 %2-Datei gefunden.</source>
        <translation>No %1 files in this folder — 1 %2 file found.</translation>
    </message>
    <message>
        <source>Keine %1-Dateien in diesem Ordner — %3 %2-Dateien gefunden.</source>
        <translation>No %1 files in this folder — %3 %2 files found.</translation>
    </message>
    <message>
        <source>%1 anzeigen</source>
        <translation>Show %1</translation>
    </message>
</context>
<context>
    <name>TFormMainScan</name>
    <message>
        <source>1 Datei konnte nicht gelesen werden.</source>
        <translation>1 file could not be read.</translation>
    </message>
    <message>
        <source>%1 Dateien konnten nicht gelesen werden.</source>
        <translation>%1 files could not be read.</translation>
    </message>
    <message>
        <source>Lese %1 von %2 Dateien</source>
        <translation>Reading %1 of %2 files</translation>
    </message>
</context>
<context>
    <name>TFormMainUndo</name>
    <message>
        <source>Letzte Änderungen in diesem Ordner rückgängig machen…</source>
        <translation>Undo the last changes in this folder…</translation>
    </message>
</context>
<context>
    <name>TFormStorage</name>
    <message>
        <source>„%1“ ist keine gültige ganze Zahl (%2 in %3).</source>
        <translation>“%1” is not a valid whole number (%2 in %3).</translation>
    </message>
    <message>
        <source>nicht genug Arbeitsspeicher</source>
        <translation>not enough memory</translation>
    </message>
    <message>
        <source>„%1“: %2</source>
        <translation>“%1”: %2</translation>
    </message>
    <message>
        <source>Diese Einstellungen aus %1 wurden nicht übernommen:
%2</source>
        <translation>These settings from %1 were not taken over:
%2</translation>
    </message>
</context>
<context>
    <name>TFormViewMail</name>
    <message>
        <source>Es konnte keine Verbindung zu Outlook hergestellt werden-</source>
        <translation>No connection to Outlook could be made-</translation>
    </message>
</context>
<context>
    <name>TListPanes</name>
    <message>
        <source>Original Dateinamen und -zeiten</source>
        <translation>Original file names and times</translation>
    </message>
    <message>
        <source>geänderte Dateinamen und -zeiten</source>
        <translation>Changed file names and times</translation>
    </message>
    <message>
        <source>Die Daten der Datei konnten nicht gelesen werden; sie wird nicht umbenannt.</source>
        <translation>The data of the file could not be read; it will not be renamed.</translation>
    </message>
    <message>
        <source>Dieser Name wird nicht übernommen: </source>
        <translation>This name will not be used: </translation>
    </message>
    <message>
        <source>
Grund: </source>
        <translation>
Reason: </translation>
    </message>
</context>
<context>
    <name>TLumoInternetUpdate</name>
    <message>
        <source>Der Download wird abgebrochen.</source>
        <translation>The download is cancelled.</translation>
    </message>
    <message>
        <source>Der Updateserver hat auf %1 nicht rechtzeitig geantwortet. Abbruch.</source>
        <translation>The update server did not answer in time for %1. Cancelled.</translation>
    </message>
    <message>
        <source>Der Updateserver hat auf %1 mit einem Fehler geantwortet (Status %2). Abbruch.</source>
        <translation>The update server answered %1 with an error (status %2). Cancelled.</translation>
    </message>
    <message>
        <source>Die Datei %1 ist größer als erwartet. Abbruch.</source>
        <translation>The file %1 is larger than expected. Cancelled.</translation>
    </message>
    <message>
        <source>In das Verzeichnis %1 kann nicht geschrieben werden. Abbruch.</source>
        <translation>The folder %1 cannot be written to. Cancelled.</translation>
    </message>
    <message>
        <source>Es konnte keine Verbindung zum Updateserver hergestellt werden (%1). Abbruch.</source>
        <translation>Could not connect to the update server (%1). Cancelled.</translation>
    </message>
    <message>
        <source>Die Datei </source>
        <translation>The file </translation>
    </message>
    <message>
        <source> konnte nicht nach </source>
        <translation> could not be copied to </translation>
    </message>
    <message>
        <source> kopiert werden.</source>
        <translation>.</translation>
    </message>
    <message>
        <source> konnte nicht gelöscht werden.</source>
        <translation> could not be deleted.</translation>
    </message>
    <message>
        <source> konnte nicht in </source>
        <translation> could not be renamed to </translation>
    </message>
    <message>
        <source> umbenannt werden.</source>
        <translation>.</translation>
    </message>
    <message>
        <source>Die Versionsdatei %1 enthält keine Versionsnummer. Abbruch.</source>
        <translation>The version file %1 holds no version number. Cancelled.</translation>
    </message>
    <message>
        <source>Es ist keine aktuellere Programmversion verfügbar.</source>
        <translation>No newer version of the program is available.</translation>
    </message>
    <message>
        <source>Es ist die neuere Programmversion </source>
        <translation>The newer program version </translation>
    </message>
    <message>
        <source> verfügbar.<byte value="xd"/>
Möchten Sie diese Version herunterladen ?</source>
        <translation> is available.<byte value="xd"/>
Do you want to download it?</translation>
    </message>
    <message>
        <source>Es soll eine Datei aus den Internet geladen und im Programmverzeichnis abgelegt werden. <byte value="xd"/>
Sie sind nicht als Administrator eingeloggt.<byte value="xd"/>
Bitte wählen Sie ein Verzeichnis als Ziel aus auf dem Sie Schreibrechte haben.</source>
        <translation>A file is to be downloaded from the Internet and saved in the program folder. <byte value="xd"/>
You are not logged in as administrator.<byte value="xd"/>
Please choose a target folder that you can write to.</translation>
    </message>
    <message>
        <source>Das Zielverzeichnis %1 gibt es nicht. Abbruch.</source>
        <translation>The target folder %1 does not exist. Cancelled.</translation>
    </message>
    <message>
        <source>In das Zielverzeichnis %1 kann nicht geschrieben werden. Abbruch.</source>
        <translation>The target folder %1 cannot be written to. Cancelled.</translation>
    </message>
    <message>
        <source>Die von %1 geladene Datei ist kein vollständiges Zip-Archiv. Es wurde nichts ersetzt.</source>
        <translation>The file downloaded from %1 is not a complete zip archive. Nothing was replaced.</translation>
    </message>
    <message>
        <source>Die neue Datei wurde unter </source>
        <translation>The new file was saved as </translation>
    </message>
    <message>
        <source> gespeichert.</source>
        <translation>.</translation>
    </message>
    <message>
        <source>Die Datei %1 kann nicht gelesen werden: %2</source>
        <translation>The file %1 cannot be read: %2</translation>
    </message>
</context>
<context>
    <name>TNameTemplateBox</name>
    <message>
        <source>{datum} oder {datum:yyyy-MM-dd_HHmm} (yyyy yy MM dd HH mm ss, - _ . Leerzeichen), {datum-utc:…} in UTC, {absender}, {adresse}, {empfaenger}, {betreff}, {name} alter Name. Die Endung bleibt erhalten.</source>
        <translation>{datum} or {datum:yyyy-MM-dd_HHmm} (yyyy yy MM dd HH mm ss, - _ . space), {datum-utc:…} in UTC, {absender} sender, {adresse} address, {empfaenger} recipient, {betreff} subject, {name} old name. The extension is kept.</translation>
    </message>
    <message>
        <source>&amp;Eigenes Namensschema</source>
        <translation>Own name &amp;template</translation>
    </message>
    <message>
        <source>Platzhalter des Namensschemas</source>
        <translation>Placeholders of the name template</translation>
    </message>
    <message>
        <source>Fehler im Namensschema</source>
        <translation>Error in the name template</translation>
    </message>
    <message>
        <source>Vorschau der neuen Namen</source>
        <translation>Preview of the new names</translation>
    </message>
    <message>
        <source>Namensschema</source>
        <translation>Name template</translation>
    </message>
</context>
<context>
    <name>TSessionEnd</name>
    <message>
        <source>Das Ende der Sitzung kann nicht überwacht werden: </source>
        <translation>The end of the session cannot be watched: </translation>
    </message>
</context>
<context>
    <name>TUpdateTrigger</name>
    <message>
        <source>Soll überprüft werden ob ein Update vorliegt ?</source>
        <translation>Check whether an update is available?</translation>
    </message>
    <message>
        <source>Kavio wird über die Paketverwaltung aktualisiert.</source>
        <translation>Kavio is updated through the package manager.</translation>
    </message>
    <message>
        <source>Für diese Fassung von Kavio ist keine Update-Adresse eingerichtet.</source>
        <translation>No update address is configured for this build of Kavio.</translation>
    </message>
</context>
<context>
    <name>TWindowUpdateHost</name>
    <message>
        <source>Information</source>
        <translation>Information</translation>
    </message>
    <message>
        <source>Zielverzeichnis wählen</source>
        <translation>Choose target folder</translation>
    </message>
    <message>
        <source> von </source>
        <translation> of </translation>
    </message>
    <message>
        <source>%1 wird geladen: %2 empfangen.</source>
        <translation>Downloading %1: %2 received.</translation>
    </message>
    <message>
        <source>Abbrechen</source>
        <translation>Cancel</translation>
    </message>
</context>
<context>
    <name>UndoCommand</name>
    <message>
        <source>Aufruf: kavio-cli undo [--yes] ORDNER | kavio-cli undo --list ORDNER</source>
        <translation>Usage: kavio-cli undo [--yes] FOLDER | kavio-cli undo --list FOLDER</translation>
    </message>
    <message>
        <source>Fehler</source>
        <translation>Error</translation>
    </message>
    <message>
        <source>genau ein ORDNER erwartet</source>
        <translation>exactly one FOLDER expected</translation>
    </message>
    <message>
        <source>abgebrochen, nichts geändert</source>
        <translation>cancelled, nothing changed</translation>
    </message>
    <message>
        <source>
Aufruf: kavio-cli undo [--yes] ORDNER
       kavio-cli undo --list ORDNER

  undo              macht die letzten Änderungen von apply (oder des Fensters) in ORDNER
                    rückgängig: alte Namen und alte Dateizeiten auf die Nanosekunde;
                    noch einmal aufgerufen die Änderungen davor. Eine Datei, die seither
                    umbenannt, ersetzt oder verändert wurde oder deren alter Name vergeben
                    ist, wird übersprungen; keine Datei wird ersetzt.
                    Übersprungene Dateien bleiben vorgemerkt: der nächste Aufruf versucht sie
                    zuerst wieder. Wurde ORDNER umbenannt, verschoben oder neu eingebunden,
                    werden seine Änderungen an den Dateien erkannt, die er enthält.
  --list            zeigt die Änderungen, die rückgängig gemacht werden können, neueste zuerst,
                    mit der Zahl der noch offenen Dateien
  --yes             nicht fragen

Ausgabe je Datei, durch Tabulator getrennt: Ergebnis (restored, skipped), Name nach der
Änderung, alter Name, alte Zeit, Grund; am Ende eine Zeile &quot;summary&quot;. Änderungen von
apply -r werden in jedem Unterordner zurückgenommen; deren Dateien stehen mit ihrem Pfad
unter ORDNER da (&quot;a/b/name&quot;), eine Datei, deren Ordner seither entfernt oder umbenannt
wurde, wird übersprungen (folder missing). Die Journale liegen in
$XDG_STATE_HOME/kavio/journal (Vorgabe ~/.local/state/kavio/journal).
Exit-Status wie bei apply.
</source>
        <translation>
Usage: kavio-cli undo [--yes] FOLDER
       kavio-cli undo --list FOLDER

  undo              takes back the last changes of apply (or of the window) in FOLDER:
                    old names and old file times to the nanosecond; called again, the
                    changes before those. A file that was renamed, replaced or changed
                    since, or whose old name is taken, is skipped; no file is replaced.
                    Skipped files stay marked: the next call tries them first again.
                    If FOLDER was renamed, moved or mounted again, its changes are
                    recognised by the files it holds.
  --list            shows the changes that can be undone, newest first, with the number
                    of files still open
  --yes             do not ask

Output per file, separated by tabs: result (restored, skipped), name after the change,
old name, old time, reason; at the end a &quot;summary&quot; line. Changes of apply -r are taken
back in every subfolder; their files are shown with their path below FOLDER (&quot;a/b/name&quot;),
a file whose folder was removed or renamed since is skipped (folder missing). The journals
are kept in $XDG_STATE_HOME/kavio/journal (default ~/.local/state/kavio/journal).
Exit status as with apply.
</translation>
    </message>
</context>
<context>
    <name>UndoRun</name>
    <message>
        <source>Die Änderungen werden rückgängig gemacht.</source>
        <translation>Undoing the changes.</translation>
    </message>
    <message>
        <source>Im Ordner </source>
        <translation>The folder </translation>
    </message>
    <message>
        <source> gibt es keine Änderungen, die rückgängig gemacht werden können.</source>
        <translation> has no changes that can be undone.</translation>
    </message>
    <message>
        <source>Die Änderungen im Ordner </source>
        <translation>The changes in the folder </translation>
    </message>
    <message>
        <source> wurden teilweise rückgängig gemacht. Übersprungene Dateien: %1; sie bleiben für den nächsten Versuch vorgemerkt.</source>
        <translation> were partly undone. Skipped files: %1; they stay marked for the next try.</translation>
    </message>
    <message>
        <source>Möchten Sie die Änderungen vom %1 an %2 Dateien im Ordner %3 jetzt rückgängig machen?</source>
        <translation>Do you want to undo the changes of %1 to %2 files in the folder %3 now?</translation>
    </message>
    <message>
        <source><byte value="xd"/>
Diese Änderungen wurden im Ordner </source>
        <translation><byte value="xd"/>
These changes were made in the folder </translation>
    </message>
    <message>
        <source> gemacht, der jetzt </source>
        <translation>, which is now called </translation>
    </message>
    <message>
        <source> heißt.</source>
        <translation>.</translation>
    </message>
    <message>
        <source><byte value="xd"/>
Der Datenträger dieses Ordners wurde seit den Änderungen neu eingebunden; die Dateien werden an Name, Größe und Zeit erkannt.</source>
        <translation><byte value="xd"/>
The drive of this folder was mounted again since the changes; the files are recognised by name, size and time.</translation>
    </message>
    <message>
        <source><byte value="xd"/>
Diese Änderungen wurden schon teilweise rückgängig gemacht; %1 Dateien sind übrig.</source>
        <translation><byte value="xd"/>
These changes were partly undone already; %1 files are left.</translation>
    </message>
    <message>
        <source><byte value="xd"/>
Das Journal dieser Änderungen endet unvollständig; rückgängig gemacht wird, was es vollständig enthält.</source>
        <translation><byte value="xd"/>
The journal of these changes ends incomplete; what it holds completely is undone.</translation>
    </message>
    <message>
        <source><byte value="xd"/>
Diese Änderungen wurden nicht zu Ende geführt.</source>
        <translation><byte value="xd"/>
These changes were not completed.</translation>
    </message>
    <message>
        <source>Die Änderungen werden rückgängig gemacht. %1 / %2</source>
        <translation>Undoing the changes. %1 / %2</translation>
    </message>
    <message>
        <source>Die Änderungen im Ordner %3, die am %1 begonnen haben, laufen noch (Prozess %2). Sie können erst danach rückgängig gemacht werden.</source>
        <translation>The changes in the folder %3 that started on %1 are still running (process %2). They can be undone only after that.</translation>
    </message>
    <message>
        <source>Die Datei </source>
        <translation>The file </translation>
    </message>
    <message>
        <source> wurde nicht gefunden und wird übersprungen.</source>
        <translation> was not found and is skipped.</translation>
    </message>
    <message>
        <source>Unter dem Namen </source>
        <translation>The name </translation>
    </message>
    <message>
        <source> liegt jetzt eine andere Datei; sie wird übersprungen.</source>
        <translation> now belongs to another file; it is skipped.</translation>
    </message>
    <message>
        <source> wurde seit der Änderung verändert und wird übersprungen.</source>
        <translation> was modified since the change and is skipped.</translation>
    </message>
    <message>
        <source> kann nicht in </source>
        <translation> cannot be renamed back to </translation>
    </message>
    <message>
        <source> zurückbenannt werden, weil dieser Name vergeben ist, und wird übersprungen.</source>
        <translation> because that name is taken, and is skipped.</translation>
    </message>
    <message>
        <source> konnte nicht in </source>
        <translation> could not be renamed back to </translation>
    </message>
    <message>
        <source> zurückbenannt werden und wird übersprungen.</source>
        <translation> and is skipped.</translation>
    </message>
    <message>
        <source>Das Datum der Datei </source>
        <translation>The date of the file </translation>
    </message>
    <message>
        <source> konnte nicht zurückgesetzt werden.</source>
        <translation> could not be restored.</translation>
    </message>
    <message>
        <source><byte value="xd"/>
Diese Änderungen im Ordner </source>
        <translation><byte value="xd"/>
These changes in the folder </translation>
    </message>
    <message>
        <source> werden nicht rückgängig gemacht; die übrigen schon.</source>
        <translation> are not undone; the others are.</translation>
    </message>
    <message>
        <source>Der Ordner </source>
        <translation>The folder </translation>
    </message>
    <message>
        <source> kann nicht geöffnet werden.</source>
        <translation> cannot be opened.</translation>
    </message>
    <message>
        <source> wurde soeben ersetzt.</source>
        <translation> was just replaced.</translation>
    </message>
    <message>
        <source>dd.MM.yyyy hh:mm:ss</source>
        <translation>yyyy-MM-dd hh:mm:ss</translation>
    </message>
    <message>
        <source>Der Ordner &quot;%1&quot; der Datei %2 wurde seit der Änderung entfernt oder umbenannt; die Datei wird übersprungen.</source>
        <translation>The folder &quot;%1&quot; of the file %2 was removed or renamed since the change; the file is skipped.</translation>
    </message>
</context>
</TS>
