// SPDX-License-Identifier: GPL-3.0-or-later
#include "rename/NameTemplate.h"

#include "platform/DateTime.h"
#include "platform/Tr.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace kavio::rename {

const QString TNameTemplate::DefaultText = QStringLiteral("{datum}_{absender}_{name}");

namespace {

using TFieldKind = TNameTemplate::TFieldKind;
using TDateToken = TNameTemplate::TDateToken;

const QByteArray Ellipsis = QByteArrayLiteral("\xE2\x80\xA6");  // "…" in UTF-8

bool IsSeparator(char c) { return c == ' ' || c == '-' || c == '_' || c == '.'; }

// The length of the UTF-8 sequence at AIndex, 1 for a byte that does not start a well-formed one;
// ACodePoint is the code point, or the byte itself.
int SequenceAt(const QByteArray& ABytes, qsizetype AIndex, char32_t& ACodePoint) {
  const auto byteAt = [&](qsizetype i) { return static_cast<unsigned char>(ABytes[i]); };
  const unsigned char lead = byteAt(AIndex);
  ACodePoint = lead;
  int length = 0;
  char32_t min = 0, code = 0;
  if (lead < 0x80) return 1;
  if ((lead & 0xE0) == 0xC0)
    length = 2, min = 0x80, code = lead & 0x1F;
  else if ((lead & 0xF0) == 0xE0)
    length = 3, min = 0x800, code = lead & 0x0F;
  else if ((lead & 0xF8) == 0xF0)
    length = 4, min = 0x10000, code = lead & 0x07;
  else
    return 1;
  if (AIndex + length > ABytes.size()) return 1;
  for (int k = 1; k < length; ++k) {
    const unsigned char next = byteAt(AIndex + k);
    if ((next & 0xC0) != 0x80) return 1;
    code = (code << 6) | (next & 0x3F);
  }
  if (code < min || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return 1;
  ACodePoint = code;
  return length;
}

bool IsStripped(char32_t c) {
  return c < 0x20 || (c >= 0x7F && c <= 0x9F) || (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069);
}

// A field's text as it goes into a name: what the file system cannot hold ("/" and NUL always, the
// Windows set by the Windows rules) becomes "_".
QString FieldText(const QString& AText, const TNameRules& ARules) {
  // Most texts hold no such character: they are taken as they are, without a copy.
  const bool clean = std::none_of(AText.begin(), AText.end(), [&](QChar c) {
    const char16_t u = c.unicode();
    // Letters, digits and most punctuation of ASCII pass without asking the rule.
    if (u > 0x20 && u < 0x7F && u != '/' && u != '<' && u != '>' && u != ':' && u != '"' && u != '\\' && u != '|' &&
        u != '?' && u != '*')
      return false;
    return c.isSurrogate() || u == 0 || IsCharacterRefused(u, ARules);
  });
  if (clean) return AText;
  QString text;
  text.reserve(AText.size());
  for (const char32_t codePoint : AText.toUcs4()) {
    if (codePoint == 0 || IsCharacterRefused(codePoint, ARules))
      text += QLatin1Char('_');
    else
      text += QString::fromUcs4(&codePoint, 1);
  }
  return text;
}

// One piece of a filled-in template.
struct TPiece {
  TFieldKind Kind = TFieldKind::Fixed;
  QByteArray Bytes;
  bool Wildcard = false;  // the {name} slot when a name is read back
};

// The rank in which variable parts are shortened: the subject first, then the sender and
// recipient parts, then the old name; -1 for parts that are never shortened.
int ShortenRank(TFieldKind AKind) {
  switch (AKind) {
    case TFieldKind::Subject:
      return 0;
    case TFieldKind::Sender:
    case TFieldKind::Address:
    case TFieldKind::Recipient:
      return 1;
    case TFieldKind::Name:
      return 2;
    default:
      return -1;
  }
}

// The digits of a date-time: yyyy, yy, MM, dd, HH, mm, ss (in this order, index k), in one
// buffer without an allocation; none (size 0) without a date.
class TDateParts {
 public:
  TDateParts() = default;
  explicit TDateParts(const QDateTime& AAt) {
    int year = 0, month = 0, day = 0;
    AAt.date().getDate(&year, &month, &day);
    const QTime t = AAt.time();
    const int values[] = {year, year % 100, month, day, t.hour(), t.minute(), t.second()};
    for (int k = 0; k < Count; ++k)
      for (int i = Offset[k + 1] - 1, value = values[k]; i >= Offset[k]; --i, value /= 10)
        FText[i] = char('0' + value % 10);
    FValid = true;
  }
  qsizetype Size() const { return FValid ? Count : 0; }
  bool IsEmpty() const { return !FValid; }
  QByteArrayView operator[](qsizetype AIndex) const {
    return {FText + Offset[AIndex], Offset[AIndex + 1] - Offset[AIndex]};
  }

 private:
  static constexpr int Count = 7;
  static constexpr qsizetype Offset[Count + 1] = {0, 4, 6, 8, 10, 12, 14, 16};
  char FText[16] = {};
  bool FValid = false;
};

// A date field from the date's digits (of local time or of UTC); empty without a date.
QByteArray FormatDate(const TDateParts& AParts, const TNameTemplate::TSegment& ASegment) {
  if (AParts.IsEmpty()) return {};
  QByteArray out;
  for (const TNameTemplate::TDateItem& item : ASegment.Format) {
    if (item.Token == TDateToken::Separator)
      out += char(item.Separator.unicode());
    else
      out.append(AParts[int(item.Token)]);  // the tokens are in the order of TDateParts
  }
  return out;
}

// The text of a field for a mail (not for Date and Name). AFromStrg: the sender part of the
// default scheme, CreateAbsenderString(AValues.From), when it is formed already.
QString ValueText(TFieldKind AKind, const TMailValues& AValues, const QString* AFromStrg = nullptr) {
  switch (AKind) {
    case TFieldKind::Sender: {
      mime::TMailAddress from = AValues.From;
      from.Name = CleanHeaderText(from.Name);
      from.Address = CleanHeaderText(from.Address);
      // The scheme's part is this one when cleaning changed nothing and the rules replace no more.
      const bool same = AFromStrg && !AValues.Rules.Windows && from == AValues.From;
      QString part = same ? *AFromStrg : CreateAbsenderString(from, AValues.Rules);
      part.chop(1);  // the "_" the scheme puts after it
      return FieldText(part, AValues.Rules);
    }
    case TFieldKind::Address:
      return FieldText(CleanHeaderText(AValues.From.Address), AValues.Rules);
    case TFieldKind::Recipient: {
      const QString name = CleanHeaderText(AValues.To.Name);
      return FieldText(name.isEmpty() ? CleanHeaderText(AValues.To.Address) : name, AValues.Rules);
    }
    case TFieldKind::Subject:
      return FieldText(StripReplyMarkers(CleanHeaderText(AValues.Subject)), AValues.Rules);
    default:
      return {};
  }
}

// The texts of one mail's fields, formed once per mail: every reading back and filling in uses
// them.
struct TFields {
  QDateTime Local, Utc;  // invalid: no date
  QByteArray Subject, Sender, Address, Recipient;
  TDateParts DateLocal, DateUtc;   // the date's digits
  QString PreStrg, FromStrg;       // the default scheme's parts
  QByteArray PreBytes, FromBytes;  // the same in UTF-8
  QList<QByteArray> Values;        // the fields that are not empty, for reading a name back

  explicit TFields(const TMailValues& AValues) {
    if (AValues.Date.isValid()) {
      Utc = AValues.Date.toUTC();
      Local = platform::InstantToLocal(AValues.Date);
      DateLocal = TDateParts(Local);
      DateUtc = TDateParts(Utc);
      // CreatePreString's "yyyymmdd_" from the digits at hand
      PreBytes.reserve(9);
      PreBytes.append(DateLocal[0]).append(DateLocal[2]).append(DateLocal[3]).append('_');
      PreStrg = QString::fromLatin1(PreBytes);
    }
    FromStrg = CreateAbsenderString(AValues.From);
    FromBytes = FromStrg.toUtf8();
    Subject = ValueText(TFieldKind::Subject, AValues).toUtf8();
    Sender = ValueText(TFieldKind::Sender, AValues, &FromStrg).toUtf8();
    Address = ValueText(TFieldKind::Address, AValues).toUtf8();
    Recipient = ValueText(TFieldKind::Recipient, AValues).toUtf8();
    for (const QByteArray* value : {&Subject, &Sender, &Address, &Recipient})
      if (!value->isEmpty()) Values.append(*value);
  }
  const QByteArray& Text(TFieldKind AKind) const {
    static const QByteArray none;
    switch (AKind) {
      case TFieldKind::Subject:
        return Subject;
      case TFieldKind::Sender:
        return Sender;
      case TFieldKind::Address:
        return Address;
      case TFieldKind::Recipient:
        return Recipient;
      default:
        return none;
    }
  }
};

bool HasContent(const TPiece& APiece) {
  if (APiece.Wildcard) return true;
  if (APiece.Kind != TFieldKind::Fixed) return !APiece.Bytes.isEmpty();
  return std::any_of(APiece.Bytes.begin(), APiece.Bytes.end(), [](char c) { return !IsSeparator(c); });
}

void TrimLeadingSeparators(QByteArray& ABytes) {
  qsizetype k = 0;
  while (k < ABytes.size() && IsSeparator(ABytes[k])) ++k;
  ABytes.remove(0, k);
}

void TrimTrailingSeparators(QByteArray& ABytes) {
  while (!ABytes.isEmpty() && IsSeparator(ABytes.back())) ABytes.chop(1);
}

// Takes out the fields that are empty for a mail, with the separators they would leave doubled
// or hanging: at the start the separators after the field go, at the end those before it,
// between two parts one run of separators stays; "(" and ")" (or "[" and "]") around an empty
// field go with it.
std::vector<TPiece> Collapse(std::vector<TPiece> APieces) {
  for (size_t i = 0; i < APieces.size();) {
    const TPiece& piece = APieces[i];
    if (piece.Kind == TFieldKind::Fixed || piece.Wildcard || !piece.Bytes.isEmpty()) {
      ++i;
      continue;
    }
    TPiece* left = i > 0 && APieces[i - 1].Kind == TFieldKind::Fixed ? &APieces[i - 1] : nullptr;
    TPiece* right = i + 1 < APieces.size() && APieces[i + 1].Kind == TFieldKind::Fixed ? &APieces[i + 1] : nullptr;
    if (left && right && !left->Bytes.isEmpty() && !right->Bytes.isEmpty()) {
      const char open = left->Bytes.back();
      const char close = right->Bytes.front();
      if ((open == '(' && close == ')') || (open == '[' && close == ']')) {
        left->Bytes.chop(1);
        right->Bytes.remove(0, 1);
      }
    }
    bool before = false, after = false;
    for (size_t k = 0; k < i; ++k) before = before || HasContent(APieces[k]);
    for (size_t k = i + 1; k < APieces.size(); ++k) after = after || HasContent(APieces[k]);
    if (!before) {
      if (left) left->Bytes.clear();
      if (right) TrimLeadingSeparators(right->Bytes);
    } else if (!after) {
      if (left) TrimTrailingSeparators(left->Bytes);
      if (right) right->Bytes.clear();
    } else if (left && right && !left->Bytes.isEmpty() && IsSeparator(left->Bytes.back())) {
      TrimLeadingSeparators(right->Bytes);
    }
    APieces.erase(APieces.begin() + qsizetype(i));
    if (left && right) {
      APieces[i - 1].Bytes += APieces[i].Bytes;
      APieces.erase(APieces.begin() + qsizetype(i));
    }
  }
  return APieces;
}

// The pieces of a template for a mail, the {name} slot filled with AName (or a wildcard).
std::vector<TPiece> FillIn(const TNameTemplate& ATemplate, const TFields& AValues, const QByteArray& AName,
                           bool AWildcard) {
  std::vector<TPiece> pieces;
  pieces.reserve(ATemplate.Segments().size());
  for (const TNameTemplate::TSegment& segment : ATemplate.Segments()) {
    TPiece piece;
    piece.Kind = segment.Kind;
    switch (segment.Kind) {
      case TFieldKind::Fixed:
        piece.Bytes = segment.FixedBytes;
        break;
      case TFieldKind::Date:
        piece.Bytes = FormatDate(segment.Utc ? AValues.DateUtc : AValues.DateLocal, segment);
        break;
      case TFieldKind::Name:
        piece.Bytes = AName;
        piece.Wildcard = AWildcard;
        break;
      default:
        piece.Bytes = AValues.Text(segment.Kind);
        break;
    }
    pieces.push_back(std::move(piece));
  }
  return Collapse(std::move(pieces));
}

// Whether AStem from APos on is APieces from AIndex on; the wildcard's bytes go to AName. A
// shortened part matches as a beginning of its value followed by "…".
bool MatchPieces(const std::vector<TPiece>& APieces, size_t AIndex, const QByteArray& AStem, qsizetype APos,
                 QByteArray& AName) {
  if (AIndex == APieces.size()) return APos == AStem.size();
  const TPiece& piece = APieces[AIndex];
  const QByteArrayView rest = QByteArrayView(AStem).sliced(APos);
  if (piece.Wildcard) {
    for (qsizetype end = AStem.size(); end >= APos; --end) {
      if (MatchPieces(APieces, AIndex + 1, AStem, end, AName)) {
        AName = AStem.mid(APos, end - APos);
        return true;
      }
    }
    return false;
  }
  if (rest.startsWith(piece.Bytes) && MatchPieces(APieces, AIndex + 1, AStem, APos + piece.Bytes.size(), AName))
    return true;
  if (ShortenRank(piece.Kind) < 0) return false;
  // A shortened part: the beginning of the value, then "…".
  for (qsizetype at = rest.indexOf(Ellipsis); at >= 0; at = rest.indexOf(Ellipsis, at + 1)) {
    if (at >= piece.Bytes.size() || !QByteArrayView(piece.Bytes).startsWith(rest.first(at))) break;
    if (MatchPieces(APieces, AIndex + 1, AStem, APos + at + Ellipsis.size(), AName)) return true;
  }
  return false;
}

// The {name} of AStem when AStem is what ATemplate makes for this mail.
std::optional<QByteArray> ReadBack(const QByteArray& AStem, const TFields& AValues, const TNameTemplate& ATemplate) {
  if (!ATemplate.Reads(TFieldKind::Name)) return std::nullopt;
  QByteArray name;
  if (MatchPieces(FillIn(ATemplate, AValues, {}, true), 0, AStem, 0, name)) return name;
  QByteArray none;
  if (MatchPieces(FillIn(ATemplate, AValues, {}, false), 0, AStem, 0, none)) return QByteArray();
  return std::nullopt;
}

// Whether AText from APos to AEnd is the mail's date in some format: groups of the date's digits
// (with separators between them) holding at least a year, the month and the day. AMask collects
// the parts found (bit k: TDateParts index k).
bool IsDateRun(const QByteArray& AText, qsizetype APos, qsizetype AEnd, const TDateParts& AParts, int AMask) {
  if (APos == AEnd) return (AMask & 0b1100) == 0b1100 && (AMask & 0b11) != 0;
  if (IsSeparator(AText[APos])) {
    if (APos == 0 || IsSeparator(AText[APos - 1])) return false;  // one separator between groups
    return APos + 1 < AEnd && IsDateRun(AText, APos + 1, AEnd, AParts, AMask);
  }
  const QByteArrayView rest = QByteArrayView(AText).sliced(APos, AEnd - APos);
  for (int k = 0; k < int(AParts.Size()); ++k) {
    if ((AMask & (1 << k)) != 0 || !rest.startsWith(AParts[k])) continue;
    if (IsDateRun(AText, APos + AParts[k].size(), AEnd, AParts, AMask | (1 << k))) return true;
  }
  return false;
}

// The ends of the parts of a mail that a template may have put into a name (AParts' values and
// dates) that start at APos and end at a separator or the end of AText.
QList<qsizetype> PartEnds(const QByteArray& AText, qsizetype APos, const TFields& AParts) {
  QList<qsizetype> ends;
  const auto boundary = [&](qsizetype AEnd) { return AEnd == AText.size() || IsSeparator(AText[AEnd]); };
  const QByteArrayView rest = QByteArrayView(AText).sliced(APos);
  const qsizetype at = rest.indexOf(Ellipsis);
  for (const QByteArray& value : AParts.Values) {
    if (rest.startsWith(value) && boundary(APos + value.size())) ends.append(APos + value.size());
    // shortened: a beginning of the value, then "…"
    if (at > 0 && at < value.size() && QByteArrayView(value).startsWith(rest.first(at)) &&
        boundary(APos + at + Ellipsis.size()))
      ends.append(APos + at + Ellipsis.size());
  }
  if (APos < AText.size() && AText[APos] >= '0' && AText[APos] <= '9') {
    qsizetype runEnd = APos;
    while (runEnd < AText.size() && ((AText[runEnd] >= '0' && AText[runEnd] <= '9') || IsSeparator(AText[runEnd])))
      ++runEnd;
    for (qsizetype end = runEnd; end > APos; --end) {
      if (!boundary(end) || IsSeparator(AText[end - 1])) continue;
      if ((!AParts.DateLocal.IsEmpty() && IsDateRun(AText, APos, end, AParts.DateLocal, 0)) ||
          (!AParts.DateUtc.IsEmpty() && IsDateRun(AText, APos, end, AParts.DateUtc, 0)))
        ends.append(end);
    }
  }
  return ends;
}

// The {name} of a stem read by the mail's own values: known parts and separators are taken off
// both ends; what is between them is the name.
QByteArray StripKnownParts(const QByteArray& AStem, const TFields& AValues) {
  const TFields& parts = AValues;
  const qsizetype size = AStem.size();
  // Forward: the positions reached from the start by parts and separators.
  std::vector<bool> reached(size_t(size) + 1, false);
  reached[0] = true;
  qsizetype start = 0;
  for (qsizetype pos = 0; pos <= size; ++pos) {
    if (!reached[size_t(pos)]) continue;
    start = pos;
    if (pos == size) break;
    if (IsSeparator(AStem[pos])) {
      if (pos > 0) reached[size_t(pos) + 1] = true;  // separators after a part, not before the name
      continue;
    }
    if (pos > 0 && !IsSeparator(AStem[pos - 1])) continue;
    for (qsizetype end : PartEnds(AStem, pos, parts)) reached[size_t(end)] = true;
  }
  // Backward: the first position from which the rest is all parts and separators.
  std::vector<bool> finishes(size_t(size) + 1, false);
  finishes[size_t(size)] = true;
  for (qsizetype pos = size - 1; pos >= start; --pos) {
    if (IsSeparator(AStem[pos])) {
      finishes[size_t(pos)] = pos + 1 < size && finishes[size_t(pos) + 1];  // only before a part
      continue;
    }
    if (pos > start && !IsSeparator(AStem[pos - 1])) continue;
    for (qsizetype end : PartEnds(AStem, pos, parts))
      if (finishes[size_t(end)]) finishes[size_t(pos)] = true;
  }
  qsizetype end = size;
  for (qsizetype pos = start; pos <= size; ++pos) {
    if (finishes[size_t(pos)]) {
      end = pos;
      break;
    }
  }
  return AStem.mid(start, end - start);
}

// The places where bytes may be cut: before every character that is not a combining mark, never
// inside a UTF-8 sequence.
std::vector<qsizetype> CutPoints(const QByteArray& ABytes) {
  std::vector<qsizetype> points;
  for (qsizetype i = 0; i < ABytes.size();) {
    char32_t code = 0;
    const int length = SequenceAt(ABytes, i, code);
    const bool mark =
        code > 0x7F && length > 1 &&
        (QChar::category(code) == QChar::Mark_NonSpacing || QChar::category(code) == QChar::Mark_SpacingCombining ||
         QChar::category(code) == QChar::Mark_Enclosing);
    if (!mark) points.push_back(i);
    i += length;
  }
  return points;
}

// AValue cut to fit: the longest beginning such that AFits(beginning + "…") holds, taken back to
// the last separator in it (a word boundary) when there is one, then "…". Nothing when not even
// "…" fits.
template <typename TFits>
std::optional<QByteArray> Shorten(QByteArray AValue, const TFits& AFits) {
  if (AValue.endsWith(Ellipsis)) AValue.chop(Ellipsis.size());
  const std::vector<qsizetype> points = CutPoints(AValue);
  qsizetype best = -1;
  // The cut points are in order and a longer beginning never fits where a shorter did not.
  auto low = points.begin(), high = points.end();
  while (low != high) {
    const auto middle = low + (high - low) / 2;
    if (AFits(AValue.left(*middle) + Ellipsis)) {
      best = *middle;
      low = middle + 1;
    } else {
      high = middle;
    }
  }
  if (best < 0) return std::nullopt;
  QByteArray kept = AValue.left(best);
  qsizetype word = kept.size();
  while (word > 0 && !IsSeparator(kept[word - 1])) --word;
  if (word > 0 && best < AValue.size() && !IsSeparator(AValue[best])) kept.truncate(word);
  TrimTrailingSeparators(kept);
  return kept + Ellipsis;
}

QByteArray Join(const std::vector<TPiece>& APieces, const QByteArray& AExtension) {
  QByteArray out;
  for (const TPiece& piece : APieces) out += piece.Bytes;
  return out + AExtension;
}

// Splits a name into stem and extension (from the last "." that is not the first byte).
std::pair<QByteArray, QByteArray> SplitExtension(const QByteArray& AName) {
  const qsizetype dot = AName.lastIndexOf('.');
  if (dot <= 0) return {AName, QByteArray()};
  return {AName.left(dot), AName.mid(dot)};
}

}  // namespace

qsizetype FolderPathBytes(const QByteArray& AFolder) {
  const std::unique_ptr<char, decltype(&std::free)> resolved(::realpath(AFolder.constData(), nullptr), &std::free);
  return resolved ? qsizetype(std::strlen(resolved.get())) : AFolder.size();
}

qsizetype NameLength(const QByteArray& AName, TLengthUnit AUnit) {
  if (AUnit == TLengthUnit::Bytes) return AName.size();
  qsizetype units = 0;
  for (qsizetype i = 0; i < AName.size();) {
    char32_t code = 0;
    i += SequenceAt(AName, i, code);
    units += code >= 0x10000 ? 2 : 1;
  }
  return units;
}

bool FitsBudget(const QByteArray& AName, const TNameBudget& ABudget) {
  if (NameLength(AName, ABudget.Unit) > ABudget.MaxName) return false;
  // the folder, "/", the name and the closing NUL
  return ABudget.FolderBytes <= 0 || ABudget.FolderBytes + 1 + AName.size() + 1 <= ABudget.MaxPath;
}

QString CleanHeaderText(const QString& AText) {
  // Most texts need nothing: printable, single blanks inside, none at the ends.
  bool clean = AText.isEmpty() || (AText.front() != QLatin1Char(' ') && AText.back() != QLatin1Char(' '));
  for (qsizetype i = 0; clean && i < AText.size(); ++i) {
    const char16_t c = AText[i].unicode();
    clean = !IsStripped(c) && c != 0xA0 && !(c == ' ' && i + 1 < AText.size() && AText[i + 1] == QLatin1Char(' '));
  }
  if (clean) return AText;
  QString out;
  out.reserve(AText.size());
  bool blank = false;
  for (qsizetype i = 0; i < AText.size(); ++i) {
    const char32_t code = AText[i].unicode();
    if (AText[i].isHighSurrogate() && i + 1 < AText.size() && AText[i + 1].isLowSurrogate()) {
      if (blank && !out.isEmpty()) out += QLatin1Char(' ');
      blank = false;
      out += AText[i];
      out += AText[++i];
      continue;
    }
    if (code == '\t' || code == '\r' || code == '\n' || code == ' ' || code == 0xA0) {
      blank = true;
      continue;
    }
    if (IsStripped(code)) continue;
    if (blank && !out.isEmpty()) out += QLatin1Char(' ');
    blank = false;
    out += AText[i];
  }
  return out;
}

namespace {

// The length of a counter "[n]" or "(n)" at the start of AText (AOpen, AClose: its brackets);
// 0 when there is none.
qsizetype CounterLength(QStringView AText, QChar AOpen, QChar AClose) {
  if (AText.isEmpty() || AText.front() != AOpen) return 0;
  qsizetype i = 1;
  while (i < AText.size() && AText[i] >= QLatin1Char('0') && AText[i] <= QLatin1Char('9')) ++i;
  return i > 1 && i < AText.size() && AText[i] == AClose ? i + 1 : 0;
}

// Blanks as a regular expression's "\s" knows them: ASCII white space.
qsizetype SkipBlanks(QStringView AText, qsizetype APos) {
  while (APos < AText.size() && AText[APos].unicode() < 0x80 && std::isspace(AText[APos].unicode()) != 0) ++APos;
  return APos;
}

// The length of one leading marker with the blanks after it: "Re:", "AW [2]:", "Fwd(3) :", "[4]";
// 0 when AText does not begin with one.
qsizetype MarkerLength(QStringView AText) {
  if (const qsizetype counter = CounterLength(AText, QLatin1Char('['), QLatin1Char(']')))
    return SkipBlanks(AText, counter);
  static const char* const words[] = {"re", "aw", "fwd", "fw", "wg"};
  for (const char* word : words) {
    const QLatin1String letters(word);
    if (!AText.startsWith(letters, Qt::CaseInsensitive)) continue;
    qsizetype i = SkipBlanks(AText, letters.size());
    const QStringView rest = AText.sliced(i);
    i += std::max(CounterLength(rest, QLatin1Char('['), QLatin1Char(']')),
                  CounterLength(rest, QLatin1Char('('), QLatin1Char(')')));
    i = SkipBlanks(AText, i);
    if (i < AText.size() && AText[i] == QLatin1Char(':')) return SkipBlanks(AText, i + 1);
  }
  return 0;
}

}  // namespace

QString StripReplyMarkers(const QString& ASubject) {
  QStringView subject = QStringView(ASubject).trimmed();
  while (const qsizetype length = MarkerLength(subject)) subject = subject.sliced(length);
  return subject.trimmed().toString();
}

TMailValues MailValuesOf(const mime::TIdMessage& AHeader, const TNameTemplate* ATemplate) {
  TMailValues values;
  values.Date = AHeader.Date();
  values.From = AHeader.From();
  if (!ATemplate || ATemplate->Reads(TFieldKind::Subject)) {
    values.Subject = AHeader.Subject();
    // A subject that is there but gives no text a name can show (only control characters), or
    // whose words could not be decoded (U+FFFD).
    values.SubjectUnreadable =
        AHeader.HasSubject() && !values.Subject.trimmed().isEmpty() &&
        (values.Subject.contains(QChar::ReplacementCharacter) || CleanHeaderText(values.Subject).isEmpty());
    if (values.SubjectUnreadable) values.Subject.clear();
  }
  if (!ATemplate || ATemplate->Reads(TFieldKind::Recipient)) {
    values.To = AHeader.To();
    values.RecipientUnreadable = AHeader.HasTo() && values.To.Name.isEmpty() && values.To.Address.isEmpty();
  }
  return values;
}

bool TNameTemplate::Reads(TFieldKind AKind) const {
  return std::any_of(FSegments.begin(), FSegments.end(), [&](const TSegment& s) { return s.Kind == AKind; });
}

std::optional<TNameTemplate> TNameTemplate::Parse(const QString& AText, QString* AError) {
  const auto fail = [&](const QString& AReason) -> std::optional<TNameTemplate> {
    if (AError) *AError = AReason;
    return std::nullopt;
  };
  TNameTemplate result;
  result.FText = AText;
  if (AText.trimmed().isEmpty()) return fail(Tr("NameTemplate", "Das Namensschema ist leer."));
  QString fixed;
  const auto flushFixed = [&] {
    if (fixed.isEmpty()) return;
    TSegment segment;
    segment.Fixed = fixed;
    segment.FixedBytes = fixed.toUtf8();
    result.FSegments.push_back(segment);
    fixed.clear();
  };
  int names = 0;
  for (qsizetype i = 0; i < AText.size(); ++i) {
    const QChar c = AText[i];
    if (c == QLatin1Char('}'))
      return fail(Tr("NameTemplate", "Schließende Klammer \"}\" ohne öffnende an Stelle %1.").arg(i + 1));
    if (c == QLatin1Char('/'))
      return fail(Tr("NameTemplate", "Ein Schrägstrich \"/\" ist im Namensschema nicht erlaubt."));
    if (IsStripped(c.unicode())) return fail(Tr("NameTemplate", "Das Namensschema enthält Steuerzeichen."));
    if (c != QLatin1Char('{')) {
      fixed += c;
      continue;
    }
    const qsizetype close = AText.indexOf(QLatin1Char('}'), i + 1);
    const qsizetype nextOpen = AText.indexOf(QLatin1Char('{'), i + 1);
    if (close < 0 || (nextOpen >= 0 && nextOpen < close))
      return fail(Tr("NameTemplate", "Öffnende Klammer \"{\" ohne schließende an Stelle %1.").arg(i + 1));
    const QString inner = AText.mid(i + 1, close - i - 1);
    flushFixed();
    TSegment segment;
    const qsizetype colon = inner.indexOf(QLatin1Char(':'));
    const QString word = colon < 0 ? inner : inner.left(colon);
    if (word == QLatin1String("datum") || word == QLatin1String("datum-utc")) {
      segment.Kind = TFieldKind::Date;
      segment.Utc = word == QLatin1String("datum-utc");
      const QString format = colon < 0 ? QStringLiteral("yyyyMMdd") : inner.mid(colon + 1);
      if (format.isEmpty()) return fail(Tr("NameTemplate", "Das Datumsformat in {%1} ist leer.").arg(inner));
      for (qsizetype k = 0; k < format.size();) {
        const QStringView rest = QStringView(format).sliced(k);
        static const std::pair<const char*, TDateToken> tokens[] = {
            {"yyyy", TDateToken::Year4}, {"yy", TDateToken::Year2},  {"MM", TDateToken::Month}, {"dd", TDateToken::Day},
            {"HH", TDateToken::Hour},    {"mm", TDateToken::Minute}, {"ss", TDateToken::Second}};
        bool found = false;
        for (const auto& [letters, token] : tokens) {
          if (rest.startsWith(QLatin1String(letters))) {
            segment.Format.push_back({token, QChar()});
            k += qsizetype(qstrlen(letters));
            found = true;
            break;
          }
        }
        if (found) continue;
        const QChar f = format[k];
        if (f == QLatin1Char('-') || f == QLatin1Char('_') || f == QLatin1Char('.') || f == QLatin1Char(' ')) {
          segment.Format.push_back({TDateToken::Separator, f});
          ++k;
          continue;
        }
        return fail(Tr("NameTemplate",
                       "Unbekanntes Zeichen \"%1\" im Datumsformat von {%2}; erlaubt sind yyyy, yy, "
                       "MM, dd, HH, mm, ss und - _ . sowie Leerzeichen.")
                        .arg(f)
                        .arg(inner));
      }
    } else if (colon >= 0) {
      return fail(Tr("NameTemplate", "Der Platzhalter {%1} kennt kein Format.").arg(word));
    } else if (word == QLatin1String("absender")) {
      segment.Kind = TFieldKind::Sender;
    } else if (word == QLatin1String("adresse")) {
      segment.Kind = TFieldKind::Address;
    } else if (word == QLatin1String("empfaenger")) {
      segment.Kind = TFieldKind::Recipient;
    } else if (word == QLatin1String("betreff")) {
      segment.Kind = TFieldKind::Subject;
    } else if (word == QLatin1String("name")) {
      segment.Kind = TFieldKind::Name;
      if (++names > 1) return fail(Tr("NameTemplate", "Der Platzhalter {name} darf nur einmal vorkommen."));
    } else {
      return fail(Tr("NameTemplate", "Unbekannter Platzhalter {%1}.").arg(inner));
    }
    result.FSegments.push_back(segment);
    i = close;
  }
  flushFixed();
  return result;
}

namespace {

QByteArray RecoverName(const QByteArray& AStem, const TFields& AValues, const TNameTemplate& ATemplate,
                       const QList<TNameTemplatePtr>& APrevious) {
  std::optional<QByteArray> name = ReadBack(AStem, AValues, ATemplate);
  for (qsizetype k = 0; !name && k < APrevious.size(); ++k)
    if (APrevious[k]) name = ReadBack(AStem, AValues, *APrevious[k]);
  // Then the mail's own values at the ends of the name, and the default scheme's parts wherever
  // they stand (as the scheme itself removes them), until nothing more comes off: a template
  // whose empty fields leave only {name} reads every name as its own {name}, and what is left
  // must be the same whether the name was made by a template or not.
  QByteArray rest = name ? *name : AStem;
  for (int round = 0; round < 8; ++round) {
    // The default scheme's parts taken out as CreateNewFileName does.
    QByteArray next = StripKnownParts(rest, AValues);
    if (!AValues.PreBytes.isEmpty()) next.replace(AValues.PreBytes, QByteArray());
    if (!AValues.FromBytes.isEmpty()) next.replace(AValues.FromBytes, QByteArray());
    if (next == rest) break;
    rest = next;
  }
  return rest;
}

}  // namespace

QByteArray RecoverOldName(const QByteArray& AStem, const TMailValues& AValues, const TNameTemplate& ATemplate,
                          const QList<TNameTemplatePtr>& APrevious) {
  return RecoverName(AStem, TFields(AValues), ATemplate, APrevious);
}

TNewFileName FormTemplateName(const QByteArray& AOldFileName, const TMailValues& AValues,
                              const TNameTemplate& ATemplate, const QList<TNameTemplatePtr>& APrevious,
                              const TNameBudget& ABudget, const TNameRules& ARules) {
  TNewFileName result;
  const TFields fields(AValues);
  result.PreStrg = fields.PreStrg;
  result.FromStrg = fields.FromStrg;
  // Plain names rather than a structured binding: the lambda below uses the extension, and
  // clang 14 does not let a lambda capture a binding.
  const std::pair<QByteArray, QByteArray> split = SplitExtension(AOldFileName);
  const QByteArray& stem = split.first;
  const QByteArray& extension = split.second;
  const QByteArray name =
      ATemplate.Reads(TFieldKind::Name) ? RecoverName(stem, fields, ATemplate, APrevious) : QByteArray();
  std::vector<TPiece> pieces = FillIn(ATemplate, fields, name, false);

  QByteArray newName = Join(pieces, extension);
  if (!FitsBudget(newName, ABudget)) {
    for (int rank = 0; rank <= 2 && !FitsBudget(newName, ABudget); ++rank) {
      for (size_t i = 0; i < pieces.size() && !FitsBudget(newName, ABudget); ++i) {
        if (ShortenRank(pieces[i].Kind) != rank || pieces[i].Bytes.isEmpty()) continue;
        std::vector<TPiece> trial = pieces;
        const auto fits = [&](const QByteArray& ACut) {
          trial[i].Bytes = ACut;
          return FitsBudget(Join(trial, extension), ABudget);
        };
        const std::optional<QByteArray> cut = Shorten(pieces[i].Bytes, fits);
        pieces[i].Bytes = cut ? *cut : Ellipsis;
        newName = Join(pieces, extension);
      }
    }
  }
  result.Name = newName;
  if (result.Name != AOldFileName) {
    result.Refusal = CheckNewFileName(result.Name, ARules);
    // The length is the budget's to judge: in UTF-16 units a name may have more than 255 bytes.
    if (result.Refusal == TNameRefusal::TooLong || result.Refusal == TNameRefusal::None)
      result.Refusal = FitsBudget(result.Name, ABudget) ? TNameRefusal::None : TNameRefusal::TooLong;
  }

  QStringList notes, keys;
  if (AValues.SubjectUnreadable && ATemplate.Reads(TFieldKind::Subject)) {
    notes.append(Tr("NameTemplate", "Der Betreff konnte nicht gelesen werden und fehlt im Namen."));
    keys.append(QStringLiteral("subject-unreadable"));
  }
  if (AValues.RecipientUnreadable && ATemplate.Reads(TFieldKind::Recipient)) {
    notes.append(Tr("NameTemplate", "Der Empfänger konnte nicht gelesen werden und fehlt im Namen."));
    keys.append(QStringLiteral("recipient-unreadable"));
  }
  result.Note = notes.join(QLatin1Char(' '));
  result.NoteKey = keys.join(QLatin1Char(','));
  return result;
}

namespace {

TNameBudget BudgetOf(const TNameOptions& AOptions, qsizetype AFolderBytes, const TNameRules& ARules) {
  TNameBudget budget = AOptions.Budget;
  budget.FolderBytes = AFolderBytes;
  if (ARules.LimitUtf16) {
    budget.Unit = TLengthUnit::Utf16;
    budget.MaxName = MaxFileNameUtf16Units;
  }
  return budget;
}

}  // namespace

TNewFileName FormMailFileName(const QByteArray& AOldFileName, const mime::TIdMessage& AHeader, bool AUsePreStrg,
                              bool AUseFromStrg, const TNameOptions& AOptions, qsizetype AFolderBytes,
                              const TNameRules& ARules, const std::optional<QByteArray>& ANameBefore) {
  if (ANameBefore && *ANameBefore != AOldFileName) {
    TNewFileName result =
        FormMailFileName(*ANameBefore, AHeader, AUsePreStrg, AUseFromStrg, AOptions, AFolderBytes, ARules);
    // Judged against the name the file has: the name before may come back as it was.
    if (result.Name == AOldFileName) {
      result.Refusal = TNameRefusal::None;
    } else if (result.Name == *ANameBefore) {
      result.Refusal = CheckNewFileName(result.Name, ARules);
      if (AOptions.Template && (result.Refusal == TNameRefusal::TooLong || result.Refusal == TNameRefusal::None))
        result.Refusal = FitsBudget(result.Name, BudgetOf(AOptions, AFolderBytes, ARules)) ? TNameRefusal::None
                                                                                           : TNameRefusal::TooLong;
    }
    return result;
  }
  if (AOptions.Template) {
    const TNameBudget budget = BudgetOf(AOptions, AFolderBytes, ARules);
    TMailValues values = MailValuesOf(AHeader);
    values.Rules = ARules;
    return FormTemplateName(AOldFileName, values, *AOptions.Template, AOptions.Previous, budget, ARules);
  }
  if (!AOptions.Previous.isEmpty()) {
    // A name that a template used before made: its {name} stands for the old name.
    TMailValues mail = MailValuesOf(AHeader);
    mail.Rules = ARules;
    const TFields values(mail);
    const auto [stem, extension] = SplitExtension(AOldFileName);
    for (const TNameTemplatePtr& previous : AOptions.Previous) {
      if (!previous) continue;
      if (const auto name = ReadBack(stem, values, *previous); name && *name + extension != AOldFileName) {
        TNewFileName result =
            FormNewFileName(*name + extension, AHeader.Date(), AHeader.From(), AUsePreStrg, AUseFromStrg, ARules);
        result.Refusal = result.Name != AOldFileName ? CheckNewFileName(result.Name, ARules) : TNameRefusal::None;
        return result;
      }
    }
  }
  return FormNewFileName(AOldFileName, AHeader.Date(), AHeader.From(), AUsePreStrg, AUseFromStrg, ARules);
}

}  // namespace kavio::rename
