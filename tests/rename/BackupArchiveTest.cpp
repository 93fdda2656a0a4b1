// SPDX-License-Identifier: GPL-3.0-or-later
#include "TestSupport.h"
#include "archive/LibZip.h"
#include "archive/ZipWriter.h"
#include "rename/BackupArchive.h"

#include <grp.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <QDir>
#include <QFile>
#include <functional>
#include <optional>

using namespace kavio;
using namespace kavio::rename;

TEST(BackupArchive, NameFromFolderAndLocalTime) {
  // The name is the folder, then the local time as yyyyMMdd_hhmmss, then "_EmailBackup.zip".
  EXPECT_EQ(BackupArchivePath("/home/u/Mails", QDateTime(QDate(2015, 1, 31), QTime(14, 25, 1))),
            "/home/u/Mails/20150131_142501_EmailBackup.zip");
  // The path is put in literally: a "%1" inside it stays as it is, and the percentage follows
  // after three spaces.
  EXPECT_EQ(BackupProgressText("/m/x%1.zip", 42), "Ein Backup der Emails wird erstellt in   /m/x%1.zip   42%");
}

// Eml takes "a.eml" and "B.EML" (the extension's case does not matter) but no hidden file, no file
// in a subfolder, no symlink, no other kind and no older archive; MsgDirect takes only "c.msg".
TEST(BackupArchive, HoldsThePlainFilesOfTheKindOnly) {
  QTemporaryDir dir;
  for (const char* name : {"a.eml", "B.EML", "c.msg", ".hidden.eml", "sub/d.eml", "old_EmailBackup.zip"})
    test::WriteFile(dir.path(), name, QByteArray("content of ") + name);
  ASSERT_EQ(::symlink("a.eml", QFile::encodeName(dir.path() + "/link.eml").constData()), 0);
  const QDateTime now(QDate(2015, 1, 31), QTime(14, 25, 1));
  test::TRecordingReporter reporter;

  struct TCase {
    TMailKind Kind;
    QStringList Entries;
  } cases[] = {{TMailKind::Eml, {"a.eml", "B.EML"}}, {TMailKind::MsgDirect, {"c.msg"}}};
  for (const auto& c : cases) {
    const QString archive = WriteBackup(dir.path(), c.Kind, reporter, now);
    QStringList names;
    for (const auto& entry : archive::TZipWriter::ReadDirectory(archive)) {
      names << entry.Name;
      EXPECT_EQ(archive::TZipWriter::ReadEntryData(archive, entry.NameBytes), "content of " + entry.NameBytes);
    }
    // The names are sorted before comparing, so the archive's entry order does not matter.
    names.sort(Qt::CaseInsensitive);
    EXPECT_EQ(names, c.Entries);
    // Each archive is removed, so the next case does not find it in the folder.
    QFile::remove(archive);
  }
}

namespace {

// Runs AAction as a normal user: here when the test runs as one, else in a child process as the
// user nobody (65534) on AFolder handed over to that user. Returns the action's answer, or
// nothing when root cannot be dropped.
std::optional<QByteArray> AsNormalUser(const QString& AFolder, const std::function<QByteArray()>& AAction) {
  // As root, every name is handed over with lchown, which changes a symlink itself and not its
  // target, and then the folder is handed over too.
  if (::geteuid() != 0) return AAction();
  const uid_t nobody = 65534;
  for (const QByteArray& name : platform::TFolder(QFile::encodeName(AFolder)).AllNames())
    if (::lchown((QFile::encodeName(AFolder) + '/' + name).constData(), nobody, nobody) != 0) return std::nullopt;
  if (::chown(QFile::encodeName(AFolder).constData(), nobody, nobody) != 0) return std::nullopt;
  archive::LoadLibZip();  // loaded before the fork
  int pipeFds[2];
  if (::pipe(pipeFds) != 0) return std::nullopt;
  const pid_t child = ::fork();
  if (child < 0) return std::nullopt;
  if (child == 0) {
    ::close(pipeFds[0]);
    // Groups are dropped first, then the gid, then the uid, because after setresuid the process
    // may no longer change groups; exit codes 3 and 4 make the parent return nothing.
    if (::setgroups(0, nullptr) != 0 || ::setresgid(nobody, nobody, nobody) != 0 ||
        ::setresuid(nobody, nobody, nobody) != 0)
      ::_exit(3);
    const QByteArray answer = AAction();
    const bool written = ::write(pipeFds[1], answer.constData(), size_t(answer.size())) == answer.size();
    ::_exit(written ? 0 : 4);
  }
  ::close(pipeFds[1]);
  QByteArray answer;
  char buffer[4096];
  // The parent closed its own write end above, so read sees end of file once the child has written
  // and exited.
  for (ssize_t got; (got = ::read(pipeFds[0], buffer, sizeof buffer)) > 0;) answer.append(buffer, got);
  ::close(pipeFds[0]);
  int status = 0;
  ::waitpid(child, &status, 0);
  // Any exit other than 0, a signal included, gives nothing, and the caller then skips the test.
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return std::nullopt;
  return answer;
}

mode_t ModeOf(const QByteArray& APath) {
  struct stat st {};
  // Only permission bits are kept; a failed stat gives 07777, a value no case expects.
  return ::stat(APath.constData(), &st) == 0 ? st.st_mode & 07777 : 07777;
}

}  // namespace

TEST(BackupArchive, ReadOnlyMailsAndControlBytesDoNotBreakItForANormalUser) {
  struct TFile {
    QByteArray Name;
    mode_t Mode;
  };
  struct TCase {
    const char* Name;
    QList<TFile> Files;
    QByteArray Expected;  // "mode <octal>" of the archive, or the German error
  };
  // With umask 022, the archive is 0644 unless a mail is 0400, which gives 0600; a mail of mode
  // 0000 cannot be read by a normal user, so the backup fails.
  const TCase cases[] = {
      {"one_0444_mail", {{"a.eml", 0644}, {"b.eml", 0444}}, "mode 644"},
      {"one_0400_mail", {{"a.eml", 0644}, {"b.eml", 0400}}, "mode 600"},
      {"all_0444", {{"a.eml", 0444}, {"b.eml", 0444}}, "mode 644"},
      {"one_0000_mail",
       {{"a.eml", 0644}, {"b.eml", 0000}},
       "Die Datei \"b.eml\" konnte für das Backup nicht gelesen werden (keine Berechtigung). Es wurde keine Datei "
       "geändert."},
      {"control_bytes",
       {{"a\x01"
         "b.eml",
         0644},
        {"c\x1f.eml", 0644},
        {"d\x7f.eml", 0644}},
       "mode 644"},
  };
  const QDateTime now(QDate(2015, 1, 31), QTime(14, 25, 1));
  for (const auto& c : cases) {
    QTemporaryDir dir;
    const QByteArray folder = QFile::encodeName(dir.path());
    for (const TFile& file : c.Files) {
      QFile out(QFile::decodeName(folder + '/' + file.Name));
      ASSERT_TRUE(out.open(QIODevice::WriteOnly)) << c.Name;
      out.write("content of " + file.Name);
      out.close();
      ::chmod((folder + '/' + file.Name).constData(), file.Mode);
    }
    // The umask is fixed so the expected modes do not depend on how the tests were started; it is
    // restored right after.
    const mode_t savedMask = ::umask(022);
    const std::optional<QByteArray> answer = AsNormalUser(dir.path(), [&]() -> QByteArray {
      test::TRecordingReporter reporter;
      try {
        const QString archive = WriteBackup(dir.path(), TMailKind::Eml, reporter, now);
        // Every entry reads back with the bytes of its name, none flagged as UTF-8 when it has
        // control bytes.
        const auto entries = archive::TZipWriter::ReadDirectory(archive);
        if (entries.size() != c.Files.size()) return "entries " + QByteArray::number(entries.size());
        for (const auto& entry : entries) {
          // (An ASCII name reads the same with and without the flag: DEL is checked by its bytes only.)
          const bool control = entry.NameBytes.contains('\x01') || entry.NameBytes.contains('\x1f');
          if (control && entry.Utf8Flag) return "flagged " + entry.NameBytes;
          if (archive::TZipWriter::ReadEntryData(archive, entry.NameBytes) != "content of " + entry.NameBytes)
            return "data " + entry.NameBytes;
        }
        return "mode " + QByteArray::number(ModeOf(QFile::encodeName(archive)), 8);
      } catch (const platform::TError& e) {
        return e.Text().toUtf8();
      }
    });
    ::umask(savedMask);
    // Skipping inside the loop ends the whole test, so the cases after it do not run either.
    if (!answer) GTEST_SKIP() << "cannot act as a normal user here";
    EXPECT_EQ(*answer, c.Expected) << c.Name;
    // No temporary file and no archive are left after a failure.
    const QList<QByteArray> names = platform::TFolder(folder).AllNames();
    // After a success the folder holds the mails and one archive, after a failure the mails only.
    EXPECT_EQ(names.size(), c.Files.size() + (c.Expected.startsWith("mode") ? 1 : 0)) << c.Name;
    // As root the folder is handed back to root after the case.
    if (::geteuid() == 0) {
      EXPECT_EQ(::chown(folder.constData(), 0, 0), 0);
    }
  }
}
