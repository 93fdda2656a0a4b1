// SPDX-License-Identifier: GPL-3.0-or-later
#include "AppTestSupport.h"
#include "LoopbackHttpServer.h"
#include "app/TUpdateTrigger.h"
#include "app/TWindowUpdateHost.h"
#include "components/TLumoInternetUpdate.h"

#include <QDir>
#include <QLabel>
#include <QMouseEvent>
#include <QProgressDialog>
#include <QTimer>
#include <QToolButton>

using namespace kavio;

namespace {

class UpdateCheckTest : public test::FormMainTest {
 protected:
  void Press(Qt::MouseButton AButton, Qt::KeyboardModifiers AModifiers = Qt::NoModifier,
             QEvent::Type AType = QEvent::MouseButtonPress) {
    QToolButton* button = Form.SpeedButton1;
    const QPointF at(button->width() / 2.0, button->height() / 2.0);
    QMouseEvent event(AType, at, button->mapToGlobal(at), AButton, AButton, AModifiers);
    QCoreApplication::sendEvent(button, &event);
    QMouseEvent release(QEvent::MouseButtonRelease, at, button->mapToGlobal(at), AButton, Qt::NoButton, AModifiers);
    QCoreApplication::sendEvent(button, &release);
  }
  int Questions() const {
    int count = 0;
    for (const auto& request : Dialogs.Requests)
      count += request.Text == "Soll überprüft werden ob ein Update vorliegt ?";
    return count;
  }
};

}  // namespace

TEST_F(UpdateCheckTest, TheComponentOfTheWindow) {
  EXPECT_EQ(Form.UpdateTrigger->LumoInternetUpdate1->WebVersionFileName, "kavio.ver");
  EXPECT_EQ(Form.UpdateTrigger->LumoInternetUpdate1->WebDownloadFileName, "Kavio.zip");
  EXPECT_FALSE(Form.UpdateTrigger->LumoInternetUpdate1->ProgramRestart);
  EXPECT_EQ(Form.UpdateTrigger->LumoInternetUpdate1->GetVersion(), "1.2");
  EXPECT_EQ(Form.UpdateTrigger->TimerRightDblClk->interval(), 1000);
  EXPECT_FALSE(Form.UpdateTrigger->TimerRightDblClk->isActive());
}

TEST_F(UpdateCheckTest, TwoRightPressesWithinASecondAsk) {
  // A build with an update address (the window's own has none by default).
  app::TUpdateTrigger configured(Form.SpeedButton1, &Form, true, "127.0.0.1:1/update");
  Form.SpeedButton1->removeEventFilter(Form.UpdateTrigger);
  Press(Qt::RightButton);
  EXPECT_EQ(Questions(), 0);
  EXPECT_TRUE(configured.TimerRightDblClk->isActive());
  Press(Qt::RightButton);  // answered Nein, the default
  EXPECT_EQ(Questions(), 1);
  EXPECT_EQ(Dialogs.Requests.last().Title, "Bestätigen");
  Press(Qt::RightButton);  // a third press within the same second asks again
  EXPECT_EQ(Questions(), 2);
  EXPECT_EQ(Dialogs.Requests.size(), 2);  // and Nein did nothing more
}

TEST_F(UpdateCheckTest, OtherPressesDoNotAsk) {
  Press(Qt::RightButton);
  Press(Qt::RightButton, Qt::ControlModifier);
  Press(Qt::RightButton, Qt::NoModifier, QEvent::MouseButtonDblClick);  // the second press of a double click
  EXPECT_EQ(Questions(), 0);
  // A second later the timer has run out: the next press only arms it again.
  Form.UpdateTrigger->TimerRightDblClkTimer();
  EXPECT_FALSE(Form.UpdateTrigger->TimerRightDblClk->isActive());
  Press(Qt::RightButton);
  EXPECT_EQ(Questions(), 0);
}

TEST_F(UpdateCheckTest, YesRunsTheUpdateCheck) {
  // A build with an update address, of a server that is not there: the check reports that it
  // could not connect.
  app::TUpdateTrigger configured(Form.SpeedButton1, &Form, true, "http://127.0.0.1:1/update/");
  Form.SpeedButton1->removeEventFilter(Form.UpdateTrigger);
  Dialogs.Answer = [](const app::TDialogRequest& ARequest) {
    return ARequest.Type == app::TMsgDlgType::Confirmation ? app::TMsgDlgBtn::Yes : ARequest.Default;
  };
  Press(Qt::RightButton);
  Press(Qt::RightButton);
  ASSERT_EQ(Dialogs.Requests.size(), 2);
  EXPECT_EQ(Dialogs.Requests[1].Title, "Fehler");
  EXPECT_EQ(Dialogs.Requests[1].Text,
            "Es konnte keine Verbindung zum Updateserver hergestellt werden (http://127.0.0.1:1/update/kavio.ver). "
            "Abbruch.");
}

TEST_F(UpdateCheckTest, ABuildWithoutTheOnlineUpdatePointsToThePackageManager) {
  // The trigger as a build with KAVIO_ONLINE_UPDATE off makes it; a server that is there, so
  // that a download would show.
  test::TLoopbackServer server(test::HttpReply("200 OK", "9.9.9.9"));
  app::TUpdateTrigger packaged(Form.SpeedButton1, &Form, false);
  packaged.LumoInternetUpdate1->SetWebAddress(server.Authority());
  Form.SpeedButton1->removeEventFilter(Form.UpdateTrigger);
  Press(Qt::RightButton);
  Press(Qt::RightButton);
  ASSERT_EQ(Dialogs.Requests.size(), 1);
  EXPECT_EQ(Dialogs.Requests[0].Title, "Informationen");
  EXPECT_EQ(Dialogs.Requests[0].Text, "Kavio wird über die Paketverwaltung aktualisiert.");
  EXPECT_TRUE(server.LastRequest().isEmpty());  // nothing asked of the server
}

TEST_F(UpdateCheckTest, ABuildWithoutAnUpdateAddressSaysSo) {
  // The online update built in, but no address given to the build: nothing is asked or loaded.
  test::TLoopbackServer server(test::HttpReply("200 OK", "9.9.9.9"));
  app::TUpdateTrigger unconfigured(Form.SpeedButton1, &Form, true, QString());
  Form.SpeedButton1->removeEventFilter(Form.UpdateTrigger);
  Dialogs.Answer = [](const app::TDialogRequest& ARequest) {
    return ARequest.Type == app::TMsgDlgType::Confirmation ? app::TMsgDlgBtn::Yes : ARequest.Default;
  };
  Press(Qt::RightButton);
  Press(Qt::RightButton);
  ASSERT_EQ(Dialogs.Requests.size(), 1);
  EXPECT_EQ(Dialogs.Requests[0].Title, "Informationen");
  EXPECT_EQ(Dialogs.Requests[0].Text, "Für diese Fassung von Kavio ist keine Update-Adresse eingerichtet.");
  EXPECT_TRUE(server.LastRequest().isEmpty());
}

TEST(UpdateProgress, ShowsTheBytesAndCancelLeavesNothing) {
  test::TLoopbackServer server;
  // 64 KiB, 4 KiB every 50 ms: long enough to be seen and cancelled.
  server.Set("/Kavio.zip", {test::HttpReply("200 OK", QByteArray(65536, 'z')), 0, 50, 4096});
  QTemporaryDir dir;
  app::TWindowUpdateHost host;
  host.ProgressDelayMs = 0;
  QStringList labels;
  host.OnProgress = [&](QProgressDialog& ADialog) {
    EXPECT_TRUE(ADialog.isVisible());
    EXPECT_TRUE(ADialog.isModal());
    labels.append(ADialog.labelText());
    if (ADialog.labelText().contains("KiB")) ADialog.cancel();  // as the button does
  };
  components::THttpLimits limits;
  limits.MaxBytes = 1 << 20;
  const auto result = host.Download(server.Url("/Kavio.zip"), dir.path() + "/Kavio.zip_new", limits);
  EXPECT_EQ(result.Failure, components::THttpFailure::Cancelled);
  ASSERT_FALSE(labels.isEmpty());
  EXPECT_TRUE(labels.last().startsWith("Kavio.zip wird geladen: ")) << labels.last().toStdString();
  EXPECT_TRUE(labels.last().endsWith(" von 64,0 KiB empfangen.")) << labels.last().toStdString();
  EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).isEmpty());
  EXPECT_EQ(app::TWindowUpdateHost::ProgressText("Kavio.zip", 1536, 0), "Kavio.zip wird geladen: 1,5 KiB empfangen.");
}
