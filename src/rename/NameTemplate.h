// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The name template ("Eigenes Namensschema"): a text with placeholders from which the new name of
// a mail file is formed, beside the two fixed options of the file-name scheme. Placeholders:
//   {datum} yyyyMMdd of the local date; {datum:FORMAT} with the letters yyyy, yy, MM, dd, HH, mm,
//   ss and the separators "-", "_", ".", " "; {datum-utc}, {datum-utc:FORMAT} the same in UTC;
//   {absender} the sender part of the scheme (display name, else address; "@" and "." replaced);
//   {adresse} the sender's address; {empfaenger} the first recipient's display name, else address;
//   {betreff} the subject without leading reply and forward markers; {name} the old name without
//   its extension and without the parts an earlier run added.
// The extension of the old name is always kept and is never part of the template.
//
// Like the scheme, a template takes back what it added: the old name is read back against the
// template (and against templates used before) with the mail's own values, so applying a
// template twice changes nothing and a switch between templates does not stack parts.

#include "mime/MimeHeader.h"
#include "rename/FileNameScheme.h"
#include "rename/NameRule.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <memory>
#include <optional>
#include <vector>

namespace kavio::rename {

// How the file system counts the length of a name.
enum class TLengthUnit {
  Bytes,  // POSIX file systems: NAME_MAX bytes
  Utf16,  // FAT, exFAT, NTFS, SMB: UTF-16 code units
};

// The room a new name has: its own limit in the file system's unit, and the path limit in bytes
// (the folder's path, "/", the name and the closing NUL).
struct TNameBudget {
  TLengthUnit Unit = TLengthUnit::Bytes;
  qsizetype MaxName = MaxFileNameBytes;
  qsizetype MaxPath = 4096;   // PATH_MAX of Linux
  qsizetype FolderBytes = 0;  // the length of the folder's path; 0: the path limit is not checked
};

// The length of a folder's absolute path in bytes (symbolic links resolved), for the path limit;
// the path's own length when it cannot be resolved.
qsizetype FolderPathBytes(const QByteArray& AFolder);

// The length of a name's bytes in a unit; bytes that are not UTF-8 count one unit each.
qsizetype NameLength(const QByteArray& AName, TLengthUnit AUnit);
// Whether a name fits the budget.
bool FitsBudget(const QByteArray& AName, const TNameBudget& ABudget);

// A header text as mail clients show it: control characters (C0, DEL, C1) and bidi controls
// removed (tabs and line breaks become blanks), runs of blanks made one, no blanks at the ends.
QString CleanHeaderText(const QString& AText);
// The subject without its leading reply and forward markers ("Re:", "AW:", "Fwd:", "WG:", "Fw:",
// also with a counter such as "Re[2]:", and "[n]" counters), in any case and any number.
QString StripReplyMarkers(const QString& ASubject);

// The values of one mail that a template reads.
struct TMailValues {
  QDateTime Date;  // the instant; invalid: no date
  mime::TMailAddress From;
  mime::TMailAddress To;
  QString Subject;  // decoded, as the header has it
  bool SubjectUnreadable = false;
  bool RecipientUnreadable = false;
  // The rules of the file system the name is for: the characters of a field that it cannot hold
  // become "_", as in the sender part of the fixed options.
  TNameRules Rules;
};

class TNameTemplate;
// The values of AHeader; the subject and the recipient are decoded only when ATemplate reads them
// (none: both are read).
TMailValues MailValuesOf(const mime::TIdMessage& AHeader, const TNameTemplate* ATemplate = nullptr);

class TNameTemplate {
 public:
  enum class TFieldKind { Fixed, Date, Sender, Address, Recipient, Subject, Name };
  enum class TDateToken { Year4, Year2, Month, Day, Hour, Minute, Second, Separator };
  struct TDateItem {
    TDateToken Token;
    QChar Separator;  // for TDateToken::Separator
  };
  struct TSegment {
    TFieldKind Kind = TFieldKind::Fixed;
    QString Fixed;                  // the fixed text
    QByteArray FixedBytes;          // the fixed text in UTF-8
    std::vector<TDateItem> Format;  // for Date
    bool Utc = false;               // for Date
  };

  // Reads a template; nothing and the German reason in AError when it is not valid: an unknown
  // placeholder (named), unbalanced braces, "/" or a control character in the fixed text, an
  // unknown date format letter, {name} twice, an empty template.
  static std::optional<TNameTemplate> Parse(const QString& AText, QString* AError = nullptr);

  // The template of the two fixed options with both checked: "{datum}_{absender}_{name}".
  static const QString DefaultText;

  const QString& Text() const { return FText; }
  const std::vector<TSegment>& Segments() const { return FSegments; }
  bool Reads(TFieldKind AKind) const;

 private:
  QString FText;
  std::vector<TSegment> FSegments;
};

using TNameTemplatePtr = std::shared_ptr<const TNameTemplate>;

// What forms the names of a scan or an apply run beside the two fixed options.
struct TNameOptions {
  // The template; none: the two fixed options, exactly as without templates.
  TNameTemplatePtr Template;
  // Templates used before (the window keeps the last ones): names they made are read back, also
  // when the two fixed options are in use again.
  QList<TNameTemplatePtr> Previous;
  TNameBudget Budget;  // FolderBytes is filled in by the scan and the run
};

// The new name of a mail file by a template: the old name is read back to its {name} (against
// ATemplate, then APrevious, then by the mail's own values at its ends, then the default
// scheme's parts), the template is filled in, variable parts are shortened to fit ABudget
// (subject first, then sender and recipient, then the old name; at a word boundary, "…" where
// something was cut) and the extension is put back.
TNewFileName FormTemplateName(const QByteArray& AOldFileName, const TMailValues& AValues,
                              const TNameTemplate& ATemplate, const QList<TNameTemplatePtr>& APrevious,
                              const TNameBudget& ABudget, const TNameRules& ARules = {});

// The {name} of an old name's stem (the name without extension), as FormTemplateName reads it.
QByteArray RecoverOldName(const QByteArray& AStem, const TMailValues& AValues, const TNameTemplate& ATemplate,
                          const QList<TNameTemplatePtr>& APrevious);

// The name of one mail file under the options of a scan: a template when one is set, else the two
// fixed options (a name that a previous template made is read back to its {name} first). The
// preview and the apply run both form names through this function.
// ARules: the target file system's rules (characters a field cannot hold become "_", the length
// is counted in the file system's unit).
// ANameBefore: the name the file had before earlier runs gave it its current name, as their
// journals recorded it (TJournalNames); the new name is then formed from that name, so that no
// part of those runs stays, and judged against the current one.
TNewFileName FormMailFileName(const QByteArray& AOldFileName, const mime::TIdMessage& AHeader, bool AUsePreStrg,
                              bool AUseFromStrg, const TNameOptions& AOptions, qsizetype AFolderBytes,
                              const TNameRules& ARules = {},
                              const std::optional<QByteArray>& ANameBefore = std::nullopt);

}  // namespace kavio::rename
