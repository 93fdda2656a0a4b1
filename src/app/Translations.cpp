// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/Translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

namespace kavio::app {

bool LoadQtTranslations(QCoreApplication& AApp) {
  // German whatever Qt would pick from the locale: load "qtbase_de" itself.
  auto* translator = new QTranslator(&AApp);
  if (!translator->load(QStringLiteral("qtbase_de"), QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
    delete translator;
    return false;
  }
  AApp.installTranslator(translator);
  return true;
}

bool LoadTranslations(QCoreApplication& AApp, platform::TUiLanguage ALanguage) {
  if (ALanguage == platform::TUiLanguage::English)
    return platform::InstallProgramTranslation(AApp, ALanguage) != nullptr;
  return LoadQtTranslations(AApp);
}

}  // namespace kavio::app
