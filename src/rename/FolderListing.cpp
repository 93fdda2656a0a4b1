// SPDX-License-Identifier: GPL-3.0-or-later
#include "rename/FolderListing.h"

#include "platform/ErrnoText.h"
#include "platform/Tr.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <QCollator>
#include <QFile>
#include <QSet>
#include <algorithm>
#include <vector>

namespace kavio::rename {

namespace {

// Wildcard match without regard to case; "*" matches any run, "?" one character.
bool MatchPattern(QStringView AName, QStringView APattern) {
  // A greedy match that backtracks only to the last "*": starP is its pattern index, and starN is
  // the name index where that star stops so far. For "a*c" on "abc", "a" matches and the star is
  // noted with starN 1. Then "c" fails on "b", so the star takes one more character and n resumes
  // at 2, where "c" matches and both ends are reached. "?" and case folding work per UTF-16 unit.
  qsizetype n = 0, p = 0, starP = -1, starN = 0;
  while (n < AName.size()) {
    if (p < APattern.size() &&
        (APattern[p] == QLatin1Char('?') || APattern[p].toCaseFolded() == AName[n].toCaseFolded())) {
      ++n;
      ++p;
    } else if (p < APattern.size() && APattern[p] == QLatin1Char('*')) {
      starP = p++;
      starN = n;
    } else if (starP >= 0) {
      p = starP + 1;
      n = ++starN;
    } else {
      return false;
    }
  }
  while (p < APattern.size() && APattern[p] == QLatin1Char('*')) ++p;
  return p == APattern.size();
}

}  // namespace

bool MatchesMask(const QString& AFileName, const QString& AMask) {
  // Empty parts around ";" are skipped, so an empty mask or a mask of only ";" matches no name.
  for (const QStringView pattern : QStringView(AMask).split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
    const QStringView trimmed = pattern.trimmed();
    // "*.*" takes every name, also one without a dot, as on the original platform.
    if (trimmed == QLatin1String("*.*") || trimmed == QLatin1String("*")) return true;
    // Without the shortcut above, "*.*" would need a dot in the name, and "README" would not
    // match.
    if (MatchPattern(AFileName, trimmed)) return true;
  }
  return false;
}

namespace {

// Sorts items by their display names with the locale's collation without regard to case; items
// that compare equal keep an order by ATieLess.
template <typename T, typename FDisplay, typename FLess>
void SortByDisplayName(QList<T>& AItems, const QLocale& ALocale, FDisplay ADisplay, FLess ATieLess) {
  QCollator collator(ALocale);
  collator.setCaseSensitivity(Qt::CaseInsensitive);
  struct TKeyed {
    QCollatorSortKey Key;
    T Item;
  };
  // Sort keys are computed once per item, not twice per comparison.
  std::vector<TKeyed> keyed;
  keyed.reserve(static_cast<size_t>(AItems.size()));
  // Qt's collator of the C locale (LANG=C.UTF-8, as on build machines and in containers)
  // compares code points, and its sort keys ignore the case setting: fold the case there.
  const bool codePointCollator = collator.locale().language() == QLocale::C;
  for (const T& item : AItems) {
    const QString name = ADisplay(item);
    keyed.push_back({collator.sortKey(codePointCollator ? name.toCaseFolded() : name), item});
  }
  // std::sort is not stable, so equal keys need ATieLess to give the same order on every run.
  std::sort(keyed.begin(), keyed.end(), [&](const TKeyed& a, const TKeyed& b) {
    const int c = a.Key.compare(b.Key);
    if (c != 0) return c < 0;
    return ATieLess(a.Item, b.Item);  // names equal but for case or bytes: a fixed order all the same
  });
  for (qsizetype i = 0; i < AItems.size(); ++i) AItems[i] = std::move(keyed[static_cast<size_t>(i)].Item);
}

}  // namespace

void SortFileNames(QStringList& ANames, const QLocale& ALocale) {
  SortByDisplayName(
      ANames, ALocale, [](const QString& AName) { return AName; },
      [](const QString& ALeft, const QString& ARight) { return ALeft < ARight; });
}

// Byte names sort by their display text. Two names whose bytes differ but display alike are then
// ordered by their raw bytes.
void SortFileNames(QList<QByteArray>& ANames, const QLocale& ALocale) {
  SortByDisplayName(ANames, ALocale, &platform::DisplayName,
                    [](const QByteArray& ALeft, const QByteArray& ARight) { return ALeft < ARight; });
}

QList<QByteArray> ListMailFileNames(const platform::TFolder& AFolder, const QString& AMask, const QLocale& ALocale) {
  QList<QByteArray> names;
  for (QByteArray& name : AFolder.RegularFileNames())
    if (MatchesMask(platform::DisplayName(name), AMask)) names.append(std::move(name));
  SortFileNames(names, ALocale);
  return names;
}

QList<QByteArray> TTreeListing::RelativePaths() const {
  QList<QByteArray> paths;
  // As ListMailTree fills it, FileCount is the sum of all Names, and skipped folders have none, so
  // the reserve fits exactly.
  paths.reserve(FileCount);
  for (const TTreeFolder& folder : Folders)
    for (const QByteArray& name : folder.Names)
      paths.append(folder.Relative.isEmpty() ? name : folder.Relative + '/' + name);
  return paths;
}

TFolderId FolderIdOf(const struct stat& AStat, const TTreeOptions& AOptions) {
  return AOptions.Identity
             ? AOptions.Identity(AStat)
             : TFolderId{static_cast<std::uint64_t>(AStat.st_dev), static_cast<std::uint64_t>(AStat.st_ino)};
}

QString FolderLinkText() {
  return Tr("FolderListing", "Symbolische Verknüpfung auf einen Ordner; ihr wird nicht gefolgt.");
}

QString FolderOtherFileSystemText() {
  return Tr("FolderListing", "Anderes Dateisystem (Einhängepunkt); der Ordner wird nicht durchsucht.");
}

QString FolderLoopText() {
  return Tr("FolderListing", "Der Ordner kommt im Baum schon vor (Schleife); er wird nicht noch einmal durchsucht.");
}

QString FolderTooDeepText(int AMaxDepth) {
  return Tr("FolderListing", "Mehr als %1 Ordnerebenen tief; der Ordner wird nicht durchsucht.").arg(AMaxDepth);
}

QString FolderUnreadableText(int AErrno) {
  return Tr("FolderListing", "Der Ordner kann nicht gelesen werden: ") + platform::ErrnoText(AErrno);
}

namespace {

struct TTreeWalk {
  const QString& Mask;
  const QLocale& Locale;
  const TTreeOptions& Options;
  TFolderId Top;
  QSet<QByteArray> Seen;  // device and inode of every folder walked, as bytes
  TTreeListing Listing;

  TFolderId IdOf(const struct stat& AStat) const { return FolderIdOf(AStat, Options); }
  // Device and inode are joined as text so that QSet can hash the pair: device 2049 and inode 131
  // give "2049:131".
  static QByteArray Key(const TFolderId& AId) {
    return QByteArray::number(static_cast<qulonglong>(AId.Device)) + ':' +
           QByteArray::number(static_cast<qulonglong>(AId.Inode));
  }
  // A skipped entry has no Names and no identity. Its non-empty Code is what Skipped() tests.
  void Skip(const QByteArray& ARelative, const QString& AReason, const QString& ACode) {
    TTreeFolder folder;
    folder.Relative = ARelative;
    folder.Reason = AReason;
    folder.Code = ACode;
    Listing.Folders.append(std::move(folder));
  }

  // The folder AFolder (open, its identity checked) with its files, then each subfolder.
  void Walk(const platform::TFolder& AFolder, const QByteArray& ARelative, const TFolderId& AId, int ADepth) {
    // The entries are read once. On an error, the folder itself becomes a skipped entry, and
    // nothing below it is walked.
    const platform::TFolderEntries entries = AFolder.Entries();
    if (entries.Error != 0) {
      Skip(ARelative, FolderUnreadableText(entries.Error),
           QStringLiteral("folder-unreadable:") + platform::ErrnoCode(entries.Error));
      return;
    }
    TTreeFolder folder;
    folder.Relative = ARelative;
    folder.Device = AId.Device;
    folder.Inode = AId.Inode;
    for (const QByteArray& name : entries.Files)
      if (MatchesMask(platform::DisplayName(name), Mask)) folder.Names.append(name);
    SortFileNames(folder.Names, Locale);
    // Counts each path's bytes as RelativePaths will build them. Under "a/b" the prefix is 4, so
    // "x.eml" adds 9, the length of "a/b/x.eml"; names in the top folder add only their own size.
    const qint64 prefix = ARelative.isEmpty() ? 0 : ARelative.size() + 1;
    for (const QByteArray& name : folder.Names) Listing.NameBytes += prefix + name.size();
    Listing.FileCount += folder.Names.size();
    // The folder is appended before its subfolders are walked, so in Folders every folder comes
    // before everything below it.
    Listing.Folders.append(std::move(folder));

    // Subfolders and links to folders, in the byte order of their names.
    struct TChild {
      QByteArray Name;
      bool Link;
    };
    std::vector<TChild> children;
    for (const QByteArray& name : entries.Folders) children.push_back({name, false});
    for (const QByteArray& name : entries.Links) {
      // Whether the link leads to a folder: asked of the link's target, which is not entered.
      struct stat st {};
      // Flags 0 follows the link to test its target. Links to files, dangling links and failing
      // lookups are dropped without an entry.
      if (::fstatat(AFolder.Fd(), name.constData(), &st, 0) == 0 && S_ISDIR(st.st_mode))
        children.push_back({name, true});
    }
    // Plain subfolders and links to folders are merged into one byte-ordered run.
    std::sort(children.begin(), children.end(),
              [](const TChild& ALeft, const TChild& ARight) { return ALeft.Name < ARight.Name; });
    for (const TChild& child : children) {
      const QByteArray relative = ARelative.isEmpty() ? child.Name : ARelative + '/' + child.Name;
      if (child.Link) {
        Skip(relative, FolderLinkText(), QStringLiteral("folder-symlink"));
        continue;
      }
      // The top is depth 0. With MaxDepth 64, a folder at depth 64 is still entered, and its
      // subfolders at depth 65 are skipped.
      if (ADepth + 1 > Options.MaxDepth) {
        Skip(relative, FolderTooDeepText(Options.MaxDepth), QStringLiteral("folder-too-deep"));
        continue;
      }
      const platform::TFolder sub = AFolder.Below(child.Name);
      if (!sub.IsOpen()) {
        Skip(relative, FolderUnreadableText(sub.Error()),
             QStringLiteral("folder-unreadable:") + platform::ErrnoCode(sub.Error()));
        continue;
      }
      struct stat st {};
      // The identity comes from the opened descriptor, so it describes the folder actually
      // entered.
      if (::fstat(sub.Fd(), &st) != 0) {
        Skip(relative, FolderUnreadableText(errno), QStringLiteral("folder-unreadable:") + platform::ErrnoCode(errno));
        continue;
      }
      const TFolderId id = IdOf(st);
      if (id.Device != Top.Device) {
        Skip(relative, FolderOtherFileSystemText(), QStringLiteral("folder-other-filesystem"));
        continue;
      }
      // Seen holds every folder entered anywhere in the walk, not only those on the current path.
      // So any folder reached a second time is skipped as a loop.
      if (Seen.contains(Key(id))) {
        Skip(relative, FolderLoopText(), QStringLiteral("folder-loop"));
        continue;
      }
      Seen.insert(Key(id));
      Walk(sub, relative, id, ADepth + 1);
    }
  }
};

}  // namespace

TTreeListing ListMailTree(const platform::TFolder& ATop, const QString& AMask, const QLocale& ALocale,
                          const TTreeOptions& AOptions) {
  TTreeWalk walk{AMask, ALocale, AOptions, {}, {}, {}};
  struct stat st {};
  // An unopened top, or a failing fstat, gives a listing with no folders at all, not even a
  // skipped entry.
  if (!ATop.IsOpen() || ::fstat(ATop.Fd(), &st) != 0) return {};
  walk.Top = walk.IdOf(st);
  // The top is in Seen from the start, so a way back to it from below counts as a loop.
  walk.Seen.insert(TTreeWalk::Key(walk.Top));
  walk.Walk(ATop, {}, walk.Top, 0);
  return std::move(walk.Listing);
}

QStringList ListMailFiles(const QString& AFolder, const QString& AMask, const QLocale& ALocale) {
  QStringList names;
  // An empty path returns before any folder is opened.
  if (AFolder.isEmpty()) return names;
  for (const QByteArray& name : ListMailFileNames(platform::TFolder(QFile::encodeName(AFolder)), AMask, ALocale))
    names.append(platform::DisplayName(name));
  return names;
}

}  // namespace kavio::rename
