// SPDX-License-Identifier: GPL-3.0-or-later
#include "extract/MailError.h"

#include "platform/ErrnoText.h"
#include "platform/Tr.h"

namespace kavio::extract {

// Defines the category the header declares. With QtWarningMsg as its default level, info and debug
// lines stay off unless logging rules enable them.
Q_LOGGING_CATEGORY(lcMail, "kavio.mail", QtWarningMsg)

TMailError TMailError::Open(int AErrno) {
  // The code joins "open-failed:" with the errno's code, so callers can tell causes apart. The
  // errno itself is passed on as well.
  return TMailError(QStringLiteral("open-failed:") + platform::ErrnoCode(AErrno),
                    Tr("MailError", "nicht zu öffnen: ") + platform::ErrnoText(AErrno), std::string(), {}, AErrno);
}

TMailError TMailError::Read(int AErrno) {
  return TMailError(QStringLiteral("read-failed:") + platform::ErrnoCode(AErrno),
                    Tr("MailError", "nicht lesbar: ") + platform::ErrnoText(AErrno), std::string(), {}, AErrno);
}

TMailError TMailError::HeaderTooLarge(qsizetype ACap) {
  // The text shows the cap in whole MiB by integer division: the default of 1048576 bytes reads "1
  // MiB". The technical facts keep the exact byte count.
  return TMailError(QStringLiteral("header-too-large"),
                    Tr("MailError", "nicht lesbar: Kopfbereich größer als %1 MiB").arg(ACap / (1024 * 1024)),
                    "header block longer than " + std::to_string(ACap) + " bytes");
}

TMailError TMailError::Empty() {
  return TMailError(QStringLiteral("empty-file"), Tr("MailError", "nicht lesbar: die Datei ist leer"), "empty file");
}

TMailError TMailError::Unreadable(const platform::TError& AReader) {
  // The code, technical facts, name and errno of the lower reader pass through unchanged. Only the
  // shown text gains the prefix.
  return TMailError(AReader.Code(), Tr("MailError", "nicht lesbar: ") + AReader.Text(), AReader.what(), AReader.Name(),
                    AReader.Errno());
}

TMailError TMailError::NoOutlook() {
  // There is no errno and the facts are empty, so the German text alone carries the reason.
  return TMailError(QStringLiteral("outlook-missing"), Tr("MailError", "keine Verbindung zu Outlook"), std::string());
}

TMailError TMailError::OutlookNoItem() {
  return TMailError(QStringLiteral("outlook-no-item"), Tr("MailError", "Outlook macht aus der Datei kein Element"),
                    std::string());
}

TMailError TMailError::OutlookBadTime() {
  return TMailError(QStringLiteral("outlook-bad-time"), Tr("MailError", "Empfangszeit von Outlook nicht lesbar"),
                    std::string());
}

}  // namespace kavio::extract
