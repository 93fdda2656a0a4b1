// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The MIME message object of the scan: parses the header block of a message and answers date,
// first sender and subject; and the generated header block of the ".msg" routes.

#include "platform/DateTime.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <optional>

namespace kavio::mime {

struct TMailAddress {
  QString Name;
  QString Address;
  bool operator==(const TMailAddress&) const = default;
};

class TIdMessage {
 public:
  // Parses the header block of AMessage: everything before the first empty line (the whole
  // data when there is none). Header fields are matched without regard to case; of a field that
  // occurs more than once the first counts. Never throws; unreadable values read as missing.
  void LoadHeaders(const QByteArray& AMessage);
  void Clear();

  // The instant of the Date header; invalid when the header is missing or cannot be read.
  const QDateTime& Date() const { return FDate; }
  // Date() as local day-count date-time; platform::NoDate when there is no date.
  platform::TDateTime LocalDate() const { return platform::InstantToDateTime(FDate); }
  // The first mailbox of From (the first member of a group), decoded; both parts empty when
  // From is missing or empty.
  const TMailAddress& From() const { return FFrom; }
  // The Subject, decoded when it is first asked for: the scan never asks, and so a long encoded
  // Subject costs it nothing.
  const QString& Subject() const;
  // Whether the mail has a Subject header at all (an empty one counts).
  bool HasSubject() const { return FHaveSubject; }
  // The first mailbox of To, decoded when it is first asked for; both parts empty when To is
  // missing, empty or cannot be read.
  const TMailAddress& To() const;
  // Whether the mail has a To header with text in it.
  bool HasTo() const { return !FRawTo.isEmpty(); }

 private:
  QDateTime FDate;
  TMailAddress FFrom;
  QByteArray FRawSubject;
  mutable std::optional<QString> FSubject;
  bool FHaveSubject = false;
  QByteArray FRawTo;
  mutable std::optional<TMailAddress> FTo;
};

// Reads an RFC 5322 date-time (obsolete forms included: two- and three-digit years, the zone
// names mail carries, "+hh:mm", fractions of a second, which are dropped). A value is a date
// only when day, time and zone are all read: otherwise, and for zones beyond 14 hours, years
// before 1601 and dates whose local year passes 9999, invalid. Two-digit years 00-49 are 20xx,
// 50-99 19xx (RFC 5322 section 4.3).
QDateTime ParseMailDate(const QByteArray& AValue);

// Parses the first mailbox of an address-list header value. The common plain forms are read
// without GMime; they come out as ParseFirstMailboxGMime reads them.
TMailAddress ParseFirstMailbox(const QByteArray& AValue);
// The same, every form read by GMime.
TMailAddress ParseFirstMailboxGMime(const QByteArray& AValue);

// The generated header block: From, Subject, Date (with the offset in force at that instant),
// To when ATo is given, and MIME-Version, ending in an empty line. An invalid ADate writes no
// Date header. Non-ASCII text is written as RFC 2047 encoded words in UTF-8. A To whose name and
// address are both empty (a recipient the message has but whose values could not be read) is
// written as "To: <>", which reads back as a To header without mailbox.
QByteArray GenerateHeaderBlock(const QString& ASubject, const QDateTime& ADate, const QString& AName,
                               const QString& AAddress, const std::optional<TMailAddress>& ATo = std::nullopt);

// An RFC 5322 date-time text of an instant: "Tue, 03 Feb 2015 09:15:00 +0100", in the offset of
// local time at that instant.
QByteArray FormatMailDate(const QDateTime& AInstant);

}  // namespace kavio::mime
