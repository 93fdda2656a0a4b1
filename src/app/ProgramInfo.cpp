// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/ProgramInfo.h"
#include "platform/Tr.h"

#include <QDir>
#include <QFileInfo>

namespace kavio::app {

QString ContactLineOf(const QString& AContact) {
  // Without a contact the line is empty, and MainWindowTitle then leaves it off.
  return AContact.isEmpty() ? QString() : Tr("ProgramInfo", "Kontakt: ") + AContact;
}

QString MainWindowTitle(const QString& AProduktversion, const QString& AContactLine) {
  const QString title = Tr("ProgramInfo", "Manipulation von Dateidatum und Dateiname von exportierten Emails") +
                        QStringLiteral("  ") + OwnerNotice + QStringLiteral("  ") + QStringLiteral("Ver. ") +
                        AProduktversion;
  // The contact line is set off by three spaces, the parts before it by two.
  return AContactLine.isEmpty() ? title : title + QStringLiteral("   ") + AContactLine;
}

QIcon ProgramIcon() {
  QIcon builtIn;
  // The built-in icon holds each listed size from the resources, so Qt can choose the nearest one.
  for (int size : {16, 22, 24, 32, 48, 64, 128, 256})
    builtIn.addFile(QStringLiteral(":/kavio/icons/kavio-%1.png").arg(size), QSize(size, size));
  // Lookup order: the theme icon named by the desktop id, then the one named "kavio", then the
  // built-in set.
  return QIcon::fromTheme(DesktopId, QIcon::fromTheme(QStringLiteral("kavio"), builtIn));
}

QString StartFolderFromArguments(const QStringList& AArguments) {
  // The first argument is the program.
  if (AArguments.size() < 2 || AArguments[1].isEmpty()) return QString();
  const QFileInfo given(AArguments[1]);
  // An existing file gives its folder; a folder, or a path that does not exist, is taken as the
  // folder itself, with a relative path resolved against the working directory.
  const QString path = given.exists() && !given.isDir() ? given.absolutePath() : given.absoluteFilePath();
  return QDir::cleanPath(path);
}

}  // namespace kavio::app
