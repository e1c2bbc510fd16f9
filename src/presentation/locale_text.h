#pragma once
#include "model/calendar.h"
#include <QByteArray>
#include <QDate>
#include <QLocale>
#include <QString>

namespace quillet {

// Dates and numbers as the user's locale writes them, from ICU's locale data: which field comes
// first, the punctuation around them and the names of months and weekdays. Every text takes the
// locale to write in; QLocale() by default, the program's locale (tests pin it). A locale's
// formats are made at its first use and kept.

// What a date text shows; each is the locale's own pattern for those fields.
enum class DateParts {
    monthDay,      // the month's full name and the day: "December 13", "13. Dezember", "12月13日"
    shortMonthDay, // the month abbreviated: "Dec 13", "13. Dez.", "12月13日"
    weekday,       // the full weekday name: "Sunday", "Sonntag", "日曜日"
    shortWeekday,  // the weekday abbreviated: "Sun", "So", "日"
    dayOfMonth,    // the day of the month alone: "13", "13日"
};

// `date` written as `parts`; empty for an invalid date.
QString dateText(const QDate& date, DateParts parts, const QLocale& locale = QLocale());
// The seven days of `week`, its first day to the day before its end, as `parts`, joined by a
// blank, an en dash and a blank: "December 13 – December 19", "13 December – 19 December".
QString weekRangeText(const DateInterval& week, DateParts parts, const QLocale& locale = QLocale());
// A fraction as a percentage without fraction digits: 0.5 is "50%" in English, "50 %" in German.
// Halves round to the even neighbour (0.125 is 12%).
QString percentText(double fraction, const QLocale& locale = QLocale());
// `value` with exactly `fractionDigits` fraction digits: 6.5 with one is "6.5", "6,5" in German.
QString decimalText(double value, int fractionDigits, const QLocale& locale = QLocale());

// The ICU locale that writes for `locale`, on the Gregorian calendar the rest of the program
// counts days in: "de_DE@calendar=gregorian", "sr_Latn_RS@…" where the script is not the
// language's usual one, "en_US_POSIX@…" for the C locale.
QByteArray icuLocaleId(const QLocale& locale);

// Makes the date formats of the ICU locale `icuId` now rather than at their first use. Loading
// their locale data takes a few milliseconds, so the program starts this on a thread of its own
// while it starts; a text asked for meanwhile waits for it instead of doing the work twice.
void prepareLocaleTexts(const QByteArray& icuId);

} // namespace quillet
