// SPDX-License-Identifier: GPL-3.0-or-later
// The preview scan over a folder of generated mails: every file is read, and every row gets the
// name, date and file time the generator wrote into that mail.

#include "TestSupport.h"
#include "make-eml/EmlGenerator.h"
#include "rename/PreviewScan.h"

#include <gtest/gtest.h>
#include <QDir>
#include <QHash>
#include <QSet>

using namespace kavio;
using namespace kavio::rename;

namespace {

class GeneratedFolderTest : public ::testing::Test {
 protected:
  // Members are built in declaration order, so Reporter exists before ViewMail and Scan take it,
  // and ViewMail exists before Scan takes it.
  GeneratedFolderTest() : ViewMail(&Reporter), Scan(ViewMail, Reporter, QLocale(QStringLiteral("de_DE"))) {}

  QList<tools::TGeneratedMail> Generate(const tools::TEmlOptions& AOptions) {
    tools::TEmlGenerator generator(AOptions);
    return generator.WriteFolder(Dir.path());
  }

  QTemporaryDir Dir;
  test::TRecordingReporter Reporter;
  extract::TFormViewMail ViewMail;
  TPreviewScan Scan;
};

// The date prefix of an instant, by the local date (TZ is Europe/Berlin in the tests).
QString Prefix(const QDateTime& AInstant) {
  // For an instant of 2015-02-03 23:30 UTC, Berlin local time is 2015-02-04 00:30, so the prefix
  // is "20150204_". An invalid instant gives an empty prefix.
  return AInstant.isValid() ? AInstant.toLocalTime().date().toString(QStringLiteral("yyyyMMdd")) + QLatin1Char('_')
                            : QString();
}

}  // namespace

TEST_F(GeneratedFolderTest, EveryRowHasTheNameAndDateTheGeneratorWrote) {
  const auto mails = Generate({.Count = 500, .BodyKb = 2, .Seed = 11, .LineEnding = tools::TLineEnding::Mixed});
  QHash<QString, tools::TGeneratedMail> byName;
  for (const auto& mail : mails) byName.insert(mail.FileName, mail);
  // Rows are matched to mails by file name, so a duplicate name would collapse in the hash and
  // leave a row checked against the wrong mail.
  ASSERT_EQ(byName.size(), mails.size()) << "file names are unique";

  // The folder holds what the test means to cover.
  QSet<QString> senderParts;
  // Each bool adds 0 or 1, so these count the mails without a date, the mails without a sender
  // part, and the mails with LF endings.
  int noDate = 0, noSender = 0, lf = 0;
  for (const auto& mail : mails) {
    senderParts.insert(mail.SenderPart);
    noDate += !mail.Date.isValid();
    noSender += mail.SenderPart.isEmpty();
    lf += !mail.CrLf;
  }
  // These guard the generator's mix: at least 20 sender parts, some mails without a date or
  // sender, and both line endings present.
  EXPECT_GE(senderParts.size(), 20);
  EXPECT_GT(noDate, 0);
  EXPECT_GT(noSender, 0);
  EXPECT_GT(lf, 0);
  EXPECT_LT(lf, mails.size());

  const TScanResult result = Scan.ReadFolder(QFile::encodeName(Dir.path()), {TMailKind::Eml, true, true});
  ASSERT_EQ(result.Rows.size(), mails.size());
  EXPECT_EQ(result.UnreadableCount, 0);
  EXPECT_EQ(result.VanishedCount, 0);
  // No reporter entry means no file produced a warning or an error.
  EXPECT_TRUE(Reporter.FEntries.isEmpty());
  for (const TPreviewRow& row : result.Rows) {
    ASSERT_TRUE(byName.contains(row.OldName)) << row.OldName.toStdString();
    const tools::TGeneratedMail& mail = byName[row.OldName];
    SCOPED_TRACE(row.OldName.toStdString() + " / Date: " + mail.DateText.toStdString());
    EXPECT_EQ(row.State, TRowState::Read);
    EXPECT_EQ(row.MailDate, mail.Date);
    EXPECT_EQ(row.OldTime, mail.FileTime);
    EXPECT_EQ(row.FromStrg, mail.SenderPart);
    // An undated mail gets no prefix, so its new name is only the sender part followed by the old
    // file name.
    EXPECT_EQ(row.NewName, Prefix(mail.Date) + mail.SenderPart + mail.FileName);
    // A new time is shown exactly when the mail has a valid date.
    EXPECT_EQ(row.NewTimeText.isEmpty(), !mail.Date.isValid());
  }
}

// Reading ahead on helper threads changes nothing of the result: the same rows in the same
// order, the same warnings at the same rows.
TEST_F(GeneratedFolderTest, ReadingAheadGivesTheSameRowsAndWarnings) {
  Generate({.Count = 400, .BodyKb = 1, .Seed = 3});
  // The two directories carry mail names, so the name listing passes them to the scan. That gives
  // 402 names and two warnings.
  for (const char* name : {"0100 unreadable.eml", "0250 unreadable.eml"}) QDir(Dir.path()).mkdir(name);
  struct TScan {
    QList<TPreviewRow> Rows;
    QStringList Events;  // rows and warnings as they came
  };
  const auto scan = [&](bool AReadAhead) {
    TScan out;
    // Each scan starts with an empty reporter, so the second scan does not see the first scan's
    // entries.
    Reporter.FEntries.clear();
    TScanOptions options{TMailKind::Eml, true, true};
    options.ReadAhead = AReadAhead;
    QList<QByteArray> names;
    // Both scans get the same names in the same order, sorted by name.
    for (const QString& name : QDir(Dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot, QDir::Name))
      names << QFile::encodeName(name);
    out.Rows = Scan.ScanNames(QFile::encodeName(Dir.path()), names, options,
                              [&](const TPreviewRow& ARow) {
                                // Warnings reported since the previous row are flushed before this
                                // row's name. Events therefore fixes where each warning falls, and
                                // comparing Events checks that warnings land at the same rows.
                                for (const auto& entry : Reporter.FEntries) out.Events << entry.Text;
                                Reporter.FEntries.clear();
                                out.Events << ARow.OldName;
                              })
                   .Rows;
    return out;
  };
  const TScan inOrder = scan(false);
  const TScan ahead = scan(true);
  ASSERT_EQ(ahead.Rows.size(), 402);
  EXPECT_EQ(ahead.Events, inOrder.Events);
  EXPECT_EQ(ahead.Events.filter(QStringLiteral("konnten nicht richtig gelesen werden")).size(), 2);
  for (qsizetype i = 0; i < ahead.Rows.size(); ++i) {
    // Rows are compared by index, so this checks their order as well as their values.
    EXPECT_EQ(ahead.Rows[i].NewNameBytes, inOrder.Rows[i].NewNameBytes) << i;
    EXPECT_EQ(ahead.Rows[i].MailDate, inOrder.Rows[i].MailDate) << i;
    EXPECT_EQ(ahead.Rows[i].OldTime, inOrder.Rows[i].OldTime) << i;
    EXPECT_EQ(ahead.Rows[i].State, inOrder.Rows[i].State) << i;
  }
}

TEST_F(GeneratedFolderTest, SenderAndSubjectAreDecodedAsWritten) {
  const auto mails = Generate({.Count = 300, .BodyKb = 1, .Seed = 5});
  const platform::TFolder folder(QFile::encodeName(Dir.path()));
  for (const auto& mail : mails) {
    SCOPED_TRACE(mail.FileName.toStdString());
    // Each file is read on its own, without a scan, so the decoded header can be checked against
    // the generator's values.
    const TMailFile file = Scan.ReadMailFile(folder, QFile::encodeName(mail.FileName), TMailKind::Eml);
    // The header is dereferenced below, so a missing header stops this mail's check.
    ASSERT_TRUE(file.Header);
    EXPECT_EQ(file.Header->From().Name, mail.SenderName);
    EXPECT_EQ(file.Header->From().Address, mail.SenderAddress);
    EXPECT_EQ(file.Header->Subject(), mail.Subject);
  }
}

TEST(EmlGeneratorTest, TheSameSeedGivesTheSameFiles) {
  const auto run = [](quint32 ASeed) {
    tools::TEmlGenerator generator({.Count = 20, .BodyKb = 3, .Seed = ASeed});
    QByteArray all, content;
    for (int i = 0; i < 20; ++i) {
      // File names and contents of all 20 mails go into one buffer, so a single comparison covers
      // both. Seed 4 must differ somewhere in it.
      all += generator.Next(content).FileName.toUtf8();
      all += content;
    }
    return all;
  };
  EXPECT_EQ(run(3), run(3));
  EXPECT_NE(run(3), run(4));
}
