#include "views/insight/daily_texts.h"
#include <QLocale>
#include <QRegularExpression>

namespace quillet {

QString monthDayText(const QDate& date) {
    // The locale's long date without its weekday and year keeps the locale's order and
    // punctuation of month and day ("MMMM d" in English, "d. MMMM" in German).
    const QLocale locale;
    QString format = locale.dateFormat(QLocale::LongFormat);
    static const QRegularExpression weekday(QStringLiteral("d{4}[,.]?\\s*"));
    static const QRegularExpression year(QStringLiteral("[,.]?\\s*y+\\s*(年)?"));
    static const QRegularExpression trailingLiteral(QStringLiteral("\\s*'[^']*'\\s*$"));
    format.remove(weekday);
    format.remove(year);
    format.remove(trailingLiteral);
    format = format.trimmed();
    while (format.endsWith(QLatin1Char(',')))
        format.chop(1);
    if (!format.contains(QLatin1Char('M')) || !format.contains(QLatin1Char('d')))
        format = QStringLiteral("MMMM d");
    return locale.toString(date, format);
}

QString dailySubtitle(const QDate& today, const DailySummary& summary) {
    const QString date = monthDayText(today);
    const QString dot = QStringLiteral(" · ");
    if (!summary.anyDailies)
        return date + dot + QStringLiteral("Add something you want to do every day");
    if (summary.due == 0) return date + dot + QStringLiteral("Nothing repeats today");
    QStringList parts{date};
    parts << (summary.done == summary.due
                  ? QStringLiteral("All %1 done").arg(summary.due)
                  : QStringLiteral("%1 of %2 done").arg(summary.done).arg(summary.due));
    if (summary.streak > 0)
        parts << (summary.streak == 1 ? QStringLiteral("1-day streak")
                                      : QStringLiteral("%1-day streak").arg(summary.streak));
    return parts.join(dot);
}

} // namespace quillet
