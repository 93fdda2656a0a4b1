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
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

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
                     const TNameRules& ARules, const TNameClaims& AClaims, qsizetype AFolderBytes,
                     const std::optional<QByteArray>& ANameBefore) {
  const TNewFileName formed = FormMailFileName(AOldName, AHeader, AOptions.UsePreStrg, AOptions.UseFromStrg,
                                               AOptions.Names, AFolderBytes, ARules, ANameBefore);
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

TPreviewScan::TPreviewScan(extract::TFormViewMail& AViewMail, report::IReporter& AReporter, const QLocale& ALocale)
    : FViewMail(AViewMail), FReporter(AReporter), FLocale(ALocale) {}

TScanResult TPreviewScan::ReadFolder(const QByteArray& AFolder, const TScanOptions& AOptions,
                                     const TRowHandler& AOnRow) {
  const platform::TFolder folder(AFolder);
  RemoveBackupLeftovers(folder);  // what a killed backup left is not shown
  if (AOptions.Recursive)
    return ScanTree(folder, ListMailTree(folder, MaskOfKind(AOptions.Kind), FLocale, AOptions.Tree), AOptions, AOnRow);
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
                                   const TNameRules& ARules, TNameClaims& AClaims, qsizetype AFolderBytes,
                                   const TJournalNames& AJournal, const QByteArray& ARelative) {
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
    const TRowName newName = FormRowName(AName, *file.Header, AOptions, ARules, AClaims, AFolderBytes,
                                         AJournal.NameBefore(ARelative, AName, file.Status));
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
                                     const TScanOptions& AOptions, const TRowHandler& AOnRow,
                                     const QByteArray& ARelative) {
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
  const TJournalNames journal = TJournalNames::OfFolder(AFolder.Path());  // read once per scan
  for (qsizetype i = 0; i < ANames.size(); ++i) {
    const QByteArray& name = ANames[i];
    TPreviewRow row = ScanFile(name, files.Take(size_t(i)), AOptions, rules, claims, folderBytes, journal, ARelative);
    row.Folder = ARelative;
    if (row.State == TRowState::Unreadable) ++result.UnreadableCount;
    if (row.State == TRowState::Vanished) ++result.VanishedCount;
    if (AOnRow) AOnRow(row);
    result.Rows.append(std::move(row));
  }
  if (AOptions.Kind == TMailKind::MsgOutlook) FViewMail.DisConnectOutlook();
  return result;
}

TPreviewRow SkippedFolderRow(const TTreeFolder& AFolder) {
  TPreviewRow row;
  row.Folder = AFolder.Relative;
  row.State = TRowState::Skipped;
  row.Reason = AFolder.Reason;
  row.ReasonCode = AFolder.Code;
  return row;
}

QString RelativeDisplayName(const QByteArray& AFolder, const QString& AName) {
  if (AFolder.isEmpty()) return AName;
  const QString folder = platform::DisplayName(AFolder);
  return AName.isEmpty() ? folder : folder + QLatin1Char('/') + AName;
}

TScanResult TPreviewScan::ScanTree(const platform::TFolder& AFolder, const TTreeListing& AListing,
                                   const TScanOptions& AOptions, const TRowHandler& AOnRow) {
  TScanResult result;
  platform::ReloadLocalZone();
  if (AOptions.Kind == TMailKind::MsgOutlook && !FViewMail.ConnectOutLook()) {
    FReporter.Warning(OutlookMissingWarning());
    result.OutlookMissing = true;
    return result;
  }
  result.Rows.reserve(AListing.FileCount + AListing.Folders.size());
  // Every file of the tree read ahead across the folders as in one folder. Each folder is opened
  // once below AFolder (no link followed), by the first reader that needs it; it is closed when
  // the rows have moved past it, so only the folders within the read-ahead window stay open.
  // The rows are formed here, folder by folder, with each folder's rules and names.
  std::vector<int> folderOf;
  std::vector<const QByteArray*> nameOf;
  folderOf.reserve(size_t(AListing.FileCount));
  nameOf.reserve(size_t(AListing.FileCount));
  for (qsizetype f = 0; f < AListing.Folders.size(); ++f)
    for (const QByteArray& name : AListing.Folders[f].Names) {
      folderOf.push_back(int(f));
      nameOf.push_back(&name);
    }
  std::mutex openMutex;
  std::map<int, std::shared_ptr<const platform::TFolder>> open;
  const auto folderAt = [&](int AIndex) {
    const std::lock_guard lock(openMutex);
    auto& slot = open[AIndex];
    if (!slot) slot = std::make_shared<const platform::TFolder>(AFolder.Below(AListing.Folders[AIndex].Relative));
    return slot;
  };
  constexpr size_t FewFiles = 16;
  const unsigned helpers = AOptions.ReadAhead && AOptions.Kind != TMailKind::MsgOutlook && nameOf.size() > FewFiles
                               ? std::clamp(std::thread::hardware_concurrency(), 1u, 4u) - 1
                               : 0;
  TReadAhead<TMailFile> files(
      nameOf.size(),
      [&](size_t AIndex) {
        const std::shared_ptr<const platform::TFolder> folder = folderAt(folderOf[AIndex]);
        TMailFile file = ReadMailFile(*folder, *nameOf[AIndex], AOptions.Kind);
        if (AOptions.Names.Template && file.Header) {
          file.Header->Subject();
          file.Header->To();
        }
        return file;
      },
      helpers);
  const auto add = [&](TPreviewRow ARow) {
    if (ARow.State == TRowState::Unreadable) ++result.UnreadableCount;
    if (ARow.State == TRowState::Vanished) ++result.VanishedCount;
    if (ARow.State == TRowState::Skipped) ++result.SkippedFolderCount;
    if (AOnRow) AOnRow(ARow);
    result.Rows.append(std::move(ARow));
  };
  // The names before earlier runs, of the whole tree: a tree run's journal is the top folder's.
  const TJournalNames journal = TJournalNames::OfFolder(AFolder.Path());
  size_t next = 0;  // the index of the folder's first file
  for (qsizetype f = 0; f < AListing.Folders.size(); ++f) {
    const TTreeFolder& entry = AListing.Folders[f];
    if (entry.Skipped()) {
      add(SkippedFolderRow(entry));
      continue;
    }
    if (entry.Names.isEmpty()) continue;
    const size_t first = next;
    next += size_t(entry.Names.size());
    {
      const std::lock_guard lock(openMutex);
      open.erase(open.begin(), open.lower_bound(int(f)));  // the rows are past those folders
    }
    const std::shared_ptr<const platform::TFolder> opened = folderAt(int(f));
    const platform::TFolder& folder = *opened;
    struct stat st {};
    const int error = !folder.IsOpen() ? folder.Error() : ::fstat(folder.Fd(), &st) != 0 ? errno : 0;
    if (error != 0 || FolderIdOf(st, AOptions.Tree) != TFolderId{entry.Device, entry.Inode}) {
      // The folder was removed or replaced since the listing: its files are gone, a row each
      // (the rows stay in step with the listing).
      const int why = error != 0 ? error : ENOENT;
      for (qsizetype i = 0; i < entry.Names.size(); ++i) {
        files.Take(first + size_t(i));
        TPreviewRow row;
        row.Folder = entry.Relative;
        row.OldNameBytes = row.NewNameBytes = entry.Names[i];
        row.OldName = platform::DisplayName(entry.Names[i]);
        row.Reason = FolderUnreadableText(why);
        row.ReasonCode = QStringLiteral("vanished:") + platform::ErrnoCode(why);
        add(std::move(row));
      }
      continue;
    }
    const TNameRules rules = NameRulesOf(folder, AOptions);
    TNameClaims claims = TNameClaims::OfFolder(folder, rules.CaseInsensitive);
    const qsizetype folderBytes = AOptions.Names.Template ? FolderPathBytes(folder.Path()) : 0;
    for (qsizetype i = 0; i < entry.Names.size(); ++i) {
      TPreviewRow row = ScanFile(entry.Names[i], files.Take(first + size_t(i)), AOptions, rules, claims, folderBytes,
                                 journal, entry.Relative);
      row.Folder = entry.Relative;
      add(std::move(row));
    }
  }
  if (AOptions.Kind == TMailKind::MsgOutlook) FViewMail.DisConnectOutlook();
  return result;
}

TScanResult TPreviewScan::ScanNames(const QByteArray& AFolder, const QList<QByteArray>& ANames,
                                    const TScanOptions& AOptions, const TRowHandler& AOnRow) {
  return ScanFolder(platform::TFolder(AFolder), ANames, AOptions, AOnRow);
}

}  // namespace kavio::rename
