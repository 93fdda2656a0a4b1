// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/TSessionEnd.h"

#include "app/TFormStorage.h"
#include "platform/ErrnoText.h"
#include "platform/Tr.h"

#include <fcntl.h>
#include <unistd.h>
#include <QGuiApplication>
#include <QSessionManager>
#include <QSocketNotifier>
#include <cerrno>
#include <csignal>
#include <stdexcept>

namespace kavio::app {

namespace {

// The self-pipe: the handler writes into [1], the notifier reads [0].
int SignalPipe[2] = {-1, -1};
const int HandledSignals[] = {SIGTERM, SIGHUP};
struct sigaction PreviousActions[2];

}  // namespace

TSessionEnd::TSessionEnd(TFormStorage& AFormStorage, QObject* AParent) : QObject(AParent), FFormStorage(AFormStorage) {
  if (SignalPipe[0] >= 0) throw std::logic_error("TSessionEnd: one at a time");
  if (::pipe2(SignalPipe, O_CLOEXEC | O_NONBLOCK) != 0)
    throw platform::TError(
        QStringLiteral("session-pipe"),
        Tr("TSessionEnd", "Das Ende der Sitzung kann nicht überwacht werden: ") + platform::ErrnoText(errno),
        std::string(), {}, errno);
  FNotifier = new QSocketNotifier(SignalPipe[0], QSocketNotifier::Read, this);
  connect(FNotifier, &QSocketNotifier::activated, this, [this] { SignalArrived(); });
  struct sigaction action {};
  action.sa_handler = SignalHandler;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  for (size_t i = 0; i < std::size(HandledSignals); ++i) ::sigaction(HandledSignals[i], &action, &PreviousActions[i]);

  if (auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
    // The session manager asks before it ends the session; the answer may be a cancelled logout,
    // so the program goes on running.
    connect(app, &QGuiApplication::commitDataRequest, this, [this](QSessionManager&) { SaveSettings(); });
  }
  connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, this, [this] { SaveSettings(); });
}

TSessionEnd::~TSessionEnd() {
  for (size_t i = 0; i < std::size(HandledSignals); ++i) ::sigaction(HandledSignals[i], &PreviousActions[i], nullptr);
  delete FNotifier;
  ::close(SignalPipe[0]);
  ::close(SignalPipe[1]);
  SignalPipe[0] = SignalPipe[1] = -1;
}

void TSessionEnd::SignalHandler(int ASignal) {
  // Only async-signal-safe calls here.
  const int savedErrno = errno;
  const char number = static_cast<char>(ASignal);
  // A full pipe already holds a wake-up: the byte may be dropped.
  [[maybe_unused]] const ssize_t written = ::write(SignalPipe[1], &number, 1);
  errno = savedErrno;
}

void TSessionEnd::SignalArrived() {
  char numbers[16];
  while (::read(SignalPipe[0], numbers, sizeof numbers) > 0) {
  }
  // No one may be there to answer a dialog: the settings are written without one, and the
  // program ends as after closing the window.
  FFormStorage.SaveSettings();
  FFormStorage.Storage().SuppressWarning();
  QCoreApplication::quit();
}

void TSessionEnd::SaveSettings() { FFormStorage.SaveSettings(); }

}  // namespace kavio::app
