// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/DateTime.h"

#include <QRegularExpression>
#include <cmath>
#include <cstdlib>
#include <mutex>

namespace kavio::platform {

namespace {

const QDate DayCountEpoch(1899, 12, 30);
constexpr qint64 MillisecondsPerDay = 86'400'000;

struct TZoneCache {
  std::mutex Mutex;
  bool Loaded = false;
  bool HadTz = false;
  QByteArray Tz;  // TZ when the zone was read
  QTimeZone Zone;
};

TZoneCache& ZoneCache() {
  static TZoneCache cache;
  return cache;
}

}  // namespace

QTimeZone LocalZone() {
  TZoneCache& cache = ZoneCache();
  const char* tz = std::getenv("TZ");
  const std::lock_guard lock(cache.Mutex);
  if (!cache.Loaded || cache.HadTz != (tz != nullptr) || (tz && cache.Tz != tz)) {
    cache.HadTz = tz != nullptr;
    cache.Tz = tz ? QByteArray(tz) : QByteArray();
    cache.Zone = QTimeZone::systemTimeZone();
    cache.Loaded = true;
  }
  return cache.Zone;
}

void ReloadLocalZone() {
  TZoneCache& cache = ZoneCache();
  {
    const std::lock_guard lock(cache.Mutex);
    cache.Loaded = false;
  }
  LocalZone();
}

QByteArray UnreadableLocalZone() {
  if (LocalZone().isValid()) return {};
  const QByteArray named = QTimeZone::systemTimeZoneId();
  if (!named.isEmpty()) return named;
  const char* tz = std::getenv("TZ");
  return tz ? QByteArray(tz) : QByteArrayLiteral("/etc/localtime");
}

QDateTime InstantToLocal(const QDateTime& AInstant) {
  if (!AInstant.isValid()) return {};
  const QTimeZone zone = LocalZone();
  // A TZ that Qt cannot read as a zone: the C library's local time.
  return zone.isValid() ? AInstant.toTimeZone(zone) : AInstant.toLocalTime();
}

QDateTime DayCountToLocal(TDateTime ADateTime) {
  // The fraction counts from the start of the day also for negative day counts (days before
  // 1899-12-30): -1.25 is 29.12.1899 06:00, as the original day count defines it.
  const double wholeDays = std::trunc(ADateTime);
  const double fraction = std::fabs(ADateTime - wholeDays);
  qint64 ms = std::llround(fraction * MillisecondsPerDay);
  qint64 days = static_cast<qint64>(wholeDays);
  if (ms >= MillisecondsPerDay) {  // rounding reached the next day
    ms -= MillisecondsPerDay;
    days += ADateTime < 0 ? -1 : 1;
  }
  return QDateTime(DayCountEpoch.addDays(days), QTime::fromMSecsSinceStartOfDay(static_cast<int>(ms)), Qt::LocalTime);
}

TDateTime LocalToDayCount(const QDate& ADate, const QTime& ATime) {
  const qint64 days = DayCountEpoch.daysTo(ADate);
  const double fraction = static_cast<double>(ATime.msecsSinceStartOfDay()) / MillisecondsPerDay;
  return days >= 0 ? static_cast<double>(days) + fraction : static_cast<double>(days) - fraction;
}

TDateTime InstantToDateTime(const QDateTime& AInstant) {
  if (!AInstant.isValid()) return NoDate;
  const QDateTime local = InstantToLocal(AInstant);
  return LocalToDayCount(local.date(), local.time());
}

QDateTime DateTimeToInstant(TDateTime ADateTime) {
  if (ADateTime == NoDate) return {};
  return DayCountToLocal(ADateTime).toUTC();
}

QString ShortDatePattern(const QLocale& ALocale) {
  QString pattern = ALocale.dateFormat(QLocale::ShortFormat);
  // A two-digit year becomes four digits; a pattern that has four already stays.
  static const QRegularExpression twoDigitYear(QStringLiteral("(?<!y)yy(?!y)"));
  pattern.replace(twoDigitYear, QStringLiteral("yyyy"));
  return pattern;
}

QString LongTimePattern(const QLocale& ALocale) {
  QString pattern = ALocale.timeFormat(QLocale::LongFormat);
  // Drop the time-zone field ("t", "tt", ...) and the blanks before it.
  static const QRegularExpression zone(QStringLiteral("\\s*(?<![A-Za-z'])t+(?![A-Za-z'])"));
  pattern.replace(zone, QString());
  return pattern.trimmed();
}

namespace {

// The number fields of a date or time pattern ("dd.MM.yyyy", "h:mm:ss AP") written without
// QLocale's general formatter, which parses the pattern again for every value and is most of
// the cost of a scan's date texts (names of days and months included). False for a pattern with
// anything else (quoted text, milliseconds, eras): QLocale formats those, and those of a locale
// with other digits (MakePattern).
bool FormatNumeric(QString& AOut, const QString& APattern, const QDate& ADate, const QTime& ATime,
                   const QLocale& ALocale) {
  const bool twelveHours = APattern.contains(QLatin1Char('A'), Qt::CaseInsensitive);
  auto number = [&AOut](int AValue, qsizetype AWidth) {
    char digits[8];
    int count = 0;
    do {
      digits[count++] = static_cast<char>('0' + AValue % 10);
      AValue /= 10;
    } while (AValue > 0 && count < 8);
    for (int i = count; i < AWidth; ++i) AOut += QLatin1Char('0');
    while (count > 0) AOut += QLatin1Char(digits[--count]);
  };
  for (qsizetype i = 0; i < APattern.size();) {
    const QChar c = APattern[i];
    qsizetype repeat = 1;
    while (i + repeat < APattern.size() && APattern[i + repeat] == c) ++repeat;
    const char16_t u = c.unicode();
    if (!((u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z'))) {
      if (u == '\'' || u == '\\') return false;
      AOut += QStringView(APattern).sliced(i, repeat);
    } else if ((u == 'd' || u == 'M' || u == 'h' || u == 'H' || u == 'm' || u == 's') && repeat <= 2) {
      int value = 0;
      switch (u) {
        case 'd':
          value = ADate.day();
          break;
        case 'M':
          value = ADate.month();
          break;
        case 'H':
          value = ATime.hour();
          break;
        case 'h':
          value = twelveHours ? (ATime.hour() + 11) % 12 + 1 : ATime.hour();
          break;
        case 'm':
          value = ATime.minute();
          break;
        default:
          value = ATime.second();
          break;
      }
      number(value, repeat);
    } else if ((u == 'M' || u == 'd') && (repeat == 3 || repeat == 4)) {
      const QLocale::FormatType form = repeat == 3 ? QLocale::ShortFormat : QLocale::LongFormat;
      AOut += u == 'M' ? ALocale.monthName(ADate.month(), form) : ALocale.dayName(ADate.dayOfWeek(), form);
    } else if (u == 'y' && (repeat == 4 || repeat == 2)) {
      if (ADate.year() < 1000 || ADate.year() > 9999) return false;
      number(repeat == 4 ? ADate.year() : ADate.year() % 100, repeat);
    } else if ((u == 'A' || u == 'a') && repeat == 1) {
      // "AP", "ap", "A", "a": the locale's text for before or after noon, in the pattern's case.
      const bool pair = i + 1 < APattern.size() && APattern[i + 1] == QLatin1Char(u == 'A' ? 'P' : 'p');
      const QString text = ATime.hour() < 12 ? ALocale.amText() : ALocale.pmText();
      AOut += u == 'A' ? text.toUpper() : text.toLower();
      i += pair ? 2 : 1;
      continue;
    } else {
      return false;
    }
    i += repeat;
  }
  return true;
}

struct TPattern {
  QString Text;
  bool Numeric;  // FormatNumeric writes it
};

TPattern MakePattern(const QString& APattern, const QLocale& ALocale) {
  QString probe;
  return {APattern, ALocale.zeroDigit() == QLatin1String("0") &&
                        FormatNumeric(probe, APattern, QDate(2015, 2, 3), QTime(21, 5, 7), ALocale)};
}

}  // namespace

QString DateTimeText(const QDateTime& ALocal, const QLocale& ALocale) {
  // The patterns of the locale last asked for: a scan asks for one locale thousands of times.
  struct TPatterns {
    QLocale Locale;
    TPattern Date;
    TPattern Time;
  };
  thread_local TPatterns cached{QLocale::c(), MakePattern(ShortDatePattern(QLocale::c()), QLocale::c()),
                                MakePattern(LongTimePattern(QLocale::c()), QLocale::c())};
  if (cached.Locale != ALocale)
    cached = {ALocale, MakePattern(ShortDatePattern(ALocale), ALocale), MakePattern(LongTimePattern(ALocale), ALocale)};
  const QDate date = ALocal.date();
  const QTime time = ALocal.time();
  QString text;
  text.reserve(24);
  if (!cached.Date.Numeric || !FormatNumeric(text, cached.Date.Text, date, time, ALocale))
    text = ALocale.toString(date, cached.Date.Text);
  if (time == QTime(0, 0)) return text;
  QString timeText;
  if (!cached.Time.Numeric || !FormatNumeric(timeText, cached.Time.Text, date, time, ALocale))
    timeText = ALocale.toString(time, cached.Time.Text);
  return text + QLatin1Char(' ') + timeText;
}

QString InstantText(const QDateTime& AInstant, const QLocale& ALocale) {
  if (!AInstant.isValid()) return {};
  return DateTimeText(InstantToLocal(AInstant), ALocale);
}

}  // namespace kavio::platform
