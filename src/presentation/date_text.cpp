#include "presentation/date_text.h"
#include "model/calendar.h"
#include <vector>

namespace quillet {

namespace {

// One piece of a date format: a field (a run of one pattern letter) or literal text as written
// in the format (quotes included).
struct FormatPiece {
    QString text;
    QChar field; // null for literal text
};

std::vector<FormatPiece> splitFormat(const QString& format) {
    std::vector<FormatPiece> pieces;
    auto addLiteral = [&](const QString& text) {
        if (!pieces.empty() && pieces.back().field.isNull())
            pieces.back().text += text;
        else
            pieces.push_back({text, QChar()});
    };
    for (qsizetype i = 0; i < format.size();) {
        const QChar c = format[i];
        if (c == QLatin1Char('\'')) {
            qsizetype end = i + 1;
            while (end < format.size() && format[end] != QLatin1Char('\''))
                ++end;
            addLiteral(format.mid(i, end - i + 1));
            i = end + 1;
        } else if (c == QLatin1Char('d') || c == QLatin1Char('M') || c == QLatin1Char('y')) {
            qsizetype end = i;
            while (end < format.size() && format[end] == c)
                ++end;
            pieces.push_back({format.mid(i, end - i), c});
            i = end;
        } else {
            addLiteral(QString(c));
            ++i;
        }
    }
    return pieces;
}

// The month, or the day of the month (not the weekday name, which is three or four d's).
bool isMonthOrDay(const FormatPiece& piece) {
    return piece.field == QLatin1Char('M') ||
           (piece.field == QLatin1Char('d') && piece.text.size() <= 2);
}

// A suffix that belongs to the day or month number ("日"), not a separator (", ", " ").
bool isSuffix(const QString& literal) {
    for (QChar c : literal)
        if (c.isSpace() || c == QLatin1Char(',')) return false;
    return !literal.isEmpty();
}

} // namespace

QString monthDayText(const QDate& date, const QLocale& locale) {
    const std::vector<FormatPiece> pieces = splitFormat(locale.dateFormat(QLocale::LongFormat));
    qsizetype first = -1;
    qsizetype last = -1;
    for (qsizetype i = 0; i < qsizetype(pieces.size()); ++i) {
        if (!isMonthOrDay(pieces[size_t(i)])) continue;
        if (first < 0) first = i;
        last = i;
    }
    if (first < 0) return locale.toString(date, QStringLiteral("MMMM d"));
    QString format;
    for (qsizetype i = first; i <= last; ++i) {
        const FormatPiece& piece = pieces[size_t(i)];
        if (piece.field.isNull() || isMonthOrDay(piece)) format += piece.text;
    }
    const qsizetype after = last + 1;
    if (after < qsizetype(pieces.size()) && pieces[size_t(after)].field.isNull() &&
        isSuffix(pieces[size_t(after)].text))
        format += pieces[size_t(after)].text;
    return locale.toString(date, format);
}

QString weekdayName(const QDateTime& day, const QLocale& locale) {
    return locale.dayName(localDate(day).dayOfWeek(), QLocale::LongFormat);
}

} // namespace quillet
