// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The preview scan: for every mail file of a folder the current name and time beside the name
// and time the file will get. The scan only reads.

#include "extract/TFormViewMail.h"
#include "mime/MimeHeader.h"
#include "platform/Folder.h"
#include "rename/FolderListing.h"
#include "rename/JournalNames.h"
#include "rename/NameClaims.h"
#include "rename/NameRule.h"
#include "rename/NameTemplate.h"
#include "report/Reporter.h"

#include <sys/stat.h>
#include <QDateTime>
#include <QList>
#include <QLocale>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

namespace kavio::rename {

enum class TMailKind { Eml, MsgDirect, MsgOutlook };

// The mask of the name pane for a mail kind: "*.eml" or "*.msg".
QString MaskOfKind(TMailKind AKind);

struct TScanOptions {
  TMailKind Kind = TMailKind::Eml;
  bool UsePreStrg = false;   // "Jahr, Monat und Tag dem Dateinamen voranstellen"
  bool UseFromStrg = false;  // "den Absender dem Dateinamen voranstellen"
  // Read the files ahead on helper threads (not for Outlook), for scans of large folders that
  // nobody watches row by row. Without, each file is read when its row is due: a file that
  // changes during a scan is read as it is at its turn.
  bool ReadAhead = false;
  // A name template in place of the two options, templates used before, the length budget.
  TNameOptions Names = {};
  // "Namen auch für Windows-Datenträger tauglich machen": the Windows rules for names on every
  // file system (on FAT, exFAT, NTFS and SMB they hold anyway).
  bool WindowsNames = false;
  // "Unterordner einbeziehen": the folder and every folder below it (see ListMailTree); each file
  // stays in its own folder.
  bool Recursive = false;
  TTreeOptions Tree = {};
};

enum class TRowState {
  Read,        // the mail was read
  Unreadable,  // the reader failed: the name stays, the new time is empty
  Vanished,    // the file was gone when its turn came: all cells but the name are empty
  Skipped,     // a folder of the tree that is not entered (Folder, Reason); no file, no name
};

// One row of the four panes, and what the apply run needs of it.
struct TPreviewRow {
  // The file's folder below the chosen one ("a/b"; empty for the chosen folder itself), or the
  // folder of a Skipped row.
  QByteArray Folder;
  QByteArray OldNameBytes;  // the file's name as it is on disk
  QByteArray NewNameBytes;  // the new name's bytes
  QString OldName;          // name pane (OldNameBytes decoded for display)
  QString OldTimeText;      // current-time pane
  QString NewName;          // new-name pane
  QString NewTimeText;      // new-time pane; empty when the mail has no date
  QDateTime OldTime;        // the file's last-write time (instant)
  QDateTime MailDate;       // the mail's instant, what the apply run writes; invalid: no date
  QString PreStrg;
  QString FromStrg;
  TRowState State = TRowState::Vanished;
  // Why an unreadable or vanished row could not be read: the German reason and a stable English
  // code for scripts ("cfb-directory-loop", "open-failed:ENOENT"); empty for a row that was read.
  QString Reason;
  QString ReasonCode;
  // Whether the apply run will refuse NewName (same rule, same function); None for a name that
  // stays as it is.
  TNameRefusal Refusal = TNameRefusal::None;
  // What a name template left out because the mail's value could not be read (German), and its
  // key for kavio-cli; empty otherwise.
  QString Note;
  QString NoteKey;
  // The new name got a counter " (2)", ... because another file has or gets the name.
  bool Counted = false;
  // The mail has a date and the file's time is not that instant, to the nanosecond.
  bool TimeDiffers = false;
};

// The rules for new names in a folder with the options.
TNameRules NameRulesOf(const platform::TFolder& AFolder, const TScanOptions& AOptions);

// The new name of a mail that the apply run gives, from the mail's header and the folder's names
// at its turn: the scheme's name, by the file system's rules, with a counter when it is taken.
// The preview and the apply run both call this.
struct TRowName {
  QByteArray Name;
  QString PreStrg;
  QString FromStrg;
  TNameRefusal Refusal = TNameRefusal::None;
  bool Counted = false;
  QString Note;  // what a name template left out, and its key (see TNewFileName)
  QString NoteKey;
};
// AFolderBytes: the length of the folder's path, for a template's path budget (0: not checked).
// ANameBefore: the name before the runs that made the file's current name (TJournalNames).
TRowName FormRowName(const QByteArray& AOldName, const mime::TIdMessage& AHeader, const TScanOptions& AOptions,
                     const TNameRules& ARules, const TNameClaims& AClaims, qsizetype AFolderBytes = 0,
                     const std::optional<QByteArray>& ANameBefore = std::nullopt);

struct TScanResult {
  QList<TPreviewRow> Rows;
  bool OutlookMissing = false;  // the Outlook route found no Outlook: the scan ended early
  int UnreadableCount = 0;
  int VanishedCount = 0;
  int SkippedFolderCount = 0;  // folders of the tree that were not entered
};

// A skipped folder of a tree listing as a row.
TPreviewRow SkippedFolderRow(const TTreeFolder& AFolder);
// A row's path below the chosen folder for display: "a/b/name" (the name alone in the chosen
// folder; the folder alone for a Skipped row).
QString RelativeDisplayName(const QByteArray& AFolder, const QString& AName);

// One mail file of a folder as the scan and the apply run read it.
struct TMailFile {
  int Error = 0;          // the errno when the file could not be examined at all (ENOENT: it is gone)
  struct stat Status {};  // the file's status when Error is 0
  // The mail's header; none when the reader could not read the file.
  std::optional<mime::TIdMessage> Header;
  // Why the reader could not read it (set when Error is 0 and Header is none).
  extract::TReadFailure Failure;
};

// The warning for a file the reader could not read.
QString UnreadableWarning(const QString& AFileName);
// The files of a scan that could not be read, one line each: the name and the reason; at most
// AMaxLines lines, then one that counts the rest.
QString UnreadableSummary(const TScanResult& AScan, int AMaxLines = 20);
// The warning when the Outlook route has no Outlook.
QString OutlookMissingWarning();

class TPreviewScan {
 public:
  using TRowHandler = std::function<void(const TPreviewRow&)>;

  TPreviewScan(extract::TFormViewMail& AViewMail, report::IReporter& AReporter, const QLocale& ALocale = QLocale());

  // Lists the folder given by its path's bytes (a path that need not be UTF-8) with the mask of
  // the kind, then scans the files.
  TScanResult ReadFolder(const QByteArray& AFolder, const TScanOptions& AOptions, const TRowHandler& AOnRow = {});

  // Scans the given file names of AFolder, in order: one row each. AOnRow, when set, is called
  // as each row is complete; warnings go to the reporter at the moment they occur. The names
  // are the files' names as bytes.
  // ARelative: the folder's path below the chosen one, for the rows of a tree.
  TScanResult ScanFolder(const platform::TFolder& AFolder, const QList<QByteArray>& ANames,
                         const TScanOptions& AOptions, const TRowHandler& AOnRow = {},
                         const QByteArray& ARelative = {});
  // The folders of a tree listing below AFolder, each scanned as ScanFolder does with its own
  // names, rules and claims; every row carries its folder, a skipped folder is a row of its own.
  TScanResult ScanTree(const platform::TFolder& AFolder, const TTreeListing& AListing, const TScanOptions& AOptions,
                       const TRowHandler& AOnRow = {});
  // The same for a folder given by its path's bytes.
  TScanResult ScanNames(const QByteArray& AFolder, const QList<QByteArray>& ANames, const TScanOptions& AOptions,
                        const TRowHandler& AOnRow = {});

  // Reads one mail file of a folder with the reader of the kind: the file is opened once
  // (without following a link, without blocking, only a regular file) and its status and header
  // come from that descriptor; the Outlook route goes by the file's path. Except for Outlook it
  // may run on several threads at once (the scan reads ahead so).
  TMailFile ReadMailFile(const platform::TFolder& AFolder, const QByteArray& AName, TMailKind AKind);

 private:
  TPreviewRow ScanFile(const QByteArray& AName, TMailFile AFile, const TScanOptions& AOptions, const TNameRules& ARules,
                       TNameClaims& AClaims, qsizetype AFolderBytes, const TJournalNames& AJournal,
                       const QByteArray& ARelative);
  // The reader of the kind on an opened file (or, for Outlook, the path): the header, or none
  // and the reason in AWhy.
  std::optional<mime::TIdMessage> ReadHeader(int AFd, const QString& APath, TMailKind AKind,
                                             extract::TReadFailure& AWhy);

  extract::TFormViewMail& FViewMail;
  report::IReporter& FReporter;
  QLocale FLocale;
};

}  // namespace kavio::rename
