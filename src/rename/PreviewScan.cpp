// SPDX-License-Identifier: GPL-3.0-or-later
#include "rename/PreviewScan.h"

#include "platform/DateTime.h"
#include "platform/FileOps.h"
#include "platform/FileTimes.h"
#include "rename/FileNameScheme.h"
#include "rename/FolderListing.h"
#include "rename/ReadAhead.h"

#include <QFile>
#include <algorithm>
#include <cerrno>
#include <thread>

namespace kavio::rename {

const QString OutlookMissingWarning = QStringLiteral(
    "Outlook wurde nicht gefunden. \r\nDie Dateien können mit dieser Option ohne Outlook nicht gelesen "
    "werden.\r\nDie Bearbeitung wird abgebrochen.");

QString UnreadableWarning(const QString& AFileName) {
  return QStringLiteral("Die Daten der Datei ") + AFileName + QStringLiteral(" konnten nicht richtig gelesen werden.");
}

QString MaskOfKind(TMailKind AKind) {
  return AKind == TMailKind::Eml ? QStringLiteral("*.eml") : QStringLiteral("*.msg");
}

TPreviewScan::TPreviewScan(extract::TFormViewMail& AViewMail, report::IReporter& AReporter, QLocale ALocale)
    : FViewMail(AViewMail), FReporter(AReporter), FLocale(std::move(ALocale)) {}

TScanResult TPreviewScan::ReadFiles(const QString& AFolder, const TScanOptions& AOptions, const TRowHandler& AOnRow) {
  return ReadFolder(QFile::encodeName(AFolder), AOptions, AOnRow);
}

TScanResult TPreviewScan::ReadFolder(const QByteArray& AFolder, const TScanOptions& AOptions,
                                     const TRowHandler& AOnRow) {
  const platform::TFolder folder(AFolder);
  return ScanFolder(folder, ListMailFileNames(folder, MaskOfKind(AOptions.Kind), FLocale), AOptions, AOnRow);
}

std::optional<mime::TIdMessage> TPreviewScan::ReadHeader(int AFd, const QString& APath, TMailKind AKind) {
  QByteArray stream;
  bool ok = false;
  switch (AKind) {
    case TMailKind::Eml:
      ok = FViewMail.GetEmlData(AFd, stream);
      break;
    case TMailKind::MsgOutlook:
      ok = FViewMail.GetMsgData_OutLook(APath, stream);
      break;
    case TMailKind::MsgDirect:
      ok = FViewMail.GetMsgData_OxMsg(AFd, stream);
      break;
  }
  std::optional<mime::TIdMessage> header;
  if (ok) header.emplace().LoadHeaders(stream);
  return header;
}

TMailFile TPreviewScan::ReadMailFile(const platform::TFolder& AFolder, const QByteArray& AName, TMailKind AKind) {
  TMailFile file;
  if (AKind == TMailKind::MsgOutlook) {
    // Outlook opens the file itself, by its path.
    file.Error = AFolder.Stat(AName, file.Status);
    if (file.Error == 0 && S_ISREG(file.Status.st_mode))
      file.Header = ReadHeader(-1, QFile::decodeName(AFolder.PathOf(AName)), AKind);
    return file;
  }
  int error = 0;
  const platform::TFd fd = AFolder.OpenForReading(AName, error, &file.Status);
  if (!fd) {
    // Not opened (gone, no permission, no longer a regular file): its status if it has one.
    file.Error = error == ENOENT ? ENOENT : AFolder.Stat(AName, file.Status);
    return file;
  }
  file.Header = ReadHeader(fd.Get(), QString(), AKind);
  return file;
}

bool TPreviewScan::ReadMail(const QString& APath, TMailKind AKind) {
  platform::TFd fd;
  if (AKind != TMailKind::MsgOutlook) {
    fd = platform::TFd(extract::OpenMailFile(QFile::encodeName(APath)));
    if (!fd) return false;
  }
  std::optional<mime::TIdMessage> header = ReadHeader(fd.Get(), APath, AKind);
  if (!header) return false;
  FIdMessage1 = std::move(*header);
  return true;
}

TPreviewRow TPreviewScan::ScanFile(const QByteArray& AName, TMailFile AFile, const TScanOptions& AOptions) {
  TPreviewRow row;
  row.OldNameBytes = AName;
  row.NewNameBytes = AName;
  row.OldName = platform::DisplayName(AName);
  TMailFile& file = AFile;
  if (file.Error != 0) return row;  // vanished since the listing
  row.OldTime = platform::LastWriteTime(file.Status);
  row.OldTimeText = platform::InstantText(row.OldTime, FLocale);

  if (file.Header) {
    row.State = TRowState::Read;
    row.MailDate = file.Header->Date();
    row.NewTimeText = platform::InstantText(row.MailDate, FLocale);
    if (row.MailDate.isValid()) {
      const timespec mailTime = platform::ToTimespec(row.MailDate);
      row.TimeDiffers =
          file.Status.st_mtim.tv_sec != mailTime.tv_sec || file.Status.st_mtim.tv_nsec != mailTime.tv_nsec;
    }
    const TNewFileName newName =
        FormNewFileName(AName, row.MailDate, file.Header->From(), AOptions.UsePreStrg, AOptions.UseFromStrg);
    row.PreStrg = newName.PreStrg;
    row.FromStrg = newName.FromStrg;
    row.Refusal = newName.Refusal;
    row.NewNameBytes = newName.Name;
    row.NewName = platform::DisplayName(newName.Name);
    FIdMessage1 = std::move(*file.Header);
  } else {
    row.State = TRowState::Unreadable;
    row.NewName = row.OldName;
    FReporter.Warning(UnreadableWarning(row.OldName));
  }
  return row;
}

TScanResult TPreviewScan::ScanFolder(const platform::TFolder& AFolder, const QList<QByteArray>& ANames,
                                     const TScanOptions& AOptions, const TRowHandler& AOnRow) {
  TScanResult result;
  platform::ReloadLocalZone();  // a zone changed since the last scan counts from this one on
  if (AOptions.Kind == TMailKind::MsgOutlook && !FViewMail.ConnectOutLook()) {
    FReporter.Warning(OutlookMissingWarning);
    result.OutlookMissing = true;
    return result;
  }
  result.Rows.reserve(ANames.size());
  // Reading the files (open, read, parse) is most of a scan and shares nothing between files:
  // helper threads may read ahead while the rows are formed and reported here, in order.
  // Outlook reads one file at a time.
  // Starting a thread costs about what reading a few files does: a handful of files is read here.
  constexpr qsizetype FewFiles = 16;
  const unsigned helpers = AOptions.ReadAhead && AOptions.Kind != TMailKind::MsgOutlook && ANames.size() > FewFiles
                               ? std::clamp(std::thread::hardware_concurrency(), 1u, 4u) - 1
                               : 0;
  TReadAhead<TMailFile> files(
      size_t(ANames.size()),
      [&](size_t AIndex) { return ReadMailFile(AFolder, ANames[qsizetype(AIndex)], AOptions.Kind); }, helpers);
  for (qsizetype i = 0; i < ANames.size(); ++i) {
    const QByteArray& name = ANames[i];
    TPreviewRow row = ScanFile(name, files.Take(size_t(i)), AOptions);
    if (row.State == TRowState::Unreadable) ++result.UnreadableCount;
    if (row.State == TRowState::Vanished) ++result.VanishedCount;
    if (AOnRow) AOnRow(row);
    result.Rows.append(std::move(row));
  }
  if (AOptions.Kind == TMailKind::MsgOutlook) FViewMail.DisConnectOutlook();
  return result;
}

TScanResult TPreviewScan::ScanNames(const QByteArray& AFolder, const QList<QByteArray>& ANames,
                                    const TScanOptions& AOptions, const TRowHandler& AOnRow) {
  return ScanFolder(platform::TFolder(AFolder), ANames, AOptions, AOnRow);
}

TScanResult TPreviewScan::ScanFiles(const QString& AFolder, const QStringList& ANames, const TScanOptions& AOptions,
                                    const TRowHandler& AOnRow) {
  QList<QByteArray> names;
  names.reserve(ANames.size());
  for (const QString& name : ANames) names.append(QFile::encodeName(name));
  return ScanNames(QFile::encodeName(AFolder), names, AOptions, AOnRow);
}

}  // namespace kavio::rename
