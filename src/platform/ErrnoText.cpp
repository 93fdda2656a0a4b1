// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/ErrnoText.h"
#include "platform/Tr.h"

#include <cerrno>
#include <cstring>
#include <iterator>

namespace kavio::platform {

namespace {

// One row of the table: an errno value and the untranslated German source of its reason.
// QT_TRANSLATE_NOOP only marks the text for extraction, so it is translated later, when ErrnoText
// looks it up.
struct TErrnoWords {
  // Rows may share a text (EACCES and EPERM). If a value were listed twice, the earlier row would
  // win.
  int Errno;
  // This German source is also the key that Tr looks up in the "ErrnoText" context.
  const char* Text;
};

// The failures a mail folder meets: rights, space, names, media and links.
constexpr TErrnoWords ErrnoWords[] = {
    {EACCES, QT_TRANSLATE_NOOP("ErrnoText", "keine Berechtigung")},
    {EPERM, QT_TRANSLATE_NOOP("ErrnoText", "keine Berechtigung")},
    {ENOSPC, QT_TRANSLATE_NOOP("ErrnoText", "kein Platz auf dem Datenträger")},
    {EDQUOT, QT_TRANSLATE_NOOP("ErrnoText", "Speicherkontingent erschöpft")},
    {EROFS, QT_TRANSLATE_NOOP("ErrnoText", "schreibgeschütztes Dateisystem")},
    {ENOENT, QT_TRANSLATE_NOOP("ErrnoText", "Datei nicht gefunden")},
    {ENOTDIR, QT_TRANSLATE_NOOP("ErrnoText", "kein Ordner")},
    {EISDIR, QT_TRANSLATE_NOOP("ErrnoText", "ist ein Ordner")},
    {EEXIST, QT_TRANSLATE_NOOP("ErrnoText", "Name schon vergeben")},
    {ENOTEMPTY, QT_TRANSLATE_NOOP("ErrnoText", "Ordner nicht leer")},
    {ENAMETOOLONG, QT_TRANSLATE_NOOP("ErrnoText", "Name zu lang")},
    {EINVAL, QT_TRANSLATE_NOOP("ErrnoText", "ungültiger Wert oder keine einfache Datei")},
    {EXDEV, QT_TRANSLATE_NOOP("ErrnoText", "anderer Datenträger")},
    {EIO, QT_TRANSLATE_NOOP("ErrnoText", "Ein-/Ausgabefehler des Datenträgers")},
    {ELOOP, QT_TRANSLATE_NOOP("ErrnoText", "symbolische Verknüpfung")},
    {EBUSY, QT_TRANSLATE_NOOP("ErrnoText", "Datei wird benutzt")},
    {ETXTBSY, QT_TRANSLATE_NOOP("ErrnoText", "Datei wird benutzt")},
    {EWOULDBLOCK, QT_TRANSLATE_NOOP("ErrnoText", "von einem anderen Programm gesperrt")},  // also EAGAIN
    {ENOTSUP, QT_TRANSLATE_NOOP("ErrnoText", "vom Dateisystem nicht unterstützt")},
    {ENOSYS, QT_TRANSLATE_NOOP("ErrnoText", "vom System nicht unterstützt")},
    {EMFILE, QT_TRANSLATE_NOOP("ErrnoText", "zu viele offene Dateien")},
    {ENFILE, QT_TRANSLATE_NOOP("ErrnoText", "zu viele offene Dateien im System")},
    {ENOMEM, QT_TRANSLATE_NOOP("ErrnoText", "kein Speicher frei")},
    {EFBIG, QT_TRANSLATE_NOOP("ErrnoText", "Datei zu groß")},
    {EOVERFLOW, QT_TRANSLATE_NOOP("ErrnoText", "Datei zu groß")},
    {ERANGE, QT_TRANSLATE_NOOP("ErrnoText", "Wert außerhalb des Bereichs des Dateisystems")},
    {ESTALE, QT_TRANSLATE_NOOP("ErrnoText", "Netzwerkdatei nicht mehr gültig")},
    {ENODEV, QT_TRANSLATE_NOOP("ErrnoText", "Gerät nicht vorhanden")},
    {ENXIO, QT_TRANSLATE_NOOP("ErrnoText", "Gerät nicht vorhanden")},
    {EBADF, QT_TRANSLATE_NOOP("ErrnoText", "ungültiger Dateideskriptor")},
    {EMLINK, QT_TRANSLATE_NOOP("ErrnoText", "zu viele Verknüpfungen")},
    {ETIMEDOUT, QT_TRANSLATE_NOOP("ErrnoText", "Zeitüberschreitung")},
};

}  // namespace

// A linear scan of the small table that returns at the first match. For example, ENOSPC gives the
// translation of "kein Platz auf dem Datenträger".
QString ErrnoText(int AErrno) {
  for (const TErrnoWords& words : ErrnoWords)
    if (words.Errno == AErrno) return Tr("ErrnoText", words.Text);
  // The pattern is translated before arg fills in the number and strerror's text. That text
  // follows the C library's locale, hence fromLocal8Bit. An unlisted 9999 gives "Systemfehler 9999
  // (…)".
  return Tr("ErrnoText", "Systemfehler %1 (%2)").arg(AErrno).arg(QString::fromLocal8Bit(std::strerror(AErrno)));
}

// No translation and no locale are involved, so the answer stays the same for scripts and logs.
QString ErrnoCode(int AErrno) {
  // glibc's strerrorname_np names every value it knows, without a locale.
  if (const char* name = ::strerrorname_np(AErrno)) return QString::fromLatin1(name);
  // strerrorname_np answers null for a value glibc has no name for; then 9999 becomes "E9999".
  return QStringLiteral("E%1").arg(AErrno);
}

}  // namespace kavio::platform
