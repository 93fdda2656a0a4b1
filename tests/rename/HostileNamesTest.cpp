// SPDX-License-Identifier: GPL-3.0-or-later
// Folders as real exports leave them: names that are not UTF-8, names that display alike, and
// mails whose new names would be hidden, hold control characters or be too long; the scan, the
// backup and the apply run on the names' bytes.

#include "TestSupport.h"
#include "archive/ZipWriter.h"
#include "platform/FileOps.h"
#include "rename/ApplyReasons.h"
#include "rename/ApplyRun.h"
#include "rename/FolderListing.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>
#include <QFile>

using namespace kavio;
using namespace kavio::rename;

namespace {

class HostileNames : public ::testing::Test {
 protected:
  HostileNames() : ViewMail(&Reporter), Scan(ViewMail, Reporter), Run(Scan, Reporter) {
    Run.SetClock([] { return QDateTime(QDate(2015, 1, 31), QTime(14, 25, 1)); });
  }
  // QTemporaryDir cannot remove names that are not UTF-8.
  ~HostileNames() override {
    for (const QByteArray& name : Folder().AllNames()) Folder().Unlink(name);
  }

  const platform::TFolder& Folder() const {
    if (!FFolder.IsOpen()) FFolder = platform::TFolder(QFile::encodeName(Dir.path()));
    return FFolder;
  }
  void Mail(const QByteArray& AName, const QByteArray& AFrom,
            const QByteArray& ADate = "Tue, 3 Feb 2015 09:15:00 +0100") {
    const QByteArray content = "From: " + AFrom + "\r\nDate: " + ADate + "\r\n\r\nText of " + AName + "\r\n";
    const int fd = ::openat(Folder().Fd(), AName.constData(), O_WRONLY | O_CREAT | O_EXCL, 0644);
    ASSERT_GE(fd, 0) << AName.toStdString();
    ASSERT_EQ(::write(fd, content.constData(), static_cast<size_t>(content.size())), content.size());
    const timespec times[2] = {{0, UTIME_OMIT}, platform::ToTimespec(FileTime)};
    ::futimens(fd, times);
    ::close(fd);
  }
  QDateTime Time(const QByteArray& AName) const {
    struct stat st {};
    return Folder().Stat(AName, st) == 0 ? QDateTime::fromMSecsSinceEpoch(st.st_mtim.tv_sec * 1000, Qt::UTC)
                                         : QDateTime();
  }
  QList<QByteArray> Names() const {
    QList<QByteArray> names = Folder().AllNames();
    std::sort(names.begin(), names.end());
    return names;
  }

  QTemporaryDir Dir;
  mutable platform::TFolder FFolder;
  test::TRecordingReporter Reporter;
  extract::TFormViewMail ViewMail;
  TPreviewScan Scan;
  TApplyRun Run;
  const QDateTime FileTime{QDate(2020, 6, 1), QTime(10, 0), Qt::UTC};
  const QDateTime MailTime{QDate(2015, 2, 3), QTime(8, 15), Qt::UTC};
};

}  // namespace

TEST_F(HostileNames, EveryRowEndsRightOrKeepsNameAndTime) {
  const QByteArray longName = QByteArray(246, 'x') + ".eml";  // 250 bytes: room for no sender part
  struct TRow {
    const char* Name;
    QByteArray OldName;
    QByteArray From;
    QByteArray Date;
    TScanOptions Options;
    TNameRefusal Refusal;
    TApplyOutcome Outcome;
    QByteArray FinalName;  // the name afterwards
    bool MailTimeSet;
  } rows[] = {
      {"Latin-1 name, not UTF-8",
       "M\xfcller.eml",
       "S <s@x>",
       {},
       {TMailKind::Eml, false, true},
       TNameRefusal::None,
       TApplyOutcome::Renamed,
       "S_M\xfcller.eml",
       true},
      {"a name that displays as the one above",
       "M\xfdller.eml",
       "T <t@x>",
       {},
       {TMailKind::Eml, false, true},
       TNameRefusal::None,
       TApplyOutcome::Renamed,
       "T_M\xfdller.eml",
       true},
      {"new name would begin with a dot",
       "20150203_.eml",
       "S <s@x>",
       {},
       {TMailKind::Eml, false, false},
       TNameRefusal::LeadingDot,
       TApplyOutcome::RenameFailed,
       "20150203_.eml",
       false},
      // Characters of the sender that no name may hold become "_" in the sender part.
      {"sender with ESC",
       "c.eml",
       "=?UTF-8?Q?A=1BB?= <a@x>",
       {},
       {TMailKind::Eml, false, true},
       TNameRefusal::None,
       TApplyOutcome::Renamed,
       "A_B_c.eml",
       true},
      {"sender with a line break",
       "n.eml",
       "=?UTF-8?Q?A=0D=0AB?= <a@x>",
       {},
       {TMailKind::Eml, false, true},
       TNameRefusal::None,
       TApplyOutcome::Renamed,
       "A__B_n.eml",
       true},
      {"sender with a right-to-left override",
       "b.eml",
       "=?UTF-8?Q?A=E2=80=AEgpj.exe?= <a@x>",
       {},
       {TMailKind::Eml, false, true},
       TNameRefusal::None,
       TApplyOutcome::Renamed,
       "A_gpj_exe_b.eml",
       true},
      {"new name longer than NAME_MAX",
       longName,
       "Sender <s@x>",
       {},
       {TMailKind::Eml, false, true},
       TNameRefusal::TooLong,
       TApplyOutcome::RenameFailed,
       longName,
       false},
      {"date the file system cannot hold",
       "old.eml",
       "S <s@x>",
       "Wed, 1 Jan 1800 12:00:00 +0000",
       {TMailKind::Eml, false, true},
       TNameRefusal::None,
       TApplyOutcome::RenamedDateFailed,
       "S_old.eml",
       false},
  };
  for (const auto& row : rows)
    Mail(row.OldName, row.From, row.Date.isEmpty() ? "Tue, 3 Feb 2015 09:15:00 +0100" : row.Date);

  // The listing holds every file by its bytes: two names that display alike stay apart.
  const QList<QByteArray> listed = ListMailFileNames(Folder(), "*.eml");
  ASSERT_EQ(listed.size(), static_cast<qsizetype>(std::size(rows)));
  EXPECT_EQ(platform::DisplayName(rows[0].OldName), platform::DisplayName(rows[1].OldName));

  // The backup holds every file under its name's bytes, flagged as UTF-8 only where it is.
  const QString archive =
      WriteBackup(Folder(), TMailKind::Eml, Reporter, [] { return QDateTime(QDate(2015, 1, 31), QTime(14, 25, 1)); });
  QList<QByteArray> stored;
  for (const auto& entry : archive::TZipWriter::ReadDirectory(archive)) {
    stored.append(entry.NameBytes);
    EXPECT_EQ(archive::TZipWriter::ReadEntryData(archive, entry.NameBytes).right(entry.NameBytes.size() + 2),
              entry.NameBytes + "\r\n");
    if (entry.NameBytes.startsWith("M\xfc") || entry.NameBytes.startsWith("M\xfd")) {
      EXPECT_FALSE(entry.Utf8Flag);
    }
  }
  std::sort(stored.begin(), stored.end());
  QList<QByteArray> sortedListed = listed;
  std::sort(sortedListed.begin(), sortedListed.end());
  EXPECT_EQ(stored, sortedListed);

  for (const auto& row : rows) {
    SCOPED_TRACE(row.Name);
    Reporter.FEntries.clear();
    const TScanResult scan = Scan.ScanFolder(Folder(), {row.OldName}, row.Options);
    ASSERT_EQ(scan.Rows.size(), 1);
    EXPECT_EQ(scan.Rows[0].State, TRowState::Read);
    EXPECT_EQ(scan.Rows[0].OldNameBytes, row.OldName);
    EXPECT_EQ(scan.Rows[0].Refusal, row.Refusal);  // the preview marks what apply refuses

    const TApplyFile file = Run.ChangeFile(Folder(), row.OldName, row.Options);
    EXPECT_EQ(file.Outcome, row.Outcome);
    EXPECT_EQ(file.CurrentNameBytes, row.FinalName);
    EXPECT_EQ(Time(row.FinalName), row.MailTimeSet ? MailTime : FileTime);
    const QString display = platform::DisplayName(row.OldName);
    if (row.Refusal != TNameRefusal::None)
      EXPECT_EQ(Reporter.Texts("error"), QStringList{RenameErrorText(display, row.Refusal)});
    else if (row.Outcome == TApplyOutcome::RenamedDateFailed)
      EXPECT_EQ(Reporter.Texts("error"),
                QStringList{RenamedDateErrorText(display, platform::DisplayName(row.FinalName),
                                                 ErrnoReason(platform::TimeNotHeldError).Text)});
    else
      EXPECT_TRUE(Reporter.Texts("error").isEmpty());
  }
  // Each file under its own new name, the look-alikes not confused.
  for (const auto& row : rows) EXPECT_TRUE(Names().contains(row.FinalName)) << row.Name;
}

TEST_F(HostileNames, FolderPathThatIsNotUtf8) {
  ASSERT_EQ(::mkdirat(Folder().Fd(), "Ordner \xe4", 0755), 0);
  const QByteArray sub = Folder().PathOf("Ordner \xe4");
  {
    const platform::TFolder folder(sub);
    const QByteArray content = "From: S <s@x>\r\nDate: Tue, 3 Feb 2015 09:15:00 +0100\r\n\r\n";
    const int fd = ::openat(folder.Fd(), "a.eml", O_WRONLY | O_CREAT, 0644);
    ASSERT_EQ(::write(fd, content.constData(), static_cast<size_t>(content.size())), content.size());
    ::close(fd);
  }
  const TScanResult scan = Scan.ReadFolder(sub, {TMailKind::Eml, false, true});
  ASSERT_EQ(scan.Rows.size(), 1);
  EXPECT_EQ(scan.Rows[0].NewNameBytes, "S_a.eml");
  const TApplyResult result = Run.ExecuteFolder(sub, {{TMailKind::Eml, false, true}, true});
  ASSERT_EQ(result.Files.size(), 1);
  EXPECT_EQ(result.Files[0].Outcome, TApplyOutcome::Renamed);
  const platform::TFolder folder(sub);
  QList<QByteArray> names = folder.AllNames();
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (QList<QByteArray>{"20150131_142501_EmailBackup.zip", "S_a.eml"}));
  for (const QByteArray& name : names) folder.Unlink(name);
  ::unlinkat(Folder().Fd(), "Ordner \xe4", AT_REMOVEDIR);
}

// A rename by link and unlink that was killed between its two steps leaves the mail under both
// names; the next run removes the old name. Two different files of those names stay as they are.
TEST_F(HostileNames, LeftoverPairOfAKilledRenameIsFinished) {
  Mail("a.eml", "S <s@x>");
  ASSERT_EQ(::linkat(Folder().Fd(), "a.eml", Folder().Fd(), "S_a.eml", 0), 0);
  Mail("b.eml", "S <s@x>");
  Mail("S_b.eml", "T <t@x>");
  const TScanOptions options{TMailKind::Eml, false, true};
  EXPECT_EQ(Run.ChangeFile(Folder(), "a.eml", options).Outcome, TApplyOutcome::Renamed);
  // A name another file has is no leftover: the file gets a counter.
  EXPECT_EQ(Run.ChangeFile(Folder(), "b.eml", options).Outcome, TApplyOutcome::Renamed);
  EXPECT_EQ(Names(), (QList<QByteArray>{"S_a.eml", "S_b (2).eml", "S_b.eml"}));
  EXPECT_EQ(Time("S_a.eml"), MailTime);
  EXPECT_EQ(Time("S_b (2).eml"), MailTime);
  EXPECT_EQ(Time("S_b.eml"), FileTime);
}

// The hidden temporary file of a backup that was killed is removed by the next backup.
TEST_F(HostileNames, NextBackupRemovesTheTemporaryOfAKilledOne) {
  Mail("a.eml", "S <s@x>");
  const int fd = ::openat(Folder().Fd(), ".20150131_142400_EmailBackup.zip.Ab12Cd", O_WRONLY | O_CREAT, 0600);
  ::close(fd);
  const QString archive =
      WriteBackup(Folder(), TMailKind::Eml, Reporter, [] { return QDateTime(QDate(2015, 1, 31), QTime(14, 25, 1)); });
  EXPECT_EQ(archive, Dir.path() + "/20150131_142501_EmailBackup.zip");
  EXPECT_EQ(Names(), (QList<QByteArray>{"20150131_142501_EmailBackup.zip", "a.eml"}));
}

// A listed name that is a FIFO by the time it is read neither blocks the scan nor the run.
TEST_F(HostileNames, FifoInPlaceOfAMailNeverBlocks) {
  ASSERT_EQ(::mkfifoat(Folder().Fd(), "f.eml", 0644), 0);
  const TScanOptions options{TMailKind::Eml, true, true};
  const TScanResult scan = Scan.ScanFolder(Folder(), {"f.eml"}, options);
  ASSERT_EQ(scan.Rows.size(), 1);
  EXPECT_EQ(scan.Rows[0].State, TRowState::Unreadable);
  EXPECT_EQ(Run.ChangeFile(Folder(), "f.eml", options).Outcome, TApplyOutcome::Unreadable);
}
