#pragma once
#include <QDateTime>
#include <QLocale>

namespace quillet {

// The month and day of a date as the locale writes them in its long form, without weekday or
// year: "December 15" in English, "15. Dezember" in German.
QString monthDayText(const QDate& date, const QLocale& locale = QLocale());
// The full weekday name of a day's local date.
QString weekdayName(const QDateTime& day, const QLocale& locale = QLocale());

} // namespace quillet
