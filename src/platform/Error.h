// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The one base type of the program's own errors. Every error carries its facts as fields:
//
//   Code()  the kind as a stable English code ("cfb-directory-loop", "open-failed"), for
//           scripts, logs and decisions; never the text;
//   Text()  the German text for the user, formed from the facts by the layer that threw the
//           error (one function per layer);
//   Name()  the bytes of the file's name where a file is concerned, else empty;
//   Errno() the system's errno where it gave one, else 0;
//   what()  the facts in English where the layer has them (record, index, numbers), else the
//           German text as UTF-8.
//
// Handlers catch this type to show Text(); anything else that reaches a handler's boundary is
// a fault of the program and is reported as such.

#include <QByteArray>
#include <QString>
#include <stdexcept>
#include <string>

namespace kavio::platform {

class TError : public std::runtime_error {
 public:
  // An error whose German text is all there is to say (Code() "error").
  explicit TError(const QString& AText) : TError(QStringLiteral("error"), AText, std::string()) {}
  // An error of a kind with its facts; AFacts empty: what() is the German text.
  TError(QString ACode, QString AText, const std::string& AFacts, QByteArray AName = {}, int AErrno = 0)
      : std::runtime_error(AFacts.empty() ? AText.toStdString() : AFacts),
        FCode(std::move(ACode)),
        FText(std::move(AText)),
        FName(std::move(AName)),
        FErrno(AErrno) {}

  const QString& Code() const { return FCode; }
  const QString& Text() const { return FText; }
  const QByteArray& Name() const { return FName; }
  int Errno() const { return FErrno; }
  // Text(), and after it the facts where they say more (for a report of an error that reached a
  // handler's boundary).
  QString Report() const {
    const QString facts = QString::fromUtf8(what());
    return facts == FText ? FText : FText + QStringLiteral("\n\n") + facts;
  }

 private:
  QString FCode;
  QString FText;
  QByteArray FName;
  int FErrno;
};

}  // namespace kavio::platform
