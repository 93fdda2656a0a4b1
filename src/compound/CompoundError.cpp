// SPDX-License-Identifier: GPL-3.0-or-later
#include "compound/CompoundError.h"

#include "platform/ErrnoText.h"
#include "platform/Tr.h"

namespace kavio::compound {

namespace {

// Maps each kind to a fixed machine-readable code for platform::TError; a value outside the
// enumerators falls through the switch to the generic "cfb".
QString KindCode(TCompoundFileError::TKind AKind) {
  using TKind = TCompoundFileError::TKind;
  switch (AKind) {
    case TKind::Damaged:
      return QStringLiteral("cfb-damaged");
    case TKind::NoHeader:
      return QStringLiteral("cfb-no-header");
    case TKind::Header:
      return QStringLiteral("cfb-header");
    case TKind::SectorTable:
      return QStringLiteral("cfb-sector-table");
    case TKind::Directory:
      return QStringLiteral("cfb-directory");
    case TKind::DirectoryLoop:
      return QStringLiteral("cfb-directory-loop");
    case TKind::Limits:
      return QStringLiteral("cfb-limits");
    case TKind::Stream:
      return QStringLiteral("cfb-stream");
    case TKind::Read:
      return QStringLiteral("cfb-read");
    case TKind::Write:
      return QStringLiteral("cfb-write");
  }
  return QStringLiteral("cfb");
}

// Builds the translated message for the user. Only DirectoryLoop and Stream put AValue into the
// text: DirectoryLoop with 17 reads "… auf Sektor 17 zurück". Only Read looks at AErrno.
QString KindText(TCompoundFileError::TKind AKind, uint64_t AValue, int AErrno) {
  using TKind = TCompoundFileError::TKind;
  switch (AKind) {
    case TKind::Damaged:
      // Damaged has no text of its own, so it takes the generic message after the switch.
      break;
    case TKind::NoHeader:
      return Tr("CompoundError", "keine Verbunddatei (der Dateikopf fehlt)");
    case TKind::Header:
      return Tr("CompoundError", "Dateikopf der Verbunddatei ungültig");
    case TKind::SectorTable:
      return Tr("CompoundError", "Sektortabelle der Verbunddatei beschädigt");
    case TKind::Directory:
      return Tr("CompoundError", "Verzeichnis der Verbunddatei beschädigt");
    case TKind::DirectoryLoop:
      return Tr("CompoundError", "Verzeichnis der Verbunddatei verweist auf Sektor %1 zurück").arg(AValue);
    case TKind::Limits:
      return Tr("CompoundError", "Verzeichnis der Verbunddatei zu groß oder zu tief verschachtelt");
    case TKind::Stream:
      return Tr("CompoundError", "Datenstrom %1 der Verbunddatei beschädigt").arg(AValue);
    case TKind::Read:
      // An errno of 0 means the read ended early rather than failed, so the short-file text is
      // used instead of the system's error text.
      return AErrno ? Tr("CompoundError", "Lesefehler: ") + platform::ErrnoText(AErrno)
                    : Tr("CompoundError", "Lesefehler: Datei kürzer als angegeben");
    case TKind::Write:
      return Tr("CompoundError", "Verbunddatei kann nicht geschrieben werden");
  }
  return Tr("CompoundError", "Verbunddatei beschädigt");
}

}  // namespace

// The code and the message are computed from kind, value and errno before the base is built. Kind
// and value are kept as well, so callers can tell the damage apart without parsing text. The empty
// braces leave the base's fourth argument empty.
TCompoundFileError::TCompoundFileError(TKind AKind, const std::string& AFacts, uint64_t AValue, int AErrno)
    : platform::TError(KindCode(AKind), KindText(AKind, AValue, AErrno), AFacts, {}, AErrno),
      FKind(AKind),
      FValue(AValue) {}

}  // namespace kavio::compound
