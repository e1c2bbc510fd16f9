#include "shell/quick_add_parse.h"
#include <QRegularExpression>

namespace quillet {

namespace {
bool isSpaceOrTab(QChar c) {
    return c == QLatin1Char('\t') || c.category() == QChar::Separator_Space;
}
} // namespace

QString trimSpacesAndTabs(const QString& text) {
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && isSpaceOrTab(text.at(begin)))
        ++begin;
    while (end > begin && isSpaceOrTab(text.at(end - 1)))
        --end;
    return text.mid(begin, end - begin);
}

ParsedTitle parseQuickAdd(const QString& text, qint64 priority) {
    static const QRegularExpression pattern(
        QRegularExpression::anchoredPattern(QStringLiteral("(.*?)\\s*!(10|[1-9])")),
        QRegularExpression::UseUnicodePropertiesOption);
    const QString trimmed = trimSpacesAndTabs(text);
    const QRegularExpressionMatch match = pattern.match(trimmed);
    if (!match.hasMatch()) return {trimmed, priority};
    return {match.captured(1), match.captured(2).toLongLong()};
}

} // namespace quillet
