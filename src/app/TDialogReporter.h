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
//
// Each problem is said once: while "only new" is on (the window's scans), a per-file message
// already shown or held back for the user since the last ForgetTold is not said again.

#include "report/Reporter.h"

#include <QList>
#include <QSet>
#include <QString>
#include <functional>
#include <utility>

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

  // Whether per-file messages told already are dropped; returns the previous state.
  bool SetOnlyNew(bool AOnlyNew) { return std::exchange(FOnlyNew, AOnlyNew); }
  // Starts a new account of what was told (another folder).
  void ForgetTold() { FTold.clear(); }
  // The number of per-file messages dropped as told already, since the start.
  int DroppedAsTold() const { return FDroppedAsTold; }

  // Texts of the dialogs.
  static QString StopShowingText();
  static QString SummaryText(int ACount);

 private:
  struct THeld {
    bool IsError;
    QString Text;
  };
  // A per-file message of a dialog type (warning, error, plain).
  void PerFile(int AType, const QString& AText);
  // Whether a message is to be said: false when "only new" is on and it was told already.
  bool TellOnce(const QString& AText);
  // The next status text is painted at once: the place of the closed dialog is repainted.
  void DialogClosed();

  TStatusSink FStatus;
  TEventPump* FPump = nullptr;
  int FDepth = 0;
  bool FQuiet = false;
  bool FHolding = false;
  QList<THeld> FHeldBack;
  bool FOnlyNew = false;
  QSet<QString> FTold;
  int FDroppedAsTold = 0;
};

// Turns "only new" on while it lives.
class TOnlyNewMessages {
 public:
  explicit TOnlyNewMessages(TDialogReporter& AReporter) : FReporter(AReporter), FOld(AReporter.SetOnlyNew(true)) {}
  ~TOnlyNewMessages() { FReporter.SetOnlyNew(FOld); }
  TOnlyNewMessages(const TOnlyNewMessages&) = delete;
  TOnlyNewMessages& operator=(const TOnlyNewMessages&) = delete;

 private:
  TDialogReporter& FReporter;
  bool FOld;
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
