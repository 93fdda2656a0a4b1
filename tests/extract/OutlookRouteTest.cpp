// SPDX-License-Identifier: GPL-3.0-or-later
#include "TestSupport.h"
#include "extract/TFormViewMail.h"
#include "mime/MimeHeader.h"
#include "platform/DateTime.h"

#include <gtest/gtest.h>

using namespace kavio;
using extract::TAutomationRef;

namespace {

// A fake Outlook: records every call; items answer from a table.
struct TLog {
  // Every attach, create, method call, property read and item release is appended in the order it
  // happened, so tests can assert on the exact sequence.
  QStringList Calls;
};

// An Outlook item: property reads answer from FProps and are logged, any method call throws, and
// the destructor logs "release item" so tests see when the last reference is dropped.
class TFakeItem : public extract::IAutomationObject {
 public:
  TFakeItem(TLog& ALog, QVariantMap AProps) : FLog(ALog), FProps(std::move(AProps)) {}
  ~TFakeItem() override { FLog.Calls.append(QStringLiteral("release item")); }
  QVariant CallMethod(const QString& AName, QVariantList&) override {
    throw extract::TAutomationError(AName.toStdString());
  }
  QVariant GetProperty(const QString& AName) override {
    FLog.Calls.append(AName);
    // A property whose value is the text "<error>" makes the read throw, simulating an automation
    // failure midway through an item.
    if (FProps.value(AName).toString() == QLatin1String("<error>")) throw extract::TAutomationError("read failed");
    // Names not in the map return an invalid QVariant, which is how the EmptyPropertiesAndNoDate
    // test leaves out subject and sender.
    return FProps.value(AName);
  }

 private:
  TLog& FLog;
  QVariantMap FProps;
};

// The Outlook application object: CreateItemFromTemplate with a path present in Items returns a
// new item, and any other call throws.
class TFakeOutlook : public extract::IAutomationObject {
 public:
  explicit TFakeOutlook(TLog& ALog) : FLog(ALog) {}
  QVariant CallMethod(const QString& AName, QVariantList& AArgs) override {
    // Logs the method name and first argument, e.g. "CreateItemFromTemplate /m/a.msg", before
    // deciding whether to fail.
    FLog.Calls.append(AName + QLatin1Char(' ') + AArgs.value(0).toString());
    if (AName != QLatin1String("CreateItemFromTemplate") || !Items.contains(AArgs.value(0).toString()))
      throw extract::TAutomationError("cannot open");
    // A fresh item is made for every call and owned only through the returned reference, so its
    // release is logged once the caller drops it.
    return QVariant::fromValue<TAutomationRef>(
        std::make_shared<TFakeItem>(FLog, Items.value(AArgs.value(0).toString())));
  }
  QVariant GetProperty(const QString&) override { return {}; }
  // Item properties keyed by the path passed to CreateItemFromTemplate.
  QMap<QString, QVariantMap> Items;

 private:
  TLog& FLog;
};

// Hands out Instance from AttachRunning only when Running is set, and from Create only when
// Installed is set; each call is logged even when it returns null.
class TFakeServer : public extract::IAutomationServer {
 public:
  explicit TFakeServer(TLog& ALog) : FLog(ALog) {}
  TAutomationRef AttachRunning() override {
    FLog.Calls.append(QStringLiteral("attach"));
    return Running ? Instance : nullptr;
  }
  TAutomationRef Create() override {
    FLog.Calls.append(QStringLiteral("create"));
    return Installed ? Instance : nullptr;
  }
  bool Running = false;
  bool Installed = false;
  std::shared_ptr<TFakeOutlook> Instance;

 private:
  TLog& FLog;
};

// Each test registers a fresh server under OutlookProgId and unregisters it in TearDown, so no
// test sees another's fake.
class OutlookRoute : public ::testing::Test {
 protected:
  void SetUp() override {
    // Log is declared before Server and so is built first; the fakes keep references to it for the
    // whole test.
    Server = std::make_shared<TFakeServer>(Log);
    Server->Instance = std::make_shared<TFakeOutlook>(Log);
    extract::RegisterAutomationServer(extract::OutlookProgId, Server);
  }
  void TearDown() override { extract::RegisterAutomationServer(extract::OutlookProgId, nullptr); }

  TLog Log;
  std::shared_ptr<TFakeServer> Server;
  test::TRecordingReporter Reporter;
};

}  // namespace

// Neither running nor installed: the connect tries attach, then create, fails, and reports one
// error text.
TEST_F(OutlookRoute, NoOutlookReportsAndFails) {
  extract::TFormViewMail viewMail(&Reporter);
  EXPECT_FALSE(viewMail.ConnectOutLook());
  EXPECT_EQ(Log.Calls, (QStringList{"attach", "create"}));
  EXPECT_EQ(Reporter.Texts("error"), QStringList{"Es konnte keine Verbindung zu Outlook hergestellt werden-"});
  QByteArray stream;
  // Without a connection, a mail cannot be read either.
  EXPECT_FALSE(viewMail.GetMsgData_OutLook("/x/a.msg", stream));
}

// With no server registered at all, the connect still fails with exactly one error report instead
// of throwing.
TEST_F(OutlookRoute, NoServerAtAllReportsAndFails) {
  extract::RegisterAutomationServer(extract::OutlookProgId, nullptr);
  extract::TFormViewMail viewMail(&Reporter);
  EXPECT_FALSE(viewMail.ConnectOutLook());
  EXPECT_EQ(Reporter.Texts("error").size(), 1);
}

TEST_F(OutlookRoute, AttachesToARunningOutlookAndReadsInOrder) {
  // With Outlook running, the connect attaches and never creates.
  Server->Running = true;
  Server->Instance->Items["/m/a.msg"] = {{"Subject", QString(u8"Grüße 日本")},
                                         {"SenderEmailAddress", "hans@example.org"},
                                         {"SenderName", QString(u8"Hans Müller")},
                                         {"ReceivedTime", platform::LocalToDayCount(QDate(2015, 2, 3), QTime(9, 15))}};
  extract::TFormViewMail viewMail(&Reporter);
  ASSERT_TRUE(viewMail.ConnectOutLook());
  EXPECT_EQ(Log.Calls, QStringList{"attach"});  // no second instance started
  viewMail.DisConnectOutlook();                 // keeps the connection
  QByteArray stream;
  ASSERT_TRUE(viewMail.GetMsgData_OutLook("/m/a.msg", stream));
  // The item is created, the four properties are read in this fixed order, and the item is
  // released right after the reads.
  EXPECT_EQ(Log.Calls, (QStringList{"attach", "CreateItemFromTemplate /m/a.msg", "Subject", "SenderEmailAddress",
                                    "SenderName", "ReceivedTime", "release item"}));
  mime::TIdMessage message;
  message.LoadHeaders(stream);
  EXPECT_EQ(message.Subject(), QString(u8"Grüße 日本"));  // no code-page loss
  EXPECT_EQ(message.From().Name, QString(u8"Hans Müller"));
  EXPECT_EQ(message.From().Address, QString("hans@example.org"));
  EXPECT_EQ(message.Date(), QDateTime(QDate(2015, 2, 3), QTime(8, 15), Qt::UTC));
  // A successful read reports nothing.
  EXPECT_TRUE(Reporter.FEntries.isEmpty());
}

// When attach returns nothing, create is tried, and the connect succeeds with the installed
// instance.
TEST_F(OutlookRoute, StartsOutlookWhenNoneRuns) {
  Server->Installed = true;
  extract::TFormViewMail viewMail(&Reporter);
  EXPECT_TRUE(viewMail.ConnectOutLook());
  EXPECT_EQ(Log.Calls, (QStringList{"attach", "create"}));
}

TEST_F(OutlookRoute, EmptyPropertiesAndNoDate) {
  Server->Running = true;
  // A ReceivedTime of 0.0 counts as no date, and every other property is absent.
  Server->Instance->Items["/m/e.msg"] = {{"ReceivedTime", 0.0}};
  extract::TFormViewMail viewMail(&Reporter);
  ASSERT_TRUE(viewMail.ConnectOutLook());
  QByteArray stream;
  ASSERT_TRUE(viewMail.GetMsgData_OutLook("/m/e.msg", stream));
  EXPECT_FALSE(stream.contains("Date:"));
  mime::TIdMessage message;
  message.LoadHeaders(stream);
  // Missing sender properties give an empty mailbox, not an error.
  EXPECT_EQ(message.From(), mime::TMailAddress());
  EXPECT_TRUE(message.Subject().isEmpty());
  EXPECT_FALSE(message.Date().isValid());
}

// A failing property read and a failing item creation both make the read fail, and neither is
// reported to the reporter.
TEST_F(OutlookRoute, AnErrorInAnyStepFails) {
  Server->Running = true;
  Server->Instance->Items["/m/bad.msg"] = {{"Subject", "s"}, {"SenderName", "<error>"}};
  extract::TFormViewMail viewMail(&Reporter);
  ASSERT_TRUE(viewMail.ConnectOutLook());
  QByteArray stream = "kept";
  EXPECT_FALSE(viewMail.GetMsgData_OutLook("/m/bad.msg", stream));     // a property read fails
  EXPECT_FALSE(viewMail.GetMsgData_OutLook("/m/absent.msg", stream));  // the item cannot be made
  // The item whose SenderName read threw was still released.
  EXPECT_TRUE(Log.Calls.contains("release item"));                     // the item was released
  EXPECT_TRUE(Reporter.FEntries.isEmpty());
}

// A reconnect that fails after an earlier success keeps the old connection, so the following read
// still works.
TEST_F(OutlookRoute, AFailedReconnectKeepsTheConnection) {
  Server->Running = true;
  Server->Instance->Items["/m/a.msg"] = {{"Subject", "s"}};
  extract::TFormViewMail viewMail(&Reporter);
  ASSERT_TRUE(viewMail.ConnectOutLook());
  Server->Running = false;
  EXPECT_FALSE(viewMail.ConnectOutLook());
  QByteArray stream;
  EXPECT_TRUE(viewMail.GetMsgData_OutLook("/m/a.msg", stream));
}
