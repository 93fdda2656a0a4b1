// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/ErrnoText.h"

#include <cerrno>
#include <cstring>
#include <iterator>

namespace kavio::platform {

namespace {

struct TErrnoWords {
  int Errno;
  const char16_t* Text;
};

// The failures a mail folder meets: rights, space, names, media and links.
constexpr TErrnoWords ErrnoWords[] = {
    {EACCES, u"keine Berechtigung"},
    {EPERM, u"keine Berechtigung"},
    {ENOSPC, u"kein Platz auf dem Datenträger"},
    {EDQUOT, u"Speicherkontingent erschöpft"},
    {EROFS, u"schreibgeschütztes Dateisystem"},
    {ENOENT, u"Datei nicht gefunden"},
    {ENOTDIR, u"kein Ordner"},
    {EISDIR, u"ist ein Ordner"},
    {EEXIST, u"Name schon vergeben"},
    {ENOTEMPTY, u"Ordner nicht leer"},
    {ENAMETOOLONG, u"Name zu lang"},
    {EINVAL, u"ungültiger Wert oder keine einfache Datei"},
    {EXDEV, u"anderer Datenträger"},
    {EIO, u"Ein-/Ausgabefehler des Datenträgers"},
    {ELOOP, u"symbolische Verknüpfung"},
    {EBUSY, u"Datei wird benutzt"},
    {ETXTBSY, u"Datei wird benutzt"},
    {EWOULDBLOCK, u"von einem anderen Programm gesperrt"},  // also EAGAIN
    {ENOTSUP, u"vom Dateisystem nicht unterstützt"},
    {ENOSYS, u"vom System nicht unterstützt"},
    {EMFILE, u"zu viele offene Dateien"},
    {ENFILE, u"zu viele offene Dateien im System"},
    {ENOMEM, u"kein Speicher frei"},
    {EFBIG, u"Datei zu groß"},
    {EOVERFLOW, u"Datei zu groß"},
    {ERANGE, u"Wert außerhalb des Bereichs des Dateisystems"},
    {ESTALE, u"Netzwerkdatei nicht mehr gültig"},
    {ENODEV, u"Gerät nicht vorhanden"},
    {ENXIO, u"Gerät nicht vorhanden"},
    {EBADF, u"ungültiger Dateideskriptor"},
    {EMLINK, u"zu viele Verknüpfungen"},
    {ETIMEDOUT, u"Zeitüberschreitung"},
};

}  // namespace

QString ErrnoText(int AErrno) {
  for (const TErrnoWords& words : ErrnoWords)
    if (words.Errno == AErrno) return QString::fromUtf16(words.Text);
  return QStringLiteral("Systemfehler %1 (%2)").arg(AErrno).arg(QString::fromLocal8Bit(std::strerror(AErrno)));
}

QString ErrnoCode(int AErrno) {
  // glibc's strerrorname_np names every value it knows, without a locale.
  if (const char* name = ::strerrorname_np(AErrno)) return QString::fromLatin1(name);
  return QStringLiteral("E%1").arg(AErrno);
}

}  // namespace kavio::platform
