// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The file-name scheme: the new name of a mail file from its old name, the mail's date and its
// sender. What it adds it also takes away again: a name that already carries the date prefix or
// the sender part of its own mail has them removed before they are put in front again, so the
// scheme applied twice changes nothing, and switching an option off strips that part.

#include "mime/MimeHeader.h"
#include "rename/NameRule.h"

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QString>

namespace kavio::rename {

// "yyyymmdd_" of the mail's local date; empty for a mail without a date (no prefix is added
// and none is removed).
QString CreatePreString(const QDate& ALocalDate);

// The sender part: the display name, else the address, with every "@" made "_at_" and every
// "." made "_", every character that a name cannot hold by ARules made "_" ("/", controls, and
// with the Windows rules < > : " \ | ? *), then "_". Empty for a mail without any sender
// (nothing is added or removed).
QString CreateAbsenderString(const mime::TMailAddress& AFrom, const TNameRules& ARules = {});

// Removes every occurrence of APreStrg, then of AFromStrg (exact case, left to right, without
// searching again what a removal joins), then puts APreStrg and AFromStrg in front as the
// options say.
QString CreateNewFileName(const QString& AOldFileName, const QString& APreStrg, bool AUsePreStrg,
                          const QString& AFromStrg, bool AUseFromStrg);

// The same on a name's bytes: the UTF-8 bytes of APreStrg and AFromStrg are removed and put in
// front; every other byte of the name stays as it is, also where it is not UTF-8.
QByteArray CreateNewFileName(const QByteArray& AOldFileName, const QString& APreStrg, bool AUsePreStrg,
                             const QString& AFromStrg, bool AUseFromStrg);

// What the scheme makes of one mail file.
struct TNewFileName {
  QByteArray Name;   // the new name's bytes
  QString PreStrg;   // the date prefix of the mail, empty without a date
  QString FromStrg;  // the sender part of the mail, empty without a sender
  // Whether the apply run refuses the new name; None when the name stays as it is.
  TNameRefusal Refusal = TNameRefusal::None;
  // What a name template left out because the mail's value could not be read: the German text
  // for the row's reason and a short key for kavio-cli ("subject-unreadable"); empty otherwise.
  QString Note;
  QString NoteKey;
};

// The new name of a mail file from its old name's bytes, the mail's instant (invalid: no date)
// and its sender, and whether it can be applied by the rules of the target file system. The
// preview, the apply run and the window's marks all form names through this one function.
TNewFileName FormNewFileName(const QByteArray& AOldFileName, const QDateTime& AMailDate,
                             const mime::TMailAddress& AFrom, bool AUsePreStrg, bool AUseFromStrg,
                             const TNameRules& ARules = {});

}  // namespace kavio::rename
