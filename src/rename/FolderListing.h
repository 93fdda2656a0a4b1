// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Listing the mail files of a folder, as the name pane shows them.

#include "platform/Folder.h"

#include <sys/stat.h>
#include <QByteArray>
#include <QList>
#include <QLocale>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>

namespace kavio::rename {

// Whether a file name matches a mask: "*" and "?" wildcards, several patterns separated by
// ";", matched without regard to case ("*.eml" takes "A.EML").
bool MatchesMask(const QString& AFileName, const QString& AMask);

// The names (without folder) of the plain regular files of AFolder that match AMask. Folders,
// symbolic links, other special files and hidden files (names starting with ".") are left out.
// Sorted without regard to case by the locale's collation. An unreadable or missing folder
// gives an empty list.
QStringList ListMailFiles(const QString& AFolder, const QString& AMask, const QLocale& ALocale = QLocale());

// The same as the names' bytes, of a folder opened already: the names the scan, the apply run
// and the backup work with. Names that display alike (bytes that are not UTF-8) stay apart and
// keep a fixed order.
QList<QByteArray> ListMailFileNames(const platform::TFolder& AFolder, const QString& AMask,
                                    const QLocale& ALocale = QLocale());

// The folder tree below a folder ("Unterordner einbeziehen"): every folder reached, each with
// its mail files, and every folder below that is not entered, each as one entry with the reason.
// A folder's own files come first, then its subfolders, each with everything below it, in the
// byte order of their names; the files of a folder in the order of ListMailFileNames.
struct TTreeFolder {
  QByteArray Relative;  // the path below the chosen folder ("a/b"); empty for the chosen folder
  std::uint64_t Device = 0;
  std::uint64_t Inode = 0;
  QList<QByteArray> Names;  // its mail files
  // Why the folder is not entered (German) and the same as a key for scripts; empty for a folder
  // whose files are listed.
  QString Reason;
  QString Code;
  bool Skipped() const { return !Code.isEmpty(); }
};

struct TTreeListing {
  QList<TTreeFolder> Folders;
  qsizetype FileCount = 0;
  qint64 NameBytes = 0;  // the bytes of every file's relative path
  // Every file as its path below the chosen folder ("a/b/x.eml"; the top folder's as the name).
  QList<QByteArray> RelativePaths() const;
};

// The identity of a folder as the walk compares it: device and inode.
struct TFolderId {
  std::uint64_t Device = 0;
  std::uint64_t Inode = 0;
  bool operator==(const TFolderId&) const = default;
};

struct TTreeOptions {
  // Folders deeper than this below the chosen one are not entered.
  int MaxDepth = 64;
  // The identity of a folder from its status; st_dev and st_ino by default. A test stands in a
  // mount point or a loop by another identity.
  std::function<TFolderId(const struct stat&)> Identity = {};
};

// The identity by AOptions.Identity, else st_dev and st_ino.
TFolderId FolderIdOf(const struct stat& AStat, const TTreeOptions& AOptions);

// The reasons a folder of the tree is not entered.
QString FolderLinkText();
QString FolderOtherFileSystemText();
QString FolderLoopText();
QString FolderTooDeepText(int AMaxDepth);
QString FolderUnreadableText(int AErrno);

// Walks the tree below ATop through directory descriptors (openat, O_DIRECTORY | O_NOFOLLOW):
// never into a symbolic link, a folder of another file system, a folder already walked (a loop
// by a bind mount) or deeper than the limit; hidden folders are left out. Folders that cannot be
// read and links to folders are entries with their reason; links to files are left out as in a
// single folder.
TTreeListing ListMailTree(const platform::TFolder& ATop, const QString& AMask, const QLocale& ALocale = QLocale(),
                          const TTreeOptions& AOptions = {});

// Sorts names as ListMailFiles does.
void SortFileNames(QStringList& ANames, const QLocale& ALocale = QLocale());
void SortFileNames(QList<QByteArray>& ANames, const QLocale& ALocale = QLocale());

}  // namespace kavio::rename
