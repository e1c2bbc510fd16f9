/*
 * Rules for daily habits and their done marks: which dailies are due on a day, their order and
 * drag reordering, the badge count, and toggling, adding and deleting records through a
 * ModelContext. A done mark is a DailyCheck tied to a DailyTask by the daily's id and an exact
 * instant. DailyKeySet keeps those marks per daily as sorted Julian days (marks at a local day's
 * start) plus sorted other instants, so each lookup is a binary search. doneKeys fills that set
 * unsorted and sorts it once in settle. The duplicate finders group records by key and keep one
 * copy of each group through dropAllButOne.
 */
#include "model/daily_rules.h"
#include "model/model_context.h"
#include "model/record_scan.h"
#include <QHash>
#include <QLocale>
#include <QSet>
#include <algorithm>
#include <limits>

namespace quillet {

qint64 weekdayBit(qint64 weekday) {
    // The shift goes through an unsigned value so that weekday 64 gives the top bit (a negative
    // qint64) without a signed overflow; weekday 2 gives 2.
    if (weekday < 1 || weekday > 64) return 0;
    return qint64(quint64(1) << (weekday - 1));
}

QString repeatSummary(qint64 weekdays) {
    // 127 is bits 0 to 6 (all seven days), 65 is 1 + 64 (Sunday and Saturday), and 62 is 2 + 4 + 8
    // + 16 + 32 (Monday to Friday); a set with extra bits above 7 matches none of these and falls
    // through to the name list.
    if (weekdays == 127) return QStringLiteral("Every day");
    if (weekdays == 65) return QStringLiteral("Weekends");
    if (weekdays == 62) return QStringLiteral("Weekdays");
    const QLocale locale;
    const int first = calendarWeekday(locale.firstDayOfWeek());
    QStringList names;
    for (int i = 0; i < 7; ++i) {
        // Walks the week from the locale's first day: with first = 2 (Monday), i = 6 gives (2 − 1
        // + 6) % 7 + 1 = 1, so Sunday comes last.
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
    // The weekday test comes first because it is the cheapest and rules out most days.
    if (!(daily.weekdays() & weekdayBit(calendarWeekday(on)))) return false;
    const QDate created = localDate(daily.createdAt());
    const qint64 daysSince = created.daysTo(localDate(on));
    if (daysSince > 1) return true; // a whole day apart: no need to resolve local time
    if (daysSince < -1) return false;
    // Within a day either way the local dates alone can't decide, so the instant is compared with
    // the start of the creation day. A daily created Tuesday at 15:00 is therefore due at Tuesday
    // 09:00.
    return compareInstants(startOfDay(created), on) <= 0;
}

DailyList dueDailies(const QDateTime& on, const DailyList& in) {
    DailyList due;
    for (const DailyPtr& daily : in)
        if (isDailyDue(*daily, on)) due.push_back(daily);
    // Stable, so dailies with equal order and equal creation keep their input order.
    std::stable_sort(due.begin(), due.end(), dailyOrder);
    return due;
}

bool dailyOrder(const DailyPtr& a, const DailyPtr& b) {
    if (a->order() != b->order()) return a->order() < b->order();
    // When order and creation both tie, neither comes first.
    return isBefore(a->createdAt(), b->createdAt());
}

void reorderDailies(const DailyList& visible, const DailyList& all,
                    const std::set<int>& fromOffsets, int toOffset) {
    // The standard list move, for offsets into the list before the move.
    const int count = int(visible.size());
    DailyList moved, rest;
    // Each moved row above the target shifts the target up by one once it is taken out. With
    // visible [A,B,C,D], fromOffsets {0} and toOffset 3, insertAt drops to 2 and shown becomes
    // [B,C,A,D], so A lands just before D. Offsets outside the list are never visited.
    int insertAt = std::clamp(toOffset, 0, count);
    for (int i = 0; i < count; ++i) {
        if (fromOffsets.count(i)) {
            moved.push_back(visible[size_t(i)]);
            if (i < toOffset) --insertAt;
        } else {
            rest.push_back(visible[size_t(i)]);
        }
    }
    // Clamped again because toOffset is compared unclamped in the loop.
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
    // Walks all dailies in their present order; each slot held by a shown record takes the next
    // record of the new shown order, so hidden dailies keep their positions.
    for (DailyPtr& daily : ordered)
        if (places.contains(daily.get()) && cursor < shown.size()) daily = shown[cursor++];

    // Every daily, hidden ones too, gets its position as its order, so earlier gaps and ties in
    // order disappear.
    for (size_t p = 0; p < ordered.size(); ++p)
        ordered[p]->setOrder(qint64(p));
}

namespace {

qint64 julianDayOf(const QDateTime& instant) {
    return localDateOf(instant).toJulianDay();
}

bool byDayThenTime(const std::pair<qint64, QDateTime>& a, const std::pair<qint64, QDateTime>& b) {
    if (a.first != b.first) return a.first < b.first;
    return isBefore(a.second, b.second);
}

} // namespace

const DailyKeySet::Marks* DailyKeySet::marksOf(const QUuid& id) const {
    const size_t number = numbers_.find(id);
    return number == IdNumbers::none ? nullptr : &dailies_[number];
}

DailyKeySet::Marks& DailyKeySet::marksFor(const QUuid& id) {
    // IdNumbers hands a new id the number that equals the count of dailies so far, so its Marks is
    // appended and lands at that index.
    const size_t number = numbers_.add(id);
    if (number == dailies_.size()) dailies_.push_back({id, {}, {}});
    return dailies_[number];
}

void DailyKeySet::insert(const DailyKey& key) {
    Marks& marks = marksFor(key.id);
    const qint64 day = julianDayOf(key.day);
    // A mark exactly at its local day's start is kept as the day number alone; any other instant
    // goes into `others` with its day. Both vectors stay sorted and unique, and size_ grows only
    // when a mark is really added.
    if (sameInstant(key.day, startOfDay(QDate::fromJulianDay(day)))) {
        const auto at = std::lower_bound(marks.startDays.begin(), marks.startDays.end(), day);
        if (at != marks.startDays.end() && *at == day) return;
        marks.startDays.insert(at, day);
    } else {
        const std::pair<qint64, QDateTime> mark{day, key.day};
        const auto at =
            std::lower_bound(marks.others.begin(), marks.others.end(), mark, byDayThenTime);
        if (at != marks.others.end() && at->first == day && sameInstant(at->second, key.day))
            return;
        marks.others.insert(at, mark);
    }
    ++size_;
}

bool DailyKeySet::contains(const DailyKey& key) const {
    const Marks* marks = marksOf(key.id);
    if (!marks) return false;
    const qint64 day = julianDayOf(key.day);
    // The day number alone is not enough: the key must also be exactly that day's start.
    if (std::binary_search(marks->startDays.begin(), marks->startDays.end(), day) &&
        sameInstant(key.day, startOfDay(QDate::fromJulianDay(day))))
        return true;
    // equal_range calls the comparator both as (element, day) and as (day, element), so each
    // argument order gets its own branch. Every mark in `others` on that day is then checked by
    // instant.
    const auto same = std::equal_range(
        marks->others.begin(), marks->others.end(), day, [](const auto& a, const auto& b) {
            if constexpr (std::is_same_v<std::decay_t<decltype(a)>, qint64>)
                return a < b.first;
            else
                return a.first < b;
        });
    return std::any_of(same.first, same.second,
                       [&](const auto& mark) { return sameInstant(mark.second, key.day); });
}

const std::vector<qint64>& DailyKeySet::startDaysOf(const QUuid& id) const {
    // A static empty vector, so the returned reference stays valid for an unknown id.
    static const std::vector<qint64> none;
    const Marks* marks = marksOf(id);
    return marks ? marks->startDays : none;
}

void DailyKeySet::settle() {
    // size_ is counted again from scratch, because marks were appended without the checks done in
    // insert.
    size_ = 0;
    for (Marks& marks : dailies_) {
        std::vector<qint64>& days = marks.startDays;
        // Checks come mostly in the order of their days: only what follows the sorted run is
        // sorted, then merged in.
        const auto unsorted = std::is_sorted_until(days.begin(), days.end());
        if (unsorted != days.end()) {
            std::sort(unsorted, days.end());
            std::inplace_merge(days.begin(), unsorted, days.end());
        }
        days.erase(std::unique(days.begin(), days.end()), days.end());
        auto& others = marks.others;
        std::stable_sort(others.begin(), others.end(), byDayThenTime);
        // After the sort, marks of the same instant sit next to each other, so unique removes
        // every repeat.
        others.erase(std::unique(others.begin(), others.end(),
                                 [](const auto& a, const auto& b) {
                                     return a.first == b.first && sameInstant(a.second, b.second);
                                 }),
                     others.end());
        size_ += days.size() + others.size();
    }
}

DailyKeySet doneKeys(const CheckList& checks) {
    DailyKeySet keys;
    DayStarts starts;
    const QDateTime none;
    for (const CheckPtr& check : checks) {
        // Goes through the friend access to marksFor and the vectors directly: it appends
        // unsorted, with no search per check, and settle sorts everything once at the end. A check
        // with no day counts as an invalid QDateTime.
        DailyKeySet::Marks& marks = keys.marksFor(uuidIn(*check, DailyCheck::DailyIdField));
        const QDateTime* at = dateIn(*check, DailyCheck::DayField);
        const QDateTime& instant = at ? *at : none;
        const qint64 day = julianDayOf(instant);
        // The same instant (QDateTime's equality compares instants).
        if (instant == starts.of(day))
            marks.startDays.push_back(day);
        else
            marks.others.emplace_back(day, instant);
    }
    keys.settle();
    return keys;
}

bool isDailyDone(const DailyTask& daily, const QDateTime& on, const CheckList& checks) {
    const QUuid id = daily.id();
    // A linear scan that matches the exact instant, not merely the same day.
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
    // When repeated checks exist, all of them are removed, so a single toggle leaves the day
    // undone.
    if (found.empty()) {
        context.insert(std::make_shared<DailyCheck>(id, on));
        return;
    }
    for (const CheckPtr& check : found)
        context.remove(check);
}

void addDaily(const QString& title, const DailyList& dailies, ModelContext& context,
              const QDateTime& now) {
    // Starting at −1 gives the first daily of an empty list order 0.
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
    // The daily's checks go first, then the daily itself.
    context.remove(found);
    context.remove(daily);
}

std::optional<DailyBadge> dailyBadge(const DailyList& dailies, const CheckList& checks,
                                     const QDateTime& on) {
    const DailyList due = dueDailies(on, dailies);
    // No due daily means no badge at all, rather than an all-done one.
    if (due.empty()) return std::nullopt;
    // One pass over the checks: a due daily is done when any check of it falls on the day.
    QSet<QUuid> doneToday;
    const InstantProbe day(on);
    for (const CheckPtr& check : checks) {
        const QDateTime* at = dateIn(*check, DailyCheck::DayField);
        if (day.same(at ? *at : QDateTime()))
            doneToday.insert(uuidIn(*check, DailyCheck::DailyIdField));
    }
    qint64 open = 0;
    for (const DailyPtr& daily : due)
        if (!doneToday.contains(daily->id())) ++open;
    // Zero open dailies shows as all done, otherwise as the count left.
    return open == 0 ? DailyBadge::allDone() : DailyBadge::left(open);
}

namespace {

// Of one set of copies (in input order), all but the one kept: the first by `earlier`, then by
// the shared name (named before unnamed, then the smaller), then the input order.
template <typename Ptr, typename Earlier>
void dropAllButOne(const std::vector<Ptr>& copies, Earlier earlier, const SharedName& name,
                   std::vector<Ptr>& dropped) {
    size_t keep = 0;
    QString keptName = name ? name(*copies[0]) : QString();
    for (size_t i = 1; i < copies.size(); ++i) {
        // Below 0, copy i is earlier and wins outright; above 0, it loses. On a tie the shared
        // name decides: a named copy beats an unnamed one, a smaller name beats a larger one, and
        // otherwise the earlier input position stays. With equal times and names "", "b", "a", the
        // kept copy moves from 0 to 1 to 2. With no `name`, every name reads as empty.
        const int order = earlier(*copies[i], *copies[keep]);
        if (order > 0) continue;
        const QString candidate = name ? name(*copies[i]) : QString();
        const bool better =
            order < 0 || (!candidate.isEmpty() && (keptName.isEmpty() || candidate < keptName));
        if (!better) continue;
        keep = i;
        keptName = candidate;
    }
    for (size_t i = 0; i < copies.size(); ++i)
        if (i != keep) dropped.push_back(copies[i]);
}

// The records by key, each key's group in input order, the groups in the order their keys
// first appear.
template <typename Ptr, typename Key, typename KeyOf>
std::vector<std::vector<Ptr>> groupedBy(const std::vector<Ptr>& in, KeyOf keyOf) {
    QHash<Key, size_t> index;
    std::vector<std::vector<Ptr>> groups;
    for (const Ptr& record : in) {
        const Key key = keyOf(*record);
        auto at = index.constFind(key);
        // A new key gets the next group's index, so groups come in the order their keys first
        // appear.
        if (at == index.constEnd()) {
            at = index.insert(key, groups.size());
            groups.emplace_back();
        }
        groups[*at].push_back(record);
    }
    return groups;
}

} // namespace

DailyList duplicateDailies(const DailyList& in, const SharedName& name) {
    DailyList dropped;
    const auto groups = groupedBy<DailyPtr, QUuid>(
        in, [](const DailyTask& daily) { return uuidIn(daily, DailyTask::IdField); });
    // As many groups as dailies means no id repeats, so nothing is dropped.
    if (groups.size() == in.size()) return dropped;
    const QDateTime none;
    // A daily with no creation date compares as an invalid QDateTime.
    auto created = [&none](const DailyTask& daily) -> const QDateTime& {
        const QDateTime* at = dateIn(daily, DailyTask::CreatedAtField);
        return at ? *at : none;
    };
    for (const DailyList& copies : groups)
        if (copies.size() > 1)
            dropAllButOne(
                copies,
                [&](const DailyTask& a, const DailyTask& b) {
                    return compareInstants(created(a), created(b));
                },
                name, dropped);
    return dropped;
}

CheckList duplicateChecks(const CheckList& in, const SharedName& name) {
    CheckList dropped;
    // Nearly always there are none, which the set of marks the badge uses tells cheaply.
    if (doneKeys(in).size() == in.size()) return dropped;
    const auto groups =
        groupedBy<CheckPtr, std::pair<QUuid, qint64>>(in, [](const DailyCheck& check) {
            const QDateTime* day = dateIn(check, DailyCheck::DayField);
            // A missing or invalid day maps to the lowest qint64, so all such checks of a daily
            // fall into one group.
            const qint64 at = day && day->isValid() ? day->toMSecsSinceEpoch()
                                                    : std::numeric_limits<qint64>::min();
            return std::pair(uuidIn(check, DailyCheck::DailyIdField), at);
        });
    for (const CheckList& copies : groups)
        if (copies.size() > 1)
            dropAllButOne(
                copies, [](const DailyCheck&, const DailyCheck&) { return 0; }, name, dropped);
    return dropped;
}

} // namespace quillet
