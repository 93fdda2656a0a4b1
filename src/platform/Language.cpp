// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/Language.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QTranslator>

namespace kavio::platform {

namespace {

// "en_GB.UTF-8", "en@shaw", "en" name English; "de_AT" German; the language is the part before
// "_", "." or "@".
QByteArray LanguageOf(const QByteArray& ALocale) {
  // The scan stops at the first '_', '.' or '@': "de_AT.UTF-8" gives "de", and "en" with none of
  // these is kept whole.
  qsizetype end = 0;
  while (end < ALocale.size() && ALocale[end] != '_' && ALocale[end] != '.' && ALocale[end] != '@') ++end;
  return ALocale.left(end);
}

}  // namespace

TUiLanguage UiLanguageFromEnvironment() {
  QByteArray messages;
  for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    messages = qgetenv(name);
    // The first non-empty variable wins, so LC_ALL set to an empty string falls through to
    // LC_MESSAGES.
    if (!messages.isEmpty()) break;
  }
  const QByteArray language = LanguageOf(messages);
  // A C, POSIX or unset locale ends here, so LANGUAGE is not even read.
  if (language.isEmpty() || language == "C" || language == "POSIX") return TUiLanguage::German;
  // For "fr:en", "fr" matches neither language and "en" decides English. An unset LANGUAGE splits
  // into one empty entry, which matches neither.
  for (const QByteArray& entry : qgetenv("LANGUAGE").split(':')) {
    const QByteArray wanted = LanguageOf(entry);
    if (wanted == "de") return TUiLanguage::German;
    if (wanted == "en") return TUiLanguage::English;
  }
  return language == "en" ? TUiLanguage::English : TUiLanguage::German;
}

QTranslator* InstallProgramTranslation(QCoreApplication& AApp, TUiLanguage ALanguage) {
  if (ALanguage != TUiLanguage::English) return nullptr;
  // Parented to AApp, so the application deletes a translator that loaded; one that failed is
  // deleted right here.
  auto* translator = new QTranslator(&AApp);
  if (!translator->load(QStringLiteral(":/i18n/kavio_en.qm")) || !QCoreApplication::installTranslator(translator)) {
    delete translator;
    return nullptr;
  }
  return translator;
}

}  // namespace kavio::platform
