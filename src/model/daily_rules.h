#pragma once
#include "model/calendar.h"
#include "model/daily_check.h"
#include "model/daily_task.h"
#include "model/record_scan.h"
#include <optional>
#include <set>
#include <vector>

namespace quillet {

class ModelContext;

// One done mark: a daily's id and the start of the day it was done.
struct DailyKey {
    QUuid id;
    QDateTime day;
};

// A set of done marks: two are one when they have the same id and the same instant. Kept per
// daily: the local days on whose start it has a mark (nearly all marks), and apart from those
// the marks on other instants (days stored in another zone). Building it takes no allocation
// per mark, and a walk over past days steps through one daily's days in order.
class DailyKeySet {
public:
    DailyKeySet() = default;
    // Adds the mark unless an equal one is in already.
    void insert(const DailyKey& key);
    bool contains(const DailyKey& key) const;
    size_t count(const DailyKey& key) const { return contains(key) ? 1 : 0; }
    size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    // The Julian days, ascending, on whose start (as it was when the mark went in) the daily
    // has a mark.
    const std::vector<qint64>& startDaysOf(const QUuid& id) const;

private:
    friend DailyKeySet doneKeys(const CheckList& checks);
    struct Marks {
        QUuid id;
        std::vector<qint64> startDays;
        // Marks on other instants with their Julian days, by day and then by time.
        std::vector<std::pair<qint64, QDateTime>> others;
    };
    const Marks* marksOf(const QUuid& id) const;
    Marks& marksFor(const QUuid& id);
    // Sorts each daily's marks and keeps each once (after marks were appended unsorted).
    void settle();

    IdNumbers numbers_;
    std::vector<Marks> dailies_; // by number
    size_t size_ = 0;
};

// The Daily tile's badge for a day: how many due dailies are left, or all done. Held as an
// optional that is empty when nothing is due.
class DailyBadge {
public:
    static DailyBadge left(qint64 count) { return DailyBadge(false, count); }
    static DailyBadge allDone() { return DailyBadge(true, 0); }
    bool isAllDone() const { return allDone_; }
    qint64 leftCount() const { return allDone_ ? 0 : count_; }
    bool operator==(const DailyBadge& other) const {
        return allDone_ == other.allDone_ && (allDone_ || count_ == other.count_);
    }

private:
    DailyBadge(bool allDone, qint64 count) : allDone_(allDone), count_(count) {}
    bool allDone_;
    qint64 count_;
};

// The bit of a calendar weekday (1 Sunday … 7 Saturday) in DailyTask::weekdays: 1 << (w − 1)
// for 1 … 64, else 0.
qint64 weekdayBit(qint64 weekday);
// "Every day", "Weekends", "Weekdays", or the short names of the set weekdays in the locale's
// week order, joined as a list.
QString repeatSummary(qint64 weekdays);

// Whether the daily repeats on the day's weekday and exists by then (from the start of its
// creation day on).
bool isDailyDue(const DailyTask& daily, const QDateTime& on);
// The dailies due on a day, in dailyOrder (stable).
DailyList dueDailies(const QDateTime& on, const DailyList& in);
// a before b: lower order first, then earlier creation.
bool dailyOrder(const DailyPtr& a, const DailyPtr& b);
// Applies a drag inside the shown list `visible` (source offsets moved as one block in front of
// the row at `toOffset` before the move) to the order of all dailies: the shown dailies take,
// in their new order, the places they held among all; the others stay. Renumbers all 0 … n − 1.
void reorderDailies(const DailyList& visible, const DailyList& all,
                    const std::set<int>& fromOffsets, int toOffset);

// The done marks of the checks (checks of one daily on one instant count once).
DailyKeySet doneKeys(const CheckList& checks);
bool isDailyDone(const DailyTask& daily, const QDateTime& on, const CheckList& checks);
// Deletes the daily's checks of that day, or inserts one when there is none.
void toggleDaily(const DailyTask& daily, const QDateTime& on, const CheckList& checks,
                 ModelContext& context);
// Inserts a new daily at the end of the order.
void addDaily(const QString& title, const DailyList& dailies, ModelContext& context,
              const QDateTime& now = QDateTime::currentDateTime());
// Deletes the daily's checks of every day, then the daily.
void deleteDaily(const DailyPtr& daily, const CheckList& checks, ModelContext& context);
std::optional<DailyBadge> dailyBadge(const DailyList& dailies, const CheckList& checks,
                                     const QDateTime& on);

// Copies that only one record should be: every daily that shares its id with another one
// created no later, and every mark that repeats another of the same daily on the same instant
// (in no particular order). Of each set of copies one stays: the earliest created daily; among
// equals the one with the smallest `name` (a named one before one without), so every device
// keeps the same record, and the input order only when neither is named.
DailyList duplicateDailies(const DailyList& in, const SharedName& name = {});
CheckList duplicateChecks(const CheckList& in, const SharedName& name = {});

} // namespace quillet
