// SPDX-License-Identifier: GPL-3.0-or-later
#include "CliRun.h"
#include "TestSupport.h"
#include "cli/ApplyCommand.h"
#include "cli/Cli.h"
#include "cli/UndoCommand.h"

#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <QDir>
#include <QFile>
#include <QMap>
#include <QRandomGenerator>
#include <chrono>
#include <csignal>
#include <cstring>
#include <thread>

using namespace kavio;

namespace {

using test::TRun;

// Both helpers go through test::CallCommand. Undo also passes AInput, which the tests below use to
// answer the confirmation question ("n\n" or "j\n").
TRun Apply(const QStringList& AArgs) { return test::CallCommand(cli::RunApply, AArgs); }
TRun Undo(const QStringList& AArgs, const QString& AInput = {}) {
  return test::CallCommand(cli::RunUndo, AArgs, AInput);
}

// Lists only file entries, including hidden and system ones and no folders, sorted by name, so
// listings of the same folder come out in the same order.
QStringList Files(const QString& AFolder) {
  return QDir(AFolder).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
}

// A file that cannot be opened reads as empty, so in a state comparison it looks the same as an
// empty file.
QByteArray Content(const QString& APath) {
  QFile file(APath);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Returns the modification time in seconds and nanoseconds, or {-1, -1} when stat fails, for
// example for a name that vanished after it was listed.
std::pair<qint64, long> TimeNs(const QString& APath) {
  struct stat st {};
  if (::stat(QFile::encodeName(APath).constData(), &st) != 0) return {-1, -1};
  return {st.st_mtim.tv_sec, st.st_mtim.tv_nsec};
}

// The folder's files as they are: name -> content and time to the nanosecond.
using TState = QMap<QString, std::pair<QByteArray, std::pair<qint64, long>>>;
// Keyed by name, so one comparison of two states checks the set of names and each file's content
// and time together.
TState State(const QString& AFolder) {
  TState state;
  for (const QString& name : Files(AFolder))
    state[name] = {Content(AFolder + '/' + name), TimeNs(AFolder + '/' + name)};
  return state;
}

// Writes AMails mails with times that carry nanoseconds.
void Mails(const QString& AFolder, int ACount) {
  // Example: i = 3 writes mail_003.eml from "Absender 3", dated 4 Feb 2015. Senders repeat every 7
  // mails and days every 28.
  for (int i = 0; i < ACount; ++i) {
    const QString name = QString("mail_%1.eml").arg(i, 3, 10, QChar('0'));
    const QByteArray text = "From: Absender " + QByteArray::number(i % 7) +
                            " <a@x.de>\r\nDate: " + QByteArray::number(1 + i % 28) +
                            " Feb 2015 12:00:00 +0000\r\n\r\nText " + QByteArray::number(i) + "\r\n";
    const QString path = test::WriteFile(AFolder, name, text);
    // UTIME_OMIT leaves the access time alone. The modification time for i = 3 is 1591005603 s and
    // 3000009 ns; every i above 0 gets a non-zero nanosecond part, so a restore that rounds to
    // seconds shows up.
    const timespec times[2] = {{0, UTIME_OMIT}, {1591005600 + i, 1000003L * i % 1000000000L}};
    ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0), 0);
  }
}

}  // namespace

TEST(CliUndo, TakesTheLastApplyBackAndTellsEachFile) {
  QTemporaryDir dir;
  Mails(dir.path(), 3);
  const TState before = State(dir.path());
  // --no-backup keeps an archive out of the folder, so State compares only the mails.
  ASSERT_EQ(Apply({"--yes", "--no-backup", "--date", dir.path()}).Status, cli::ExitOk);
  // The apply must have changed something, or the exact state after the undo would prove nothing.
  ASSERT_NE(State(dir.path()), before);

  // One apply gives one journal row, here counting 3 files in state "complete".
  const TRun list = Undo({"--list", dir.path()});
  EXPECT_EQ(list.Status, cli::ExitOk);
  const QStringList lines = list.Out.split('\n', Qt::SkipEmptyParts);
  ASSERT_EQ(lines.size(), 2) << list.Out.toStdString();
  EXPECT_EQ(lines[0], "started\tfiles\tstate\tjournal\tfolder");
  EXPECT_TRUE(lines[1].contains("\t3\tcomplete\t")) << lines[1].toStdString();

  // Answering "n" declines: the question goes to stderr, nothing goes to stdout, and the status is
  // ExitSomeFailed.
  const TRun no = Undo({dir.path()}, "n\n");
  EXPECT_EQ(no.Status, cli::ExitSomeFailed);
  EXPECT_TRUE(no.Err.startsWith("Möchten Sie die Änderungen vom ")) << no.Err.toStdString();
  EXPECT_EQ(no.Out, "");

  const TRun yes = Undo({dir.path()}, "j\n");
  EXPECT_EQ(yes.Status, cli::ExitOk) << yes.Err.toStdString();
  // For i = 2 the new name carries the prefix 20150203 from "Date: 3 Feb", and the time 1591005602
  // s plus 2000006 ns is printed as 12:00:02.002000006 at +02:00.
  EXPECT_TRUE(
      yes.Out.startsWith("restored\t20150203_mail_002.eml\tmail_002.eml\t2020-06-01T12:00:02.002000006+02:00\t\n"))
      << yes.Out.toStdString();
  EXPECT_TRUE(yes.Out.contains("\nsummary\tfiles=3\trestored=3\tskipped=0\tleft=0\tjournal=")) << yes.Out.toStdString();
  EXPECT_EQ(State(dir.path()), before);

  // After a full undo the journal is gone: a second undo still ends with ExitOk but only says so
  // on stderr, and --list prints just the header.
  const TRun none = Undo({"--yes", dir.path()});
  EXPECT_EQ(none.Status, cli::ExitOk);
  EXPECT_TRUE(none.Err.contains("keine Änderungen, die rückgängig gemacht werden können")) << none.Err.toStdString();
  EXPECT_EQ(Undo({"--list", dir.path()}).Out, "started\tfiles\tstate\tjournal\tfolder\n");
}

TEST(CliUndo, SkippedFileIsReportedAndSetsTheExitStatus) {
  QTemporaryDir dir;
  Mails(dir.path(), 2);
  ASSERT_EQ(Apply({"--yes", "--no-backup", "--sender", dir.path()}).Status, cli::ExitOk);
  // A new file takes the old name back, so restoring "Absender 1_mail_001.eml" would overwrite it.
  // That row is skipped, the other file is still restored, and the status is ExitSomeFailed.
  test::WriteFile(dir.path(), "mail_001.eml", "a new file under the old name");
  const TRun run = Undo({"--yes", dir.path()});
  EXPECT_EQ(run.Status, cli::ExitSomeFailed);
  EXPECT_TRUE(run.Out.startsWith("skipped\tAbsender 1_mail_001.eml\tmail_001.eml\t\tname taken\n"))
      << run.Out.toStdString();
  EXPECT_TRUE(run.Out.contains("summary\tfiles=2\trestored=1\tskipped=1\t"));
  EXPECT_TRUE(run.Err.contains("Fehler: Die Datei \"Absender 1_mail_001.eml\" kann nicht in \"mail_001.eml\""));
  EXPECT_EQ(Content(dir.path() + "/mail_001.eml"), "a new file under the old name");
}

TEST(CliUndo, ApplyWithoutAWritableJournalChangesNothing) {
  QTemporaryDir dir;
  Mails(dir.path(), 2);
  const TState before = State(dir.path());
  // The journal folder is pointed under /proc, where no folder can be made. The old value is put
  // back right after the call, before any assertion can stop the test.
  const QByteArray state = qgetenv("XDG_STATE_HOME");
  qputenv("XDG_STATE_HOME", "/proc/no-such-folder");
  const TRun run = Apply({"--yes", "--no-backup", "--date", dir.path()});
  qputenv("XDG_STATE_HOME", state);
  EXPECT_EQ(run.Status, cli::ExitSomeFailed);
  EXPECT_TRUE(
      run.Err.contains("Fehler: Der Ordner für die Journale kann nicht angelegt werden: "
                       "\"/proc/no-such-folder\""))
      << run.Err.toStdString();
  // Apply refuses before its first rename when it has no journal, so nothing in the folder
  // changes.
  EXPECT_EQ(State(dir.path()), before);
}

TEST(CliUndo, UsageErrors) {
  QTemporaryDir dir;
  // An unknown option, no folder, a folder that does not exist, and two folders are each a usage
  // error.
  for (const QStringList& args :
       {QStringList{"--bogus", dir.path()}, QStringList{}, QStringList{dir.path() + "/missing"}, QStringList{"a", "b"}})
    EXPECT_EQ(Undo(args).Status, cli::ExitUsage) << args.join(' ').toStdString();
  QString out, err;
  QTextStream outStream(&out), errStream(&err);
  EXPECT_EQ(cli::RunCli(QByteArrayList{"--help"}, outStream, errStream), cli::ExitOk);
  outStream.flush();
  EXPECT_TRUE(out.contains("kavio-cli undo [--yes] ORDNER"));
}

// The real program is killed at random moments of its apply run, many times over; each time
// undo brings back every name, content and time to the nanosecond.
TEST(CliUndo, KilledApplyRunsAreTakenBackWhole) {
  QTemporaryDir dir;
  constexpr int Count = 300;
  Mails(dir.path(), Count);
  const TState before = State(dir.path());
  QRandomGenerator random(20150203);
  // New names start with the date prefix "2015", so this count is the number of files renamed so
  // far.
  const auto renamedNow = [&] {
    int count = 0;
    if (DIR* folder = ::opendir(QFile::encodeName(dir.path()).constData())) {
      while (const dirent* entry = ::readdir(folder)) count += std::strncmp(entry->d_name, "2015", 4) == 0;
      ::closedir(folder);
    }
    return count;
  };
  // A full run that is not interrupted is timed in microseconds; the even runs below sleep a
  // random part of it before the kill.
  const auto t0 = std::chrono::steady_clock::now();
  ASSERT_EQ(test::WaitCli(test::StartCli({"apply", "--yes", "--no-backup", "--date", "--sender", dir.path()})),
            cli::ExitOk);
  const auto whole = static_cast<quint32>(
      std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - t0).count());
  // A first undo is checked before any kill, so later failures come from the kills alone.
  ASSERT_EQ(Undo({"--yes", dir.path()}).Status, cli::ExitOk);
  ASSERT_EQ(State(dir.path()), before);

  int mixed = 0;
  for (int run = 1; run <= 24; ++run) {
    const pid_t pid = test::StartCli({"apply", "--yes", "--no-backup", "--date", "--sender", dir.path()});
    bool ended = false;
    if (run % 2 == 0) {
      // Anywhere in the whole run.
      std::this_thread::sleep_for(std::chrono::microseconds(random.bounded(whole + 1)));
    } else {
      // Among the renames: once a random number of files has taken its new name.
      const int target = 1 + static_cast<int>(random.bounded(Count - 1));
      // When StopCliWhen reports true, the kill and wait below are skipped.
      ended = test::StopCliWhen(
          pid, [&] { return renamedNow() >= target; }, std::chrono::microseconds(100));
    }
    if (!ended) {
      ::kill(pid, SIGKILL);
      test::WaitCli(pid);
    }
    const int renamed = renamedNow();
    // Counts the runs that stopped with some but not all files renamed; the check at the end needs
    // at least one such run.
    mixed += renamed > 0 && renamed < Count;
    const TRun undo = Undo({"--yes", dir.path()});
    EXPECT_EQ(undo.Status, cli::ExitOk) << "run " << run << ": " << undo.Err.toStdString();
    // The output may be empty or a summary; a summary must show nothing skipped.
    EXPECT_TRUE(undo.Out.isEmpty() || undo.Out.contains("\tskipped=0\t"))
        << "run " << run << ": " << undo.Out.toStdString();
    const TState after = State(dir.path());
    // The names are compared first, so a failure shows which names differ before the full
    // comparison of content and times.
    EXPECT_EQ(after.keys(), before.keys()) << "run " << run;
    EXPECT_TRUE(after == before) << "run " << run << ": a name, content or time differs";
    // Later runs would start from a folder that is already wrong, so the loop stops at the first
    // failure.
    if (::testing::Test::HasFailure()) break;
  }
  EXPECT_GT(mixed, 0) << "no run was killed among its renames";
}
