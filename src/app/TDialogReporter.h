// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The window's reporter: warnings, errors, informations and questions as modal message dialogs,
// progress text in the status bar, painted at once.
//
// A scan or an apply run is a batch. In a batch every per-file warning and error dialog carries
// the check box "Für die weiteren Dateien nicht mehr anzeigen"; once it is ticked, the rest of
// that batch's per-file messages are held back and shown at its end in one dialog with their
// count and a list the user can copy. A quiet batch (a scan of the folder watcher) shows no
// per-file dialog at all.

#include "report/Reporter.h"

#include <QList>
#include <QString>
#include <functional>

namespace kavio::app {

class TEventPump;

class TDialogReporter : public report::IReporter {
 public:
  using TStatusSink = std::function<void(const QString&)>;
  explicit TDialogReporter(TStatusSink AStatus = {}) : FStatus(std::move(AStatus)) {}

  // Status texts let the window paint through this pump; none: they are only set.
  void SetPump(TEventPump* APump) { FPump = APump; }

  void Warning(const QString& AText) override;
  void Error(const QString& AText) override;
  void Information(const QString& AText) override;
  void Message(const QString& AText) override;
  bool Confirm(const QString& AText) override;
  void Status(const QString& AText) override;

  // Batches nest; the outermost one decides whether it is quiet, and its end shows what was
  // held back (a quiet batch shows nothing).
  void BeginBatch(bool AQuiet);
  void EndBatch();
  bool InBatch() const { return FDepth > 0; }
  // The per-file messages held back in the current batch.
  int HeldBackCount() const { return int(FHeldBack.size()); }

  // Texts of the dialogs.
  static const QString StopShowingText;
  static QString SummaryText(int ACount);

 private:
  struct THeld {
    bool IsError;
    QString Text;
  };
  // A per-file message of a dialog type (warning, error, plain).
  void PerFile(int AType, const QString& AText);
  // The next status text is painted at once: the place of the closed dialog is repainted.
  void DialogClosed();

  TStatusSink FStatus;
  TEventPump* FPump = nullptr;
  int FDepth = 0;
  bool FQuiet = false;
  bool FHolding = false;
  QList<THeld> FHeldBack;
};

// Begins a batch and ends it when it goes out of scope.
class TReportBatch {
 public:
  TReportBatch(TDialogReporter& AReporter, bool AQuiet) : FReporter(AReporter) { FReporter.BeginBatch(AQuiet); }
  ~TReportBatch() {
    try {
      FReporter.EndBatch();
    } catch (...) {  // an error of the summary must not replace the one that ends the work
    }
  }
  TReportBatch(const TReportBatch&) = delete;
  TReportBatch& operator=(const TReportBatch&) = delete;

 private:
  TDialogReporter& FReporter;
};

}  // namespace kavio::app
