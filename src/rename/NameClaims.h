// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The names of a folder while a run renames its files one after another, so that no two files
// get the same new name and no new name is one that another file has: a name that is taken gets
// " (2)", " (3)", ... before its extension. The preview and the apply run go through the rows in
// the same order with the same claims, so the preview shows the names the run gives.

#include "platform/Folder.h"
#include "rename/NameRule.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <functional>

namespace kavio::rename {

class TNameClaims {
 public:
  // AIsOwn(name, oldName): whether the file of a taken name is the renamed file itself (what a
  // killed rename left: a second link, or a placeholder of ours), which is no collision.
  using TIsOwn = std::function<bool(const QByteArray& AName, const QByteArray& AOldName)>;

  // The names the folder has now (all of them, hidden ones included); ACaseInsensitive: names
  // that differ only in case collide.
  TNameClaims(const QList<QByteArray>& ANames, bool ACaseInsensitive, TIsOwn AIsOwn = {});

  // The name that a file named AOldName gets for the new name ANewName: ANewName when no other
  // file has it, else the first free one of ANewName with " (2)", " (3)", ... before the
  // extension (a counter the name has already is counted on, not doubled). Changes nothing.
  QByteArray Resolve(const QByteArray& AOldName, const QByteArray& ANewName) const;
  // The file AOldName now has the name ANewName.
  void Move(const QByteArray& AOldName, const QByteArray& ANewName);
  // Whether another file than AOldName has the name AName.
  bool IsTaken(const QByteArray& AOldName, const QByteArray& AName) const;

  // The claims of a folder's names now, with its leftovers of killed renames known as the
  // renamed file's own.
  static TNameClaims OfFolder(const platform::TFolder& AFolder, bool ACaseInsensitive);

  // ANewName with the counter N (2 or more) before its extension.
  static QByteArray WithCounter(const QByteArray& ANewName, int ACounter);

 private:
  QByteArray Key(const QByteArray& AName) const;

  QHash<QByteArray, int> FCount;
  bool FCaseInsensitive;
  TIsOwn FIsOwn;
};

}  // namespace kavio::rename
