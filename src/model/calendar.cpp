#include "model/calendar.h"
#include <unordered_map>

namespace quillet {

namespace {

constexpr qint64 msecsPerDay = 24 * 3600 * 1000;
constexpr qint64 msecsPerHour = 3600 * 1000;

QDate localDateAt(qint64 msecs) {
    return QDateTime::fromMSecsSinceEpoch(msecs).date();
}

// The earliest instant of a local date. Where a clock change repeats the day's first hour
// (01:00 back to 00:00), Qt's own start of day is either of the two midnights, depending on
// which dates the process converted before; two processes would store one day as two instants.
// Reading the local date of an instant has one answer, so the first instant is searched for
// with that.
QDateTime earliestInstantOf(const QDate& date) {
    const QDateTime some = date.startOfDay();
    if (!some.isValid()) return some;
    qint64 inside = some.toMSecsSinceEpoch(); // an instant of the date
    if (localDateAt(inside - 1) == date) {
        // Local dates never run backwards, and a day starts less than a day and two hours
        // before any of its instants.
        qint64 before = inside - msecsPerDay - 2 * msecsPerHour;
        while (inside - before > 1) {
            const qint64 middle = before + (inside - before) / 2;
            (localDateAt(middle) < date ? before : inside) = middle;
        }
    }
    return QDateTime::fromMSecsSinceEpoch(inside);
}

} // namespace

int calendarWeekday(Qt::DayOfWeek qtDay) {
    return int(qtDay) % 7 + 1;
}

int calendarWeekday(const QDate& date) {
    return calendarWeekday(Qt::DayOfWeek(date.dayOfWeek()));
}

int calendarWeekday(const QDateTime& date) {
    return calendarWeekday(localDate(date));
}

Qt::DayOfWeek qtDayOfWeek(int calendarWeekday) {
    return Qt::DayOfWeek((calendarWeekday + 5) % 7 + 1);
}

QDateTime startOfDay(const QDate& date) {
    // Every start of day costs a local-time conversion, and without TZ set the C library
    // re-reads the zone on each one (microseconds). The walks over past days ask for the same
    // days again and again, so they are kept per thread. A local-time value holds its wall-clock
    // reading, so a kept 00:00 stays the start of its day as the zone changes, like every other
    // local date the program holds; a change of TZ still starts afresh.
    struct Cache {
        QByteArray zone;
        std::unordered_map<qint64, QDateTime> starts;
    };
    thread_local Cache cache;
    const QByteArray zone = qgetenv("TZ");
    if (zone != cache.zone || cache.starts.size() > 20000) {
        cache.starts.clear();
        cache.zone = zone;
    }
    const qint64 jd = date.toJulianDay();
    auto found = cache.starts.find(jd);
    if (found == cache.starts.end())
        found = cache.starts.emplace(jd, earliestInstantOf(date)).first;
    return found->second;
}

QDateTime startOfDay(const QDateTime& date) {
    return startOfDay(localDate(date));
}

QDateTime addDays(const QDateTime& day, qint64 days) {
    return startOfDay(localDate(day).addDays(days));
}

int compareInstants(const QDateTime& a, const QDateTime& b) {
    const QDate da = a.date();
    const QDate db = b.date();
    if (!da.isValid() || !db.isValid()) return int(da.isValid()) - int(db.isValid());
    // Whatever the zones, readings two or more calendar days apart order like the instants.
    const qint64 ja = da.toJulianDay();
    const qint64 jb = db.toJulianDay();
    if (ja + 1 < jb) return -1;
    if (jb + 1 < ja) return 1;
    if (a.timeSpec() == Qt::LocalTime && b.timeSpec() == Qt::LocalTime) {
        // A clock change never sets the local clock back by more than a day, so local readings
        // a day or more apart order like the instants too, without resolving the zone.
        const qint64 wa = ja * msecsPerDay + a.time().msecsSinceStartOfDay();
        const qint64 wb = jb * msecsPerDay + b.time().msecsSinceStartOfDay();
        if (wa - wb >= msecsPerDay) return 1;
        if (wb - wa >= msecsPerDay) return -1;
        // The same reading is almost always the same value, which compares without the zone.
        if (wa == wb && a == b) return 0;
    }
    const qint64 ma = a.toMSecsSinceEpoch();
    const qint64 mb = b.toMSecsSinceEpoch();
    return ma < mb ? -1 : (ma > mb ? 1 : 0);
}

size_t InstantHash::operator()(const QDateTime& date) const noexcept {
    // Equal instants always share their local date.
    return std::hash<qint64>()(localDate(date).toJulianDay());
}

} // namespace quillet
