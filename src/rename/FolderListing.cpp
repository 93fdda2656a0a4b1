// SPDX-License-Identifier: GPL-3.0-or-later
#include "rename/FolderListing.h"

#include <QCollator>
#include <QFile>
#include <algorithm>
#include <vector>

namespace kavio::rename {

namespace {

// Wildcard match without regard to case; "*" matches any run, "?" one character.
bool MatchPattern(QStringView AName, QStringView APattern) {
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
  for (const QStringView pattern : QStringView(AMask).split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
    const QStringView trimmed = pattern.trimmed();
    // "*.*" takes every name, also one without a dot, as on the original platform.
    if (trimmed == QLatin1String("*.*") || trimmed == QLatin1String("*")) return true;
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
  std::vector<TKeyed> keyed;
  keyed.reserve(static_cast<size_t>(AItems.size()));
  // Qt's collator of the C locale (LANG=C.UTF-8, as on build machines and in containers)
  // compares code points, and its sort keys ignore the case setting: fold the case there.
  const bool codePointCollator = collator.locale().language() == QLocale::C;
  for (const T& item : AItems) {
    const QString name = ADisplay(item);
    keyed.push_back({collator.sortKey(codePointCollator ? name.toCaseFolded() : name), item});
  }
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
      [](const QString& A, const QString& B) { return A < B; });
}

void SortFileNames(QList<QByteArray>& ANames, const QLocale& ALocale) {
  SortByDisplayName(ANames, ALocale, &platform::DisplayName,
                    [](const QByteArray& A, const QByteArray& B) { return A < B; });
}

QList<QByteArray> ListMailFileNames(const platform::TFolder& AFolder, const QString& AMask, const QLocale& ALocale) {
  QList<QByteArray> names;
  for (QByteArray& name : AFolder.RegularFileNames())
    if (MatchesMask(platform::DisplayName(name), AMask)) names.append(std::move(name));
  SortFileNames(names, ALocale);
  return names;
}

QStringList ListMailFiles(const QString& AFolder, const QString& AMask, const QLocale& ALocale) {
  QStringList names;
  if (AFolder.isEmpty()) return names;
  for (const QByteArray& name : ListMailFileNames(platform::TFolder(QFile::encodeName(AFolder)), AMask, ALocale))
    names.append(platform::DisplayName(name));
  return names;
}

}  // namespace kavio::rename
