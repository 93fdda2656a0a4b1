// SPDX-License-Identifier: GPL-3.0-or-later
#include "KavioVersion.h"
#include "LoopbackHttpServer.h"
#include "TestSupport.h"
#include "archive/ZipWriter.h"
#include "components/TLumoInternetUpdate.h"
#include "platform/Folder.h"

#include <gtest/gtest.h>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QMap>
#include <optional>

using namespace kavio;
using components::TLumoInternetUpdate;

namespace {

// The world as the update sees it: a server of files by URL, folders, the user's answers, and a
// log of every dialog.
class TFakeHost : public components::IUpdateHost {
 public:
  // URLs are looked up in Server exactly as given; an unknown URL gives Connection. A body over
  // ALimits.MaxBytes gives TooLarge before anything is written; otherwise the body is written to
  // APath with status 200.
  components::THttpResult Download(const QString& AUrl, const QString& APath,
                                   const components::THttpLimits& ALimits) override {
    Log.append("download " + AUrl);
    components::THttpResult result;
    if (!Server.contains(AUrl)) {
      result.Failure = components::THttpFailure::Connection;
      return result;
    }
    if (Server[AUrl].size() > ALimits.MaxBytes) {
      result.Failure = components::THttpFailure::TooLarge;
      return result;
    }
    test::WriteFile(QFileInfo(APath).absolutePath(), QFileInfo(APath).fileName(), Server[AUrl]);
    result.Ok = true;
    result.Status = 200;
    return result;
  }
  QString DocumentsFolder() override { return Documents; }
  QString ExecutablePath() override { return Executable; }
  // IsAdmin and PickFolder are logged like the dialogs, so a test can check whether they were
  // asked at all.
  bool IsAdmin() override {
    Log.append("is admin");
    return Admin;
  }
  QString PickFolder(const QString& AStart) override {
    Log.append("pick " + AStart);
    return Picked;
  }
  void Restart() override { Log.append("restart"); }
  void Error(const QString& AText) override { Log.append("error " + AText); }
  void Information(const QString& AText) override { Log.append("information " + AText); }
  // Returns Yes as the user's answer to the offer.
  bool AskInformation(const QString& AText) override {
    Log.append("ask " + AText);
    return Yes;
  }
  void Message(const QString& AText) override { Log.append("message " + AText); }
  void FinalInformation(const QString& AText) override { Log.append("final " + AText); }

  QMap<QString, QByteArray> Server;
  QString Documents, Executable, Picked;
  bool Admin = false;
  bool Yes = true;
  QStringList Log;
};

// Each test gets a documents folder and a program folder under a temporary folder. The program
// path itself is never created as a file.
class InternetUpdate : public ::testing::Test {
 protected:
  void SetUp() override {
    Host.Documents = Dir.path() + "/docs";
    QDir().mkpath(Host.Documents);
    Host.Executable = Dir.path() + "/prog/kavio";
    QDir().mkpath(Dir.path() + "/prog");
    Update.SetWebAddress("HTTP://updates.example.org/kavio/");
    Update.WebVersionFileName = "kavio.ver";
    Update.WebDownloadFileName = "Kavio.zip";
  }
  void Offer(const QByteArray& AVersionFile) {
    Host.Server["http://updates.example.org/kavio/kavio.ver"] = AVersionFile;
  }
  QByteArray Read(const QString& APath) {
    QFile file(APath);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(missing)");
  }

  QTemporaryDir Dir;
  TFakeHost Host;
  TLumoInternetUpdate Update{Host, nullptr, "1.0.1.1"};
};

// %1 is filled with the file name that could not be fetched.
const QString NoConnection =
    "error Es konnte keine Verbindung zum Updateserver hergestellt werden (http://updates.example.org/kavio/%1). "
    "Abbruch.";
const QString NoNewer = "information Es ist keine aktuellere Programmversion verfügbar.";

// A zip archive with one entry holding AContent.
QByteArray Zip(const QByteArray& AContent) {
  QTemporaryDir dir;
  test::WriteFile(dir.path(), "kavio", AContent);
  // The same content gives the same archive whenever it is made: the entry's time is fixed.
  QFile entry(dir.path() + "/kavio");
  // The entry's time is fixed so that Zip("one") made twice gives equal bytes, and tests can
  // compare a downloaded file with a fresh Zip(...). Any failure returns an empty array.
  if (!entry.open(QIODevice::ReadWrite) ||
      !entry.setFileTime(QDateTime(QDate(2020, 1, 2), QTime(3, 4, 6), Qt::UTC), QFileDevice::FileModificationTime))
    return {};
  entry.close();
  // The archive a.zip is written into the same temporary folder and holds the single entry
  // "kavio".
  archive::TZipWriter::Write(platform::TFolder(QFile::encodeName(dir.path())), "a.zip", {"kavio"});
  QFile file(dir.path() + "/a.zip");
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

}  // namespace

TEST(InternetUpdateLogic, AddressAndVersions) {
  // The scheme is dropped in any letter case, along with stray colons and slashes, and one closing
  // slash or backslash is removed.
  EXPECT_EQ(components::NormaliseWebAddress("HTTP://host/folder/"), "host/folder");
  EXPECT_EQ(components::NormaliseWebAddress("http:::///host/f\\"), "host/f");
  EXPECT_EQ(components::NormaliseWebAddress("host/f"), "host/f");
  EXPECT_TRUE(components::IsNewerVersion("1.0.1.2", "1.0.1.1"));
  EXPECT_FALSE(components::IsNewerVersion("1.0.1.1", "1.0.1.1"));
  EXPECT_FALSE(components::IsNewerVersion("1.0.1.10", "1.0.1.9"));  // character by character
  EXPECT_TRUE(components::IsNewerVersion("1.0.1.1a", "1.0.1.1"));
  EXPECT_FALSE(components::IsNewerVersion("", "1.0.1.1"));
  EXPECT_EQ(components::FirstLine("1.0.1.2 \r\nsecond"), "1.0.1.2 ");  // untrimmed
  EXPECT_EQ(components::FirstLine("2.0\n"), "2.0");
  EXPECT_EQ(components::JoinPath("/a/", "b"), "/a/b");
  EXPECT_EQ(components::JoinPath("/a", "b"), "/a/b");
  // A home path that contains "usr/bin" is not inside the system folders; only paths under them
  // are.
  EXPECT_TRUE(components::IsInProgramFiles("/usr/bin/", components::GetProgramFilesDirs()));
  EXPECT_TRUE(components::IsInProgramFiles("/opt/kavio", components::GetProgramFilesDirs()));
  EXPECT_FALSE(components::IsInProgramFiles("/home/anna/usr/bin/", components::GetProgramFilesDirs()));
  // A fresh update without a version argument keeps its defaults.
  TFakeHost host;
  TLumoInternetUpdate fresh(host);
  EXPECT_EQ(fresh.WebAdress(), TLumoInternetUpdate::DefaultWebAdress);
  EXPECT_EQ(fresh.WebVersionFileName, "programfilename.ver");
  EXPECT_EQ(fresh.WebDownloadFileName, "programfilename.exe");
  EXPECT_FALSE(fresh.ProgramRestart);
  EXPECT_EQ(fresh.GetVersion(), "1.2");
  EXPECT_EQ(fresh.GetProduktversion(), KAVIO_FILE_VERSION);
}

TEST_F(InternetUpdate, NoServer) {
  // Nothing is offered, so the version file fails with Connection; the log holds only that request
  // and the error.
  Update.InternetUpdate();
  EXPECT_EQ(Host.Log,
            (QStringList{"download http://updates.example.org/kavio/kavio.ver", NoConnection.arg("kavio.ver")}));
}

TEST_F(InternetUpdate, NothingNewer) {
  // An equal version and an older one both give the "no newer" message, and nothing further is
  // logged.
  for (const QByteArray& file : {QByteArray("1.0.1.1\r\n"), QByteArray("1.0.1.0")}) {
    Host.Log.clear();
    Offer(file);
    Update.InternetUpdate();
    EXPECT_EQ(Host.Log.value(1), NoNewer) << file.toStdString();
    EXPECT_EQ(Host.Log.size(), 2);
  }
  // The version file is downloaded into the documents folder and stays there; this is the file
  // from the second loop pass.
  EXPECT_EQ(Read(Host.Documents + "/kavio.ver"), "1.0.1.0");  // left in the documents folder
}

TEST_F(InternetUpdate, AnAnswerThatIsNoVersionIsSaidToBeNone) {
  const QString notAVersion =
      "error Die Versionsdatei http://updates.example.org/kavio/kavio.ver enthält keine Versionsnummer. Abbruch.";
  for (const QByteArray& file :
       {QByteArray(""), QByteArray("\r\n9.9"), QByteArray("<html><body>Anmelden</body></html>"),
        QByteArray("1.0.1.2\n1.0.1.3"), QByteArray("1..2"), QByteArray("1.2."), QByteArray(100, '9')}) {
    Host.Log.clear();
    Offer(file);
    Update.InternetUpdate();
    EXPECT_EQ(Host.Log, (QStringList{"download http://updates.example.org/kavio/kavio.ver", notAVersion}))
        << file.toStdString();
    // A rejected version file is not kept in the documents folder.
    EXPECT_FALSE(QFile::exists(Host.Documents + "/kavio.ver"));
  }
  EXPECT_EQ(components::ParseVersionFile("1.0.1.2\r\n"), "1.0.1.2");
  EXPECT_EQ(components::ParseVersionFile("10"), "10");
}

TEST_F(InternetUpdate, NoDocumentsFolderStillChecks) {
  Host.Documents = Dir.path() + "/no-documents";
  Offer("1.0.1.1");
  // The check still runs without a documents folder, and it does not create one.
  Update.InternetUpdate();
  EXPECT_EQ(Host.Log.value(1), NoNewer);
  EXPECT_FALSE(QFileInfo::exists(Host.Documents));
}

TEST_F(InternetUpdate, AMissingTargetFolderIsNamed) {
  Offer("1.0.1.2");
  // An executable under /usr/bin makes the update ask for a folder. The picked folder does not
  // exist, so the error names it.
  Host.Executable = "/usr/bin/kavio";
  Host.Picked = Dir.path() + "/gone";
  Update.InternetUpdate();
  EXPECT_EQ(Host.Log.last(), "error Das Zielverzeichnis " + Host.Picked + " gibt es nicht. Abbruch.");
}

TEST_F(InternetUpdate, OfferDeclined) {
  Offer("1.0.1.2\r\n");
  Host.Yes = false;
  // With the offer declined, the log ends at the question and nothing is downloaded.
  Update.InternetUpdate();
  EXPECT_EQ(Host.Log.value(1),
            "ask Es ist die neuere Programmversion 1.0.1.2 verfügbar.\r\nMöchten Sie diese Version herunterladen ?");
  EXPECT_EQ(Host.Log.size(), 2);
}

TEST_F(InternetUpdate, FirstAndSecondUpdateIntoTheProgramFolder) {
  Offer("1.0.1.2");
  Host.Server["http://updates.example.org/kavio/Kavio.zip"] = Zip("one");
  // The program folder is not a system folder, so the file goes next to the executable without
  // IsAdmin being asked.
  Update.InternetUpdate();
  const QString target = Dir.path() + "/prog/Kavio.zip";
  EXPECT_FALSE(Host.Log.contains("is admin"));  // not in a system folder: no question
  EXPECT_EQ(Host.Log.last(), "final Die neue Datei wurde unter " + target + " gespeichert.");
  EXPECT_EQ(Read(target), Zip("one"));
  EXPECT_EQ(QDir(Dir.path() + "/prog").entryList(QDir::Files), QStringList{"Kavio.zip"});

  Host.Server["http://updates.example.org/kavio/Kavio.zip"] = Zip("two");
  // On the second update the previous file is kept twice, as Kavio.zip_old and under the running
  // version's suffix. ProgramRestart is false, so there is no restart.
  Update.InternetUpdate();
  EXPECT_EQ(Read(target), Zip("two"));
  EXPECT_EQ(Read(target + "_old"), Zip("one"));
  EXPECT_EQ(Read(target + "_1.0.1.1"), Zip("one"));
  EXPECT_FALSE(Host.Log.contains("restart"));
}

TEST_F(InternetUpdate, SystemFolderAsksForAFolderUnlessAdmin) {
  Offer("1.0.1.2");
  Host.Server["http://updates.example.org/kavio/Kavio.zip"] = Zip("zip");
  Host.Executable = "/usr/bin/kavio";
  Host.Picked = Dir.path() + "/picked";  // without closing slash
  QDir().mkpath(Host.Picked);
  Update.InternetUpdate();
  // The folder dialog starts at the executable's folder with a closing slash. The picked path has
  // none and is still joined correctly.
  EXPECT_TRUE(Host.Log.contains("pick /usr/bin/"));
  EXPECT_TRUE(Host.Log.filter("information Es soll eine Datei aus den Internet geladen").size() == 1);
  EXPECT_EQ(Read(Host.Picked + "/Kavio.zip"), Zip("zip"));

  Host.Log.clear();
  // An empty pick counts as cancelling.
  Host.Picked.clear();  // cancelled
  Update.InternetUpdate();
  EXPECT_EQ(Host.Log.last(), "information Der Download wird abgebrochen.");

  Host.Log.clear();
  Host.Admin = true;
  // Admin rights are only asked about for a system folder; this path under the temporary folder is
  // not one.
  Host.Executable = Dir.path() + "/opt-like/kavio";
  Update.InternetUpdate();
  EXPECT_FALSE(Host.Log.contains("is admin"));
}

TEST_F(InternetUpdate, FailedDownloadLeavesNothing) {
  Offer("1.0.1.2");
  // The version file is offered but the archive is not, so the second download fails with
  // Connection and leaves nothing in the program folder.
  Update.InternetUpdate();
  EXPECT_EQ(Host.Log.last(), NoConnection.arg("Kavio.zip"));
  EXPECT_TRUE(QDir(Dir.path() + "/prog").entryList(QDir::Files).isEmpty());
}

TEST_F(InternetUpdate, AFileThatCannotBePutInPlaceIsReportedWhereItIs) {
  Offer("1.0.1.2");
  Host.Server["http://updates.example.org/kavio/Kavio.zip"] = Zip("zip");
  // Kavio.zip and Kavio.zip_old are folders with files in them: nothing can replace them.
  test::WriteFile(Dir.path() + "/prog/Kavio.zip", "x", "x");
  test::WriteFile(Dir.path() + "/prog/Kavio.zip_old", "x", "x");
  Update.InternetUpdate();
  const QString fresh = Dir.path() + "/prog/Kavio.zip_new";
  // One message explains that the file could not be put in place, and the final dialog names where
  // the new file stays.
  EXPECT_TRUE(Host.Log.filter("message ").size() == 1);
  EXPECT_EQ(Host.Log.last(), "final Die neue Datei wurde unter " + fresh + " gespeichert.");
  EXPECT_EQ(Read(fresh), Zip("zip"));
}

TEST_F(InternetUpdate, RestartWhenAsked) {
  Offer("1.0.1.2");
  Host.Server["http://updates.example.org/kavio/Kavio.zip"] = Zip("zip");
  // With ProgramRestart set, a successful update ends by calling Restart.
  Update.ProgramRestart = true;
  Update.InternetUpdate();
  EXPECT_EQ(Host.Log.last(), "restart");
}

namespace {

// The update against a real HTTP server on the loopback address: the host downloads with
// libcurl, as the program does, with the total time-out cut to half a second and a progress
// callback that can cancel.
class THttpHost : public TFakeHost {
 public:
  // Downloads for real with a total limit of 500 ms. A negative CancelAfter never cancels;
  // otherwise the transfer goes on while no more than CancelAfter bytes have arrived.
  components::THttpResult Download(const QString& AUrl, const QString& APath,
                                   const components::THttpLimits& ALimits) override {
    Log.append("download " + AUrl);
    components::THttpLimits limits = ALimits;
    limits.TotalTimeoutMs = 500;
    return components::DownloadToFile(
        AUrl, APath, limits, [this](qint64 AReceived, qint64) { return CancelAfter < 0 || AReceived <= CancelAfter; });
  }
  qint64 CancelAfter = -1;
};

}  // namespace

TEST(InternetUpdateOverHttp, ServerAnswers) {
  using TReply = test::TLoopbackServer::TReply;
  // 20,000 bytes that do not compress, so that the archive is as large.
  QByteArray noise(20000, '\0');
  // A linear congruential sequence gives the top byte of each state as the next byte. The bytes do
  // not compress, so the archive is at least about 20,000 bytes.
  quint32 state = 12345;
  for (char& byte : noise) byte = static_cast<char>((state = state * 1103515245u + 12345u) >> 24);
  const QByteArray zip = Zip(noise);
  const QByteArray html = "<html><head><title>Anmeldung</title></head><body>WLAN-Anmeldung</body></html>";
  struct TCase {
    const char* Name;
    TReply Version;
    std::optional<TReply> Download;  // nothing: 404
    qint64 CancelAfter;
    QString Last;  // the last dialog; %1 stands for the server's address
    bool Replaced;
  };
  const QString base = "http://%1/kavio/";
  // download_slow_drip sends 64 bytes every 50 ms, about 16 s for the archive against 500 ms.
  // download_cancelled sends 1 KiB every 20 ms and is cancelled after 2048 bytes.
  // download_damaged_zip cuts off the archive's last 30 bytes.
  const TCase cases[] = {
      {"version_html_page",
       {test::HttpReply("200 OK", html)},
       std::nullopt,
       -1,
       "error Die Versionsdatei " + base + "kavio.ver enthält keine Versionsnummer. Abbruch.",
       false},
      {"version_empty_body",
       {test::HttpReply("200 OK", "")},
       std::nullopt,
       -1,
       "error Die Versionsdatei " + base + "kavio.ver enthält keine Versionsnummer. Abbruch.",
       false},
      {"version_404",
       {test::HttpReply("404 Not Found", html)},
       std::nullopt,
       -1,
       "error Der Updateserver hat auf " + base + "kavio.ver mit einem Fehler geantwortet (Status 404). Abbruch.",
       false},
      {"download_html_page",
       {test::HttpReply("200 OK", "1.0.1.2\r\n")},
       TReply{test::HttpReply("200 OK", html)},
       -1,
       "error Die von " + base + "Kavio.zip geladene Datei ist kein vollständiges Zip-Archiv. Es wurde nichts ersetzt.",
       false},
      {"download_empty_body",
       {test::HttpReply("200 OK", "1.0.1.2")},
       TReply{test::HttpReply("200 OK", "")},
       -1,
       "error Die von " + base + "Kavio.zip geladene Datei ist kein vollständiges Zip-Archiv. Es wurde nichts ersetzt.",
       false},
      {"download_damaged_zip",
       {test::HttpReply("200 OK", "1.0.1.2")},
       TReply{test::HttpReply("200 OK", zip.left(zip.size() - 30))},
       -1,
       "error Die von " + base + "Kavio.zip geladene Datei ist kein vollständiges Zip-Archiv. Es wurde nichts ersetzt.",
       false},
      {"download_404",
       {test::HttpReply("200 OK", "1.0.1.2")},
       std::nullopt,
       -1,
       "error Der Updateserver hat auf " + base + "Kavio.zip mit einem Fehler geantwortet (Status 404). Abbruch.",
       false},
      {"download_slow_drip",
       {test::HttpReply("200 OK", "1.0.1.2")},
       TReply{test::HttpReply("200 OK", zip), 0, 50, 64},
       -1,
       "error Der Updateserver hat auf " + base + "Kavio.zip nicht rechtzeitig geantwortet. Abbruch.",
       false},
      {"download_cancelled",
       {test::HttpReply("200 OK", "1.0.1.2")},
       TReply{test::HttpReply("200 OK", zip), 0, 20, 1024},
       2048,
       "information Der Download wird abgebrochen.",
       false},
      {"download_zip",
       {test::HttpReply("200 OK", "1.0.1.2")},
       TReply{test::HttpReply("200 OK", zip)},
       -1,
       "final Die neue Datei wurde unter %2/Kavio.zip gespeichert.",
       true},
  };
  for (const auto& c : cases) {
    test::TLoopbackServer server;
    server.Set("/kavio/kavio.ver", c.Version);
    if (c.Download) server.Set("/kavio/Kavio.zip", *c.Download);
    QTemporaryDir dir;
    THttpHost host;
    host.Documents = dir.path();
    host.Executable = dir.path() + "/prog/kavio";
    host.CancelAfter = c.CancelAfter;
    // The copy in use is there before every case and must come out unchanged from every failure.
    const QString old = test::WriteFile(dir.path() + "/prog", "Kavio.zip", "the copy in use");
    TLumoInternetUpdate update(host, nullptr, "1.0.1.1");
    update.SetWebAddress(server.Authority() + "/kavio");
    update.WebVersionFileName = "kavio.ver";
    update.WebDownloadFileName = "Kavio.zip";
    update.InternetUpdate();
    // %1 becomes the server's authority and %2 the program folder.
    EXPECT_EQ(host.Log.last(), QString(c.Last).replace("%1", server.Authority()).replace("%2", dir.path() + "/prog"))
        << c.Name;
    const QStringList files = QDir(dir.path() + "/prog").entryList(QDir::Files | QDir::Hidden);
    if (c.Replaced) {
      QFile file(old);
      ASSERT_TRUE(file.open(QIODevice::ReadOnly));
      EXPECT_EQ(file.readAll(), zip) << c.Name;
      // On success the new archive is in place, and the old one is kept as _old and under the
      // running version; no _new file is left.
      EXPECT_EQ(files, (QStringList{"Kavio.zip", "Kavio.zip_1.0.1.1", "Kavio.zip_old"})) << c.Name;
    } else {
      // Nothing replaced, nothing left behind.
      EXPECT_EQ(files, QStringList{"Kavio.zip"}) << c.Name;
      QFile file(old);
      ASSERT_TRUE(file.open(QIODevice::ReadOnly));
      EXPECT_EQ(file.readAll(), "the copy in use") << c.Name;
    }
  }
}
