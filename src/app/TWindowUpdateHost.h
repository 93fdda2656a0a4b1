// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The online update's view of the world in the window: the system's network (with a progress
// dialog that can cancel), folders and user id, the program's message dialogs and the folder
// picker.

#include "components/TLumoInternetUpdate.h"

#include <functional>

class QProgressDialog;

namespace kavio::app {

class TWindowUpdateHost : public components::TSystemUpdateHost {
 public:
  using TFolderPicker = std::function<QString(const QString& AStart)>;

  void Error(const QString& AText) override;
  void Information(const QString& AText) override;
  bool AskInformation(const QString& AText) override;
  void Message(const QString& AText) override;
  void FinalInformation(const QString& AText) override;
  // QFileDialog's folder picker, or the one a test sets.
  QString PickFolder(const QString& AStart) override;
  TFolderPicker FolderPicker;
  // libcurl's download with a progress dialog ("UpdateProgress") that shows the bytes received
  // and can cancel; it appears after ProgressDelayMs.
  components::THttpResult Download(const QString& AUrl, const QString& APath,
                                   const components::THttpLimits& ALimits) override;
  int ProgressDelayMs = 500;
  // Called with the dialog at every progress report, for tests.
  std::function<void(QProgressDialog& ADialog)> OnProgress;

  // "Kavio.zip wird geladen: 1,5 MiB von 3,0 MiB empfangen."
  static QString ProgressText(const QString& AName, qint64 AReceived, qint64 ATotal);
};

}  // namespace kavio::app
