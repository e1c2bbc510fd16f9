#pragma once
#include <QDateTime>
#include <cstddef>

namespace quillet {

// Calendar weekday as the week rules count it: 1 Sunday, 2 Monday … 7 Saturday. Qt counts
// 1 Monday … 7 Sunday; every conversion goes through these two helpers.
int calendarWeekday(Qt::DayOfWeek qtDay);
int calendarWeekday(const QDate& date);
int calendarWeekday(const QDateTime& date); // weekday of its local date
// The Qt day of the week (Qt::Monday … Qt::Sunday) for a calendar weekday 1 … 7.
Qt::DayOfWeek qtDayOfWeek(int calendarWeekday);

// The date of an instant in the local time zone.
inline QDate localDate(const QDateTime& date) {
    return date.toLocalTime().date();
}
// The start of a local day (its earliest instant, also where a clock change repeats its first
// hour), and of the local day that contains the instant.
QDateTime startOfDay(const QDate& date);
QDateTime startOfDay(const QDateTime& date);
// A day step by calendar date: the start of the local day `days` after (or before) the date's
// own day. Steps across a daylight-saving change still land on starts of days.
QDateTime addDays(const QDateTime& day, qint64 days);

// Orders two instants: negative, zero or positive (an invalid date first). Local times a day
// or more apart are ordered by their readings alone, which is exact and far cheaper than
// resolving the zone; closer ones are resolved in full.
int compareInstants(const QDateTime& a, const QDateTime& b);
inline bool sameInstant(const QDateTime& a, const QDateTime& b) {
    return compareInstants(a, b) == 0;
}
inline bool isBefore(const QDateTime& a, const QDateTime& b) {
    return compareInstants(a, b) < 0;
}

// Hash and equality of instants, for hashed containers keyed by day.
struct InstantHash {
    size_t operator()(const QDateTime& date) const noexcept;
};
struct SameInstant {
    bool operator()(const QDateTime& a, const QDateTime& b) const { return sameInstant(a, b); }
};

// A span of time from `start` (inclusive) to `end` (exclusive).
struct DateInterval {
    QDateTime start;
    QDateTime end;
    bool contains(const QDateTime& date) const {
        return compareInstants(start, date) <= 0 && isBefore(date, end);
    }
    bool operator==(const DateInterval& other) const {
        return sameInstant(start, other.start) && sameInstant(end, other.end);
    }
};

} // namespace quillet
