// SPDX-License-Identifier: GPL-3.0-or-later
// Start-up of the window: the application object with its error reporting and Qt's German
// texts, the main window, then the extraction service, then the message loop until the main
// window is closed. Memory still allocated at the end is reported by the sanitizer build.

#include "app/ProgramInfo.h"
#include "app/TApplication.h"
#include "app/TFormMain.h"
#include "app/TFormStorage.h"
#include "app/TSessionEnd.h"
#include "app/Translations.h"
#include "extract/TFormViewMail.h"

int main(int argc, char** argv) {
  kavio::app::TApplication app(argc, argv);
  kavio::app::LoadQtTranslations(app);
  QGuiApplication::setDesktopFileName(kavio::app::DesktopId);

  kavio::app::TFormMain FormMain;
  FormMain.SetStartFolder(kavio::app::StartFolderFromArguments(QCoreApplication::arguments()));
  kavio::extract::TFormViewMail FormViewMail(&FormMain.Reporter());
  FormMain.SetFormViewMail(&FormViewMail);
  // SIGTERM, SIGHUP and the session manager save the settings as closing does.
  kavio::app::TSessionEnd SessionEnd(*FormMain.JvFormStorage1);

  FormMain.show();
  const int result = app.exec();
  FormMain.SetFormViewMail(nullptr);
  return result;
}
