// SPDX-License-Identifier: GPL-3.0-or-later
#include "extract/TFormViewMail.h"

#include "platform/Handles.h"

#include "mime/MimeHeader.h"
#include "platform/DateTime.h"
#include "platform/Io.h"
#include "platform/Tr.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <QFile>
#include <cerrno>

namespace kavio::extract {

namespace {

// Reads from the descriptor until the header block is complete (an empty line) or the file
// ends. None on success; the failure on a read error, and when the cap is reached before the
// block ends: what is cut there is no header block that can be trusted, and a mail read from it
// would show no date and no sender as if it had none.
std::optional<TMailError> ReadHeaderBlock(int AFd, QByteArray& AStream) {
  constexpr qsizetype ChunkSize = 4096;
  qsizetype searchFrom = 0;
  while (AStream.size() < MaxHeaderBlockBytes) {
    const qsizetype old = AStream.size();
    const qsizetype want = std::min(ChunkSize, MaxHeaderBlockBytes - old);
    AStream.resize(old + want);
    const ssize_t got =
        platform::RetryOnInterrupt([&] { return ::read(AFd, AStream.data() + old, static_cast<size_t>(want)); });
    if (got < 0) return TMailError::Read(errno);
    AStream.resize(old + got);
    if (got == 0) return std::nullopt;
    // An empty line is "\n\n" or "\n\r\n"; also at the very start of the data.
    if (old == 0 && (AStream.startsWith('\n') || AStream.startsWith("\r\n"))) {
      AStream.truncate(AStream.startsWith('\n') ? 1 : 2);
      return std::nullopt;
    }
    for (qsizetype i = std::max<qsizetype>(searchFrom, 0); i < AStream.size(); ++i) {
      i = AStream.indexOf('\n', i);
      if (i < 0) break;
      qsizetype next = i + 1;
      if (next < AStream.size() && AStream[next] == '\r') ++next;
      if (next < AStream.size() && AStream[next] == '\n') {
        AStream.truncate(next + 1);
        return std::nullopt;
      }
    }
    // A line end at the very end of the chunk may be followed by the empty line in the next one.
    searchFrom = std::max<qsizetype>(AStream.size() - 2, 0);
  }
  return TMailError::HeaderTooLarge(MaxHeaderBlockBytes);
}

// Sets the caller's failure and answers false.
bool Fail(TReadFailure* AWhy, TMailError AError) {
  if (AWhy) AWhy->emplace(std::move(AError));
  return false;
}

}  // namespace

int OpenMailFile(const QByteArray& APath) {
  platform::TFd fd(::open(APath.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK));
  if (!fd) return -1;
  struct stat info {};
  if (::fstat(fd.Get(), &info) != 0 || !S_ISREG(info.st_mode)) {
    errno = EINVAL;
    return -1;
  }
  return fd.Release();
}

bool TFormViewMail::GetEmlData(const QString& AFileName, QByteArray& AStream, TReadFailure* AWhy) {
  AStream.clear();
  const platform::TFd fd(OpenMailFile(QFile::encodeName(AFileName)));
  if (!fd) return Fail(AWhy, TMailError::Open(errno));
  return GetEmlData(fd.Get(), AStream, AWhy);
}

bool TFormViewMail::GetEmlData(int AFd, QByteArray& AStream, TReadFailure* AWhy) {
  AStream.clear();
  if (std::optional<TMailError> failure = ReadHeaderBlock(AFd, AStream)) return Fail(AWhy, std::move(*failure));
  return true;
}

bool TFormViewMail::ConnectOutLook() {
  extract::TAutomationRef connection;
  try {
    connection = extract::GetActiveObject(OutlookProgId);
  } catch (const extract::TAutomationError&) {
    try {
      connection = extract::CreateOleObject(OutlookProgId);
    } catch (const extract::TAutomationError&) {
    }
  }
  if (!connection) {
    if (FReporter) FReporter->Error(Tr("TFormViewMail", "Es konnte keine Verbindung zu Outlook hergestellt werden-"));
    return false;
  }
  Outlook_OV = std::move(connection);
  return true;
}

void TFormViewMail::DisConnectOutlook() {}

bool TFormViewMail::GetMsgData_OutLook(const QString& AFileName, QByteArray& AStream, TReadFailure* AWhy) {
  try {
    if (!Outlook_OV) return Fail(AWhy, TMailError::NoOutlook());
    QVariantList args{AFileName};
    const QVariant itemValue = Outlook_OV->CallMethod(QStringLiteral("CreateItemFromTemplate"), args);
    const auto item = itemValue.value<extract::TAutomationRef>();
    if (!item) return Fail(AWhy, TMailError::OutlookNoItem());
    const QString subject = item->GetProperty(QStringLiteral("Subject")).toString();
    const QString address = item->GetProperty(QStringLiteral("SenderEmailAddress")).toString();
    const QString name = item->GetProperty(QStringLiteral("SenderName")).toString();
    const QVariant received = item->GetProperty(QStringLiteral("ReceivedTime"));
    QDateTime instant;
    if (received.metaType().id() == QMetaType::QDateTime) {
      instant = received.toDateTime().toUTC();
    } else if (!received.isNull()) {
      bool ok = false;
      const double dayCount = received.toDouble(&ok);
      if (!ok) return Fail(AWhy, TMailError::OutlookBadTime());
      instant = platform::DateTimeToInstant(dayCount);
    }
    AStream = mime::GenerateHeaderBlock(subject, instant, name, address);
    return true;
  } catch (const platform::TError& e) {  // the server's failure, with what it said
    return Fail(AWhy, TMailError::Unreadable(e));
  }
}

}  // namespace kavio::extract
