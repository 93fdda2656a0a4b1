// SPDX-License-Identifier: GPL-3.0-or-later
#include "TestSupport.h"
#include "platform/FileOps.h"
#include "platform/FileTimes.h"
#include "platform/Handles.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <QDir>
#include <QFile>

using namespace kavio;

namespace {

// Returns a marker for a file that cannot be opened, so a missing file is never equal to expected
// or empty content.
QByteArray Content(const QString& APath) {
  QFile file(APath);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// Gives seconds only. If stat fails the struct stays zeroed, and the result is the epoch.
QDateTime AccessTime(const QString& APath) {
  struct stat st {};
  ::stat(QFile::encodeName(APath).constData(), &st);
  return QDateTime::fromSecsSinceEpoch(st.st_atim.tv_sec, Qt::UTC);
}

// Each test gets a fresh temporary folder. Mail carries 250 ms so that millisecond precision is
// checked.
class FileOps : public ::testing::Test {
 protected:
  QString Path(const QString& AName) const { return Dir.path() + '/' + AName; }
  QTemporaryDir Dir;
  const QDateTime Old{QDate(2020, 6, 1), QTime(10, 0), Qt::UTC};
  const QDateTime Mail{QDate(2015, 2, 3), QTime(8, 15, 0, 250), Qt::UTC};
};

}  // namespace

// The empty name, dot, dot-dot, anything with a slash and anything with a NUL are refused. Three
// dots, a leading dot and characters such as colon, star and question mark are allowed.
TEST(FileOpsNames, PlainFileNames) {
  for (const char* bad : {"", ".", "..", "/", "a/b", "../x"}) EXPECT_FALSE(platform::IsPlainFileName(bad)) << bad;
  EXPECT_FALSE(platform::IsPlainFileName(QString("a") + QChar(u'\0') + "b"));
  for (const char* good : {"a.eml", "...", ".hidden", "a b:c*?.eml"})
    EXPECT_TRUE(platform::IsPlainFileName(good)) << good;
}

TEST_F(FileOps, RenameNeverReplaces) {
  using TRename = int (*)(const QString&, const QString&);
  // Both ways of renaming must give the same answers, returned as errno values: EEXIST with both
  // files unchanged, 0 for a free name, ENOENT for a missing source.
  for (TRename rename : {&platform::RenameNoReplace, &platform::RenameByLink}) {
    test::WriteFile(Dir.path(), "a.eml", "A");
    test::WriteFile(Dir.path(), "b.eml", "B");
    EXPECT_EQ(rename(Path("a.eml"), Path("b.eml")), EEXIST);
    EXPECT_EQ(Content(Path("a.eml")), "A");
    EXPECT_EQ(Content(Path("b.eml")), "B");
    EXPECT_EQ(rename(Path("a.eml"), Path("c.eml")), 0);
    EXPECT_FALSE(QFile::exists(Path("a.eml")));
    EXPECT_EQ(Content(Path("c.eml")), "A");
    EXPECT_EQ(rename(Path("gone.eml"), Path("d.eml")), ENOENT);
    // Exactly b and c are left, so no temporary name remains. Both are then removed, and the next
    // pass starts from the same empty folder.
    EXPECT_EQ(QDir(Dir.path()).entryList(QDir::Files), (QStringList{"b.eml", "c.eml"}));
    QFile::remove(Path("b.eml"));
    QFile::remove(Path("c.eml"));
  }
}

TEST_F(FileOps, SetsOnlyTheLastWriteTime) {
  const QString path = test::WriteFile(Dir.path(), "a.eml", "A");
  test::SetMTime(path, Old);
  const QDateTime atime = AccessTime(path);
  EXPECT_EQ(platform::SetLastWriteTime(path, Mail), 0);
  EXPECT_EQ(platform::LastWriteTime(path), Mail);
  // Only the modification time changes; the access time read before must stay the same.
  EXPECT_EQ(AccessTime(path), atime);
  // Before 1970 too: the seconds round down, the milliseconds stay positive.
  const QDateTime early(QDate(1960, 5, 1), QTime(12, 0, 0, 500), Qt::UTC);
  EXPECT_EQ(platform::SetLastWriteTime(path, early), 0);
  EXPECT_EQ(platform::LastWriteTime(path), early);
  EXPECT_EQ(Content(path), "A");
}

// ext4 (the file system of /tmp here) keeps times from 1901-12-13 to 2446-05-10 only and clamps
// others without an error: the time is read back, the old one put back, and the failure told.
TEST_F(FileOps, TimeTheFileSystemCannotHoldIsPutBack) {
  const QString path = test::WriteFile(Dir.path(), "a.eml", "A");
  test::SetMTime(path, Old);
  // If the file system holds the time, the rest is skipped. Otherwise the error must be
  // TimeNotHeldError, and Old must be back in place.
  for (const QDateTime& instant :
       {QDateTime(QDate(1800, 1, 1), QTime(12, 0), Qt::UTC), QDateTime(QDate(2500, 1, 1), QTime(12, 0), Qt::UTC)}) {
    const int error = platform::SetLastWriteTime(path, instant);
    if (error == 0) {
      EXPECT_EQ(platform::LastWriteTime(path), instant);
      GTEST_SKIP() << "the file system of the temporary folder holds this time";
    }
    EXPECT_EQ(error, platform::TimeNotHeldError) << instant.toString(Qt::ISODate).toStdString();
    EXPECT_EQ(platform::LastWriteTime(path), Old);
  }
}

TEST_F(FileOps, ReadOnlyFileOfOnesOwnGetsItsTime) {
  // Setting times needs ownership, not write permission.
  for (const mode_t mode : {0444, 0400, 0000}) {
    const QString path = test::WriteFile(Dir.path(), QStringLiteral("ro%1.eml").arg(mode, 0, 8), "A");
    test::SetMTime(path, Old);
    ::chmod(QFile::encodeName(path).constData(), mode);
    // Mode 0000 is refused with EACCES for an ordinary user, since the file cannot even be opened.
    // Root still succeeds.
    EXPECT_EQ(platform::SetLastWriteTime(path, Mail), mode == 0000 && ::geteuid() != 0 ? EACCES : 0) << mode;
    if (mode != 0000 || ::geteuid() == 0) {
      EXPECT_EQ(platform::LastWriteTime(path), Mail) << mode;
    }
  }
}

TEST_F(FileOps, RefusedFilesKeepTheirTime) {
  // A read-only file of another user: refused also for root, who could set it.
  const QString readOnly = test::WriteFile(Dir.path(), "ro.eml", "A");
  ::chmod(QFile::encodeName(readOnly).constData(), 0444);
  // othersFile is true only when running as root and the chown to user 65534 succeeds. Otherwise
  // the file stays the test's own, and 0 is expected.
  const bool othersFile = ::geteuid() == 0 && ::chown(QFile::encodeName(readOnly).constData(), 65534, 65534) == 0;
  const QString target = test::WriteFile(Dir.path(), "target.eml", "T");
  ASSERT_EQ(::symlink("target.eml", QFile::encodeName(Path("link.eml")).constData()), 0);
  QDir(Dir.path()).mkdir("folder.eml");
  const QString locked = test::WriteFile(Dir.path(), "locked.eml", "L");
  for (const QString& path : {readOnly, target, locked}) test::SetMTime(path, Old);
  // An exclusive flock held on a separate descriptor stands for another program. SetLastWriteTime
  // must answer EWOULDBLOCK and not wait.
  const int lockFd = ::open(QFile::encodeName(locked).constData(), O_RDONLY);
  ASSERT_EQ(::flock(lockFd, LOCK_EX), 0);

  struct TCase {
    const char* Name;
    QString Path;
    QDateTime Instant;
    int Error;
  } cases[] = {
      {"read-only of another user, also for root", readOnly, Mail, othersFile ? platform::ReadOnlyFileError : 0},
      {"symbolic link", Path("link.eml"), Mail, ELOOP},
      {"folder", Path("folder.eml"), Mail, EISDIR},
      {"held by another program", locked, Mail, EWOULDBLOCK},
      {"vanished", Path("gone.eml"), Mail, ENOENT},
      {"no instant", target, QDateTime(), EINVAL},
  };
  for (const auto& c : cases) EXPECT_EQ(platform::SetLastWriteTime(c.Path, c.Instant), c.Error) << c.Name;
  ::close(lockFd);
  // The link is refused with ELOOP and not followed, so the target through it keeps Old, and the
  // locked file keeps it too.
  for (const QString& path : {target, locked}) EXPECT_EQ(platform::LastWriteTime(path), Old) << path.toStdString();
  if (othersFile) {
    EXPECT_EQ(platform::LastWriteTime(readOnly), Old);
  }
  EXPECT_EQ(platform::SetLastWriteTime(locked, Mail), 0);  // the lock is gone
}

namespace {

// A file system that knows neither RENAME_NOREPLACE nor hard links (several FUSE file systems),
// as the rename's seam sees it.
int NoFlag(int, const char*, const char*) {
  // Stands in for the rename call with the no-replace flag, failing as a file system would that
  // does not know the flag.
  errno = EINVAL;
  return -1;
}
// Stands in for the hard-link call, failing as a file system would that does not allow links.
int NoLinks(int, const char*, const char*) {
  errno = EPERM;
  return -1;
}

class PlaceholderRename : public FileOps {
 protected:
  // Installs both failing calls and saves the previous ones. The destructor puts them back, so
  // later tests use the real calls again.
  PlaceholderRename() { Saved = platform::SetRenameCallsForTests({&NoFlag, &NoLinks}); }
  ~PlaceholderRename() override { platform::SetRenameCallsForTests(Saved); }
  int Rename(const QByteArray& AOld, const QByteArray& ANew, platform::TFileSystemKind AKind) {
    const platform::TFd dir(::open(QFile::encodeName(Dir.path()).constData(), O_RDONLY | O_DIRECTORY));
    return platform::RenameNoReplaceAt(dir.Get(), AOld, ANew, AKind);
  }
  platform::TRenameCalls Saved;
};

}  // namespace

// With both the flag and links refused, a free name is still taken, and a taken name still gives
// EEXIST with both contents unchanged.
TEST_F(PlaceholderRename, RenamesWithoutFlagAndLinksNeverReplacing) {
  using platform::TFileSystemKind;
  struct TCase {
    const char* Name;
    QByteArray Old;
    QByteArray New;
    bool NewExists;
    TFileSystemKind Kind;
    int Expected;
  };
  const TCase cases[] = {
      {"free_name", "a.eml", "b.eml", false, TFileSystemKind::Posix, 0},
      {"taken_name", "c.eml", "d.eml", true, TFileSystemKind::Posix, EEXIST},
      {"free_name_on_fat", "e.eml", "f.eml", false, TFileSystemKind::Fat, 0},
  };
  for (const auto& c : cases) {
    test::WriteFile(Dir.path(), QString::fromUtf8(c.Old), "mail " + c.Old);
    if (c.NewExists) test::WriteFile(Dir.path(), QString::fromUtf8(c.New), "other");
    EXPECT_EQ(Rename(c.Old, c.New, c.Kind), c.Expected) << c.Name;
    if (c.Expected == 0) {
      EXPECT_EQ(Content(Path(QString::fromUtf8(c.New))), "mail " + c.Old) << c.Name;
      EXPECT_FALSE(QFile::exists(Path(QString::fromUtf8(c.Old)))) << c.Name;
    } else {
      EXPECT_EQ(Content(Path(QString::fromUtf8(c.New))), "other") << c.Name;
      EXPECT_EQ(Content(Path(QString::fromUtf8(c.Old))), "mail " + c.Old) << c.Name;
    }
  }
  // b, c, d and f are left: a became b, c and d stayed, and e became f. A fifth file would be a
  // leftover placeholder.
  EXPECT_EQ(QDir(Dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 4);  // no placeholder left
}

// On the FAT kind, EINVAL means the new name is refused, and the source stays where it was.
TEST_F(PlaceholderRename, EinvalOnWindowsKindIsTheCharacter) {
  test::WriteFile(Dir.path(), "a.eml", "A");
  // On FAT, "?" is what the file system refuses: the rename says so, not "not supported".
  EXPECT_EQ(Rename("a.eml", "Re_ Hans?.eml", platform::TFileSystemKind::Fat), platform::NameNotAllowedError);
  EXPECT_TRUE(QFile::exists(Path("a.eml")));
  EXPECT_FALSE(QFile::exists(Path("Re_ Hans?.eml")));
}

// Placeholder content names the file it was made for. Only an exact match whose named file still
// exists counts. A real file, an extra byte or a missing source makes it no placeholder.
TEST_F(PlaceholderRename, PlaceholderOfAKilledRunIsKnownAndRemoved) {
  test::WriteFile(Dir.path(), "a.eml", "A");
  test::WriteFile(Dir.path(), "b.eml", platform::PlaceholderContent("a.eml"));  // killed after the create
  test::WriteFile(Dir.path(), "c.eml", platform::PlaceholderContent("x.eml"));  // for another file
  test::WriteFile(Dir.path(), "d.eml", platform::PlaceholderContent("a.eml") + "!");
  const platform::TFd dir(::open(QFile::encodeName(Dir.path()).constData(), O_RDONLY | O_DIRECTORY));
  EXPECT_TRUE(platform::IsPlaceholderFor(dir.Get(), "b.eml", "a.eml"));
  EXPECT_FALSE(platform::IsPlaceholderFor(dir.Get(), "c.eml", "a.eml"));
  EXPECT_FALSE(platform::IsPlaceholderFor(dir.Get(), "c.eml", "x.eml"));  // x.eml is gone: not ours to judge
  EXPECT_FALSE(platform::IsPlaceholderFor(dir.Get(), "d.eml", "a.eml"));
  EXPECT_FALSE(platform::IsPlaceholderFor(dir.Get(), "a.eml", "a.eml"));
  EXPECT_TRUE(platform::RemovePlaceholderFor(dir.Get(), "b.eml", "a.eml"));
  EXPECT_FALSE(QFile::exists(Path("b.eml")));
  // With the placeholder removed the name is free, and the rename succeeds.
  EXPECT_EQ(Rename("a.eml", "b.eml", platform::TFileSystemKind::Posix), 0);
  EXPECT_EQ(Content(Path("b.eml")), "A");
}
