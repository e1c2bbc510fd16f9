#include "shell/quick_add_parse.h"
#include <optional>

namespace quillet {

namespace {

bool isSpaceOrTab(QChar c) {
    return c == QLatin1Char('\t') || c.category() == QChar::Separator_Space;
}

// White space in front of the mark: every Unicode space, the line breaks and the Mongolian vowel
// separator, which regular expressions still count as a space.
bool isWhiteSpace(QChar c) {
    return c.isSpace() || c.unicode() == 0x180e;
}

struct Mark {
    qsizetype position; // of the "!"
    qint64 priority;
};

// A "!" followed by 10 or by one digit 1 … 9 that ends the text.
std::optional<Mark> trailingMark(QStringView text) {
    const qsizetype n = text.size();
    if (text.endsWith(QLatin1String("!10"))) return Mark{n - 3, 10};
    if (n >= 2 && text.at(n - 2) == QLatin1Char('!') && text.at(n - 1) >= QLatin1Char('1') &&
        text.at(n - 1) <= QLatin1Char('9'))
        return Mark{n - 2, text.at(n - 1).digitValue()};
    return std::nullopt;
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
    const QString trimmed = trimSpacesAndTabs(text);
    const std::optional<Mark> mark = trailingMark(trimmed);
    if (!mark) return {trimmed, priority};
    // The title is what comes before the white space in front of the mark; it must not span a
    // line break.
    qsizetype end = mark->position;
    while (end > 0 && isWhiteSpace(trimmed.at(end - 1)))
        --end;
    const QStringView title = QStringView(trimmed).first(end);
    if (title.contains(QLatin1Char('\n')) || !trimmed.isValidUtf16()) return {trimmed, priority};
    return {title.toString(), mark->priority};
}

} // namespace quillet
