/*
 * Gives a font whose ten digits share one width. Each digit's advance is compared with that of
 * '0'. withTabularDigits returns the font unchanged when it passes; otherwise it tries the listed
 * families that are installed, in order, and falls back to the system fixed-width family without
 * checking it.
 */
#include "look/tabular_digits.h"
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QStringList>

namespace quillet {

namespace {
// Sans families common on Linux desktops whose digits share one width.
const QStringList tabularFamilies{QStringLiteral("DejaVu Sans"), QStringLiteral("Noto Sans"),
                                  QStringLiteral("Liberation Sans"), QStringLiteral("Nimbus Sans")};
} // namespace

bool hasTabularDigits(const QFont& font) {
    const QFontMetricsF metrics(font);
    const qreal zero = metrics.horizontalAdvance(QLatin1Char('0'));
    // qFuzzyCompare compares relatively, so tiny rounding differences between advances still count
    // as equal.
    for (char digit = '1'; digit <= '9'; ++digit)
        if (!qFuzzyCompare(metrics.horizontalAdvance(QLatin1Char(digit)), zero)) return false;
    return true;
}

QFont withTabularDigits(const QFont& font) {
    if (hasTabularDigits(font)) return font;
    QFont candidate = font;
    for (const QString& family : tabularFamilies) {
        if (!QFontDatabase::hasFamily(family)) continue;
        candidate.setFamilies({family});
        if (hasTabularDigits(candidate)) return candidate;
    }
    candidate.setFamilies({QFontDatabase::systemFont(QFontDatabase::FixedFont).family()});
    return candidate;
}

} // namespace quillet
