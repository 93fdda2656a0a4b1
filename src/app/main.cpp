// SPDX-License-Identifier: GPL-3.0-or-later
// Start-up of the window: the command line first (--help and --version need no display), then
// the application object with its error reporting and the texts in the user's language (German,
// or English for English locales); a start while a window
// with the same settings file runs hands its folder over and ends. Then the main window, the
// extraction service, and the message loop until the main window is closed. Memory still
// allocated at the end is reported by the sanitizer build.

#include "app/CommandLine.h"
#include "app/ProgramInfo.h"
#include "app/TApplication.h"
#include "app/TFormMain.h"
#include "app/TFormStorage.h"
#include "app/TSessionEnd.h"
#include "app/TSingleInstance.h"
#include "app/Translations.h"
#include "extract/TFormViewMail.h"
#include "platform/Language.h"

#include <QCoreApplication>

#include <cstdio>

int main(int argc, char** argv) {
  QStringList arguments;
  for (int i = 0; i < argc; ++i) arguments.append(QString::fromLocal8Bit(argv[i]));
  const kavio::platform::TUiLanguage language = kavio::platform::UiLanguageFromEnvironment();
  kavio::app::TCommandLine commandLine;
  {
    // The help, the version and a usage error in the user's language need an application object
    // for the translation; a core one, so that they need no display.
    QCoreApplication core(argc, argv);
    kavio::platform::InstallProgramTranslation(core, language);
    commandLine = kavio::app::ParseCommandLine(arguments);
    switch (commandLine.Action) {
      case kavio::app::TCommandLine::TAction::Help:
        std::fputs(kavio::app::UsageText().toLocal8Bit().constData(), stdout);
        return 0;
      case kavio::app::TCommandLine::TAction::Version:
        std::fputs(kavio::app::VersionText().toLocal8Bit().constData(), stdout);
        return 0;
      case kavio::app::TCommandLine::TAction::Error:
        std::fprintf(stderr, "kavio: %s\n\n%s", commandLine.Problem.toLocal8Bit().constData(),
                     kavio::app::UsageText().toLocal8Bit().constData());
        return kavio::app::ExitUsage;
      case kavio::app::TCommandLine::TAction::Run:
        break;
    }
  }
  const QString startFolder = commandLine.Folder.isEmpty()
                                  ? QString()
                                  : kavio::app::StartFolderFromArguments({arguments.first(), commandLine.Folder});

  kavio::app::TApplication app(argc, argv);
  // A window with these settings runs already: it takes the folder and comes to the front.
  kavio::app::TSingleInstance instance(kavio::app::TAppIniFileStorage::DefaultFileName());
  if (instance.HandOver(startFolder)) return 0;
  kavio::app::LoadTranslations(app, language);
  QGuiApplication::setDesktopFileName(kavio::app::DesktopId);

  kavio::app::TFormMain FormMain;
  FormMain.SetStartFolder(startFolder);
  kavio::extract::TFormViewMail FormViewMail(&FormMain.Reporter());
  FormMain.SetFormViewMail(&FormViewMail);
  // SIGTERM, SIGHUP and the session manager save the settings as closing does.
  kavio::app::TSessionEnd SessionEnd(*FormMain.JvFormStorage1);
  instance.Listen([&FormMain](const QString& AFolder) { FormMain.OpenFromOtherStart(AFolder); });

  FormMain.show();
  const int result = app.exec();
  FormMain.SetFormViewMail(nullptr);
  return result;
}
