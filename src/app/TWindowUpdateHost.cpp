// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/TWindowUpdateHost.h"

#include "app/MessageDialogs.h"
#include "platform/Tr.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QFileInfo>
#include <QLocale>
#include <QProgressDialog>
#include <algorithm>

namespace kavio::app {

void TWindowUpdateHost::Error(const QString& AText) { ShowError(AText); }
void TWindowUpdateHost::Information(const QString& AText) { ShowInformation(AText); }
bool TWindowUpdateHost::AskInformation(const QString& AText) {
  // No is the default button, so Enter or dismissing the dialog does not confirm; only Yes returns
  // true.
  return MessageDlg(AText, TMsgDlgType::Information, {TMsgDlgBtn::Yes, TMsgDlgBtn::No}, TMsgDlgBtn::No) ==
         TMsgDlgBtn::Yes;
}
void TWindowUpdateHost::Message(const QString& AText) { ShowMessage(AText); }
void TWindowUpdateHost::FinalInformation(const QString& AText) {
  ShowSystemInformation(Tr("TWindowUpdateHost", "Information"), AText);
}

QString TWindowUpdateHost::PickFolder(const QString& AStart) {
  // When FolderPicker is set, it replaces the modal QFileDialog entirely.
  if (FolderPicker) return FolderPicker(AStart);
  return QFileDialog::getExistingDirectory(nullptr, Tr("TWindowUpdateHost", "Zielverzeichnis wählen"), AStart,
                                           QFileDialog::ShowDirsOnly);
}

QString TWindowUpdateHost::ProgressText(const QString& AName, qint64 AReceived, qint64 ATotal) {
  const QLocale locale = UiLocale();
  // The size is given to one decimal, e.g. 1572864 bytes becomes "1,5 MiB" in a German locale.
  QString size = locale.formattedDataSize(AReceived, 1);
  // A total of 0 or less means the size is unknown, and the " von …" part is left out.
  if (ATotal > 0) size += Tr("TWindowUpdateHost", " von ") + locale.formattedDataSize(ATotal, 1);
  return Tr("TWindowUpdateHost", "%1 wird geladen: %2 empfangen.").arg(AName, size);
}

components::THttpResult TWindowUpdateHost::Download(const QString& AUrl, const QString& APath,
                                                    const components::THttpLimits& ALimits) {
  // A modal progress dialog, shown once the download takes longer than a moment: the window
  // keeps painting, takes no other input, and "Abbrechen" ends the download with nothing left.
  const QString name = QFileInfo(AUrl).fileName();
  QProgressDialog dialog(QApplication::activeWindow());
  dialog.setObjectName(QStringLiteral("UpdateProgress"));
  dialog.setWindowTitle(QStringLiteral("Update"));
  dialog.setWindowModality(Qt::ApplicationModal);
  dialog.setCancelButtonText(Tr("TWindowUpdateHost", "Abbrechen"));
  // With auto-close and auto-reset off, reaching the maximum neither hides nor resets the dialog,
  // so wasCanceled stays readable.
  dialog.setAutoClose(false);
  dialog.setAutoReset(false);
  dialog.setMinimumDuration(0);
  // A range of 0 to 0 shows a busy indicator until a total is known.
  dialog.setRange(0, 0);
  dialog.setLabelText(ProgressText(name, 0, 0));
  // The dialog stays hidden until the progress callback decides to show it.
  dialog.hide();
  QElapsedTimer running;
  running.start();
  const components::THttpProgress progress = [&](qint64 AReceived, qint64 ATotal) {
    // The dialog appears at the first report at or after ProgressDelayMs. With the default of 500,
    // a download finishing in 300 ms never shows it.
    if (!dialog.isVisible() && running.elapsed() >= ProgressDelayMs) dialog.show();
    if (dialog.isVisible()) {
      // Kilobytes, so that sizes beyond 2 GiB fit the dialog's int range.
      dialog.setRange(0, ATotal > 0 ? static_cast<int>(ATotal / 1024) : 0);
      // Received is clamped to the total, so the value never passes the maximum.
      if (ATotal > 0) dialog.setValue(static_cast<int>(std::min(AReceived, ATotal) / 1024));
      dialog.setLabelText(ProgressText(name, AReceived, ATotal));
    }
    // The download blocks this thread; processing events here lets the dialog paint and lets a
    // Cancel click register.
    QApplication::processEvents();
    if (OnProgress) OnProgress(dialog);
    // This returns false once Cancel has been pressed.
    return !dialog.wasCanceled();
  };
  // The dialog lives on the stack, so it goes away when Download returns.
  return components::DownloadToFile(AUrl, APath, ALimits, progress);
}

}  // namespace kavio::app
