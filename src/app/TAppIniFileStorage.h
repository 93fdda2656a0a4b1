// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The settings file "Kavio.ini", held in memory from the window's creation and written when it
// is freed.

#include "settings/IniFile.h"

#include <QString>

namespace kavio::app {

class TAppIniFileStorage {
 public:
  // "Kavio.ini" in the user's configuration folder.
  static QString DefaultFileName();
  // $XDG_CONFIG_HOME when it is set to an absolute path, else ~/.config.
  static QString ConfigFolder();

  // Reads the file when it is a regular file within the size cap; else the store starts empty
  // (LoadProblem says why when a file is there).
  explicit TAppIniFileStorage(const QString& AFileName = DefaultFileName());
  // Writes the file, as Save(true).
  ~TAppIniFileStorage();
  TAppIniFileStorage(const TAppIniFileStorage&) = delete;
  TAppIniFileStorage& operator=(const TAppIniFileStorage&) = delete;

  QString FileName() const { return FIni.FileName(); }
  settings::TIniFile& Ini() { return FIni; }
  const settings::TIniFile& Ini() const { return FIni; }
  // Writes the whole file now; false when it could not be written.
  bool Flush() const;
  // Writes the file unless it was there and could not be read (then it is left alone). A failure
  // to write loses this run's settings; with AWarn it is shown once, in a warning naming the file.
  bool Save(bool AWarn);
  // In German, why a file that is there was not read (a dangling link, no regular file, over the
  // size cap, unreadable); empty when it was read or there is none.
  QString LoadProblem() const;
  // No warning from here on: the session is ending.
  void SuppressWarning() { FWarned = true; }

 private:
  settings::TIniFile FIni;
  bool FWarned = false;
};

}  // namespace kavio::app
