// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The recent-folders list: kept sorted by the locale's collation without regard to case, without
// duplicates (also without regard to case), without a limit, never shortened. Filling it with n
// folders at once (SetStrings) sorts once: time n log n, so tens of thousands cost no wait.

#include <QLocale>
#include <QSet>
#include <QString>
#include <QStringList>

namespace kavio::app {

class TStrHolder {
 public:
  explicit TStrHolder(const QLocale& ALocale = QLocale()) : FLocale(ALocale) {}

  // Adds a folder unless the list holds it already, in any case; true when it was added.
  bool Add(const QString& AItem);
  // Replaces the whole list, sorting it and dropping repeated entries (the first one stays).
  void SetStrings(const QStringList& AItems);
  void Clear();
  const QStringList& Strings() const { return FStrings; }
  qsizetype Count() const { return FStrings.size(); }
  bool Contains(const QString& AItem) const;

 private:
  // Adds the folded form to FFolded; false when it was there.
  bool InsertFolded(const QString& AItem);

  QLocale FLocale;
  QStringList FStrings;
  QSet<QString> FFolded;  // the items without regard to case
};

}  // namespace kavio::app
