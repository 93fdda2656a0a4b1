// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/SourceFolder.h"

#include "platform/Folder.h"
#include "platform/Tr.h"
#include "rename/FolderListing.h"

#include <QFile>
#include <QFileInfo>

namespace kavio::app {

// The path is turned into the local 8-bit file name with QFile::encodeName, and the folder counts
// as listable when TFolder opens it.
bool CanListFolder(const QString& AFolder) { return platform::TFolder(QFile::encodeName(AFolder)).IsOpen(); }

QString UnreadableFolderText(const QString& AFolder) {
  return Tr("SourceFolder", "Das Verzeichnis \"%1\" kann nicht gelesen werden.").arg(AFolder);
}

int CountFilesInFolder(const QString& AFolder, const QString& AMask) {
  if (AFolder.isEmpty()) return 0;
  const platform::TFolder folder(QFile::encodeName(AFolder));
  int count = 0;
  for (const QByteArray& name : folder.RegularFileNames(platform::TFolder::THidden::Include))
    count += rename::MatchesMask(QFile::decodeName(name), AMask);
  return count;
}

QString DroppedFolder(const QList<QUrl>& AUrls) {
  if (AUrls.isEmpty() || !AUrls.first().isLocalFile()) return QString();
  QString path = AUrls.first().toLocalFile();
  const QFileInfo info(path);
  // Anything that exists and is no folder stands for the folder that holds it.
  if (info.exists() && !info.isDir()) path = info.path();
  // Removes one trailing slash: "/home/a/" gives "/home/a", while "/" stays as it is.
  if (path.size() > 1 && path.endsWith(QLatin1Char('/'))) path.chop(1);
  return path;
}

QString BrowseStartFolder(const QString& AText, const QString& ALastChosen) {
  const QString root = QStringLiteral("/");
  // A non-empty text wins even when it names no folder; the isDir check then sends the dialog to
  // the root and does not fall back to the last chosen folder.
  const QString start = !AText.isEmpty() ? AText : !ALastChosen.isEmpty() ? ALastChosen : root;
  return QFileInfo(start).isDir() ? start : root;
}

}  // namespace kavio::app
