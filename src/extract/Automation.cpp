// SPDX-License-Identifier: GPL-3.0-or-later
#include "extract/Automation.h"

#include <QHash>
#include <mutex>

namespace kavio::extract {

namespace {

struct TRegistry {
  std::mutex Mutex;
  QHash<QString, std::shared_ptr<IAutomationServer>> Servers;
};

// A function-local static is built on first use, and C++ makes that construction thread-safe, so
// registering and looking up servers may start on any thread.
TRegistry& Registry() {
  static TRegistry registry;
  return registry;
}

// Returns a shared copy and lets go of the lock before the caller uses the server. A server
// replaced in the meantime stays alive until that use ends.
std::shared_ptr<IAutomationServer> FindServer(const QString& AProgId) {
  auto& registry = Registry();
  std::lock_guard lock(registry.Mutex);
  // Program ids are not case sensitive.
  return registry.Servers.value(AProgId.toLower());
}

}  // namespace

TAutomationRef GetActiveObject(const QString& AProgId) {
  auto server = FindServer(AProgId);
  if (!server) throw TAutomationError("no automation server registered for " + AProgId.toStdString());
  TAutomationRef object = server->AttachRunning();
  if (!object) throw TAutomationError("no running instance of " + AProgId.toStdString());
  return object;
}

TAutomationRef CreateOleObject(const QString& AProgId) {
  auto server = FindServer(AProgId);
  if (!server) throw TAutomationError("no automation server registered for " + AProgId.toStdString());
  TAutomationRef object = server->Create();
  if (!object) throw TAutomationError("cannot start " + AProgId.toStdString());
  return object;
}

bool IsAutomationServerRegistered(const QString& AProgId) { return FindServer(AProgId) != nullptr; }

// NOLINTBEGIN(performance-unnecessary-value-param,performance-move-const-arg)
std::shared_ptr<IAutomationServer> RegisterAutomationServer(const QString& AProgId,
                                                            std::shared_ptr<IAutomationServer> AServer) {
  auto& registry = Registry();
  std::lock_guard lock(registry.Mutex);
  // take removes and returns the old entry. A null AServer therefore just unregisters the id, and
  // the previous server, or null, goes back to the caller.
  auto previous = registry.Servers.take(AProgId.toLower());
  if (AServer) registry.Servers.insert(AProgId.toLower(), std::move(AServer));
  return previous;
}
// NOLINTEND(performance-unnecessary-value-param,performance-move-const-arg)

}  // namespace kavio::extract
