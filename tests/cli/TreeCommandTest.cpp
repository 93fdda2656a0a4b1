// SPDX-License-Identifier: GPL-3.0-or-later
// kavio-cli over a folder tree (-r): the folder column, apply and undo of a generated tree, and
// apply runs of a tree killed at random moments and taken back.
#include "CliRun.h"
#include "TestSupport.h"
#include "cli/ApplyCommand.h"
#include "cli/Cli.h"
#include "cli/PreviewCommand.h"
#include "cli/UndoCommand.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QMap>
#include <QRandomGenerator>
#include <chrono>
#include <csignal>
#include <thread>

using namespace kavio;

namespace {

using test::TRun;

TRun Preview(const QStringList& AArgs) { return test::CallCommand(cli::RunPreview, AArgs); }
TRun Apply(const QStringList& AArgs) { return test::CallCommand(cli::RunApply, AArgs); }
TRun Undo(const QStringList& AArgs) { return test::CallCommand(cli::RunUndo, AArgs); }

// Every file below AFolder: content and time to the nanosecond, by its path below AFolder.
using TState = QMap<QByteArray, QByteArray>;
TState State(const QString& AFolder) {
  TState state;
  QDirIterator it(AFolder, QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                  QDirIterator::Subdirectories);
  while (it.hasNext()) {
    const QByteArray path = QFile::encodeName(it.next());
    struct stat st {};
    ::lstat(path.constData(), &st);
    QFile file(QFile::decodeName(path));
    const QByteArray content = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<gone>");
    state[path.mid(QFile::encodeName(AFolder).size() + 1)] = content + '@' +
                                                             QByteArray::number(qint64(st.st_mtim.tv_sec)) + '.' +
                                                             QByteArray::number(qint64(st.st_mtim.tv_nsec));
  }
  return state;
}

// A tree of three levels: AFolders folders below the top in groups of ten, each with its mails.
void Tree(const QString& ATop, int AFolders, int AMailsEach) {
  int n = 0;
  for (int f = 0; f <= AFolders; ++f) {
    const QString folder =
        f == 0 ? ATop : QString("%1/Gruppe %2/Ordner %3").arg(ATop).arg((f - 1) / 10).arg(f, 4, 10, QChar('0'));
    QDir().mkpath(folder);
    for (int i = 0; i < AMailsEach; ++i, ++n) {
      const QByteArray text = "From: Absender " + QByteArray::number(n % 7) +
                              " <a@x.de>\r\nDate: " + QByteArray::number(1 + n % 28) +
                              " Feb 2015 12:00:00 +0000\r\n\r\nText " + QByteArray::number(n) + "\r\n";
      const QString path = test::WriteFile(folder, QString("mail_%1.eml").arg(i, 3, 10, QChar('0')), text);
      const timespec times[2] = {{0, UTIME_OMIT}, {1591005600 + n, 1000003L * n % 1000000000L}};
      ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0), 0);
    }
  }
}

}  // namespace

// Without -r the columns stay as they were; with it the folder is the last column (its bytes
// escaped as names are) and a folder not entered is a row of its own.
TEST(CliTree, PreviewHasTheFolderColumnOnlyWithRecursive) {
  QTemporaryDir dir;
  Tree(dir.path(), 0, 1);
  QDir().mkpath(dir.path() + "/Unter\tordner");
  test::WriteFile(dir.path() + "/Unter\tordner", "b.eml",
                  "From: B <b@x.de>\r\nDate: 2 Feb 2015 12:00:00 +0000\r\n\r\n");
  ASSERT_EQ(::symlink("Unter\tordner", QFile::encodeName(dir.path() + "/Verweis").constData()), 0);

  const TRun flat = Preview({"-d", dir.path()});
  EXPECT_EQ(flat.Status, cli::ExitOk);
  QStringList lines = flat.Out.split('\n', Qt::SkipEmptyParts);
  ASSERT_EQ(lines.size(), 2);
  EXPECT_EQ(lines[0], "old_name\told_time\tnew_name\tnew_time\tstate\treason\tcode");
  EXPECT_EQ(lines[1].count('\t'), 6);

  const TRun tree = Preview({"-r", "-d", dir.path()});
  EXPECT_EQ(tree.Status, cli::ExitSomeFailed);  // the link is reported
  lines = tree.Out.split('\n', Qt::SkipEmptyParts);
  ASSERT_EQ(lines.size(), 4) << tree.Out.toStdString();
  EXPECT_EQ(lines[0], "old_name\told_time\tnew_name\tnew_time\tstate\treason\tcode\tfolder");
  EXPECT_TRUE(lines[1].startsWith("mail_000.eml\t") && lines[1].endsWith("\tok\t\t\t")) << lines[1].toStdString();
  EXPECT_TRUE(lines[2].startsWith("b.eml\t") && lines[2].endsWith("\tok\t\t\tUnter\\tordner"))
      << lines[2].toStdString();
  EXPECT_EQ(lines[3],
            "\t\t\t\tskipped\tSymbolische Verknüpfung auf einen Ordner; ihr wird nicht gefolgt.\tfolder-symlink\t"
            "Verweis");

  const TRun json = Preview({"-r", "-f", "json", dir.path()});
  EXPECT_TRUE(json.Out.contains("\"folder\":\"Unter\\tordner\"")) << json.Out.toStdString();
  EXPECT_TRUE(json.Out.contains("\"folder_base64\":\"VW50ZXIJb3JkbmVy\"")) << json.Out.toStdString();
  EXPECT_FALSE(Preview({"-f", "json", dir.path()}).Out.contains("folder"));
  EXPECT_TRUE(Preview({"--help"}).Out.contains("-r, --recursive"));
}

// A generated tree of three levels: apply -r then undo leave every name, content and time as it
// was; one backup at the top.
TEST(CliTree, ApplyAndUndoOfAGeneratedTreeAreExact) {
  QTemporaryDir dir;
  Tree(dir.path(), 50, 20);  // 1,020 mails in 51 folders
  const TState before = State(dir.path());
  const TRun apply = Apply({"-r", "--yes", "--date", "--sender", dir.path()});
  ASSERT_EQ(apply.Status, cli::ExitOk) << apply.Err.toStdString();
  EXPECT_TRUE(apply.Out.contains("\nsummary\tfiles=1020\trenamed=1020\tredated=0\tunchanged=0\tskipped=0\tbackup="))
      << apply.Out.right(300).toStdString();
  EXPECT_TRUE(apply.Out.contains("\tGruppe 4/Ordner 0050\n"));
  const QStringList archives = QDir(dir.path()).entryList({"*_EmailBackup.zip"}, QDir::Files);
  ASSERT_EQ(archives.size(), 1);
  EXPECT_TRUE(QFile::remove(dir.path() + '/' + archives[0]));
  ASSERT_NE(State(dir.path()), before);
  const TRun undo = Undo({"--yes", dir.path()});
  ASSERT_EQ(undo.Status, cli::ExitOk) << undo.Err.toStdString();
  EXPECT_TRUE(undo.Out.contains("\tGruppe 0/Ordner 0001/mail_000.eml\t")) << undo.Out.left(300).toStdString();
  EXPECT_TRUE(State(dir.path()) == before) << "a name, content or time differs";
}

// The real program killed at random moments of its tree run; each time undo brings the whole
// tree back, to the nanosecond.
TEST(CliTree, KilledTreeApplyRunsAreTakenBackWhole) {
  QTemporaryDir dir;
  constexpr int Folders = 12, Each = 25, Count = (Folders + 1) * Each;
  Tree(dir.path(), Folders, Each);
  const TState before = State(dir.path());
  const auto renamedNow = [&] {
    int count = 0;
    QDirIterator it(dir.path(), {"2015*"}, QDir::Files, QDirIterator::Subdirectories);
    for (; it.hasNext(); it.next()) ++count;
    return count;
  };
  QRandomGenerator random(20150204);
  int mixed = 0;
  for (int run = 1; run <= 8; ++run) {
    const pid_t pid = test::StartCli({"apply", "-r", "--yes", "--no-backup", "--date", dir.path()});
    const int target = 1 + static_cast<int>(random.bounded(Count - 1));
    test::StopCliWhen(
        pid, [&] { return renamedNow() >= target; }, std::chrono::microseconds(200));
    const int renamed = renamedNow();
    mixed += renamed > 0 && renamed < Count;
    const TRun undo = Undo({"--yes", dir.path()});
    EXPECT_EQ(undo.Status, cli::ExitOk) << "run " << run << ": " << undo.Err.toStdString();
    EXPECT_TRUE(State(dir.path()) == before) << "run " << run << ": a name, content or time differs";
    if (::testing::Test::HasFailure()) break;
  }
  EXPECT_GT(mixed, 0) << "no run was killed among its renames";
}
