// SPDX-License-Identifier: GPL-3.0-or-later
#include "rename/ApplyReasons.h"

#include "platform/ErrnoText.h"
#include "platform/FileOps.h"

#include <cerrno>

namespace kavio::rename {

TReason ErrnoReason(int AErrno) {
  switch (AErrno) {
    case 0:
      return {};
    case EEXIST:
    case ENOTEMPTY:
      return {QStringLiteral("Eine Datei dieses Namens ist schon vorhanden."), QStringLiteral("name-taken")};
    case platform::NameNotAllowedError:
      return {QStringLiteral("Der neue Name enthält ein Zeichen, das dieses Dateisystem nicht erlaubt."),
              QStringLiteral("character-not-allowed")};
    case ENAMETOOLONG:
      return {QStringLiteral("Der neue Name ist für dieses Dateisystem zu lang."), QStringLiteral("name-too-long")};
    case EACCES:
    case EPERM:
      return {QStringLiteral("Keine Berechtigung."), QStringLiteral("no-permission")};
    case EROFS:
      return {QStringLiteral("Der Datenträger ist schreibgeschützt."), QStringLiteral("read-only-file-system")};
    case ENOSPC:
    case EDQUOT:
      return {QStringLiteral("Auf dem Datenträger ist kein Platz mehr frei."), QStringLiteral("disk-full")};
    case ENOENT:
      return {QStringLiteral("Die Datei ist nicht mehr vorhanden."), QStringLiteral("vanished")};
    case EBUSY:
    case ETXTBSY:
    case EWOULDBLOCK:
      return {QStringLiteral("Die Datei wird von einem anderen Programm benutzt."), QStringLiteral("busy")};
    case EIO:
      return {QStringLiteral("Ein-/Ausgabefehler des Datenträgers."), QStringLiteral("io-error")};
    case ENOTSUP:
      return {QStringLiteral("Das Dateisystem kann nicht ohne Ersetzen umbenennen."), QStringLiteral("not-supported")};
    case EINVAL:
    case ELOOP:
    case EISDIR:
    case ENOTDIR:
      return {QStringLiteral("Die Datei ist keine einfache Datei mehr."), QStringLiteral("not-a-file")};
    case platform::TimeNotHeldError:
      return {QStringLiteral("Das Dateisystem kann diese Zeit nicht speichern."), QStringLiteral("time-not-held")};
    case EXDEV:
      return {QStringLiteral("Die Datei liegt auf einem anderen Datenträger."), QStringLiteral("other-device")};
    default:
      return {platform::ErrnoText(AErrno) + QLatin1Char('.'), QStringLiteral("errno-%1").arg(AErrno)};
  }
}

bool IsFolderWideFailure(int AErrno) { return AErrno == EROFS || AErrno == ENOSPC || AErrno == EDQUOT; }

}  // namespace kavio::rename
