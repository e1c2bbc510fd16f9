#include "model/daily_rules.h"
#include "model/model_context.h"
#include <QLocale>
#include <QSet>
#include <algorithm>

namespace quillet {

qint64 weekdayBit(qint64 weekday) {
    if (weekday < 1 || weekday > 64) return 0;
    return qint64(quint64(1) << (weekday - 1));
}

QString repeatSummary(qint64 weekdays) {
    if (weekdays == 127) return QStringLiteral("Every day");
    if (weekdays == 65) return QStringLiteral("Weekends");
    if (weekdays == 62) return QStringLiteral("Weekdays");
    const QLocale locale;
    const int first = calendarWeekday(locale.firstDayOfWeek());
    QStringList names;
    for (int i = 0; i < 7; ++i) {
        const int weekday = (first - 1 + i) % 7 + 1;
        if (weekdays & weekdayBit(weekday))
            names << locale.dayName(qtDayOfWeek(weekday), QLocale::ShortFormat);
    }
    return locale.createSeparatedList(names);
}

QString DailyTask::repeatSummary() const {
    return quillet::repeatSummary(weekdays());
}

bool isDailyDue(const DailyTask& daily, const QDateTime& on) {
    if (!(daily.weekdays() & weekdayBit(calendarWeekday(on)))) return false;
    const QDate created = localDate(daily.createdAt());
    const qint64 daysSince = created.daysTo(localDate(on));
    if (daysSince > 1) return true; // a whole day apart: no need to resolve local time
    if (daysSince < -1) return false;
    return compareInstants(startOfDay(created), on) <= 0;
}

DailyList dueDailies(const QDateTime& on, const DailyList& in) {
    DailyList due;
    for (const DailyPtr& daily : in)
        if (isDailyDue(*daily, on)) due.push_back(daily);
    std::stable_sort(due.begin(), due.end(), dailyOrder);
    return due;
}

bool dailyOrder(const DailyPtr& a, const DailyPtr& b) {
    if (a->order() != b->order()) return a->order() < b->order();
    return isBefore(a->createdAt(), b->createdAt());
}

void reorderDailies(const DailyList& visible, const DailyList& all,
                    const std::set<int>& fromOffsets, int toOffset) {
    // The standard list move, for offsets into the list before the move.
    const int count = int(visible.size());
    DailyList moved, rest;
    int insertAt = std::clamp(toOffset, 0, count);
    for (int i = 0; i < count; ++i) {
        if (fromOffsets.count(i)) {
            moved.push_back(visible[size_t(i)]);
            if (i < toOffset) --insertAt;
        } else {
            rest.push_back(visible[size_t(i)]);
        }
    }
    insertAt = std::clamp(insertAt, 0, int(rest.size()));
    DailyList shown = rest;
    shown.insert(shown.begin() + insertAt, moved.begin(), moved.end());

    DailyList ordered = all;
    std::stable_sort(ordered.begin(), ordered.end(), dailyOrder);
    // The slots to fill are those of the shown records themselves; a hidden daily that merely
    // shares an id with a shown one keeps its place, so the result stays a permutation of all.
    QSet<const DailyTask*> inAll;
    for (const DailyPtr& daily : ordered)
        inAll.insert(daily.get());
    std::erase_if(shown, [&](const DailyPtr& daily) { return !inAll.contains(daily.get()); });
    QSet<const DailyTask*> places;
    for (const DailyPtr& daily : shown)
        places.insert(daily.get());
    size_t cursor = 0;
    for (DailyPtr& daily : ordered)
        if (places.contains(daily.get()) && cursor < shown.size()) daily = shown[cursor++];

    for (size_t p = 0; p < ordered.size(); ++p)
        ordered[p]->setOrder(qint64(p));
}

DailyKeySet doneKeys(const CheckList& checks) {
    DailyKeySet keys;
    keys.reserve(checks.size());
    for (const CheckPtr& check : checks)
        keys.insert({check->dailyID(), check->day()});
    return keys;
}

bool isDailyDone(const DailyTask& daily, const QDateTime& on, const CheckList& checks) {
    const QUuid id = daily.id();
    for (const CheckPtr& check : checks)
        if (check->dailyID() == id && sameInstant(check->day(), on)) return true;
    return false;
}

void toggleDaily(const DailyTask& daily, const QDateTime& on, const CheckList& checks,
                 ModelContext& context) {
    const QUuid id = daily.id();
    CheckList found;
    for (const CheckPtr& check : checks)
        if (check->dailyID() == id && sameInstant(check->day(), on)) found.push_back(check);
    if (found.empty()) {
        context.insert(std::make_shared<DailyCheck>(id, on));
        return;
    }
    for (const CheckPtr& check : found)
        context.remove(check);
}

void addDaily(const QString& title, const DailyList& dailies, ModelContext& context,
              const QDateTime& now) {
    qint64 last = -1;
    for (const DailyPtr& daily : dailies)
        last = std::max(last, daily->order());
    context.insert(std::make_shared<DailyTask>(title, last + 1, now));
}

void deleteDaily(const DailyPtr& daily, const CheckList& checks, ModelContext& context) {
    const QUuid id = daily->id();
    CheckList found;
    for (const CheckPtr& check : checks)
        if (check->dailyID() == id) found.push_back(check);
    for (const CheckPtr& check : found)
        context.remove(check);
    context.remove(daily);
}

std::optional<DailyBadge> dailyBadge(const DailyList& dailies, const CheckList& checks,
                                     const QDateTime& on) {
    const DailyList due = dueDailies(on, dailies);
    if (due.empty()) return std::nullopt;
    // One pass over the checks: a due daily is done when any check of it falls on the day.
    QSet<QUuid> doneToday;
    for (const CheckPtr& check : checks)
        if (sameInstant(check->day(), on)) doneToday.insert(check->dailyID());
    qint64 open = 0;
    for (const DailyPtr& daily : due)
        if (!doneToday.contains(daily->id())) ++open;
    return open == 0 ? DailyBadge::allDone() : DailyBadge::left(open);
}

} // namespace quillet
