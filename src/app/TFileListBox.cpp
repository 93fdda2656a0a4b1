// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/TFileListBox.h"

#include "rename/FolderListing.h"
#include "rename/PreviewScan.h"

#include <QColor>
#include <QDir>
#include <QFile>

namespace kavio::app {

TFileListBox::TFileListBox(QWidget* AParent) : TListBox(AParent) {}

void TFileListBox::SetDirectory(const QString& AFolder) {
  FDirectory = AFolder;
  Update();
}

void TFileListBox::SetMask(const QString& AMask) {
  FMask = AMask;
  Update();
}

void TFileListBox::Update() {
  // Rows and tree are emptied first, so an empty folder, or one that lists nothing, leaves an
  // empty pane and an empty Tree().
  clear();
  FTree = {};
  if (FDirectory.isEmpty()) return;
  // The window's own use of bare names relies on it; a folder that is gone leaves the current
  // folder as it was, and lists nothing.
  QDir::setCurrent(FDirectory);
  // The folder is opened by its file-system bytes, and the listings below return names as bytes
  // too.
  const platform::TFolder folder(QFile::encodeName(FDirectory));
  if (FRecursive) {
    FTree = rename::ListMailTree(folder, FMask);
    const QColor muted = palette().color(QPalette::Disabled, QPalette::Text);
    for (const rename::TTreeFolder& entry : FTree.Folders) {
      if (entry.Skipped()) {
        auto* row = new QListWidgetItem(rename::RelativeDisplayName(entry.Relative, {}) + QLatin1Char('/'), this);
        row->setForeground(muted);
        row->setToolTip(entry.Reason);
        // A skipped folder's row carries an empty byte array, so FileNameBytes yields an empty
        // entry for it rather than the encoded "name/" text.
        row->setData(Qt::UserRole, QByteArray());
        continue;
      }
      for (const QByteArray& name : entry.Names) {
        auto* row = new QListWidgetItem(rename::RelativeDisplayName(entry.Relative, platform::DisplayName(name)), this);
        // The raw bytes are kept because the display name need not encode back to the same bytes.
        row->setData(Qt::UserRole, name);
      }
    }
    return;
  }
  for (const QByteArray& name : rename::ListMailFileNames(folder, FMask)) {
    auto* row = new QListWidgetItem(platform::DisplayName(name), this);
    row->setData(Qt::UserRole, name);
  }
}

void TFileListBox::ClearFolder() {
  FDirectory.clear();
  clear();
}

QList<QByteArray> TFileListBox::FileNameBytes() const {
  QList<QByteArray> names;
  names.reserve(count());
  for (int i = 0; i < count(); ++i) {
    const QVariant bytes = item(i)->data(Qt::UserRole);
    // Rows without UserRole data fall back to the encoded display text. Rows filled by Update
    // always carry bytes.
    names.append(bytes.isValid() ? bytes.toByteArray() : QFile::encodeName(item(i)->text()));
  }
  return names;
}

QStringList TFileListBox::FileNames() const {
  QStringList names;
  names.reserve(count());
  // In recursive mode these are the relative display paths, and skipped folders keep their
  // trailing slash.
  for (int i = 0; i < count(); ++i) names.append(item(i)->text());
  return names;
}

}  // namespace kavio::app
