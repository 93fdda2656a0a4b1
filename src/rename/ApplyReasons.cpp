// SPDX-License-Identifier: GPL-3.0-or-later
#include "rename/ApplyReasons.h"

#include "platform/ErrnoText.h"
#include "platform/FileOps.h"
#include "platform/Tr.h"

#include <cerrno>

namespace kavio::rename {

TReason ErrnoReason(int AErrno) {
  switch (AErrno) {
    case 0:
      // No error gives an empty Text and Code.
      return {};
    case EEXIST:
    // ENOTEMPTY is grouped with EEXIST because renaming onto a non-empty folder's name fails with
    // it.
    case ENOTEMPTY:
      return {Tr("ApplyReasons", "Eine Datei dieses Namens ist schon vorhanden."), QStringLiteral("name-taken")};
    // The platform's own codes are case labels, so their values must differ from every other label
    // here, or the switch does not compile.
    case platform::NameNotAllowedError:
      return {Tr("ApplyReasons", "Der neue Name enthält ein Zeichen, das dieses Dateisystem nicht erlaubt."),
              QStringLiteral("character-not-allowed")};
    case ENAMETOOLONG:
      return {Tr("ApplyReasons", "Der neue Name ist für dieses Dateisystem zu lang."), QStringLiteral("name-too-long")};
    case EACCES:
    case EPERM:
      return {Tr("ApplyReasons", "Keine Berechtigung."), QStringLiteral("no-permission")};
    case EROFS:
      return {Tr("ApplyReasons", "Der Datenträger ist schreibgeschützt."), QStringLiteral("read-only-file-system")};
    case ENOSPC:
    case EDQUOT:
      return {Tr("ApplyReasons", "Auf dem Datenträger ist kein Platz mehr frei."), QStringLiteral("disk-full")};
    case ENOENT:
      return {Tr("ApplyReasons", "Die Datei ist nicht mehr vorhanden."), QStringLiteral("vanished")};
    case EBUSY:
    case ETXTBSY:
    case EWOULDBLOCK:
      return {Tr("ApplyReasons", "Die Datei wird von einem anderen Programm benutzt."), QStringLiteral("busy")};
    case EIO:
      return {Tr("ApplyReasons", "Ein-/Ausgabefehler des Datenträgers."), QStringLiteral("io-error")};
    case ENOTSUP:
      return {Tr("ApplyReasons", "Das Dateisystem kann nicht ohne Ersetzen umbenennen."),
              QStringLiteral("not-supported")};
    case EINVAL:
    case ELOOP:
    case EISDIR:
    case ENOTDIR:
      // EINVAL comes from OpenForReading for a non-regular file, and ELOOP from O_NOFOLLOW meeting
      // a link. Both mean the name no longer holds a plain file.
      return {Tr("ApplyReasons", "Die Datei ist keine einfache Datei mehr."), QStringLiteral("not-a-file")};
    case platform::TimeNotHeldError:
      return {Tr("ApplyReasons", "Das Dateisystem kann diese Zeit nicht speichern."), QStringLiteral("time-not-held")};
    case EXDEV:
      return {Tr("ApplyReasons", "Die Datei liegt auf einem anderen Datenträger."), QStringLiteral("other-device")};
    default:
      // Any other errno gets the system's own text plus a full stop, and a code built from the
      // number, such as "errno-123".
      return {platform::ErrnoText(AErrno) + QLatin1Char('.'), QStringLiteral("errno-%1").arg(AErrno)};
  }
}

// EACCES and EPERM are not listed: ChangeScanned counts them as folder-wide only when a rename was
// refused.
bool IsFolderWideFailure(int AErrno) { return AErrno == EROFS || AErrno == ENOSPC || AErrno == EDQUOT; }

}  // namespace kavio::rename
