// SPDX-License-Identifier: GPL-3.0-or-later
#include "TestSupport.h"
#include "archive/ZipWriter.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <QDir>
#include <QFile>

using namespace kavio;
using archive::TZipWriter;

namespace {

// Each test gets a fresh temporary folder; the destructor runs before Dir's, so it unlinks every
// entry by its raw bytes first, and QTemporaryDir then only has to remove an empty folder.
class ZipWriter : public ::testing::Test {
 protected:
  // QTemporaryDir cannot remove names that are not UTF-8.
  ~ZipWriter() override {
    const platform::TFolder folder = Folder();
    for (const QByteArray& name : folder.AllNames()) folder.Unlink(name);
  }
  QString Path(const QString& AName) const { return Dir.path() + '/' + AName; }
  QStringList Files() const { return QDir(Dir.path()).entryList(QDir::Files | QDir::Hidden); }
  platform::TFolder Folder() const { return platform::TFolder(QFile::encodeName(Dir.path())); }
  QTemporaryDir Dir;
};

// Writes through open() with the name as bytes, so a name that is not UTF-8 reaches the disk
// unchanged; returns the full path for utimensat or chmod. It uses EXPECT because gtest's ASSERT
// needs a function returning void.
QByteArray WriteRaw(const QString& AFolder, const QByteArray& AName, const QByteArray& AContent) {
  const QByteArray path = QFile::encodeName(AFolder) + '/' + AName;
  const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  EXPECT_GE(fd, 0);
  EXPECT_EQ(::write(fd, AContent.constData(), static_cast<size_t>(AContent.size())), AContent.size());
  ::close(fd);
  return path;
}

// Only the permission bits, without the file type; if stat fails, st stays zeroed and the result
// is 0.
mode_t Mode(const QString& APath) {
  struct stat st {};
  ::stat(QFile::encodeName(APath).constData(), &st);
  return st.st_mode & 07777;
}

}  // namespace

TEST_F(ZipWriter, WritesEveryFileWithSizeTimeAndRisingProgress) {
  QByteArray big;
  // 20000 short lines with repeating words compress well, which the size check after the write
  // relies on.
  for (int i = 0; i < 20000; ++i) big += "Zeile " + QByteArray::number(i * 7919 % 10007) + "\r\n";
  const QDateTime even(QDate(2015, 2, 3), QTime(8, 15, 2), Qt::UTC);  // DOS times count in 2 s steps
  // Names as bytes: UTF-8, ASCII, and Latin-1 as archives made on Windows hold them.
  const QList<QPair<QByteArray, QByteArray>> files = {
      {"M\xc3\xbcller.eml", "kurz"}, {"leer.eml", ""}, {"gross.eml", big}, {"M\xfcller.eml", "latin-1"}};
  QList<QByteArray> names;
  for (const auto& [name, content] : files) {
    // UTIME_OMIT leaves the access time alone; only the modification time is set, to the even
    // time.
    const timespec times[2] = {{0, UTIME_OMIT}, {even.toSecsSinceEpoch(), 0}};
    ::utimensat(AT_FDCWD, WriteRaw(Dir.path(), name, content).constData(), times, 0);
    names.append(name);
  }
  QList<int> progress;
  TZipWriter::Write(Folder(), "a.zip", names, [&](int APercent) { progress.append(APercent); });

  // At least three reports: the first is 0, the last is 100, and the strict rise below rules out
  // repeated values.
  ASSERT_GE(progress.size(), 3);
  EXPECT_EQ(progress.first(), 0);
  EXPECT_EQ(progress.last(), 100);
  for (qsizetype i = 1; i < progress.size(); ++i) EXPECT_GT(progress[i], progress[i - 1]);

  const auto written = TZipWriter::ReadDirectory(Path("a.zip"));
  ASSERT_EQ(written.size(), 4);
  for (int i = 0; i < 4; ++i) {
    // The directory holds the entries in the order the names were passed to Write.
    EXPECT_EQ(written[i].NameBytes, files[i].first);
    EXPECT_EQ(written[i].Size, files[i].second.size());
    EXPECT_EQ(written[i].MTime, even);
    EXPECT_EQ(TZipWriter::ReadEntryData(Path("a.zip"), files[i].first), files[i].second);
  }
  EXPECT_TRUE(written[0].Utf8Flag);                            // UTF-8: flagged
  EXPECT_FALSE(written[3].Utf8Flag);                           // not UTF-8: the bytes as they are, not flagged
  // The whole archive is smaller than half of the large file alone, so it must be compressed.
  EXPECT_LT(QFileInfo(Path("a.zip")).size(), big.size() / 2);  // deflated
  EXPECT_EQ(Files().filter(".zip"), QStringList{"a.zip"});     // no temporary file left
}

TEST_F(ZipWriter, ArchiveIsNoWiderThanItsFiles) {
  // The archive gets the bits that all its files share, plus read and write for its owner: 0644 &
  // 0600 gives 0600; 0444 & 0644 gives 0444, raised to 0644; 0400 & 0644 gives 0400, raised to
  // 0600.
  struct TCase {
    const char* Name;
    QList<mode_t> Modes;
    mode_t Archive;
  } cases[] = {
      {"private mails", {0600, 0600}, 0600},
      {"one private among readable ones", {0644, 0600}, 0600},
      {"group-readable", {0640, 0640}, 0640},
      // Read-only mails: the archive stays readable and writable for its owner.
      {"read-only mails", {0444, 0644}, 0644},
      {"owner-read-only mail", {0400, 0644}, 0600},
  };
  // Fixes the umask so the expected modes do not depend on the caller's; the old mask is restored
  // after the loop.
  const mode_t mask = ::umask(022);
  for (const auto& c : cases) {
    QList<QByteArray> names;
    for (qsizetype i = 0; i < c.Modes.size(); ++i) {
      const QByteArray name = QByteArray(c.Name).replace(' ', '_') + QByteArray::number(i) + ".eml";
      ::chmod(WriteRaw(Dir.path(), name, "x").constData(), c.Modes[i]);
      names.append(name);
    }
    const QByteArray archive = QByteArray(c.Name).replace(' ', '_') + ".zip";
    TZipWriter::Write(Folder(), archive, names);
    EXPECT_EQ(Mode(Path(archive)), c.Archive) << c.Name;
  }
  ::umask(mask);
}

TEST_F(ZipWriter, FailuresLeaveNoArchive) {
  test::WriteFile(Dir.path(), "a.eml", "A");
  const QList<QByteArray> good = {"a.eml"};
  const auto kindOf = [](const auto& AWrite) {
    try {
      AWrite();
    } catch (const archive::TZipError& e) {
      return e.Kind();
    }
    return archive::TZipError::TKind::Read;  // nothing thrown
  };
  using TKind = archive::TZipError::TKind;
  EXPECT_EQ(kindOf([&] { TZipWriter::Write(Folder(), "x.zip", {"a.eml", "gone.eml"}); }), TKind::Unreadable);
  EXPECT_EQ(kindOf([&] { TZipWriter::Write(Folder(), "x.zip", {}); }), TKind::NoFiles);
  // The target folder does not exist, so the failure is of kind Write.
  EXPECT_EQ(kindOf([&] { TZipWriter::Write(platform::TFolder(QFile::encodeName(Path("no/such"))), "x.zip", good); }),
            TKind::Write);
  // A callback that throws at its first report above 0 stops the write midway; its own exception
  // comes out of Write.
  EXPECT_THROW(TZipWriter::Write(Folder(), "x.zip", good,
                                 [](int APercent) {
                                   if (APercent > 0) throw std::runtime_error("stop");
                                 }),
               std::runtime_error);
  // None of the failed writes leaves an archive or a temporary file behind.
  EXPECT_EQ(Files(), QStringList{"a.eml"});

  // An archive of that name stays as it is.
  test::WriteFile(Dir.path(), "x.zip", "older archive");
  // An existing archive of that name is neither overwritten nor removed.
  EXPECT_EQ(kindOf([&] { TZipWriter::Write(Folder(), "x.zip", good); }), TKind::Exists);
  QFile old(Path("x.zip"));
  ASSERT_TRUE(old.open(QIODevice::ReadOnly));
  EXPECT_EQ(old.readAll(), "older archive");
  EXPECT_EQ(Files(), (QStringList{"a.eml", "x.zip"}));
}

TEST_F(ZipWriter, RemovesOnlyTheStaleTemporariesOfKilledWrites) {
  struct TCase {
    const char* Name;
    bool Held;
    bool Removed;
  } cases[] = {
      {".20150131_142501_EmailBackup.zip.Ab12Cd", false, true},          // ours, of a killed write
      {".20150131_142501_EmailBackup.zip.Ab12Cd.Xy34Zw", false, true},   // libzip's, of a killed write
      {".20150131_142502_EmailBackup.zip.Rn12Ab", true, false},          // a running write holds it
      {".20150131_142502_EmailBackup.zip.Rn12Ab.lz0001", false, false},  // libzip's of that write
      {".20150131_142503_EmailBackup.zip", false, false},                // not a temporary name
      {".20150131_142503_Other.zip.Ab12Cd", false, false},               // another archive
      {"20150131_142503_EmailBackup.zip.Ab12Cd", false, false},          // not hidden
      {".mail.eml", false, false},
  };
  // Each held temporary stands for a write still running: an exclusive flock on an open
  // descriptor, kept open until after the cleanup.
  QList<int> locks;
  for (const auto& c : cases) {
    WriteRaw(Dir.path(), c.Name, "partial");
    if (c.Held) {
      const int fd = ::open(QFile::encodeName(Path(c.Name)).constData(), O_RDONLY);
      ASSERT_EQ(::flock(fd, LOCK_EX), 0);
      locks.append(fd);
    }
  }
  // The suffix chooses which archive's temporaries count: hidden, the suffix followed by a dot and
  // more. A locked one is kept, and so are the longer names that begin with a locked one's name.
  const QList<QByteArray> removed = TZipWriter::RemoveStaleTemporaries(Folder(), "_EmailBackup.zip");
  for (const auto& c : cases) {
    EXPECT_EQ(QFile::exists(Path(c.Name)), !c.Removed) << c.Name;
    // The returned list names exactly the files that are gone, with nothing more and nothing less.
    EXPECT_EQ(removed.contains(c.Name), c.Removed) << c.Name;
  }
  for (int fd : locks) ::close(fd);
}
