#pragma once
// Dailies and checks on a real store for the daily views' tests.
#include "model/calendar.h"
#include "model/daily_rules.h"
#include "model/model_context.h"
#include <QLocale>

namespace quillet::test {

// A Wednesday.
inline const QDateTime dailyToday = QDate(2024, 3, 13).startOfDay();

inline QDateTime daysBefore(const QDateTime& day, int days) {
    return addDays(day, -days);
}

// Inserts a daily with an order, weekdays and a creation moment.
inline DailyPtr insertDaily(ModelContext& context, const QString& title, qint64 order,
                            qint64 weekdays = 127,
                            const QDateTime& created = daysBefore(dailyToday, 30)) {
    auto daily = std::make_shared<DailyTask>(title, order, created);
    daily->setWeekdays(weekdays);
    context.insert(daily);
    return daily;
}

inline void insertCheck(ModelContext& context, const DailyPtr& daily, const QDateTime& day) {
    context.insert(std::make_shared<DailyCheck>(daily->id(), day));
}

inline int checksOf(ModelContext& context, const DailyPtr& daily) {
    int n = 0;
    for (const CheckPtr& check : context.checks())
        if (check->dailyID() == daily->id()) ++n;
    return n;
}

inline bool holds(ModelContext& context, const DailyPtr& daily) {
    const DailyList& all = context.dailies();
    return std::find(all.begin(), all.end(), daily) != all.end();
}

// Sets the default locale for as long as it lives.
class LocaleScope {
public:
    explicit LocaleScope(const QLocale& locale) : saved_(QLocale()) { QLocale::setDefault(locale); }
    ~LocaleScope() { QLocale::setDefault(saved_); }

private:
    QLocale saved_;
};

} // namespace quillet::test
