// SPDX-License-Identifier: GPL-3.0-or-later
// The window's placement as a window manager frames it: the stored frame is where the window
// appears, to the pixel, and a move before closing is where the next start puts it.
// The frame is measured as the window manager announces it (_NET_FRAME_EXTENTS): Qt 6.4 reads
// the frame's margins from the window tree once, and when that happens while openbox's frame is
// still 1x1 it keeps margins that make frameGeometry() 1x1 around a 900x600 client (about one
// start in four on a loaded machine). The window then has to place itself by the announced
// extents, or it stands 20 px too high.

#include "AppTestSupport.h"
#include "app/FrameExtents.h"
#include "app/TFormStorage.h"

#include <QFile>
#include <QGuiApplication>
#include <QScreen>

using namespace kavio;

namespace {

struct TRun {
  TRun() : ViewMail(&Form.Reporter()) { Form.SetFormViewMail(&ViewMail); }
  ~TRun() { Form.SetFormViewMail(nullptr); }
  TRun(const TRun&) = delete;
  TRun& operator=(const TRun&) = delete;

  app::TFormMain Form;
  extract::TFormViewMail ViewMail;
};

QByteArray NormPos(const QRect& AFrame) {
  return QByteArray::number(AFrame.left()) + ',' + QByteArray::number(AFrame.top()) + ',' +
         QByteArray::number(AFrame.right() + 1) + ',' + QByteArray::number(AFrame.bottom() + 1);
}

// The frame as the window manager drew it.
QRect Frame(const QWidget& AWindow) {
  const std::optional<QMargins> extents = app::NetFrameExtents(AWindow);
  return extents ? AWindow.geometry().marginsAdded(*extents) : AWindow.frameGeometry();
}

QString Text(const QRect& ARect) {
  return QStringLiteral("%1,%2 %3x%4").arg(ARect.x()).arg(ARect.y()).arg(ARect.width()).arg(ARect.height());
}

class PlacementTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (QGuiApplication::platformName() != QLatin1String("xcb")) GTEST_SKIP() << "no X display";
  }

  // Shows the window and waits until the window manager has framed it and made it active.
  static void ShowFramed(TRun& ARun) {
    ARun.Form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&ARun.Form));
    if (!QTest::qWaitFor([&] { return Frame(ARun.Form) != ARun.Form.geometry(); }, 5000))
      GTEST_SKIP() << "no window manager frames the window";
    ARun.Form.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&ARun.Form));
    ASSERT_TRUE(QTest::qWaitFor([&] { return ARun.Form.StartScanDone(); }, 5000));
  }

  test::TConfigHome ConfigHome;
  test::TDialogRecorder Dialogs;
};

}  // namespace

TEST_F(PlacementTest, StoredFrameToThePixelAndTheMoveKept) {
  const QRect stored(100, 80, 900, 600);
  {
    QFile ini(ConfigHome.IniPath());
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    ini.write("[FormMain]\nFormVersion=0\nFlags=0\nPixelsPerInch=" +
              QByteArray::number(app::TFormStorage::ScreenPixelsPerInch()) +
              "\nMinMaxPos=-1,-1,-1,-1\nNormPos=" + NormPos(stored) + "\n");
  }
  const QRect moved(160, 130, 900, 600);
  {
    TRun run;
    ShowFramed(run);
    if (IsSkipped()) return;
    EXPECT_TRUE(QTest::qWaitFor([&] { return Frame(run.Form) == stored; }, 5000))
        << "frame " << Text(Frame(run.Form)).toStdString();
    // The user's first move stays where it is put (the client area moved as the window manager
    // moves it).
    const QRect frame = Frame(run.Form), client = run.Form.geometry();
    run.Form.setGeometry(client.translated(moved.topLeft() - frame.topLeft()));
    EXPECT_TRUE(QTest::qWaitFor([&] { return Frame(run.Form) == moved; }, 5000))
        << "frame " << Text(Frame(run.Form)).toStdString();
    run.Form.close();
  }
  EXPECT_TRUE(Dialogs.Requests.isEmpty());
  TRun run;
  ShowFramed(run);
  EXPECT_TRUE(QTest::qWaitFor([&] { return Frame(run.Form) == moved; }, 5000))
      << "frame " << Text(Frame(run.Form)).toStdString();
}
