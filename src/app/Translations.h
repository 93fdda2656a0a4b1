// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The window's languages: the program's own texts (platform/Language.h) and Qt's texts (file
// dialogs, standard buttons, context menus of edit fields) in the same language.

#include "platform/Language.h"

class QCoreApplication;

namespace kavio::app {

// Installs Qt's German translations on the application; false when they are not installed.
bool LoadQtTranslations(QCoreApplication& AApp);

// For English, the program's English catalogue (Qt's own texts are English already); for German,
// Qt's German translations. False when a catalogue that is needed could not be loaded.
bool LoadTranslations(QCoreApplication& AApp, platform::TUiLanguage ALanguage);

}  // namespace kavio::app
