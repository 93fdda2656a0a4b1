// SPDX-License-Identifier: GPL-3.0-or-later
#include "rename/PreviewScan.h"

#include "platform/DateTime.h"
#include "platform/ErrnoText.h"
#include "platform/FileOps.h"
#include "platform/FileTimes.h"
#include "platform/Tr.h"
#include "rename/BackupArchive.h"
#include "rename/FileNameScheme.h"
#include "rename/FolderListing.h"
#include "rename/ReadAhead.h"

#include <QFile>
#include <algorithm>
#include <cerrno>
#include <thread>

namespace kavio::rename {

QString OutlookMissingWarning() {
  return Tr("PreviewScan",
            "Outlook wurde nicht gefunden. \r\nDie Dateien können mit dieser Option ohne Outlook nicht gelesen "
            "werden.\r\nDie Bearbeitung wird abgebrochen.");
}

QString UnreadableWarning(const QString& AFileName) {
  return Tr("PreviewScan", "Die Daten der Datei ") + AFileName +
         Tr("PreviewScan", " konnten nicht richtig gelesen werden.");
}

QString UnreadableSummary(const TScanResult& AScan, int AMaxLines) {
  QStringList lines;
  int rest = 0;
  for (const TPreviewRow& row : AScan.Rows) {
    if (row.State != TRowState::Unreadable) continue;
    if (lines.size() < AMaxLines)
      lines.append(row.Reason.isEmpty() ? row.OldName : row.OldName + QStringLiteral(": ") + row.Reason);
    else
      ++rest;
  }
  if (rest > 0) lines.append(Tr("PreviewScan", "… und %1 weitere").arg(rest));
  return lines.join(QLatin1Char('\n'));
}

QString MaskOfKind(TMailKind AKind) {
  return AKind == TMailKind::Eml ? QStringLiteral("*.eml") : QStringLiteral("*.msg");
}

TNameRules NameRulesOf(const platform::TFolder& AFolder, const TScanOptions& AOptions) {
  return TNameRules::Of(AFolder.FileSystem(), AOptions.WindowsNames);
}

TRowName FormRowName(const QByteArray& AOldName, const mime::TIdMessage& AHeader, const TScanOptions& AOptions,
                     const TNameRules& ARules, const TNameClaims& AClaims, qsizetype AFolderBytes) {
  const TNewFileName formed = FormMailFileName(AOldName, AHeader, AOptions.UsePreStrg, AOptions.UseFromStrg,
                                               AOptions.Names, AFolderBytes, ARules);
  TRowName name{formed.Name, formed.PreStrg, formed.FromStrg, formed.Refusal, false, formed.Note, formed.NoteKey};
  if (name.Name == AOldName || name.Refusal != TNameRefusal::None) return name;
  const QByteArray free = AClaims.Resolve(AOldName, name.Name);
  if (free != name.Name) {
    name.Name = free;
    name.Counted = true;
    name.Refusal = CheckNewFileName(free, ARules);  // the counter may make it too long
  }
  return name;
}

// NOLINTBEGIN(performance-unnecessary-value-param,performance-move-const-arg)
TPreviewScan::TPreviewScan(extract::TFormViewMail& AViewMail, report::IReporter& AReporter, QLocale ALocale)
    : FViewMail(AViewMail), FReporter(AReporter), FLocale(std::move(ALocale)) {}
// NOLINTEND(performance-unnecessary-value-param,performance-move-const-arg)

TScanResult TPreviewScan::ReadFolder(const QByteArray& AFolder, const TScanOptions& AOptions,
                                     const TRowHandler& AOnRow) {
  const platform::TFolder folder(AFolder);
  RemoveBackupLeftovers(folder);  // what a killed backup left is not shown
  return ScanFolder(folder, ListMailFileNames(folder, MaskOfKind(AOptions.Kind), FLocale), AOptions, AOnRow);
}

std::optional<mime::TIdMessage> TPreviewScan::ReadHeader(int AFd, const QString& APath, TMailKind AKind,
                                                         extract::TReadFailure& AWhy) {
  QByteArray stream;
  bool ok = false;
  switch (AKind) {
    case TMailKind::Eml:
      ok = FViewMail.GetEmlData(AFd, stream, &AWhy);
      break;
    case TMailKind::MsgOutlook:
      ok = FViewMail.GetMsgData_OutLook(APath, stream, &AWhy);
      break;
    case TMailKind::MsgDirect:
      ok = FViewMail.GetMsgData_OxMsg(AFd, stream, &AWhy);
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
    if (file.Error == 0 && S_ISREG(file.Status.st_mode) && file.Status.st_size > 0)
      file.Header = ReadHeader(-1, QFile::decodeName(AFolder.PathOf(AName)), AKind, file.Failure);
    return file;
  }
  int error = 0;
  const platform::TFd fd = AFolder.OpenForReading(AName, error, &file.Status);
  if (!fd) {
    // Not opened (gone, no permission, no longer a regular file): its status if it has one.
    file.Error = error == ENOENT ? ENOENT : AFolder.Stat(AName, file.Status);
    // A file that is there but cannot be opened (no permission, no longer a regular file) is
    // unreadable for that reason.
    if (file.Error == 0) file.Failure.emplace(extract::TMailError::Open(error));
    return file;
  }
  if (file.Status.st_size == 0) {  // an empty file holds no mail
    file.Failure.emplace(extract::TMailError::Empty());
    return file;
  }
  file.Header = ReadHeader(fd.Get(), QString(), AKind, file.Failure);
  return file;
}

TPreviewRow TPreviewScan::ScanFile(const QByteArray& AName, TMailFile AFile, const TScanOptions& AOptions,
                                   const TNameRules& ARules, TNameClaims& AClaims, qsizetype AFolderBytes) {
  TPreviewRow row;
  row.OldNameBytes = AName;
  row.NewNameBytes = AName;
  row.OldName = platform::DisplayName(AName);
  TMailFile& file = AFile;
  if (file.Error != 0) {  // vanished since the listing
    row.Reason = platform::ErrnoText(file.Error);
    row.ReasonCode = QStringLiteral("vanished:") + platform::ErrnoCode(file.Error);
    qCInfo(extract::lcMail).noquote().nospace() << row.OldName << ": " << row.Reason << " [" << row.ReasonCode << "]";
    return row;
  }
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
    const TRowName newName = FormRowName(AName, *file.Header, AOptions, ARules, AClaims, AFolderBytes);
    row.Note = newName.Note;
    row.NoteKey = newName.NoteKey;
    row.PreStrg = newName.PreStrg;
    row.FromStrg = newName.FromStrg;
    row.Refusal = newName.Refusal;
    row.Counted = newName.Counted;
    row.NewNameBytes = newName.Name;
    if (newName.Refusal == TNameRefusal::None && newName.Name != AName) AClaims.Move(AName, newName.Name);
    row.NewName = platform::DisplayName(newName.Name);
  } else {
    row.State = TRowState::Unreadable;
    row.NewName = row.OldName;
    if (file.Failure) {
      row.Reason = file.Failure->Text();
      row.ReasonCode = file.Failure->Code();
      qCInfo(extract::lcMail).noquote().nospace()
          << row.OldName << ": " << row.Reason << " [" << row.ReasonCode << "] " << file.Failure->what();
    }
    FReporter.Warning(UnreadableWarning(row.OldName));
  }
  return row;
}

TScanResult TPreviewScan::ScanFolder(const platform::TFolder& AFolder, const QList<QByteArray>& ANames,
                                     const TScanOptions& AOptions, const TRowHandler& AOnRow) {
  TScanResult result;
  platform::ReloadLocalZone();  // a zone changed since the last scan counts from this one on
  if (AOptions.Kind == TMailKind::MsgOutlook && !FViewMail.ConnectOutLook()) {
    FReporter.Warning(OutlookMissingWarning());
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
  const TNameRules rules = NameRulesOf(AFolder, AOptions);
  TNameClaims claims = TNameClaims::OfFolder(AFolder, rules.CaseInsensitive);
  TReadAhead<TMailFile> files(
      size_t(ANames.size()),
      [&](size_t AIndex) {
        TMailFile file = ReadMailFile(AFolder, ANames[qsizetype(AIndex)], AOptions.Kind);
        // A name template reads subject and recipient, which are decoded when first asked for:
        // on the reading thread, beside the parse of the header.
        if (AOptions.Names.Template && file.Header) {
          file.Header->Subject();
          file.Header->To();
        }
        return file;
      },
      helpers);
  const qsizetype folderBytes = AOptions.Names.Template ? FolderPathBytes(AFolder.Path()) : 0;
  for (qsizetype i = 0; i < ANames.size(); ++i) {
    const QByteArray& name = ANames[i];
    TPreviewRow row = ScanFile(name, files.Take(size_t(i)), AOptions, rules, claims, folderBytes);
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

}  // namespace kavio::rename
