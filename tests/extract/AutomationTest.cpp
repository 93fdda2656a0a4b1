// SPDX-License-Identifier: GPL-3.0-or-later
#include "extract/Automation.h"

#include <gtest/gtest.h>

using namespace kavio::extract;

namespace {

// Every method call returns 1, and every property read returns the property's own name.
class TObject : public IAutomationObject {
 public:
  QVariant CallMethod(const QString&, QVariantList&) override { return 1; }
  QVariant GetProperty(const QString& AName) override { return AName; }
};

// The two flags decide whether attaching to a running server or starting one gives an object or
// nullptr.
class TServer : public IAutomationServer {
 public:
  bool Running = false;
  bool CanStart = false;
  TAutomationRef AttachRunning() override { return Running ? std::make_shared<TObject>() : nullptr; }
  TAutomationRef Create() override { return CanStart ? std::make_shared<TObject>() : nullptr; }
};

}  // namespace

TEST(Automation, NoServerRegisteredFails) {
  // With nothing registered under a name, both calls throw TAutomationError.
  EXPECT_THROW(GetActiveObject(QStringLiteral("Nothing.Here")), TAutomationError);
  EXPECT_THROW(CreateOleObject(QStringLiteral("Nothing.Here")), TAutomationError);
}

TEST(Automation, RegisteredServerAttachesAndCreates) {
  auto server = std::make_shared<TServer>();
  RegisterAutomationServer(QStringLiteral("Fake.App"), server);
  // While the server is neither running nor able to start, its nullptr results come out as
  // TAutomationError.
  EXPECT_THROW(GetActiveObject(QStringLiteral("fake.app")), TAutomationError);
  EXPECT_THROW(CreateOleObject(QStringLiteral("Fake.App")), TAutomationError);
  server->Running = true;
  // The lookup ignores case: "FAKE.APP" reaches the server registered as "Fake.App".
  EXPECT_EQ(GetActiveObject(QStringLiteral("FAKE.APP"))->GetProperty(QStringLiteral("Subject")).toString(),
            QStringLiteral("Subject"));
  server->CanStart = true;
  EXPECT_TRUE(CreateOleObject(QStringLiteral("Fake.App")));
  // Registering returns the server that was under the name before, and registering nullptr leaves
  // none, so the next attach throws.
  EXPECT_EQ(RegisterAutomationServer(QStringLiteral("Fake.App"), nullptr), server);
  EXPECT_THROW(GetActiveObject(QStringLiteral("Fake.App")), TAutomationError);
}
