// SPDX-License-Identifier: GPL-3.0-or-later
#include "components/TLumoInternetUpdate.h"

#include "archive/ZipCheck.h"
#include "mime/CodePage.h"
#include "platform/Error.h"
#include "platform/Tr.h"

#include <unistd.h>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <cstdio>
#include <stdexcept>

namespace kavio::components {

namespace {

// One text for every cancelled step: the picker, the version file and the download.
QString CancelledText() { return Tr("TLumoInternetUpdate", "Der Download wird abgebrochen."); }

// A folder the update can write into: there, a folder, writable and enterable.
bool IsWritableFolder(const QString& AFolder) {
  return QFileInfo(AFolder).isDir() && ::access(QFile::encodeName(AFolder).constData(), W_OK | X_OK) == 0;
}

// QFileInfo::exists follows links and says false for a broken one; the extra test counts such a
// link as present, so it still gets copied, removed or renamed.
bool Exists(const QString& APath) { return QFileInfo::exists(APath) || QFileInfo(APath).isSymLink(); }

}  // namespace

// No progress callback is passed, so this host's downloads cannot end as Cancelled.
components::THttpResult TSystemUpdateHost::Download(const QString& AUrl, const QString& APath,
                                                    const components::THttpLimits& ALimits) {
  return components::DownloadToFile(AUrl, APath, ALimits);
}

QString TSystemUpdateHost::DocumentsFolder() {
  return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
}

QString TSystemUpdateHost::ExecutablePath() { return QCoreApplication::applicationFilePath(); }

bool TSystemUpdateHost::IsAdmin() { return ::geteuid() == 0; }

// The new process is started before quitting; quit takes effect only once control returns to the
// event loop.
void TSystemUpdateHost::Restart() {
  QProcess::startDetached(QCoreApplication::applicationFilePath(), {});
  QCoreApplication::quit();
}

QString NormaliseWebAddress(QString AValue) {
  if (AValue.left(4).toLower() == QLatin1String("http")) AValue.remove(0, 4);
  while (AValue.startsWith(QLatin1Char(':'))) AValue.remove(0, 1);
  while (AValue.startsWith(QLatin1Char('/'))) AValue.remove(0, 1);
  // One slash is checked before one backslash: "dir\/" loses both, but "dir/\" keeps its slash.
  if (AValue.endsWith(QLatin1Char('/'))) AValue.chop(1);
  if (AValue.endsWith(QLatin1Char('\\'))) AValue.chop(1);
  return AValue;
}

bool IsNewerVersion(const QString& AServerVersion, const QString& AProgramVersion) {
  // A plain text comparison, so a longer text with the same start also counts as newer: "1.0.1" >
  // "1.0".
  return QString::compare(AServerVersion, AProgramVersion, Qt::CaseSensitive) > 0;
}

// Scans up to the first CR or LF; without a line break the whole data is decoded.
QString FirstLine(const QByteArray& AData) {
  qsizetype end = 0;
  while (end < AData.size() && AData[end] != '\r' && AData[end] != '\n') ++end;
  return mime::DecodeCodePage(AData.left(end), mime::CodePageWindows1252);
}

std::optional<QString> ParseVersionFile(const QByteArray& AData) {
  // The caller reads one byte more than the cap, so a 65-byte answer fails here.
  if (AData.size() > TLumoInternetUpdate::MaxVersionFileBytes) return std::nullopt;
  QByteArray line = AData;
  // At most one closing line break, in the order LF then CR: "1.2\r\n", "1.2\n" and "1.2\r" all
  // pass.
  if (line.endsWith('\n')) line.chop(1);
  if (line.endsWith('\r')) line.chop(1);
  // Digits in groups parted by single dots: "1.0.1.2".
  bool digitBefore = false;
  // A dot is accepted only right after a digit: "1..2" fails at the second dot, ".1" at the first
  // character.
  for (const char c : line) {
    if (c >= '0' && c <= '9')
      digitBefore = true;
    else if (c == '.' && digitBefore)
      digitBefore = false;
    else
      return std::nullopt;
  }
  // Catches an empty line and a trailing dot such as "1.2.", where the last character leaves
  // digitBefore false.
  if (!digitBefore) return std::nullopt;
  // Only ASCII digits and dots remain, so Latin-1 decoding keeps them exactly.
  return QString::fromLatin1(line);
}

QString DownloadFailureText(const components::THttpResult& AResult, const QString& AUrl, const QString& AFolder) {
  using components::THttpFailure;
  // None and Connection fall through to the generic connection text after the switch.
  switch (AResult.Failure) {
    case THttpFailure::None:
    case THttpFailure::Connection:
      break;
    case THttpFailure::Timeout:
      return Tr("TLumoInternetUpdate", "Der Updateserver hat auf %1 nicht rechtzeitig geantwortet. Abbruch.").arg(AUrl);
    case THttpFailure::Status:
      return Tr("TLumoInternetUpdate", "Der Updateserver hat auf %1 mit einem Fehler geantwortet (Status %2). Abbruch.")
          .arg(AUrl, QString::number(AResult.Status));
    case THttpFailure::TooLarge:
      return Tr("TLumoInternetUpdate", "Die Datei %1 ist größer als erwartet. Abbruch.").arg(AUrl);
    case THttpFailure::LocalFile:
      // A local file problem names the folder, not the address.
      return Tr("TLumoInternetUpdate", "In das Verzeichnis %1 kann nicht geschrieben werden. Abbruch.").arg(AFolder);
    case THttpFailure::Cancelled:
      return CancelledText();
  }
  return Tr("TLumoInternetUpdate", "Es konnte keine Verbindung zum Updateserver hergestellt werden (%1). Abbruch.")
      .arg(AUrl);
}

QString JoinPath(const QString& AFolder, const QString& AName) {
  return AFolder.endsWith(QLatin1Char('/')) ? AFolder + AName : AFolder + QLatin1Char('/') + AName;
}

// The closing slashes make IsInProgramFiles match whole folder names: "/usrdata/" does not start
// with "/usr/".
QStringList GetProgramFilesDirs() { return {QStringLiteral("/usr/"), QStringLiteral("/opt/")}; }

bool IsInProgramFiles(const QString& AFolder, const QStringList& AProgramFilesDirs) {
  // A closing slash is added so "/usr" itself matches "/usr/". Empty entries are skipped, since
  // every folder starts with an empty string.
  const QString folder = AFolder.endsWith(QLatin1Char('/')) ? AFolder : AFolder + QLatin1Char('/');
  for (const QString& dir : AProgramFilesDirs)
    if (!dir.isEmpty() && folder.startsWith(dir)) return true;
  return false;
}

QStringList PutNewFileInPlace(const QString& ATarget, const QString& AName, const QString& AVersion) {
  QStringList problems;
  const QString file = JoinPath(ATarget, AName);
  const QString fresh = file + QStringLiteral("_new");
  const QString old = file + QStringLiteral("_old");
  const QString copy = file + QLatin1Char('_') + AVersion;
  if (Exists(file)) {
    // QFile::copy does not overwrite, so an earlier copy of the same version is removed first.
    QFile::remove(copy);
    if (!QFile::copy(file, copy))
      problems.append(Tr("TLumoInternetUpdate", "Die Datei ") + file +
                      Tr("TLumoInternetUpdate", " konnte nicht nach ") + copy +
                      Tr("TLumoInternetUpdate", " kopiert werden."));
  }
  if (Exists(old) && !QFile::remove(old))
    problems.append(Tr("TLumoInternetUpdate", "Die Datei ") + old +
                    Tr("TLumoInternetUpdate", " konnte nicht gelöscht werden."));
  if (Exists(file) && ::rename(QFile::encodeName(file).constData(), QFile::encodeName(old).constData()) != 0)
    problems.append(Tr("TLumoInternetUpdate", "Die Datei ") + file + Tr("TLumoInternetUpdate", " konnte nicht in ") +
                    old + Tr("TLumoInternetUpdate", " umbenannt werden."));
  // If T/N_new is missing this fails and is reported; if the earlier rename failed, this rename
  // replaces T/N in one step.
  if (::rename(QFile::encodeName(fresh).constData(), QFile::encodeName(file).constData()) != 0)
    problems.append(Tr("TLumoInternetUpdate", "Die Datei ") + fresh + Tr("TLumoInternetUpdate", " konnte nicht in ") +
                    file + Tr("TLumoInternetUpdate", " umbenannt werden."));
  return problems;
}

TLumoInternetUpdate::TLumoInternetUpdate(IUpdateHost& AHost, QObject* AOwner, const QString& AProduktversion)
    : QObject(AOwner), FHost(AHost), FProduktversion(AProduktversion) {
  // The defaults, stored as they are.
  FWebAdress = DefaultWebAdress;
  WebVersionFileName = QStringLiteral("programfilename.ver");
  WebDownloadFileName = QStringLiteral("programfilename.exe");
}

void TLumoInternetUpdate::SetWebAddress(const QString& AValue) { FWebAdress = NormaliseWebAddress(AValue); }

void TLumoInternetUpdate::InternetUpdate(QObject*) {
  // 1-3: the version file into the documents folder, fetched fresh (no cache). Without a
  // writable documents folder it goes to a temporary folder and away after the check: the
  // check does not depend on that folder.
  const QString versionUrl = QStringLiteral("http://") + FWebAdress + QLatin1Char('/') + WebVersionFileName;
  QString versionFolder = FHost.DocumentsFolder();
  std::optional<QTemporaryDir> scratch;
  if (!IsWritableFolder(versionFolder)) {
    // The temporary folder and the version file in it are deleted when the function returns.
    scratch.emplace();
    versionFolder = scratch->path();
  }
  const QString versionPath = JoinPath(versionFolder, WebVersionFileName);
  components::THttpLimits versionLimits;
  // One byte over a version file's size, so that a larger answer is seen as no version file.
  versionLimits.MaxBytes = MaxVersionFileBytes + 1;
  const components::THttpResult versionResult = FHost.Download(versionUrl, versionPath, versionLimits);
  const QString notAVersion =
      Tr("TLumoInternetUpdate", "Die Versionsdatei %1 enthält keine Versionsnummer. Abbruch.").arg(versionUrl);
  if (!versionResult.Ok) {
    // An answer over the cap is reported as no version, not as an oversized download.
    if (versionResult.Failure == components::THttpFailure::TooLarge)
      FHost.Error(notAVersion);
    else if (versionResult.Failure == components::THttpFailure::Cancelled)
      FHost.Information(CancelledText());
    else
      FHost.Error(DownloadFailureText(versionResult, versionUrl, versionFolder));
    return;
  }
  // 4-5: the version it names against the program's. An answer that is no version (a portal's
  // HTML page, an empty body) is said to be none instead of being compared.
  QFile versionFile(versionPath);
  if (!versionFile.open(QIODevice::ReadOnly))
    throw platform::TError(QStringLiteral("update-version-unreadable"),
                           Tr("TLumoInternetUpdate", "Die Datei %1 kann nicht gelesen werden: %2")
                               .arg(versionPath, versionFile.errorString()),
                           std::string(), QFile::encodeName(versionPath));
  // The same one-byte-over read as the download limit, so a file too long for a version is refused
  // by ParseVersionFile.
  const std::optional<QString> versionStr = ParseVersionFile(versionFile.read(MaxVersionFileBytes + 1));
  versionFile.close();
  if (!versionStr) {
    // Only a rejected file is removed; a valid version file stays in the documents folder.
    QFile::remove(versionPath);
    FHost.Error(notAVersion);
    return;
  }
  // An equal version is no update.
  if (!IsNewerVersion(*versionStr, FProduktversion)) {
    FHost.Information(Tr("TLumoInternetUpdate", "Es ist keine aktuellere Programmversion verfügbar."));
    return;
  }
  // 6: the offer.
  if (!FHost.AskInformation(Tr("TLumoInternetUpdate", "Es ist die neuere Programmversion ") + *versionStr +
                            Tr("TLumoInternetUpdate", " verfügbar.\r\nMöchten Sie diese Version herunterladen ?")))
    return;
  // 7-9: the target folder.
  QString chosenDirectory = QFileInfo(FHost.ExecutablePath()).absolutePath() + QLatin1Char('/');
  // The picker opens only for a program below a system folder and a non-root user; otherwise the
  // program's folder is used and is checked for writing below.
  if (IsInProgramFiles(chosenDirectory, GetProgramFilesDirs()) && !FHost.IsAdmin()) {
    FHost.Information(
        Tr("TLumoInternetUpdate",
           "Es soll eine Datei aus den Internet geladen und im Programmverzeichnis abgelegt werden. \r\nSie sind "
           "nicht als Administrator eingeloggt.\r\nBitte wählen Sie ein Verzeichnis als Ziel aus auf dem Sie "
           "Schreibrechte haben."));
    chosenDirectory = FHost.PickFolder(chosenDirectory);
  }
  if (chosenDirectory.isEmpty()) {
    FHost.Information(CancelledText());
    return;
  }
  // These checks apply to a picked folder and to the program's folder alike.
  if (!QFileInfo(chosenDirectory).isDir()) {
    FHost.Error(Tr("TLumoInternetUpdate", "Das Zielverzeichnis %1 gibt es nicht. Abbruch.").arg(chosenDirectory));
    return;
  }
  if (!IsWritableFolder(chosenDirectory)) {
    FHost.Error(Tr("TLumoInternetUpdate", "In das Zielverzeichnis %1 kann nicht geschrieben werden. Abbruch.")
                    .arg(chosenDirectory));
    return;
  }
  // 10-11: the download, as T/N_new once complete and only when it is a zip archive.
  const QString downloadUrl = QStringLiteral("http://") + FWebAdress + QLatin1Char('/') + WebDownloadFileName;
  const QString target = JoinPath(chosenDirectory, WebDownloadFileName);
  const QString fresh = target + QStringLiteral("_new");
  components::THttpLimits downloadLimits;
  downloadLimits.MaxBytes = MaxDownloadBytes;
  // The window shows the progress and can cancel: a long download is no frozen window, and a
  // connection that stalls ends after a minute without data.
  downloadLimits.TotalTimeoutMs = 60L * 60 * 1000;
  downloadLimits.StallTimeoutMs = 60L * 1000;
  const components::THttpResult downloadResult = FHost.Download(downloadUrl, fresh, downloadLimits);
  // A cancelled download is told as information, before the general error case.
  if (downloadResult.Failure == components::THttpFailure::Cancelled) {
    FHost.Information(CancelledText());
    return;
  }
  if (!downloadResult.Ok) {
    FHost.Error(DownloadFailureText(downloadResult, downloadUrl, chosenDirectory));
    return;
  }
  // The existing file is untouched until the download passes this check; a file that is no zip
  // archive is removed.
  if (!archive::IsZipArchive(fresh)) {
    QFile::remove(fresh);
    FHost.Error(Tr("TLumoInternetUpdate",
                   "Die von %1 geladene Datei ist kein vollständiges Zip-Archiv. Es wurde nichts "
                   "ersetzt.")
                    .arg(downloadUrl));
    return;
  }
  // 12-13: in place, keeping the file it replaces; the final message says where the file is.
  const QStringList problems = PutNewFileInPlace(chosenDirectory, WebDownloadFileName, FProduktversion);
  if (!problems.isEmpty()) FHost.Message(problems.join(QLatin1Char('\n')));
  // A remaining T/N_new means its final rename failed, so the message names that file instead of
  // T/N.
  const QString savedAs = QFileInfo::exists(fresh) ? fresh : target;
  FHost.FinalInformation(Tr("TLumoInternetUpdate", "Die neue Datei wurde unter ") + savedAs +
                         Tr("TLumoInternetUpdate", " gespeichert."));
  // 14.
  if (ProgramRestart) FHost.Restart();
}

}  // namespace kavio::components
