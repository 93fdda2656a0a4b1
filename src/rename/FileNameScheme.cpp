// SPDX-License-Identifier: GPL-3.0-or-later
#include "rename/FileNameScheme.h"

#include <algorithm>

namespace kavio::rename {

QString CreatePreString(const QDate& ALocalDate) {
  if (!ALocalDate.isValid()) return {};
  return QStringLiteral("%1%2%3_")
      .arg(ALocalDate.year(), 4, 10, QLatin1Char('0'))
      .arg(ALocalDate.month(), 2, 10, QLatin1Char('0'))
      .arg(ALocalDate.day(), 2, 10, QLatin1Char('0'));
}

QString CreateAbsenderString(const mime::TMailAddress& AFrom, const TNameRules& ARules) {
  const QString name = AFrom.Name.isEmpty() ? AFrom.Address : AFrom.Name;
  if (name.isEmpty()) return {};
  QString sender;
  sender.reserve(name.size() + 8);
  // Names of the Basic Multilingual Plane (nearly all) are made one UTF-16 unit at a time, without
  // a conversion to code points and back.
  if (std::none_of(name.begin(), name.end(), [](QChar c) { return c.isSurrogate(); })) {
    for (const QChar c : name) {
      if (c == QLatin1Char('@'))
        sender += QLatin1String("_at_");
      else if (c == QLatin1Char('.') || IsCharacterRefused(c.unicode(), ARules))
        sender += QLatin1Char('_');
      else
        sender += c;
    }
    return sender + QLatin1Char('_');
  }
  for (const char32_t codePoint : name.toUcs4()) {
    if (codePoint == U'@')
      sender += QLatin1String("_at_");
    else if (codePoint == U'.' || IsCharacterRefused(codePoint, ARules))
      sender += QLatin1Char('_');
    else
      sender += QString::fromUcs4(&codePoint, 1);
  }
  return sender + QLatin1Char('_');
}

QString CreateNewFileName(const QString& AOldFileName, const QString& APreStrg, bool AUsePreStrg,
                          const QString& AFromStrg, bool AUseFromStrg) {
  // QString::remove works left to right, goes on after each occurrence and does not search
  // again what a removal joins; an empty text removes nothing.
  QString rest = AOldFileName;
  if (!APreStrg.isEmpty()) rest.remove(APreStrg, Qt::CaseSensitive);
  if (!AFromStrg.isEmpty()) rest.remove(AFromStrg, Qt::CaseSensitive);
  QString result;
  if (AUsePreStrg) result += APreStrg;
  if (AUseFromStrg) result += AFromStrg;
  return result + rest;
}

QByteArray CreateNewFileName(const QByteArray& AOldFileName, const QString& APreStrg, bool AUsePreStrg,
                             const QString& AFromStrg, bool AUseFromStrg) {
  // QByteArray::replace, like QString::remove, works left to right, goes on after each
  // occurrence and does not search again what a removal joins.
  const QByteArray pre = APreStrg.toUtf8();
  const QByteArray from = AFromStrg.toUtf8();
  QByteArray rest = AOldFileName;
  if (!pre.isEmpty()) rest.replace(pre, QByteArray());
  if (!from.isEmpty()) rest.replace(from, QByteArray());
  QByteArray result;
  result.reserve(pre.size() + from.size() + rest.size());
  if (AUsePreStrg) result += pre;
  if (AUseFromStrg) result += from;
  return result + rest;
}

TNewFileName FormNewFileName(const QByteArray& AOldFileName, const QDateTime& AMailDate,
                             const mime::TMailAddress& AFrom, bool AUsePreStrg, bool AUseFromStrg,
                             const TNameRules& ARules) {
  TNewFileName result;
  if (AMailDate.isValid()) result.PreStrg = CreatePreString(platform::InstantToLocal(AMailDate).date());
  result.FromStrg = CreateAbsenderString(AFrom, ARules);
  result.Name = CreateNewFileName(AOldFileName, result.PreStrg, AUsePreStrg, result.FromStrg, AUseFromStrg);
  if (result.Name != AOldFileName) result.Refusal = CheckNewFileName(result.Name, ARules);
  return result;
}

}  // namespace kavio::rename
