// SPDX-License-Identifier: GPL-3.0-or-later
#include "mime/MimeHeader.h"

#include "mime/CodePage.h"
#include "mime/GLibLog.h"
#include "mime/Rfc2047.h"

#include <gmime/gmime.h>
#include <QLocale>
#include <QRegularExpression>
#include <QVarLengthArray>
#include <algorithm>
#include <cstdio>
#include <memory>
#include <optional>

namespace kavio::mime {

namespace {

// Parser options of our own: lenient like a mail client, and 8-bit text that our normalisation
// has already made UTF-8.
GMimeParserOptions* ParserOptions() {
  static GMimeParserOptions* options = [] {
    InstallGLibLogHandlers();
    g_mime_init();
    GMimeParserOptions* o = g_mime_parser_options_new();
    static const char* charsets[] = {"UTF-8", "windows-1252", nullptr};
    g_mime_parser_options_set_fallback_charsets(o, charsets);
    g_mime_parser_options_set_address_compliance_mode(o, GMIME_RFC_COMPLIANCE_LOOSE);
    g_mime_parser_options_set_rfc2047_compliance_mode(o, GMIME_RFC_COMPLIANCE_LOOSE);
    g_mime_parser_options_set_allow_addresses_without_domain(o, TRUE);
    return o;
  }();
  return options;
}

bool IsFieldNameChar(char c) { return c >= 33 && c <= 126 && c != ':'; }

// The first mailbox in a list, also inside groups.
InternetAddressMailbox* FirstMailbox(InternetAddressList* AList) {
  if (!AList) return nullptr;
  const int count = internet_address_list_length(AList);
  for (int i = 0; i < count; ++i) {
    InternetAddress* address = internet_address_list_get_address(AList, i);
    if (INTERNET_ADDRESS_IS_MAILBOX(address)) return INTERNET_ADDRESS_MAILBOX(address);
    if (INTERNET_ADDRESS_IS_GROUP(address)) {
      if (auto* member = FirstMailbox(internet_address_group_get_members(INTERNET_ADDRESS_GROUP(address))))
        return member;
    }
  }
  return nullptr;
}

// An address that is one quoted string as a whole ("/O=Org/CN=X" written as a quoted local part
// without domain) without its quotes.
QString UnquotedAddress(const QString& AAddress) {
  if (AAddress.size() < 2 || !AAddress.startsWith(QLatin1Char('"')) || !AAddress.endsWith(QLatin1Char('"')))
    return AAddress;
  QString out;
  for (qsizetype i = 1; i + 1 < AAddress.size(); ++i) {
    if (AAddress[i] == QLatin1Char('\\') && i + 2 < AAddress.size())
      ++i;
    else if (AAddress[i] == QLatin1Char('"'))
      return AAddress;  // not one quoted string
    out += AAddress[i];
  }
  return out;
}

const QRegularExpression& NullAddress() {
  static const QRegularExpression pattern(QStringLiteral("^(.*)<\\s*>\\s*$"));
  return pattern;
}

// A quoted string (RFC 5322 section 3.2.4); text outside US-ASCII as UTF-8 (RFC 6532).
QByteArray Quoted(const QString& AText) {
  QString out = QStringLiteral("\"");
  for (QChar c : AText) {
    if (c == QLatin1Char('"') || c == QLatin1Char('\\')) out += QLatin1Char('\\');
    out += c;
  }
  return (out + QLatin1Char('"')).toUtf8();
}

}  // namespace

void TIdMessage::Clear() {
  FDate = QDateTime();
  FFrom = TMailAddress();
  FRawSubject.clear();
  FSubject.reset();
  FHaveSubject = false;
  FRawTo.clear();
  FTo.reset();
}

const TMailAddress& TIdMessage::To() const {
  if (!FTo) FTo = FRawTo.isEmpty() ? TMailAddress() : ParseFirstMailbox(FRawTo);
  return *FTo;
}

const QString& TIdMessage::Subject() const {
  if (!FSubject) FSubject = DecodeUnstructured(FRawSubject);
  return *FSubject;
}

void TIdMessage::LoadHeaders(const QByteArray& AMessage) {
  Clear();
  QByteArray from, subject, date, to;
  bool haveFrom = false, haveSubject = false, haveDate = false, haveTo = false;
  QByteArray* current = nullptr;  // the field whose continuation lines follow, if it is one of ours

  qsizetype pos = 0;
  const qsizetype size = AMessage.size();
  while (pos < size) {
    qsizetype eol = AMessage.indexOf('\n', pos);
    if (eol < 0) eol = size;
    qsizetype lineEnd = eol;
    if (lineEnd > pos && AMessage[lineEnd - 1] == '\r') --lineEnd;
    const qsizetype lineLength = lineEnd - pos;
    const char* line = AMessage.constData() + pos;
    pos = eol + 1;

    if (lineLength == 0) break;  // the empty line that ends the header block
    if (line[0] == ' ' || line[0] == '\t') {
      if (current) current->append(line, lineLength);
      continue;
    }
    current = nullptr;
    qsizetype colon = 0;
    while (colon < lineLength && IsFieldNameChar(line[colon])) ++colon;
    if (colon == 0 || colon >= lineLength || line[colon] != ':') continue;  // not a header field
    const QByteArray name = QByteArray::fromRawData(line, colon);
    const QByteArray value(line + colon + 1, lineLength - colon - 1);
    if (!haveFrom && name.compare("From", Qt::CaseInsensitive) == 0) {
      haveFrom = true;
      from = value;
      current = &from;
    } else if (!haveSubject && name.compare("Subject", Qt::CaseInsensitive) == 0) {
      haveSubject = true;
      subject = value;
      current = &subject;
    } else if (!haveDate && name.compare("Date", Qt::CaseInsensitive) == 0) {
      haveDate = true;
      date = value;
      current = &date;
    } else if (!haveTo && name.compare("To", Qt::CaseInsensitive) == 0) {
      haveTo = true;
      to = value;
      current = &to;
    }
  }

  if (haveDate) FDate = ParseMailDate(date);
  if (haveFrom) FFrom = ParseFirstMailbox(from);
  if (haveSubject) FRawSubject = subject.trimmed();
  FHaveSubject = haveSubject;
  if (haveTo) FRawTo = to.trimmed();
}

namespace {

bool IsDigits(QByteArrayView AText) {
  if (AText.isEmpty()) return false;
  for (char c : AText)
    if (c < '0' || c > '9') return false;
  return true;
}

bool IsLetters(QByteArrayView AText) {
  if (AText.isEmpty()) return false;
  for (char c : AText)
    if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'))) return false;
  return true;
}

int Number(QByteArrayView ADigits) {
  int value = 0;
  for (char c : ADigits) value = value * 10 + (c - '0');
  return value;
}

// A month by its English name, abbreviated to three letters or written out; 0 when it is none.
int MonthOfName(QByteArrayView AName) {
  static const char* names[] = {"january", "february", "march",     "april",   "may",      "june",
                                "july",    "august",   "september", "october", "november", "december"};
  if (AName.size() < 3) return 0;
  for (int i = 0; i < 12; ++i) {
    const QByteArrayView name(names[i]);
    if (AName.compare(name.first(3), Qt::CaseInsensitive) == 0 || AName.compare(name, Qt::CaseInsensitive) == 0)
      return i + 1;
  }
  return 0;
}

// The zone of RFC 5322 sections 3.3 and 4.3 in minutes east of UTC: "+hhmm", "+hh:mm" as some
// clients write it, and the zone names that mail really carries: RFC 822's, and the European
// ones (CET/MEZ, CEST/MESZ, EET, EEST, WET, WEST). Other names are ambiguous (IST, BST) or
// military letters, whose signs RFC 822 got wrong (RFC 1123 section 5.2.14): no zone. An offset
// beyond 14 hours or with 60 minutes or more is no zone either.
std::optional<int> ZoneOffset(QByteArrayView AZone) {
  if (AZone.size() >= 5 && (AZone[0] == '+' || AZone[0] == '-')) {
    QByteArrayView hours, minutes;
    if (AZone.size() == 5 && IsDigits(AZone.sliced(1))) {
      hours = AZone.sliced(1, 2);
      minutes = AZone.sliced(3, 2);
    } else if (AZone.size() == 6 && AZone[3] == ':' && IsDigits(AZone.sliced(1, 2)) && IsDigits(AZone.sliced(4))) {
      hours = AZone.sliced(1, 2);
      minutes = AZone.sliced(4, 2);
    } else {
      return std::nullopt;
    }
    const int total = Number(hours) * 60 + Number(minutes);
    if (Number(minutes) >= 60 || total > 14 * 60) return std::nullopt;
    return AZone[0] == '-' ? -total : total;
  }
  static const struct {
    const char* Name;
    int Hours;
  } names[] = {{"UT", 0},   {"UTC", 0},  {"GMT", 0},  {"Z", 0},    {"EST", -5}, {"EDT", -4}, {"CST", -6},
               {"CDT", -5}, {"MST", -7}, {"MDT", -6}, {"PST", -8}, {"PDT", -7}, {"CET", 1},  {"MEZ", 1},
               {"CEST", 2}, {"MESZ", 2}, {"EET", 2},  {"EEST", 3}, {"WET", 0},  {"WEST", 1}};
  for (const auto& name : names)
    if (AZone.compare(QByteArrayView(name.Name), Qt::CaseInsensitive) == 0) return name.Hours * 60;
  return std::nullopt;
}

// The time of day "hh:mm[:ss[.fraction]]" (one-digit fields of obsolete writers included); the
// fraction is dropped, a leap second 60 reads as 59.
std::optional<QTime> TimeOfDay(QByteArrayView AText) {
  QByteArrayView clock = AText;
  if (const qsizetype dot = AText.indexOf('.'); dot >= 0) {
    if (!IsDigits(AText.sliced(dot + 1))) return std::nullopt;
    clock = AText.first(dot);
  }
  QByteArrayView parts[3];
  int count = 0;
  qsizetype start = 0;
  for (qsizetype i = 0; i <= clock.size(); ++i) {
    if (i < clock.size() && clock[i] != ':') continue;
    if (count == 3) return std::nullopt;
    parts[count++] = clock.sliced(start, i - start);
    start = i + 1;
  }
  if (count < 2 || (count == 2 && clock.size() != AText.size())) return std::nullopt;  // a fraction needs seconds
  for (int i = 0; i < count; ++i)
    if (!IsDigits(parts[i]) || parts[i].size() > 2) return std::nullopt;
  int second = count == 3 ? Number(parts[2]) : 0;
  if (second == 60) second = 59;
  const QTime time(Number(parts[0]), Number(parts[1]), second);
  if (!time.isValid()) return std::nullopt;
  return time;
}

// The date-time of RFC 5322 section 3.3 with the obsolete forms of section 4.3:
// [day-name ","] day month year hour ":" minute [":" second] zone, comments left out; also
// "3-Feb-2015" for the date. Day, time and zone must all be there and readable: nothing is
// guessed. After a numeric zone a zone name may follow ("+0100 CET"); it changes nothing.
QDateTime ParseRfc5322Date(const QByteArray& AValue) {
  // Tokens split at white space, commas and comments "( ... )" (nested ones too).
  constexpr qsizetype MaxTokens = 7;
  QVarLengthArray<QByteArrayView, MaxTokens + 3> tokens;
  int depth = 0;
  qsizetype start = -1;
  for (qsizetype i = 0; i <= AValue.size(); ++i) {
    const char c = i < AValue.size() ? AValue[i] : ' ';
    const bool separator =
        depth > 0 || c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == ',' || c == '(' || c == ')';
    if (separator && start >= 0) {
      if (tokens.size() == MaxTokens) return {};
      tokens.append(QByteArrayView(AValue).sliced(start, i - start));
      start = -1;
    }
    if (depth > 0 && c == '\\')
      ++i;
    else if (c == '(')
      ++depth;
    else if (c == ')' && depth > 0)
      --depth;
    else if (!separator && start < 0)
      start = i;
  }
  if (depth > 0) return {};
  if (!tokens.isEmpty() && IsLetters(tokens.front())) tokens.remove(0);  // day name
  // "3-Feb-2015" as some clients write it.
  if (!tokens.isEmpty() && tokens.front().count('-') == 2) {
    const QByteArrayView dashed = tokens.front();
    tokens.remove(0);
    const qsizetype first = dashed.indexOf('-');
    const qsizetype second = dashed.lastIndexOf('-');
    tokens.insert(qsizetype(0), dashed.sliced(second + 1));
    tokens.insert(qsizetype(0), dashed.sliced(first + 1, second - first - 1));
    tokens.insert(qsizetype(0), dashed.first(first));
  }
  if (tokens.size() < 5 || tokens.size() > 6) return {};
  if (!IsDigits(tokens[0]) || tokens[0].size() > 2 || !IsDigits(tokens[2])) return {};
  if (tokens[2].size() < 2 || tokens[2].size() > 4) return {};
  const int day = Number(tokens[0]);
  const int month = MonthOfName(tokens[1]);
  int year = Number(tokens[2]);
  if (month == 0) return {};
  if (tokens[2].size() == 2)
    year += year < 50 ? 2000 : 1900;
  else if (tokens[2].size() == 3)
    year += 1900;
  const std::optional<QTime> time = TimeOfDay(tokens[3]);
  const std::optional<int> offset = ZoneOffset(tokens[4]);
  if (!time || !offset) return {};
  if (tokens.size() == 6 && !(tokens[4].size() >= 5 && IsLetters(tokens[5]))) return {};
  const QDate date(year, month, day);
  if (!date.isValid()) return {};
  const QDateTime instant = QDateTime(date, *time, Qt::UTC).addSecs(-static_cast<qint64>(*offset) * 60);
  // Instants before 1601 (the start of Windows file times) are no mail dates.
  if (instant.date().year() < 1601) return {};
  // Nor is a date whose local year has five digits: no day count or file name can hold it. (No
  // zone is a day away from UTC, so only the last days of 9999 need the local date.)
  if (instant.date().year() >= 9999 && platform::InstantToLocal(instant).date().year() > 9999) return {};
  return instant;
}

}  // namespace

QDateTime ParseMailDate(const QByteArray& AValue) { return ParseRfc5322Date(AValue); }

namespace {

TMailAddress ParseNormalisedMailbox(const QByteArray& AValue);

bool IsAddressChar(char c, bool ALocalPart) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
         (ALocalPart && (c == '_' || c == '+'));
}

// A dot-atom of address characters: "a.b-c", not ".a", "a..b" or "a.".
bool IsDotAtom(QByteArrayView AText, bool ALocalPart) {
  if (AText.isEmpty() || AText.front() == '.' || AText.back() == '.') return false;
  for (qsizetype i = 0; i < AText.size(); ++i) {
    if (AText[i] == '.') {
      if (AText[i + 1] == '.') return false;
    } else if (!IsAddressChar(AText[i], ALocalPart)) {
      return false;
    }
  }
  return true;
}

bool IsPlainAddrSpec(QByteArrayView AText) {
  const qsizetype at = AText.indexOf('@');
  return at > 0 && IsDotAtom(AText.first(at), true) && IsDotAtom(AText.sliced(at + 1), false);
}

// Printable ASCII words with single blanks between them, no "=?"; AQuoted allows the specials
// that a quoted string may hold (but no quote or backslash).
bool IsPlainWords(QByteArrayView AText, bool AQuoted) {
  if (AText.isEmpty() || AText.front() == ' ' || AText.back() == ' ') return false;
  for (qsizetype i = 0; i < AText.size(); ++i) {
    const char c = AText[i];
    if (c == ' ') {
      if (AText[i + 1] == ' ') return false;
      continue;
    }
    if (c == '=' && i + 1 < AText.size() && AText[i + 1] == '?') return false;
    if (c == '"' || c == '\\' || c < 0x21 || c > 0x7E) return false;
    // A dot may stand in an unquoted name ("Dr. Hans", RFC 5322 section 4.1 obs-phrase).
    const bool special = c == '(' || c == ')' || c == '<' || c == '>' || c == '[' || c == ']' || c == ':' || c == ';' ||
                         c == '@' || c == ',' || c == '=' || c == '?';
    if (special && !AQuoted) return false;
  }
  return true;
}

// The forms nearly every sender has, read without GMime: "addr@dom", "<addr@dom>",
// "Words <addr@dom>", "\"Quoted words\" <addr@dom>" and the one encoded word that
// NormaliseAddressList makes of a display name. Nothing for every other form: GMime reads it.
// The mail-header fuzzer checks that GMime reads these forms the same.
std::optional<TMailAddress> ParseSimpleMailbox(QByteArrayView AValue) {
  if (IsPlainAddrSpec(AValue)) return TMailAddress{QString(), QString::fromLatin1(AValue)};
  if (AValue.isEmpty() || AValue.back() != '>') return std::nullopt;
  const qsizetype open = AValue.lastIndexOf('<');
  if (open < 0 || !IsPlainAddrSpec(AValue.sliced(open + 1, AValue.size() - open - 2))) return std::nullopt;
  TMailAddress result{QString(), QString::fromLatin1(AValue.sliced(open + 1, AValue.size() - open - 2))};
  QByteArrayView phrase = AValue.first(open);
  if (phrase.endsWith(' ')) phrase.chop(1);
  if (phrase.isEmpty()) return result;
  if (phrase.size() >= 2 && phrase.front() == '"' && phrase.back() == '"') {
    const QByteArrayView inside = phrase.sliced(1, phrase.size() - 2);
    if (!IsPlainWords(inside, true)) return std::nullopt;
    result.Name = QString::fromLatin1(inside);
    return result;
  }
  if (phrase.startsWith("=?UTF-8?B?") && phrase.endsWith("?=")) {
    const QByteArrayView base64 = phrase.sliced(10, phrase.size() - 12);
    const auto decoded = QByteArray::fromBase64Encoding(base64.toByteArray(), QByteArray::AbortOnBase64DecodingErrors);
    const QByteArray& bytes = *decoded;
    if (!decoded || bytes.isEmpty() || !IsValidUtf8(bytes)) return std::nullopt;
    for (const char c : bytes)
      if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) return std::nullopt;
    if (bytes.front() == ' ' || bytes.back() == ' ' || bytes.contains("  ")) return std::nullopt;
    result.Name = QString::fromUtf8(bytes);
    return result;
  }
  // A phrase starts with a word, never with a dot.
  if (phrase.front() == '.' || !IsPlainWords(phrase, false)) return std::nullopt;
  result.Name = QString::fromLatin1(phrase);
  return result;
}

}  // namespace

TMailAddress ParseFirstMailbox(const QByteArray& AValue) {
  const QByteArray value = NormaliseAddressList(AValue.trimmed());
  if (auto simple = ParseSimpleMailbox(value)) return *simple;
  return ParseNormalisedMailbox(value);
}

TMailAddress ParseFirstMailboxGMime(const QByteArray& AValue) {
  return ParseNormalisedMailbox(NormaliseAddressList(AValue.trimmed()));
}

namespace {

using TAddressList = std::unique_ptr<InternetAddressList, decltype(&g_object_unref)>;

TAddressList ParseAddressList(const QByteArray& AValue) {
  return TAddressList(internet_address_list_parse(ParserOptions(), AValue.constData()), &g_object_unref);
}

bool IsAscii(QStringView AText) {
  return std::all_of(AText.begin(), AText.end(), [](QChar c) { return c.unicode() < 0x80; });
}

// GMime gives a domain written in IDNA form as Unicode ("xn--mller-kva.de" as "müller.de"),
// and also one that only looks like it ("xn--examp" as "Ωίδ"). The address is read as the mail
// writes it, as the plain forms are: the domain GMime decoded is taken back from the text, the
// first written domain that GMime decodes the same.
QString AddressAsWritten(const QString& AAddress, const QByteArray& AValue) {
  const qsizetype at = AAddress.lastIndexOf(QLatin1Char('@'));
  if (at < 0) return AAddress;
  const QString domain = AAddress.sliced(at + 1);
  const QString value = QString::fromUtf8(AValue);
  if (IsAscii(domain) || value.contains(domain)) return AAddress;
  QStringList labels;
  for (const QString& label : domain.split(QLatin1Char('.')))
    labels << (IsAscii(label) ? QRegularExpression::escape(label)
                              : QStringLiteral("(?:%1|xn--[a-z0-9-]*)").arg(QRegularExpression::escape(label)));
  const QRegularExpression written(
      QStringLiteral("@\\s*(") + labels.join(QStringLiteral("\\s*\\.\\s*")) + QStringLiteral(")(?![a-z0-9-])"),
      QRegularExpression::CaseInsensitiveOption);
  for (auto matches = written.globalMatch(value); matches.hasNext();) {
    QString candidate = matches.next().captured(1);
    candidate.remove(QRegularExpression(QStringLiteral("\\s")));
    const TAddressList list = ParseAddressList("a@" + candidate.toUtf8());
    InternetAddressMailbox* mailbox = FirstMailbox(list.get());
    if (mailbox && QString::fromUtf8(internet_address_mailbox_get_addr(mailbox)) == QStringLiteral("a@") + domain)
      return AAddress.first(at + 1) + candidate;
  }
  return AAddress;
}

TMailAddress ParseNormalisedMailbox(const QByteArray& AValue) {
  if (AValue.isEmpty()) return {};
  TMailAddress result;
  const TAddressList list = ParseAddressList(AValue);
  if (InternetAddressMailbox* mailbox = FirstMailbox(list.get())) {
    result.Name = QString::fromUtf8(internet_address_get_name(INTERNET_ADDRESS(mailbox)));
    result.Address =
        AddressAsWritten(UnquotedAddress(QString::fromUtf8(internet_address_mailbox_get_addr(mailbox))), AValue);
  } else if (const auto match = NullAddress().match(QString::fromUtf8(AValue)); match.hasMatch()) {
    // "MAILER-DAEMON <>": GMime reads no mailbox from an empty angle address.
    const std::unique_ptr<char, decltype(&g_free)> name(
        g_mime_utils_header_decode_phrase(ParserOptions(), match.captured(1).trimmed().toUtf8().constData()), &g_free);
    result.Name = QString::fromUtf8(name.get());
    if (result.Name.size() >= 2 && result.Name.startsWith(QLatin1Char('"')) && result.Name.endsWith(QLatin1Char('"')))
      result.Name = UnquotedAddress(result.Name);
  }
  return result;
}

}  // namespace

QByteArray FormatMailDate(const QDateTime& AInstant) {
  QDateTime local = platform::InstantToLocal(AInstant);
  // A zone's local mean time of long ago can be off by seconds, which RFC 5322 cannot write:
  // then the time is written in UTC.
  if (local.offsetFromUtc() % 60 != 0) local = AInstant.toUTC();
  const int offset = local.offsetFromUtc() / 60;
  const int absOffset = offset < 0 ? -offset : offset;
  // RFC 5322 3.3, with the English names it prescribes; written by hand, as this runs for every
  // ".msg" file of a scan.
  static constexpr const char* DayNames[] = {"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"};
  static constexpr const char* MonthNames[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                               "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  const QDate date = local.date();
  const QTime time = local.time();
  char text[40];
  const int length =
      std::snprintf(text, sizeof text, "%s, %02d %s %04d %02d:%02d:%02d %c%02d%02d", DayNames[date.dayOfWeek() - 1],
                    date.day(), MonthNames[date.month() - 1], date.year(), time.hour(), time.minute(), time.second(),
                    offset < 0 ? '-' : '+', absOffset / 60, absOffset % 60);
  return QByteArray(text, std::clamp(length, 0, int(sizeof text) - 1));
}

namespace {

// A mailbox of a generated header: the display name, then the address in angle brackets.
QByteArray Mailbox(const QString& AName, const QString& AAddress) {
  QByteArray block;
  if (!AName.isEmpty()) {
    block += IsPlainHeaderText(AName) ? Quoted(AName) : EncodeWords(AName);
    block += ' ';
  }
  if (!AAddress.isEmpty() || !AName.isEmpty()) {
    // An address that is no plain addr-spec, dot-atom "@" dot-atom or domain literal (RFC 5322
    // 3.4.1), is written as a quoted local part, so that it comes back unchanged: an X.500 name
    // with blanks, and also "a.@b", "a@b." or "a@b:c", which GMime reads as no address or as
    // another one.
    static const QRegularExpression addrSpec(
        QStringLiteral("^[A-Za-z0-9!#$%&'*+/=?^_`{|}~-]+(\\.[A-Za-z0-9!#$%&'*+/=?^_`{|}~-]+)*"
                       "(@([A-Za-z0-9-]+(\\.[A-Za-z0-9-]+)*|\\[[A-Za-z0-9.:]+\\]))?$"));
    if (AAddress.isEmpty())
      block += "<\"\">";  // a name without address: GMime reads no mailbox from "<>"
    else if (addrSpec.match(AAddress).hasMatch())
      block += "<" + AAddress.toUtf8() + ">";
    else
      block += "<" + Quoted(AAddress) + ">";
  }
  return block;
}

}  // namespace

QByteArray GenerateHeaderBlock(const QString& ASubject, const QDateTime& ADate, const QString& AName,
                               const QString& AAddress, const std::optional<TMailAddress>& ATo) {
  QByteArray block;
  block.reserve(256);
  block += "From: ";
  block += Mailbox(AName, AAddress);
  block += "\r\nSubject: ";
  block += IsPlainHeaderText(ASubject) ? ASubject.toLatin1() : EncodeWords(ASubject);
  block += "\r\n";
  if (ADate.isValid()) block += "Date: " + FormatMailDate(ADate) + "\r\n";
  if (ATo) {
    block += "To: ";
    block += ATo->Name.isEmpty() && ATo->Address.isEmpty() ? QByteArray("<>") : Mailbox(ATo->Name, ATo->Address);
    block += "\r\n";
  }
  block += "MIME-Version: 1.0\r\n\r\n";
  return block;
}

}  // namespace kavio::mime
