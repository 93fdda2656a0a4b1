// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/TStrHolder.h"

#include "rename/FolderListing.h"

namespace kavio::app {

bool TStrHolder::Contains(const QString& AItem) const { return FFolded.contains(AItem.toCaseFolded()); }

// Duplicates are judged by the case-folded form, so "/Home" is refused after "/home". Each Add
// sorts the whole list again.
bool TStrHolder::Add(const QString& AItem) {
  if (!InsertFolded(AItem)) return false;
  FStrings.append(AItem);
  rename::SortFileNames(FStrings, FLocale);
  return true;
}

void TStrHolder::SetStrings(const QStringList& AItems) {
  Clear();
  FStrings.reserve(AItems.size());
  for (const QString& item : AItems)
    if (InsertFolded(item)) FStrings.append(item);
  rename::SortFileNames(FStrings, FLocale);
}

void TStrHolder::Clear() {
  FStrings.clear();
  FFolded.clear();
}

// A new item is detected by the set's size growing, which needs one insert and no separate lookup.
bool TStrHolder::InsertFolded(const QString& AItem) {
  const qsizetype before = FFolded.size();
  FFolded.insert(AItem.toCaseFolded());
  return FFolded.size() != before;
}

}  // namespace kavio::app
