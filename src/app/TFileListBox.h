// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The name pane: the mail files of one folder that match a mask, as ListMailFiles lists them
// (plain regular files, no hidden files or links, the mask without regard to case, sorted
// without regard to case by the locale). Pointing it at a folder or changing its mask re-reads
// the folder at once, and every re-read makes the folder the process's current folder.

#include "app/TListBox.h"
#include "rename/FolderListing.h"

#include <QByteArray>
#include <QList>
#include <QStringList>

namespace kavio::app {

class TFileListBox : public TListBox {
  Q_OBJECT

 public:
  explicit TFileListBox(QWidget* AParent = nullptr);

  QString Directory() const { return FDirectory; }
  // One pattern ("*.eml") or several separated by ";" ("*.eml;*.msg").
  QString Mask() const { return FMask; }
  // Both re-read the folder, also when the value stays the same.
  void SetDirectory(const QString& AFolder);
  void SetMask(const QString& AMask);
  // "Unterordner einbeziehen": the folder's tree (rename::ListMailTree), each file shown by its
  // path below the folder, each folder not entered as a row in a muted colour with its reason as
  // the tooltip. Takes effect with the next reading of the folder.
  void SetRecursive(bool ARecursive) { FRecursive = ARecursive; }
  bool Recursive() const { return FRecursive; }
  // The tree as last listed (empty when not recursive).
  const rename::TTreeListing& Tree() const { return FTree; }
  // Re-reads the folder; an empty or missing folder gives no rows.
  void Update();
  // clear() (of the list) empties the pane and keeps the folder; this one forgets the folder too.
  void ClearFolder();

  QStringList FileNames() const;
  // The files' names as bytes on disk, row by row (FileNames() is their display).
  QList<QByteArray> FileNameBytes() const;

 private:
  QString FDirectory;
  QString FMask = QStringLiteral("*.eml");
  bool FRecursive = false;
  rename::TTreeListing FTree;
};

}  // namespace kavio::app
