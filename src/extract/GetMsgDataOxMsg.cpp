// SPDX-License-Identifier: GPL-3.0-or-later
#include "extract/TFormViewMail.h"

#include "mime/MimeHeader.h"
#include "msgfile/OxMessage.h"
#include "platform/Handles.h"

#include <unistd.h>
#include <QFile>
#include <cerrno>

namespace kavio::extract {

namespace {

// A header value must not hold line breaks or U+0000 (a stored terminator, say).
QString HeaderText(QString AText) {
  AText.remove(QChar(0));
  AText.replace(QLatin1String("\r\n"), QLatin1String(" "));
  AText.replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
  return AText.trimmed();
}

}  // namespace

bool TFormViewMail::GetMsgData_OxMsg(const QString& AFileName, QByteArray& AStream, TReadFailure* AWhy) {
  const platform::TFd fd(OpenMailFile(QFile::encodeName(AFileName)));
  if (!fd) {
    if (AWhy) AWhy->emplace(TMailError::Open(errno));
    return false;
  }
  return GetMsgData_OxMsg(fd.Get(), AStream, AWhy);
}

bool TFormViewMail::GetMsgData_OxMsg(int AFd, QByteArray& AStream, TReadFailure* AWhy) {
  try {
    // Only the directory and the streams of the values asked for, never the whole tree.
    msgfile::TOxMSGFile message;
    message.LoadAskedValuesFromDescriptor(AFd);
    const QString subject = HeaderText(message.GetSubject());
    const QDateTime instant = message.GetMessageInstant();
    QString name, address;
    message.GetSenderNameAndAddress(name, address);
    std::optional<mime::TMailAddress> to = message.GetFirstRecipient();
    if (to) *to = {HeaderText(to->Name), HeaderText(to->Address)};
    AStream = mime::GenerateHeaderBlock(subject, instant, HeaderText(name), HeaderText(address), to);
    return true;
  } catch (const platform::TError& e) {  // the container's or the records' fault, with its facts
    if (AWhy) AWhy->emplace(TMailError::Unreadable(e));
    return false;
  }
}

}  // namespace kavio::extract
