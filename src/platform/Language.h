// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The language of the user texts. German is the source language of every text in the code; the
// English catalogue (translations/kavio_en.ts, compiled into the program as :/i18n/kavio_en.qm)
// is installed for English locales.

class QCoreApplication;
class QTranslator;

namespace kavio::platform {

enum class TUiLanguage { German, English };

// The language the environment asks for, as gettext reads it: the messages locale is the first
// set of LC_ALL, LC_MESSAGES and LANG; "C", "POSIX" or none gives German, and LANGUAGE is then
// ignored. Otherwise the first entry of the list in LANGUAGE that names German or English
// decides ("fr:en" gives English), else the messages locale: English when its language is "en",
// German for every other language.
TUiLanguage UiLanguageFromEnvironment();

// Installs the program's translation for ALanguage on AApp and returns it (owned by AApp), or
// nullptr for German, which needs none. Throws nothing; a catalogue that cannot be loaded leaves
// the German texts and returns nullptr.
QTranslator* InstallProgramTranslation(QCoreApplication& AApp, TUiLanguage ALanguage);

}  // namespace kavio::platform
