#pragma once
#include <QString>

namespace quillet {

struct DayRecord;

// Makes the "By day" chart a chart for assistive technology with one element per day, in place
// of its drawing; once per program run.
void installByDayChartAccessibility();

// What a day's element says: "Monday: 2 done, 1 open" (the weekday in the user's locale).
QString dayRecordAccessibleName(const DayRecord& record);

} // namespace quillet
