// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/TAppIniFileStorage.h"

#include "platform/ErrnoText.h"

#include "app/MessageDialogs.h"
#include "platform/Tr.h"

#include <QDir>
#include <QFileInfo>
#include <cstring>

namespace kavio::app {

namespace {

const QString IniFileName = QStringLiteral("Kavio.ini");

}  // namespace

// --- TAppIniFileStorage ------------------------------------------------------------------------

QString TAppIniFileStorage::ConfigFolder() {
  const QString xdg = qEnvironmentVariable("XDG_CONFIG_HOME");
  // An empty or relative XDG_CONFIG_HOME is ignored, and ~/.config is used instead.
  if (!xdg.isEmpty() && QDir::isAbsolutePath(xdg)) return QDir::cleanPath(xdg);
  return QDir::cleanPath(QDir::homePath() + QStringLiteral("/.config"));
}

QString TAppIniFileStorage::DefaultFileName() { return ConfigFolder() + QLatin1Char('/') + IniFileName; }

TAppIniFileStorage::TAppIniFileStorage(const QString& AFileName) : FIni(AFileName) {}

// Saving here still warns, unless a warning was already shown or SuppressWarning was called.
TAppIniFileStorage::~TAppIniFileStorage() { Save(true); }

bool TAppIniFileStorage::Flush() const { return FIni.UpdateFile(); }

bool TAppIniFileStorage::Save(bool AWarn) {
  // A file that was there but not read is left as it is; the start has said so.
  if (!FIni.MayWrite()) return false;
  if (FIni.UpdateFile()) return true;
  // FWarned allows at most one warning per storage, across explicit saves and the one in the
  // destructor.
  if (AWarn && !FWarned) {
    FWarned = true;
    ShowWarning(Tr("TAppIniFileStorage",
                   "Die Einstellungen konnten nicht in der Datei %1 gespeichert werden. Die "
                   "Einstellungen dieser Sitzung gehen verloren.")
                    .arg(QDir::toNativeSeparators(FileName())));
  }
  return false;
}

QString TAppIniFileStorage::LoadProblem() const {
  using TLoadState = settings::TIniFile::TLoadState;
  const QString file = QDir::toNativeSeparators(FileName());
  // The same closing sentence follows every problem text.
  const QString tail =
      Tr("TAppIniFileStorage", " Kavio startet mit den Grundeinstellungen und schreibt die Datei beim Beenden nicht.");
  switch (FIni.LoadState()) {
    // A missing file or one that was read is no problem, so the text is empty.
    case TLoadState::NoFile:
    case TLoadState::Read:
      return {};
    case TLoadState::DanglingLink:
      // Names the link's target so the user sees what is missing.
      return Tr("TAppIniFileStorage", "Die Einstellungsdatei %1 ist ein Verweis auf %2, das es nicht gibt.")
                 .arg(file, QFileInfo(FileName()).symLinkTarget()) +
             tail;
    case TLoadState::NotRegular:
      return Tr("TAppIniFileStorage", "Die Einstellungsdatei %1 ist keine gewöhnliche Datei.").arg(file) + tail;
    case TLoadState::TooLarge:
      // The cap is shown in KiB, rounded down by the integer division.
      return Tr("TAppIniFileStorage", "Die Einstellungsdatei %1 ist größer als %2 KiB und wird nicht gelesen.")
                 .arg(file, QString::number(settings::TIniFile::MaxFileBytes / 1024)) +
             tail;
    case TLoadState::Unreadable:
      // The errno recorded by the failed read, given as text.
      return Tr("TAppIniFileStorage", "Die Einstellungsdatei %1 kann nicht gelesen werden (%2).")
                 .arg(file, platform::ErrnoText(FIni.LoadErrno())) +
             tail;
  }
  // Reached only for a load state that none of the cases above names.
  return {};
}

}  // namespace kavio::app
