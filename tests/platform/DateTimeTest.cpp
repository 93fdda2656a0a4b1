// SPDX-License-Identifier: GPL-3.0-or-later
#include "TestSupport.h"
#include "platform/DateTime.h"

#include <gtest/gtest.h>

using namespace kavio::platform;

// Day count zero is midnight of 30.12.1899 in local time. NoDate becomes an invalid instant, and
// an invalid QDateTime becomes NoDate.
TEST(DateTime, DayCountEpochIsNoDate) {
  EXPECT_EQ(DayCountToLocal(0.0), QDateTime(QDate(1899, 12, 30), QTime(0, 0), Qt::LocalTime));
  EXPECT_FALSE(DateTimeToInstant(NoDate).isValid());
  EXPECT_EQ(InstantToDateTime(QDateTime()), NoDate);
}

// 9:15 is 33300 s, and 33300 / 86400 = 0.3854166…, added to 42038 whole days. Converting back
// gives exactly 3.2.2015 09:15:00.
TEST(DateTime, DayCountFractionIsTimeOfDay) {
  // 42038.385416666... is 03.02.2015 09:15:00.
  const QDateTime local = DayCountToLocal(42038.0 + (9 * 3600 + 15 * 60) / 86400.0);
  EXPECT_EQ(local.date(), QDate(2015, 2, 3));
  EXPECT_EQ(local.time(), QTime(9, 15, 0));
  EXPECT_DOUBLE_EQ(LocalToDayCount(QDate(2015, 2, 3), QTime(0, 0)), 42038.0);
  // Before the epoch the fraction still counts forward from the start of the day.
  EXPECT_EQ(DayCountToLocal(-1.25), QDateTime(QDate(1899, 12, 29), QTime(6, 0), Qt::LocalTime));
  // The reverse follows the same rule: 29.12.1899 is day -1 and 06:00 is 0.25, which together make
  // -1.25 and not -0.75.
  EXPECT_DOUBLE_EQ(LocalToDayCount(QDate(1899, 12, 29), QTime(6, 0)), -1.25);
}

// The local zone here is Berlin. 22:30 UTC on 1 July plus two hours crosses midnight to 2 July
// 00:30. On 1 January only one hour is added, which gives 23:30.
TEST(DateTime, LocalTimeUsesTheRulesAtThatInstant) {
  // Berlin: +01:00 in winter, +02:00 in summer, whatever today's offset is.
  const QDateTime summer = QDateTime(QDate(2015, 7, 1), QTime(22, 30), Qt::UTC);
  const QDateTime local = DayCountToLocal(InstantToDateTime(summer));
  EXPECT_EQ(local.date(), QDate(2015, 7, 2));
  EXPECT_EQ(local.time(), QTime(0, 30));
  const QDateTime winter = QDateTime(QDate(2015, 1, 1), QTime(22, 30), Qt::UTC);
  EXPECT_EQ(DayCountToLocal(InstantToDateTime(winter)).time(), QTime(23, 30));
  // And back to the same instants.
  EXPECT_EQ(DateTimeToInstant(InstantToDateTime(summer)), summer);
  EXPECT_EQ(DateTimeToInstant(InstantToDateTime(winter)), winter);
}

// The German short date and long time are joined by one space.
TEST(DateTime, TextInGermanAndOtherLocales) {
  const QLocale german(QStringLiteral("de_DE"));
  EXPECT_EQ(DateTimeText(QDateTime(QDate(2015, 2, 3), QTime(9, 15), Qt::LocalTime), german),
            QStringLiteral("03.02.2015 09:15:00"));
  // Exactly midnight: the date alone. A second later: with the time.
  EXPECT_EQ(DateTimeText(QDateTime(QDate(2015, 2, 3), QTime(0, 0), Qt::LocalTime), german),
            QStringLiteral("03.02.2015"));
  EXPECT_EQ(DateTimeText(QDateTime(QDate(2015, 2, 3), QTime(0, 0, 1), Qt::LocalTime), german),
            QStringLiteral("03.02.2015 00:00:01"));
  const QLocale us(QStringLiteral("en_US"));
  // In the US pattern the month and day have no leading zero and the hour is on a 12-hour clock:
  // 21:05:07 becomes 9:05:07 PM.
  EXPECT_EQ(DateTimeText(QDateTime(QDate(2015, 2, 3), QTime(21, 5, 7), Qt::LocalTime), us),
            QStringLiteral("2/3/2015 9:05:07 PM"));
  EXPECT_EQ(ShortDatePattern(QLocale(QStringLiteral("en_GB"))), QStringLiteral("dd/MM/yyyy"));
  EXPECT_EQ(LongTimePattern(german), QStringLiteral("HH:mm:ss"));
}

// 08:15 UTC in February is 09:15 in Berlin, which is one hour ahead in winter. An invalid instant
// gives an empty string, not a date.
TEST(DateTime, InstantTextShowsLocalTimeAndNothingForNoDate) {
  const QLocale german(QStringLiteral("de_DE"));
  EXPECT_EQ(InstantText(QDateTime(QDate(2015, 2, 3), QTime(8, 15), Qt::UTC), german),
            QStringLiteral("03.02.2015 09:15:00"));
  EXPECT_EQ(InstantText(QDateTime(), german), QString());
}

// The zone rules are read once, and read again when TZ names another zone.
TEST(DateTime, LocalZoneFollowsTz) {
  const QLocale german(QStringLiteral("de_DE"));
  const QDateTime instant(QDate(2015, 2, 3), QTime(8, 15), Qt::UTC);
  EXPECT_EQ(InstantText(instant, german), QStringLiteral("03.02.2015 09:15:00"));
  {
    // New York is five hours behind UTC in February, so 08:15 UTC reads 03:15. Both the text and
    // the day count must follow the new zone at once.
    kavio::test::TScopedTimeZone zone("America/New_York");
    EXPECT_EQ(LocalZone().id(), QByteArray("America/New_York"));
    EXPECT_EQ(InstantText(instant, german), QStringLiteral("03.02.2015 03:15:00"));
    EXPECT_EQ(InstantToDateTime(instant), LocalToDayCount(QDate(2015, 2, 3), QTime(3, 15)));
  }
  // After the scope ends TZ is back to Berlin, and the local time is 09:15 again.
  EXPECT_EQ(InstantToLocal(instant).time(), QTime(9, 15));
  EXPECT_FALSE(InstantToLocal(QDateTime()).isValid());
}

// The date-time text is written without QLocale's formatter where the patterns are plain
// numbers; it must read the same as QLocale writes it, in every locale.
TEST(DateTime, TextIsTheLocaleFormattersText) {
  const char* const locales[] = {"de_DE", "en_US", "en_GB", "fr_FR", "ja_JP", "ko_KR", "zh_CN",
                                 "ru_RU", "ar_EG", "fa_IR", "hi_IN", "nl_NL", "es_MX", "C"};
  // Exact midnight is left out on purpose, because DateTimeText writes the date alone at that time
  // and so differs from the joined pattern text. The times include noon, past noon and evening to
  // cover 12-hour clocks.
  const QTime times[] = {QTime(0, 0, 1), QTime(9, 5, 7), QTime(12, 0, 0), QTime(12, 30, 59), QTime(21, 5, 7)};
  // The dates run from 1601-01-01 to 9999-12-31, and each one is written with every locale's short
  // date pattern.
  const QDate dates[] = {QDate(2015, 2, 3), QDate(1999, 12, 31), QDate(1601, 1, 1), QDate(9999, 12, 31)};
  for (const char* name : locales) {
    const QLocale locale(QString::fromLatin1(name));
    // The expected text is QLocale's own short date, a space and its long time, checked for every
    // locale, date and time.
    for (const QDate& date : dates)
      for (const QTime& time : times)
        EXPECT_EQ(DateTimeText(QDateTime(date, time), locale), locale.toString(date, ShortDatePattern(locale)) +
                                                                   QLatin1Char(' ') +
                                                                   locale.toString(time, LongTimePattern(locale)))
            << name << " " << date.toString(Qt::ISODate).toStdString() << " " << time.toString().toStdString();
  }
}

// 23:30 UTC on 2 February is still 2 February at offset 0, but 00:30 on 3 February in Berlin.
TEST(DateTime, AZoneThatCannotBeReadIsNamedAndLocalTimeIsUtc) {
  const QDateTime instant(QDate(2015, 2, 2), QTime(23, 30), Qt::UTC);
  {
    // A name as TZ gives it when the zone's rules are not installed (no tzdata).
    kavio::test::TScopedTimeZone missing("Nowhere/Atlantis");
    // When the zone's rules cannot be read, UnreadableLocalZone returns the TZ name, and local
    // time falls back to offset 0.
    EXPECT_EQ(UnreadableLocalZone(), QByteArray("Nowhere/Atlantis"));
    EXPECT_EQ(InstantToLocal(instant).offsetFromUtc(), 0);
    EXPECT_EQ(DayCountToLocal(InstantToDateTime(instant)).date(), QDate(2015, 2, 2));
  }
  // A readable zone gives an empty name, whether it is written plainly, with a leading colon, or
  // as UTC.
  for (const char* zone : {"Europe/Berlin", ":Europe/Berlin", "UTC"}) {
    kavio::test::TScopedTimeZone readable(zone);
    EXPECT_EQ(UnreadableLocalZone(), QByteArray()) << zone;
  }
  kavio::test::TScopedTimeZone berlin("Europe/Berlin");
  EXPECT_EQ(DayCountToLocal(InstantToDateTime(instant)).date(), QDate(2015, 2, 3));
}
