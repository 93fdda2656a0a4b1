// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/MessageDialogs.h"

#include "app/ProgramInfo.h"
#include "platform/Tr.h"

#include <QApplication>
#include <QCheckBox>
#include <QMessageBox>
#include <QPushButton>

namespace kavio::app {

namespace {

// A function-local static, created on first use and shared by SetDialogHook and Show.
TDialogHook& Hook() {
  static TDialogHook hook;
  return hook;
}

// Plain gets no icon, and so does any value outside the enum.
QMessageBox::Icon IconOfType(TMsgDlgType AType) {
  switch (AType) {
    case TMsgDlgType::Warning:
      return QMessageBox::Warning;
    case TMsgDlgType::Error:
      return QMessageBox::Critical;
    case TMsgDlgType::Information:
      return QMessageBox::Information;
    case TMsgDlgType::Confirmation:
      return QMessageBox::Question;
    case TMsgDlgType::Plain:
      break;
  }
  return QMessageBox::NoIcon;
}

// The role decides where Qt places the button; Ok takes the accept role.
QMessageBox::ButtonRole RoleOfButton(TMsgDlgBtn AButton) {
  switch (AButton) {
    case TMsgDlgBtn::Yes:
      return QMessageBox::YesRole;
    case TMsgDlgBtn::No:
      return QMessageBox::NoRole;
    case TMsgDlgBtn::Ok:
      break;
  }
  return QMessageBox::AcceptRole;
}

// Runs a real modal QMessageBox for the request and maps the clicked Qt button back to the
// request's own button value.
TMsgDlgBtn ShowBox(const TDialogRequest& ARequest) {
  QMessageBox box(IconOfType(ARequest.Type), ARequest.Title, ARequest.Text, QMessageBox::NoButton,
                  ARequest.Owned ? QApplication::activeWindow() : nullptr);
  box.setWindowModality(Qt::ApplicationModal);
  // Pairs each Qt button with our value, because clickedButton returns only the Qt pointer.
  QList<QPair<QAbstractButton*, TMsgDlgBtn>> buttons;
  for (TMsgDlgBtn b : ARequest.Buttons) {
    QPushButton* button = box.addButton(ButtonCaption(b), RoleOfButton(b));
    buttons.append({button, b});
    // The default is also the escape button, so Esc or closing the box gives the default answer.
    if (b == ARequest.Default) {
      box.setDefaultButton(button);
      box.setEscapeButton(button);
    }
  }
  // Parented to the box, so it is destroyed with it; its state is read after exec returns.
  if (!ARequest.CheckBoxText.isEmpty()) box.setCheckBox(new QCheckBox(ARequest.CheckBoxText, &box));
  if (!ARequest.Details.isEmpty()) {
    box.setDetailedText(ARequest.Details);
    box.setTextInteractionFlags(Qt::TextSelectableByMouse);
  }
  box.exec();
  // Written only when the caller passed a target and the box really had a check box.
  if (ARequest.CheckBoxChecked && box.checkBox()) *ARequest.CheckBoxChecked = box.checkBox()->isChecked();
  for (const auto& [button, b] : buttons)
    if (box.clickedButton() == button) return b;
  // Reached when no listed button was clicked, for instance when Default is not among Buttons and
  // the box was closed.
  return ARequest.Default;
}

}  // namespace

QString DialogTitle(TMsgDlgType AType) {
  switch (AType) {
    case TMsgDlgType::Warning:
      return Tr("MessageDialogs", "Warnung");
    case TMsgDlgType::Error:
      return Tr("MessageDialogs", "Fehler");
    case TMsgDlgType::Information:
      return Tr("MessageDialogs", "Informationen");
    case TMsgDlgType::Confirmation:
      return Tr("MessageDialogs", "Bestätigen");
    case TMsgDlgType::Plain:
      break;
  }
  return ApplicationTitle;
}

QString ButtonCaption(TMsgDlgBtn AButton) {
  switch (AButton) {
    case TMsgDlgBtn::Yes:
      return Tr("MessageDialogs", "&Ja");
    case TMsgDlgBtn::No:
      return Tr("MessageDialogs", "&Nein");
    case TMsgDlgBtn::Ok:
      break;
  }
  return Tr("MessageDialogs", "OK");
}

// Moves the current hook out before installing the new one, so a caller can put it back later; the
// returned hook may be empty.
TDialogHook SetDialogHook(TDialogHook AHook) {
  TDialogHook old = std::move(Hook());
  Hook() = std::move(AHook);
  return old;
}

namespace {

TMsgDlgBtn Show(const TDialogRequest& ARequest) {
  // While a hook is installed it answers every request, and no box is shown.
  if (Hook()) return Hook()(ARequest);
  return ShowBox(ARequest);
}

}  // namespace

TMsgDlgBtn ShowRequest(const TDialogRequest& ARequest) { return Show(ARequest); }

TMsgDlgBtn MessageDlg(const QString& AText, TMsgDlgType AType, const QList<TMsgDlgBtn>& AButtons, TMsgDlgBtn ADefault) {
  TDialogRequest request;
  request.Type = AType;
  request.Title = DialogTitle(AType);
  request.Text = AText;
  request.Buttons = AButtons;
  request.Default = ADefault;
  return Show(request);
}

void ShowSystemInformation(const QString& ATitle, const QString& AText) {
  TDialogRequest request;
  request.Type = TMsgDlgType::Information;
  request.Title = ATitle;
  request.Text = AText;
  request.Buttons = {TMsgDlgBtn::Ok};
  // Not owned, so the box gets no parent window.
  request.Owned = false;
  Show(request);
}

void ShowWarning(const QString& AText) { MessageDlg(AText, TMsgDlgType::Warning, {TMsgDlgBtn::Ok}, TMsgDlgBtn::Ok); }
void ShowError(const QString& AText) { MessageDlg(AText, TMsgDlgType::Error, {TMsgDlgBtn::Ok}, TMsgDlgBtn::Ok); }
void ShowInformation(const QString& AText) {
  MessageDlg(AText, TMsgDlgType::Information, {TMsgDlgBtn::Ok}, TMsgDlgBtn::Ok);
}
// No is the default, so closing the box makes this false; only an explicit Ja gives true.
bool Confirm(const QString& AText) {
  return MessageDlg(AText, TMsgDlgType::Confirmation, {TMsgDlgBtn::Yes, TMsgDlgBtn::No}, TMsgDlgBtn::No) ==
         TMsgDlgBtn::Yes;
}
void ShowMessage(const QString& AText) { MessageDlg(AText, TMsgDlgType::Plain, {TMsgDlgBtn::Ok}, TMsgDlgBtn::Ok); }

}  // namespace kavio::app
