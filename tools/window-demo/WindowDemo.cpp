// SPDX-License-Identifier: GPL-3.0-or-later
// kavio-window-demo [--date] [--sender] [--msg] [--info] [--apply] [--grab-at-row N FILE]
//                   [--grab-after MS FILE] [--quit-after MS] FOLDER
// Opens the main window as the program does, then sets the folder field to FOLDER and ticks the
// name options asked for; --msg chooses "*.msg (direkt)"; --info opens the info window as a
// click on the info button does; --apply clicks the apply button once the folder is read and
// answers its question with Ja. --grab-at-row saves a picture of the window when the scan has
// put row N into the panes, --grab-after MS milliseconds after the start (after the apply run
// with --apply). With --quit-after the window closes itself after MS milliseconds.

#include "app/MessageDialogs.h"
#include "app/TApplication.h"
#include "app/TFormMain.h"
#include "app/Translations.h"
#include "extract/TFormViewMail.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>
#include <QTimer>
#include <cstdio>

int main(int argc, char** argv) {
  kavio::app::TApplication app(argc, argv);
  kavio::app::LoadTranslations(app, kavio::platform::UiLanguageFromEnvironment());
  bool date = false, sender = false, info = false, msg = false, apply = false;
  int quitAfter = -1, grabRow = -1, grabAfter = -1;
  QString folder, grabRowFile, grabAfterFile;
  const QStringList args = app.arguments().mid(1);
  for (qsizetype i = 0; i < args.size(); ++i) {
    if (args[i] == QLatin1String("--date"))
      date = true;
    else if (args[i] == QLatin1String("--sender"))
      sender = true;
    else if (args[i] == QLatin1String("--info"))
      info = true;
    else if (args[i] == QLatin1String("--msg"))
      msg = true;
    else if (args[i] == QLatin1String("--apply"))
      apply = true;
    else if (args[i] == QLatin1String("--grab-at-row") && i + 2 < args.size()) {
      grabRow = args[++i].toInt();
      grabRowFile = args[++i];
    } else if (args[i] == QLatin1String("--grab-after") && i + 2 < args.size()) {
      grabAfter = args[++i].toInt();
      grabAfterFile = args[++i];
    } else if (args[i] == QLatin1String("--quit-after") && i + 1 < args.size())
      quitAfter = args[++i].toInt();
    else
      folder = args[i];
  }
  if (folder.isEmpty()) {
    std::fprintf(stderr,
                 "Aufruf: kavio-window-demo [--date] [--sender] [--msg] [--info] [--apply] [--grab-at-row N DATEI] "
                 "[--grab-after MS DATEI] [--quit-after MS] ORDNER\n");
    return 2;
  }

  kavio::app::TFormMain FormMain;
  kavio::extract::TFormViewMail FormViewMail(&FormMain.Reporter());
  FormMain.SetFormViewMail(&FormViewMail);
  FormMain.move(0, 0);
  FormMain.show();
  FormMain.JvDirectoryEditSrc->setText(folder);
  FormMain.CheckBoxPreString->setChecked(date);
  FormMain.CheckBoxAbsender->setChecked(sender);
  if (msg) FormMain.JvRadioButtonMsg_OxMsg->setChecked(true);
  if (grabRow > 0) {
    auto* times = FormMain.findChild<QListWidget*>(QStringLiteral("ListBox4"));
    QObject::connect(times->model(), &QAbstractItemModel::rowsInserted, &FormMain, [&, times] {
      if (times->count() != grabRow) return;
      FormMain.repaint();
      FormMain.grab().save(grabRowFile);
    });
  }
  auto grabLater = [&] {
    if (grabAfter >= 0) QTimer::singleShot(grabAfter, &FormMain, [&] { FormMain.grab().save(grabAfterFile); });
  };
  if (apply) {
    kavio::app::SetDialogHook([](const kavio::app::TDialogRequest& ARequest) {
      return ARequest.Type == kavio::app::TMsgDlgType::Confirmation ? kavio::app::TMsgDlgBtn::Yes : ARequest.Default;
    });
    QObject::connect(&FormMain, &kavio::app::TFormMain::FilesRead, &FormMain, [&] {
      if (!apply) return;
      apply = false;
      QTimer::singleShot(0, &FormMain, [&] {
        FormMain.ButtonDoItClick();
        grabLater();
      });
    });
  } else {
    grabLater();
  }
  if (quitAfter >= 0) QTimer::singleShot(quitAfter, &app, &QCoreApplication::quit);
  if (info) QTimer::singleShot(0, &FormMain, [&FormMain] { FormMain.SpeedButton1Click(); });
  const int result = app.exec();
  FormMain.SetFormViewMail(nullptr);
  return result;
}
