// SPDX-License-Identifier: GPL-3.0-or-later
#include "TestSupport.h"
#include "rename/PreviewScan.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>
#include <QDir>
#include <QFile>

using namespace kavio;
using namespace kavio::rename;

namespace {

// The members are built in declaration order. Reporter therefore exists before ViewMail takes its
// address, and both exist before Scan takes them, so reordering the fields would hand out objects
// not yet constructed. The de_DE locale gives the dd.MM.yyyy texts that the tests expect.
class PreviewScanTest : public ::testing::Test {
 protected:
  PreviewScanTest() : ViewMail(&Reporter), Scan(ViewMail, Reporter, QLocale(QStringLiteral("de_DE"))) {}

  // The header is followed by CRLF and a body, so every file has a blank line after its headers,
  // even when the header is empty. The modification time is set after writing.
  QString Mail(const QString& AName, const QByteArray& AHeader, const QDateTime& AMTime) {
    const QString path = test::WriteFile(Dir.path(), AName, AHeader + "\r\nBody\r\n");
    test::SetMTime(path, AMTime);
    return path;
  }

  QTemporaryDir Dir;
  test::TRecordingReporter Reporter;
  extract::TFormViewMail ViewMail;
  TPreviewScan Scan;
  // 10:00 UTC on 1 June 2020 is shown as 12:00:00, since summer time in the test zone adds two
  // hours.
  const QDateTime FileTime{QDate(2020, 6, 1), QTime(10, 0), Qt::UTC};
};

}  // namespace

TEST_F(PreviewScanTest, RowsOfAFolder) {
  // 09:15 +0100 is 08:15 UTC, which is the MailDate checked below.
  Mail("Angebot.eml", "From: Hans Müller <h@x.de>\r\nDate: Tue, 3 Feb 2015 09:15:00 +0100\r\n", FileTime);
  // Summer time at the mail's instant, whatever the offset today: 23:30 UTC is 01:30 the next day.
  Mail("b.eml", "From: info.service@shop\r\nDate: Tue, 30 Jun 2015 23:30:00 +0000\r\n", FileTime);
  // The empty From adds no sender part. Local midnight is shown as a date with no time.
  Mail("c.eml", "From: \r\nDate: Mon, 2 Feb 2015 23:00:00 +0000\r\n", FileTime);  // local midnight
  // With no Date there is no date prefix, the new time is empty and MailDate is invalid.
  Mail("d_no_date.eml", "From: Anna <a@x.de>\r\n", FileTime);
  Mail("e.msg", "From: x@y\r\n", FileTime);  // other kind: not listed

  // The kind is Eml, so e.msg is not listed and only four rows come back.
  const TScanResult result = Scan.ReadFolder(QFile::encodeName(Dir.path()), {TMailKind::Eml, true, true});
  ASSERT_EQ(result.Rows.size(), 4);
  struct TExpected {
    QString Old, OldTime, New, NewTime;
  };
  const TExpected expected[] = {
      {"Angebot.eml", "01.06.2020 12:00:00", u8"20150203_Hans Müller_Angebot.eml", "03.02.2015 09:15:00"},
      {"b.eml", "01.06.2020 12:00:00", "20150701_info_service_at_shop_b.eml", "01.07.2015 01:30:00"},
      {"c.eml", "01.06.2020 12:00:00", "20150203_c.eml", "03.02.2015"},
      {"d_no_date.eml", "01.06.2020 12:00:00", "Anna_d_no_date.eml", ""},
  };
  for (int i = 0; i < 4; ++i) {
    const auto& row = result.Rows[i];
    EXPECT_EQ(row.OldName, expected[i].Old) << i;
    EXPECT_EQ(row.OldTimeText, expected[i].OldTime) << i;
    EXPECT_EQ(row.NewName, expected[i].New) << i;
    EXPECT_EQ(row.NewTimeText, expected[i].NewTime) << i;
    EXPECT_EQ(row.State, TRowState::Read) << i;
  }
  EXPECT_EQ(result.Rows[0].MailDate, QDateTime(QDate(2015, 2, 3), QTime(8, 15), Qt::UTC));
  EXPECT_FALSE(result.Rows[3].MailDate.isValid());
  EXPECT_TRUE(Reporter.FEntries.isEmpty());
}

TEST_F(PreviewScanTest, UnreadableAndVanishedFilesKeepTheirRow) {
  Mail("a.eml", "From: A <a@x.de>\r\nDate: 1 Jan 2015 12:00:00 +0000\r\n", FileTime);
  // A folder of that name: listed by the caller, but no reader can read it (also for root).
  QDir(Dir.path()).mkdir("b.eml");
  std::vector<QString> seen;
  // ScanNames takes its names from the caller and calls back once for each row, in the given
  // order, even for rows it cannot read.
  const TScanResult result =
      Scan.ScanNames(QFile::encodeName(Dir.path()), {"a.eml", "b.eml", "gone.eml"}, {TMailKind::Eml, true, true},
                     [&](const TPreviewRow& ARow) { seen.push_back(ARow.OldName); });
  ASSERT_EQ(result.Rows.size(), 3);
  EXPECT_EQ(seen, (std::vector<QString>{"a.eml", "b.eml", "gone.eml"}));
  // Unreadable: the name stays, the new time is empty (not the date of the mail before).
  EXPECT_EQ(result.Rows[1].State, TRowState::Unreadable);
  EXPECT_EQ(result.Rows[1].NewName, "b.eml");
  EXPECT_EQ(result.Rows[1].NewTimeText, "");
  EXPECT_FALSE(result.Rows[1].OldTimeText.isEmpty());
  // Vanished: every cell but the name empty.
  EXPECT_EQ(result.Rows[2].State, TRowState::Vanished);
  EXPECT_TRUE(result.Rows[2].OldTimeText.isEmpty() && result.Rows[2].NewName.isEmpty() &&
              result.Rows[2].NewTimeText.isEmpty());
  // Only the unreadable file raises a warning; the vanished one does not.
  EXPECT_EQ(Reporter.Texts("warning"), QStringList{"Die Daten der Datei b.eml konnten nicht richtig gelesen werden."});
  // Each row says why, in German and as a code.
  EXPECT_EQ(result.Rows[0].Reason, "");
  EXPECT_EQ(result.Rows[1].Reason, "nicht zu öffnen: ungültiger Wert oder keine einfache Datei");
  // The code joins a failure kind and the errno name, so tools can match it without the German
  // text.
  EXPECT_EQ(result.Rows[1].ReasonCode, "open-failed:EINVAL");
  EXPECT_EQ(result.Rows[2].Reason, "Datei nicht gefunden");
  EXPECT_EQ(result.Rows[2].ReasonCode, "vanished:ENOENT");
  EXPECT_EQ(result.UnreadableCount, 1);
  EXPECT_EQ(result.VanishedCount, 1);
}

TEST_F(PreviewScanTest, EmptyFileIsUnreadable) {
  // A file of 0 bytes holds no mail: not "ok", and the apply run skips it.
  test::WriteFile(Dir.path(), "Re_ Termin_neu.eml", "");
  const TScanResult result = Scan.ReadFolder(QFile::encodeName(Dir.path()), {TMailKind::Eml, true, true});
  ASSERT_EQ(result.Rows.size(), 1);
  EXPECT_EQ(result.Rows[0].State, TRowState::Unreadable);
  EXPECT_EQ(result.UnreadableCount, 1);
  EXPECT_EQ(result.Rows[0].NewName, "Re_ Termin_neu.eml");
  EXPECT_EQ(result.Rows[0].NewTimeText, "");
}

TEST_F(PreviewScanTest, OutlookKindWithoutOutlookWarnsAfterTheError) {
  // The header is empty, so this .msg file holds only a blank line and a body.
  Mail("a.msg", "", FileTime);
  const TScanResult result = Scan.ReadFolder(QFile::encodeName(Dir.path()), {TMailKind::MsgOutlook, false, false});
  EXPECT_TRUE(result.OutlookMissing);
  EXPECT_TRUE(result.Rows.isEmpty());
  ASSERT_EQ(Reporter.FEntries.size(), 2);
  // The error is reported first and the Outlook warning after it; a check on order alone would
  // catch a swap.
  EXPECT_EQ(Reporter.FEntries[0].Kind, "error");
  EXPECT_EQ(Reporter.FEntries[1].Kind, "warning");
  EXPECT_EQ(Reporter.FEntries[1].Text, OutlookMissingWarning());
}

TEST_F(PreviewScanTest, EmptyFolderGivesNoRowsAndNoMessage) {
  EXPECT_TRUE(Scan.ReadFolder(QFile::encodeName(Dir.path()), {}).Rows.isEmpty());
  // A folder that does not exist behaves like an empty one: no rows and no message.
  EXPECT_TRUE(Scan.ReadFolder(QFile::encodeName(Dir.path() + "/missing"), {}).Rows.isEmpty());
  EXPECT_TRUE(Reporter.FEntries.isEmpty());
}

TEST_F(PreviewScanTest, SampleMailsAllRead) {
  // Public sample mails of another project's test suite: every one must be read.
  const QString folder = test::Samples("eml");
  if (!QFileInfo(folder).isDir()) GTEST_SKIP() << "no samples";
  const TScanResult result = Scan.ReadFolder(QFile::encodeName(folder), {TMailKind::Eml, true, true});
  EXPECT_GE(result.Rows.size(), 30);
  EXPECT_EQ(result.UnreadableCount, 0);
  int withDate = 0;
  for (const auto& row : result.Rows) withDate += row.MailDate.isValid();
  EXPECT_GT(withDate, 10);
}

// Only Unreadable rows are listed, so b and c are left out. A reason follows ": " only when it is
// not empty (d.msg). With a cap of 2, the first two are shown, then the remaining count. The
// default cap shows all four here, and an empty scan gives an empty text.
TEST(UnreadableSummaryTest, NamesAndReasonsUpToTheCap) {
  TScanResult scan;
  const auto row = [](const char* AName, TRowState AState, const char* AReason) {
    TPreviewRow r;
    r.OldName = QString::fromUtf8(AName);
    r.State = AState;
    r.Reason = QString::fromUtf8(AReason);
    return r;
  };
  scan.Rows = {row("a.msg", TRowState::Unreadable, "nicht lesbar: Sektortabelle der Verbunddatei beschädigt"),
               row("b.msg", TRowState::Read, ""),
               row("c.msg", TRowState::Vanished, "Datei nicht gefunden"),
               row("d.msg", TRowState::Unreadable, ""),
               row("e.msg", TRowState::Unreadable, "x"),
               row("f.msg", TRowState::Unreadable, "y")};
  EXPECT_EQ(UnreadableSummary(scan, 2),
            "a.msg: nicht lesbar: Sektortabelle der Verbunddatei beschädigt\nd.msg\n… und 2 weitere");
  EXPECT_EQ(UnreadableSummary(scan),
            "a.msg: nicht lesbar: Sektortabelle der Verbunddatei beschädigt\nd.msg\ne.msg: x\nf.msg: y");
  EXPECT_EQ(UnreadableSummary({}), "");
}
