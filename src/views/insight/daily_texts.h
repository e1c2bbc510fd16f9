#pragma once
#include <QDate>
#include <QString>

namespace quillet {

// What the Daily tab's subtitle is made from.
struct DailySummary {
    bool anyDailies = false; // whether any daily exists at all
    qint64 due = 0;          // dailies due today
    qint64 done = 0;         // of those, done today
    qint64 streak = 0;       // days in a row with every due daily done
};

// The date, then "Add something you want to do every day" with no dailies, "Nothing repeats
// today" with none due, else "d of n done" or "All n done" and the streak when above 0,
// joined by " · ".
QString dailySubtitle(const QDate& today, const DailySummary& summary);

} // namespace quillet
