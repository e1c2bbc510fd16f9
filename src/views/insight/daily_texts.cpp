/*
 * Joins today's date with one status text chosen by the summary, and adds the streak only when
 * there is one.
 */
#include "views/insight/daily_texts.h"
#include "presentation/locale_text.h"

namespace quillet {

QString dailySubtitle(const QDate& today, const DailySummary& summary) {
    const QString date = dateText(today, DateParts::monthDay);
    const QString dot = QStringLiteral(" · ");
    if (!summary.anyDailies)
        return date + dot + QStringLiteral("Add something you want to do every day");
    if (summary.due == 0) return date + dot + QStringLiteral("Nothing repeats today");
    QStringList parts{date};
    // Due 3, done 2, streak 1 gives "date · 2 of 3 done · 1-day streak"; with done 3 the count
    // reads "All 3 done".
    parts << (summary.done == summary.due
                  ? QStringLiteral("All %1 done").arg(summary.due)
                  : QStringLiteral("%1 of %2 done").arg(summary.done).arg(summary.due));
    if (summary.streak > 0)
        parts << (summary.streak == 1 ? QStringLiteral("1-day streak")
                                      : QStringLiteral("%1-day streak").arg(summary.streak));
    return parts.join(dot);
}

} // namespace quillet
