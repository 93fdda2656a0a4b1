// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/TDialogReporter.h"

#include "app/MessageDialogs.h"
#include "app/TEventPump.h"
#include "platform/Tr.h"
#include "rename/PreviewScan.h"

namespace kavio::app {

QString TDialogReporter::StopShowingText() {
  return Tr("TDialogReporter", "Für die weiteren Dateien nicht mehr anzeigen");
}

QString TDialogReporter::SummaryText(int ACount) {
  if (ACount == 1) return Tr("TDialogReporter", "Eine weitere Meldung wurde nicht einzeln angezeigt:");
  return Tr("TDialogReporter", "%1 weitere Meldungen wurden nicht einzeln angezeigt:").arg(ACount);
}

void TDialogReporter::Warning(const QString& AText) {
  // The Outlook route's warning ends the scan: it is no per-file message.
  if (AText == rename::OutlookMissingWarning() && !FQuiet) {
    // In a loud batch this warning is shown at once, said only once while only-new is on; in a
    // quiet batch it goes the per-file way and is held back.
    if (!TellOnce(AText)) return;
    ShowWarning(AText);
    DialogClosed();
    return;
  }
  PerFile(int(TMsgDlgType::Warning), AText);
}
void TDialogReporter::Error(const QString& AText) { PerFile(int(TMsgDlgType::Error), AText); }
void TDialogReporter::Information(const QString& AText) {
  // Informations and questions are never filtered or held back, even in a batch.
  ShowInformation(AText);
  DialogClosed();
}
void TDialogReporter::Message(const QString& AText) { PerFile(int(TMsgDlgType::Plain), AText); }
bool TDialogReporter::Confirm(const QString& AText) {
  const bool yes = app::Confirm(AText);
  DialogClosed();
  return yes;
}

bool TDialogReporter::TellOnce(const QString& AText) {
  // With only-new off every message is said, and none is recorded.
  if (!FOnlyNew) return true;
  if (FTold.contains(AText)) {
    ++FDroppedAsTold;
    return false;
  }
  FTold.insert(AText);
  return true;
}

void TDialogReporter::DialogClosed() {
  if (FPump) FPump->Expire();
}

void TDialogReporter::Status(const QString& AText) {
  if (FStatus) FStatus(AText);
  if (FPump) FPump->Pump();
}

void TDialogReporter::PerFile(int AType, const QString& AText) {
  const auto type = TMsgDlgType(AType);
  // A quiet batch skips TellOnce: its messages are held back and never shown, so none of them is
  // recorded as told.
  if (!(FDepth > 0 && FQuiet) && !TellOnce(AText)) return;
  // Once the user has ticked the box (FHolding), the batch's remaining messages are collected for
  // the summary.
  if (FDepth > 0 && (FQuiet || FHolding)) {
    FHeldBack.append({type == TMsgDlgType::Error, AText});
    return;
  }
  TDialogRequest request;
  request.Type = type;
  request.Title = DialogTitle(type);
  request.Text = AText;
  request.Buttons = {TMsgDlgBtn::Ok};
  request.Default = TMsgDlgBtn::Ok;
  bool stop = false;
  // Outside a batch there is no summary to collect into, so no check box is offered.
  if (FDepth > 0) {
    request.CheckBoxText = StopShowingText();
    request.CheckBoxChecked = &stop;
  }
  ShowRequest(request);
  DialogClosed();
  if (stop) FHolding = true;
}

void TDialogReporter::BeginBatch(bool AQuiet) {
  // Only the outermost begin resets the state; inner batches join it and keep its quiet flag.
  if (FDepth++ == 0) {
    FQuiet = AQuiet;
    FHolding = false;
    FHeldBack.clear();
  }
}

void TDialogReporter::EndBatch() {
  // An end without a begin is ignored, and inner ends only count down.
  if (FDepth == 0 || --FDepth > 0) return;
  // The state is cleared before any dialog, so the reporter is ready for the next batch even if
  // showing the summary throws.
  const QList<THeld> held = std::exchange(FHeldBack, {});
  const bool quiet = std::exchange(FQuiet, false);
  FHolding = false;
  if (quiet || held.isEmpty()) return;
  TDialogRequest request;
  bool anyError = false;
  QStringList lines;
  for (const THeld& h : held) {
    anyError = anyError || h.IsError;
    lines.append(h.Text);
  }
  // One error among the held messages makes the summary an error dialog; three warnings and one
  // error give an error titled "Fehler" with the text for 4.
  request.Type = anyError ? TMsgDlgType::Error : TMsgDlgType::Warning;
  request.Title = DialogTitle(request.Type);
  request.Text = SummaryText(int(held.size()));
  request.Details = lines.join(QLatin1Char('\n'));
  request.Buttons = {TMsgDlgBtn::Ok};
  request.Default = TMsgDlgBtn::Ok;
  ShowRequest(request);
}

}  // namespace kavio::app
