// SPDX-License-Identifier: GPL-3.0-or-later
// Folder trees ("Unterordner einbeziehen"): the walk, the scan, the apply run with its one backup
// and one journal, and the undo of a whole tree.
#include "TestSupport.h"
#include "archive/ZipWriter.h"
#include "rename/ApplyRun.h"
#include "rename/FolderListing.h"
#include "rename/Journal.h"
#include "rename/JournalFormat.h"
#include "rename/UndoRun.h"

#include <dirent.h>
#include <fcntl.h>
#include <ftw.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <QDir>
#include <QFile>
#include <QMap>
#include <functional>

using namespace kavio;
using namespace kavio::rename;

namespace {

QByteArray B(const QString& AText) { return QFile::encodeName(AText); }

void MakeFolder(const QByteArray& APath) { ASSERT_EQ(::mkdir(APath.constData(), 0755), 0) << APath.constData(); }

// A mail file at APath (bytes), from ASender, dated on day ADay of February 2015, last written at
// a time with nanoseconds of its own.
void Mail(const QByteArray& APath, const QByteArray& ASender, int ADay, long ANs = 0) {
  const int fd = ::open(APath.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  ASSERT_GE(fd, 0) << APath.constData();
  const QByteArray text = "From: " + ASender + " <a@x.de>\r\nDate: " + QByteArray::number(ADay) +
                          " Feb 2015 12:00:00 +0000\r\n\r\nText of " + APath + "\r\n";
  const ssize_t written = ::write(fd, text.constData(), static_cast<size_t>(text.size()));
  ::close(fd);
  ASSERT_EQ(written, text.size());
  const timespec times[2] = {{0, UTIME_OMIT}, {1591005600 + ADay, ANs}};
  ASSERT_EQ(::utimensat(AT_FDCWD, APath.constData(), times, 0), 0);
}

// The listing as lines: "folder|name,name" for a folder walked, "folder!code" for one skipped.
QStringList Lines(const TTreeListing& AListing) {
  QStringList lines;
  for (const TTreeFolder& folder : AListing.Folders) {
    const QString relative = QString::fromLatin1(folder.Relative.toPercentEncoding("/"));
    if (folder.Skipped()) {
      lines.append(relative + '!' + folder.Code);
      continue;
    }
    QStringList names;
    for (const QByteArray& name : folder.Names) names.append(QString::fromLatin1(name.toPercentEncoding()));
    lines.append(relative + '|' + names.join(','));
  }
  return lines;
}

struct TTreeCase {
  const char* Title;
  std::function<void(const QByteArray& ATop, TTreeOptions& AOptions)> Make;
  QStringList Expected;
};

// Removes a tree by its bytes (QTemporaryDir cannot remove names that are not UTF-8).
void RemoveTree(const QByteArray& ATop) {
  ::nftw(
      ATop.constData(), [](const char* APath, const struct stat*, int, FTW*) { return ::remove(APath) == 0 ? 0 : 0; },
      64, FTW_DEPTH | FTW_PHYS);
}

ino_t InodeOf(const QByteArray& APath) {
  struct stat st {};
  return ::lstat(APath.constData(), &st) == 0 ? st.st_ino : 0;
}

}  // namespace

// Each tree walked: folders reached in order with their mails, every folder not entered as one
// entry with its reason, and nothing below such a folder.
TEST(FolderTree, TableOfTrees) {
  const QByteArray deep65 = [] {
    QByteArray path = "d";
    for (int i = 2; i <= 65; ++i) path += "/d";
    return path;
  }();
  const QList<TTreeCase> cases = {
      {"nested, hidden folder left out, byte order (upper case first)",
       [](const QByteArray& ATop, TTreeOptions&) {
         Mail(ATop + "/a.eml", "A", 1);
         MakeFolder(ATop + "/b");
         Mail(ATop + "/b/b.eml", "B", 2);
         MakeFolder(ATop + "/B");
         MakeFolder(ATop + "/B/C");
         Mail(ATop + "/B/C/c.eml", "C", 3);
         Mail(ATop + "/B/C/not-a-mail.txt", "C", 3);
         MakeFolder(ATop + "/.hidden");
         Mail(ATop + "/.hidden/h.eml", "H", 4);
       },
       {"|a.eml", "B|", "B/C|c.eml", "b|b.eml"}},
      {"empty subfolders",
       [](const QByteArray& ATop, TTreeOptions&) {
         MakeFolder(ATop + "/E");
         MakeFolder(ATop + "/E/F");
       },
       {"|", "E|", "E/F|"}},
      {"links to a folder and to the parent are not followed; a link to a file is left out",
       [](const QByteArray& ATop, TTreeOptions&) {
         MakeFolder(ATop + "/A");
         Mail(ATop + "/A/a.eml", "A", 1);
         ASSERT_EQ(::symlink("A", (ATop + "/L").constData()), 0);
         ASSERT_EQ(::symlink("..", (ATop + "/A/up").constData()), 0);
         ASSERT_EQ(::symlink("A/a.eml", (ATop + "/link.eml").constData()), 0);
       },
       {"|", "A|a.eml", "A/up!folder-symlink", "L!folder-symlink"}},
      {"a mount point below (another device) is not entered",
       [](const QByteArray& ATop, TTreeOptions& AOptions) {
         MakeFolder(ATop + "/M");
         Mail(ATop + "/M/m.eml", "M", 1);
         MakeFolder(ATop + "/N");
         const ino_t mount = InodeOf(ATop + "/M");
         AOptions.Identity = [mount](const struct stat& AStat) {
           return TFolderId{AStat.st_ino == mount ? 4242u : static_cast<std::uint64_t>(AStat.st_dev),
                            static_cast<std::uint64_t>(AStat.st_ino)};
         };
       },
       {"|", "M!folder-other-filesystem", "N|"}},
      {"a folder met again (a loop by a bind mount) is not entered again",
       [](const QByteArray& ATop, TTreeOptions& AOptions) {
         MakeFolder(ATop + "/A");
         MakeFolder(ATop + "/A/again");
         Mail(ATop + "/A/again/x.eml", "X", 1);
         const ino_t top = InodeOf(ATop);
         const ino_t again = InodeOf(ATop + "/A/again");
         AOptions.Identity = [top, again](const struct stat& AStat) {
           return TFolderId{static_cast<std::uint64_t>(AStat.st_dev),
                            static_cast<std::uint64_t>(AStat.st_ino == again ? top : AStat.st_ino)};
         };
       },
       {"|", "A|", "A/again!folder-loop"}},
      {"folder names that are not UTF-8 keep their bytes",
       [](const QByteArray& ATop, TTreeOptions&) {
         MakeFolder(ATop + "/Post\xe4ingang");
         Mail(ATop + "/Post\xe4ingang/\xff.eml", "P", 1);
         MakeFolder(ATop + "/Post\xc3\xa4ingang");
         Mail(ATop + "/Post\xc3\xa4ingang/u.eml", "U", 2);
       },
       {"|", "Post%C3%A4ingang|u.eml", "Post%E4ingang|%FF.eml"}},
      {"depth 65 is not entered",
       [deep65](const QByteArray& ATop, TTreeOptions&) {
         QByteArray path = ATop;
         for (int i = 1; i <= 65; ++i) {
           path += "/d";
           MakeFolder(path);
           Mail(path + "/m.eml", "D", 1 + i % 28);
         }
       },
       [deep65] {
         QStringList lines{"|"};
         QByteArray path;
         for (int i = 1; i <= 64; ++i) {
           path += i == 1 ? "d" : "/d";
           lines.append(QString::fromLatin1(path) + "|m.eml");
         }
         lines.append(QString::fromLatin1(deep65) + "!folder-too-deep");
         return lines;
       }()},
  };
  for (const TTreeCase& c : cases) {
    SCOPED_TRACE(c.Title);
    QTemporaryDir dir;
    const QByteArray top = B(dir.path());
    TTreeOptions options;
    c.Make(top, options);
    const platform::TFolder folder(top);
    const TTreeListing listing = ListMailTree(folder, QStringLiteral("*.eml"), QLocale::c(), options);
    EXPECT_EQ(Lines(listing), c.Expected);
    qsizetype files = 0;
    for (const TTreeFolder& entry : listing.Folders) files += entry.Names.size();
    EXPECT_EQ(listing.FileCount, files);
    EXPECT_EQ(listing.RelativePaths().size(), files);
    RemoveTree(top);
  }
}

// A subfolder that cannot be read is one entry with its reason, the walk goes on; run as a user
// without rights, since root reads every folder.
TEST(FolderTree, UnreadableSubfolderIsOneEntryWithTheReason) {
  QTemporaryDir dir;
  const QByteArray top = B(dir.path());
  ASSERT_EQ(::chmod(top.constData(), 0755), 0);
  MakeFolder(top + "/Geheim");
  Mail(top + "/Geheim/g.eml", "G", 1);
  MakeFolder(top + "/Offen");
  Mail(top + "/Offen/o.eml", "O", 2);
  ASSERT_EQ(::chmod((top + "/Geheim").constData(), 0), 0);
  int pipeFds[2];
  ASSERT_EQ(::pipe(pipeFds), 0);
  const pid_t child = ::fork();
  if (child == 0) {
    ::close(pipeFds[0]);
    if (::geteuid() == 0 && (::setgroups(0, nullptr) != 0 || ::setresgid(65534, 65534, 65534) != 0 ||
                             ::setresuid(65534, 65534, 65534) != 0))
      ::_exit(3);
    const TTreeListing listing = ListMailTree(platform::TFolder(top), QStringLiteral("*.eml"), QLocale::c());
    QByteArray out;
    for (const TTreeFolder& folder : listing.Folders)
      out +=
          folder.Relative + (folder.Skipped() ? "!" + folder.Code.toUtf8() + "!" + folder.Reason.toUtf8() : "|") + "\n";
    const ssize_t written = ::write(pipeFds[1], out.constData(), static_cast<size_t>(out.size()));
    ::_exit(written == out.size() ? 0 : 4);
  }
  ::close(pipeFds[1]);
  QByteArray got;
  char buffer[4096];
  for (ssize_t n; (n = ::read(pipeFds[0], buffer, sizeof buffer)) > 0;) got.append(buffer, n);
  ::close(pipeFds[0]);
  int status = 0;
  ::waitpid(child, &status, 0);
  ::chmod((top + "/Geheim").constData(), 0755);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  EXPECT_EQ(QString::fromUtf8(got),
            "|\nGeheim!folder-unreadable:EACCES!Der Ordner kann nicht gelesen werden: keine Berechtigung\n"
            "Offen|\n");
}

namespace {

class FolderTreeRunTest : public ::testing::Test {
 public:
  FolderTreeRunTest()
      : ViewMail(&Reporter),
        Scan(ViewMail, Reporter, QLocale::c()),
        Run(Scan, Reporter),
        Journal(JournalDir()),
        Undo(Reporter, JournalDir()) {
    Run.SetJournal(&Journal);
    Run.SetCheckFirst(true);
  }
  QByteArray JournalDir() const { return B(State.path() + "/journal"); }
  QByteArray Top() const { return B(Dir.path()); }

  // Every file below the folder (links and hidden files too): its content and time to the
  // nanosecond, by its path's bytes below the folder.
  QMap<QByteArray, QByteArray> Files() const {
    QMap<QByteArray, QByteArray> files;
    Collect(Top(), {}, files);
    return files;
  }
  static void Collect(const QByteArray& AFolder, const QByteArray& ARelative, QMap<QByteArray, QByteArray>& AFiles) {
    DIR* dir = ::opendir(AFolder.constData());
    if (!dir) return;
    while (const dirent* entry = ::readdir(dir)) {
      const QByteArray name(entry->d_name);
      if (name == "." || name == "..") continue;
      const QByteArray path = AFolder + '/' + name;
      const QByteArray relative = ARelative.isEmpty() ? name : ARelative + '/' + name;
      struct stat st {};
      ::lstat(path.constData(), &st);
      if (S_ISDIR(st.st_mode)) {
        Collect(path, relative, AFiles);
        continue;
      }
      QByteArray content;
      if (const int fd = ::open(path.constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC); fd >= 0) {
        char buffer[4096];
        for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) > 0;) content.append(buffer, n);
        ::close(fd);
      }
      AFiles[relative] = content + '@' + QByteArray::number(qint64(st.st_mtim.tv_sec)) + '.' +
                         QByteArray::number(qint64(st.st_mtim.tv_nsec));
    }
    ::closedir(dir);
  }

  // A tree of mails: the top, two levels below, a name that is not UTF-8, the same sender in two
  // folders (the same new name in each), an empty folder and a link to a folder.
  void MakeTree() {
    const QByteArray top = Top();
    Mail(top + "/top.eml", "Oben", 1, 11);
    MakeFolder(top + "/Posteingang");
    Mail(top + "/Posteingang/x.eml", "Anna", 2, 22);
    MakeFolder(top + "/Posteingang/2019");
    Mail(top + "/Posteingang/2019/x.eml", "Anna", 2, 33);
    Mail(top + "/Posteingang/2019/y.eml", "Anna", 2, 44);
    MakeFolder(top + "/Gesendet\xfc");
    Mail(top + "/Gesendet\xfc/\xfe.eml", "Bert", 3, 55);
    MakeFolder(top + "/Leer");
    ASSERT_EQ(::symlink("Posteingang", (top + "/Verweis").constData()), 0);
  }

  QTemporaryDir Dir;
  QTemporaryDir State;
  test::TRecordingReporter Reporter;
  extract::TFormViewMail ViewMail;
  TPreviewScan Scan;
  TApplyRun Run;
  TJournalWriter Journal;
  TUndoRun Undo;
};

}  // namespace

// The preview's rows are the run's: each file renamed in its own folder (names formed against its
// folder's names), one backup at the top with the paths below it, one journal; the undo of the
// whole tree gives every name, content and time back to the nanosecond.
TEST_F(FolderTreeRunTest, TreeApplyAndUndoAreExact) {
  MakeTree();
  const auto before = Files();
  TScanOptions options;
  options.UseFromStrg = true;
  options.Recursive = true;
  const TScanResult preview = Scan.ReadFolder(Top(), options);
  QStringList rows;
  for (const TPreviewRow& row : preview.Rows)
    rows.append(
        QString::fromLatin1((row.Folder + '|' + row.OldNameBytes + '>' + row.NewNameBytes).toPercentEncoding("|>/ ")) +
        (row.State == TRowState::Skipped ? '!' + row.ReasonCode : QString()));
  EXPECT_EQ(rows, (QStringList{"|top.eml>Oben_top.eml", "Gesendet%FC|%FE.eml>Bert_%FE.eml",
                               "Posteingang|x.eml>Anna_x.eml", "Posteingang/2019|x.eml>Anna_x.eml",
                               "Posteingang/2019|y.eml>Anna_y.eml", "Verweis|>!folder-symlink"}));

  TApplyOptions apply;
  apply.Scan = options;
  const TApplyResult result = Run.ExecuteFolder(Top(), apply);
  ASSERT_EQ(result.End, TApplyResult::TEnd::Completed);
  ASSERT_EQ(result.Files.size(), preview.Rows.size());
  for (qsizetype i = 0; i < preview.Rows.size(); ++i) {
    EXPECT_EQ(result.Files[i].Folder, preview.Rows[i].Folder);
    if (preview.Rows[i].State == TRowState::Skipped) {
      EXPECT_EQ(result.Files[i].Outcome, TApplyOutcome::FolderSkipped);
      continue;
    }
    EXPECT_EQ(result.Files[i].Outcome, TApplyOutcome::Renamed) << i;
    EXPECT_EQ(result.Files[i].CurrentNameBytes, preview.Rows[i].NewNameBytes) << i;
  }
  EXPECT_TRUE(QFile::exists(Dir.path() + "/Posteingang/2019/Anna_x.eml"));
  EXPECT_TRUE(QFile::exists(Dir.path() + "/Posteingang/Anna_x.eml"));

  // One backup, at the top, with every file under its path below the top.
  QStringList archives = QDir(Dir.path()).entryList({"*_EmailBackup.zip"}, QDir::Files);
  ASSERT_EQ(archives.size(), 1);
  QList<QByteArray> entries;
  for (const auto& entry : archive::TZipWriter::ReadDirectory(Dir.path() + '/' + archives[0]))
    entries.append(entry.NameBytes);
  EXPECT_EQ(entries, (QList<QByteArray>{"top.eml", "Gesendet\xfc/\xfe.eml", "Posteingang/x.eml",
                                        "Posteingang/2019/x.eml", "Posteingang/2019/y.eml"}));
  QFile::remove(Dir.path() + '/' + archives[0]);

  // One journal for the run, its steps with their folders.
  const TJournalList journals = Undo.Runs(Top());
  ASSERT_EQ(journals.Runs.size(), 1);
  EXPECT_EQ(journals.Runs[0].Steps.size(), 5);
  EXPECT_EQ(journals.Runs[0].Steps[1].Folder, "Gesendet\xfc");

  const TUndoResult undone = Undo.Execute(Top());
  ASSERT_EQ(undone.End, TUndoResult::TEnd::Completed);
  EXPECT_EQ(undone.SkippedCount(), 0);
  EXPECT_EQ(Files(), before);
  RemoveTree(Top());
}

// A subfolder renamed since the run: its files are reported one by one and stay marked; the rest
// of the tree is taken back.
TEST_F(FolderTreeRunTest, UndoReportsFilesOfASubfolderRenamedSince) {
  MakeTree();
  TApplyOptions apply;
  apply.Backup = false;
  apply.Scan.UsePreStrg = true;
  apply.Scan.Recursive = true;
  ASSERT_EQ(Run.ExecuteFolder(Top(), apply).End, TApplyResult::TEnd::Completed);
  ASSERT_EQ(::rename((Top() + "/Posteingang/2019").constData(), (Top() + "/Posteingang/2020").constData()), 0);
  const TUndoResult undone = Undo.Execute(Top());
  ASSERT_EQ(undone.End, TUndoResult::TEnd::Completed);
  EXPECT_EQ(undone.SkippedCount(), 2);
  EXPECT_EQ(undone.Left, 2);
  for (const TUndoFile& file : undone.Files)
    EXPECT_EQ(file.Outcome == TUndoOutcome::FolderMissing, file.Step.Folder == "Posteingang/2019");
  const QStringList errors = Reporter.Texts("error");
  EXPECT_TRUE(errors.contains(
      "Der Ordner \"Posteingang/2019\" der Datei \"Posteingang/2019/20150202_x.eml\" wurde seit der Änderung "
      "entfernt oder umbenannt; die Datei wird übersprungen."))
      << errors.join('\n').toStdString();
  EXPECT_TRUE(QFile::exists(Dir.path() + "/Posteingang/x.eml"));
  EXPECT_TRUE(QFile::exists(Dir.path() + "/top.eml"));
  // Back under its name, the folder's files are taken back by the next undo.
  ASSERT_EQ(::rename((Top() + "/Posteingang/2020").constData(), (Top() + "/Posteingang/2019").constData()), 0);
  EXPECT_EQ(Undo.Execute(Top()).SkippedCount(), 0);
  EXPECT_TRUE(QFile::exists(Dir.path() + "/Posteingang/2019/x.eml"));
  RemoveTree(Top());
}

// A journal of format 2 (steps without a folder) is still read and taken back in the folder.
TEST(FolderTreeJournal, SecondFormatStepsHaveNoFolder) {
  const auto le32 = [](quint32 AValue) {
    QByteArray bytes;
    journal::Put<std::uint32_t>(bytes, AValue);
    return bytes;
  };
  QByteArray head("\x01", 1);
  head += le32(2) + QByteArray(8, '\x07') + QByteArray(8, '\x09') + le32(4) + "/tmp";
  head += QByteArray(12, '\0') + QByteArray(8, '\0');
  QByteArray step("\x02", 1);
  step += le32(0) + le32(5) + "a.eml" + le32(7) + "b_a.eml";
  step += QByteArray(24, '\0') + QByteArray("\x01", 1) + QByteArray(24, '\0');
  const TJournalRun run = ParseJournal(
      QByteArray("KAVIOJNL") + journal::Framed(head) + journal::Framed(step) + journal::Framed("\x03"), "v2.journal");
  EXPECT_EQ(run.Version, 2u);
  ASSERT_EQ(run.Steps.size(), 1);
  EXPECT_EQ(run.Steps[0].NewName, "b_a.eml");
  EXPECT_TRUE(run.Steps[0].Folder.isEmpty());
  // A step of format 3 whose folder leads out of the run's folder is refused.
  QByteArray head3 = head;
  head3.replace(1, 4, le32(3));
  for (const QByteArray& folder : {QByteArray(".."), QByteArray("a/../b"), QByteArray("/etc"), QByteArray("a//b")}) {
    EXPECT_THROW(ParseJournal(QByteArray("KAVIOJNL") + journal::Framed(head3) +
                                  journal::Framed(step + le32(static_cast<quint32>(folder.size())) + folder),
                              "v3.journal"),
                 TJournalError)
        << folder.constData();
  }
}
