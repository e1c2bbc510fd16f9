/*
 * Planning rules over task lists: spreading tasks over days, picking a default day, carrying open
 * tasks into today, finding leftovers and today's tasks, and making follow-ups, kept copies and
 * the list of duplicate records. Several of these read fields in place through dateIn and compare
 * many dates against one InstantProbe built once per call. Functions that change tasks do so only
 * through the tasks' own move, setDay or toggle, and new tasks are returned without being
 * inserted.
 */
#include "model/planning.h"
#include "model/record_scan.h"
#include <QCryptographicHash>
#include <QHash>
#include <algorithm>
#include <cmath>

namespace quillet {

namespace {
// Appended to a leftover's id before hashing; the same in every build.
constexpr char keptCopySuffix[] = "KEPT";
} // namespace

bool isFollowUpTitle(const QString& title) {
    return title.startsWith(followUpPrefix);
}

bool priorityOrder(const TaskPtr& a, const TaskPtr& b) {
    return a->priority() > b->priority();
}

bool listedOrder(const TaskPtr& a, const TaskPtr& b) {
    return isBefore(a->listedAt(), b->listedAt());
}

// The cap is the even share, rounded up, of the open tasks already on these days plus the new
// ones. Example: two empty days and three tasks give cap 2; the first two tasks fill day 0, and
// the third finds day 0 full and lands on day 1.
void spread(const TaskList& tasks, const DayList& over, const TaskList& existing,
            const QDateTime& now) {
    const size_t n = over.size();
    if (n == 0) return;
    std::vector<qint64> load(n, 0);
    for (const TaskPtr& task : existing) {
        if (!task->isOpen()) continue;
        const auto day = task->day();
        if (!day) continue;
        for (size_t i = 0; i < n; ++i)
            if (sameInstant(*day, over[i])) ++load[i];
    }
    qint64 total = qint64(tasks.size());
    for (qint64 l : load)
        total += l;
    const qint64 cap = qint64(std::ceil(double(total) / double(n)));

    TaskList ordered = tasks;
    std::stable_sort(ordered.begin(), ordered.end(), priorityOrder);
    size_t cursor = 0;
    for (const TaskPtr& task : ordered) {
        size_t i = n - 1;
        // The search starts at the previous task's day, so a lower-priority task never lands
        // before a higher one. It stops short of the last day, which takes any overflow past the
        // cap.
        for (size_t j = cursor; j + 1 < n; ++j) {
            if (load[j] < cap) {
                i = j;
                break;
            }
        }
        task->move(over[i], now);
        ++load[i];
        cursor = i;
    }
}

// Priority 9 and up gets the first remaining work day, 7–8 the second, 4–6 the third and lower the
// fourth. The index is clamped to the last remaining day; e.g. priority 5 with only Thursday and
// Friday left gives Friday.
QDateTime defaultDay(qint64 forPriority, const QDateTime& from, int weekStart) {
    const DayList days = remainingWorkDays(from, weekStart);
    size_t index = 3;
    if (forPriority >= 9)
        index = 0;
    else if (forPriority >= 7)
        index = 1;
    else if (forPriority >= 4)
        index = 2;
    return days[std::min(index, days.size() - 1)];
}

void carryOver(const TaskList& tasks, const QDateTime& to, int weekStart) {
    const InstantProbe weekStartDay(weekInterval(to, weekStart).start);
    const InstantProbe target(to);
    for (const TaskPtr& task : tasks) {
        if (!task->isOpen()) continue;
        const QDateTime* day = dateIn(*task, TodoTask::DayField);
        // Only tasks planned from the week's start up to but not including `to` move; tasks on or
        // after `to`, and unplanned ones, stay.
        if (day && weekStartDay.compare(*day) >= 0 && target.compare(*day) < 0) task->setDay(to);
    }
}

namespace {

// Whether a task is a leftover from before `weekStart` (its start of week), given its day as
// read in place; `dayDate` is that day's reading's date.
inline bool isLeftover(const TodoTask& task, const QDateTime* day, const QDate& dayDate,
                       const InstantProbe& weekStart) {
    if (!task.isOpen()) return false;
    // A planned task counts by its day and an unplanned one by when it was listed; a null date is
    // compared when it has no listing date.
    if (day) return weekStart.compare(*day, dayDate) < 0;
    const QDateTime* listed = dateIn(task, TodoTask::ListedAtField);
    return weekStart.compare(listed ? *listed : QDateTime()) < 0;
}

} // namespace

TaskList leftovers(const TaskList& tasks, const QDateTime& asOf, int weekStart) {
    const InstantProbe weekStartDay(weekInterval(asOf, weekStart).start);
    TaskList result;
    for (const TaskPtr& task : tasks) {
        const QDateTime* day = dateIn(*task, TodoTask::DayField);
        if (isLeftover(*task, day, day ? day->date() : QDate(), weekStartDay))
            result.push_back(task);
    }
    // The stable sort keeps the input order among equal priorities.
    std::stable_sort(result.begin(), result.end(), priorityOrder);
    return result;
}

DayLists dayLists(const TaskList& tasks, const QDateTime& today, int weekStart) {
    const InstantProbe weekStartDay(weekInterval(today, weekStart).start);
    const InstantProbe day(today);
    DayLists lists;
    for (const TaskPtr& task : tasks) {
        // A dropped task is in neither list.
        if (hasDate(*task, TodoTask::DroppedAtField)) continue;
        const QDateTime* on = dateIn(*task, TodoTask::DayField);
        const QDate date = on ? on->date() : QDate();
        // The day's date is read once and shared with the leftover check below.
        if (on && day.compare(*on, date) == 0) lists.todaysTasks.push_back(task);
        if (isLeftover(*task, on, date, weekStartDay)) lists.leftovers.push_back(task);
    }
    std::stable_sort(lists.leftovers.begin(), lists.leftovers.end(), priorityOrder);
    std::stable_sort(lists.todaysTasks.begin(), lists.todaysTasks.end(), dayListOrder);
    return lists;
}

QString followUpTitle(const TodoTask& task) {
    const QString title = task.title();
    // Example: "Call" becomes "Follow up: Call", while "Follow up: Call" stays as it is, so the
    // prefix never stacks.
    return isFollowUpTitle(title) ? title : followUpPrefix + title;
}

TaskPtr makeFollowUp(TodoTask& task, const QDateTime& on, const QDateTime& now) {
    // toggle flips the done state, so it is called only on an unfinished task; a finished one
    // stays finished.
    if (!task.isDone()) task.toggle(now);
    return std::make_shared<TodoTask>(followUpTitle(task), task.priority(), on, now);
}

QUuid keptCopyId(const QUuid& of) {
    QCryptographicHash sha(QCryptographicHash::Sha256);
    sha.addData(of.toRfc4122());
    // Exactly the four suffix bytes are hashed, without the terminating zero. The first 16 bytes
    // of the SHA-256 digest become the new id, so one old id always yields the same copy id.
    sha.addData(QByteArrayView(keptCopySuffix, 4));
    return QUuid::fromRfc4122(sha.result().left(16));
}

TaskPtr keptCopy(const TodoTask& of, qint64 priority, const QDateTime& now) {
    auto copy = std::make_shared<TodoTask>(of.title(), priority, std::nullopt, now);
    // The id set by the constructor is replaced by the derived one; with no day (std::nullopt) the
    // copy is unplanned.
    copy->setId(keptCopyId(of.id()));
    return copy;
}

TaskList duplicates(const TaskList& in, const SharedName& name) {
    // One pass finds each id's first task in a flat table; only the few ids that repeat get
    // grouped.
    IdNumbers ids(in.size());
    std::vector<size_t> firstIndex; // by the id's number
    firstIndex.reserve(in.size());
    QHash<QUuid, TaskList> groups;
    std::vector<std::pair<size_t, QUuid>> seen; // first index and id of each repeated id
    for (size_t i = 0; i < in.size(); ++i) {
        // A task with no id reads as the null id, so all such tasks form one group.
        const QUuid id = uuidIn(*in[i], TodoTask::IdField);
        const size_t number = ids.add(id);
        // add hands a new id the next number, which equals the count of ids seen before it, so
        // equality means a first occurrence.
        if (number == firstIndex.size()) {
            firstIndex.push_back(i);
            continue;
        }
        const size_t first = firstIndex[number];
        TaskList& group = groups[id];
        // A group is opened on an id's second occurrence and takes that id's first task along.
        if (group.empty()) {
            seen.emplace_back(first, id);
            group.push_back(in[first]);
        }
        group.push_back(in[i]);
    }
    // In the order of their first tasks, so the result does not depend on hashing.
    std::sort(seen.begin(), seen.end(),
              [](const auto& a, const auto& b) { return a.first < b.first; });
    TaskList result;
    for (const auto& [first, id] : seen) {
        TaskList& group = groups[id];
        std::stable_sort(group.begin(), group.end(), listedOrder);
        // Among the earliest-listed, the name every device gives the record decides: a named
        // record before one not (yet) named, then the smaller name; the input order only when
        // neither is named.
        size_t tied = 1;
        // Counts the tasks listed at the same moment as the earliest one.
        while (tied < group.size() && !listedOrder(group[0], group[tied]))
            ++tied;
        if (tied > 1 && name) {
            std::vector<std::pair<QString, TaskPtr>> named;
            for (size_t i = 0; i < tied; ++i)
                named.emplace_back(name(*group[i]), group[i]);
            const auto keep =
                std::min_element(named.begin(), named.end(), [](const auto& a, const auto& b) {
                    if (a.first.isEmpty() != b.first.isEmpty()) return b.first.isEmpty();
                    return a.first < b.first;
                });
            // Moves the chosen task to the front and keeps the others in order.
            std::rotate(group.begin(), group.begin() + (keep - named.begin()),
                        group.begin() + (keep - named.begin()) + 1);
        }
        // All but the front task of each group are duplicates; e.g. one id at indices 0, 2 and 5
        // adds two tasks.
        result.insert(result.end(), group.begin() + 1, group.end());
    }
    return result;
}

} // namespace quillet
