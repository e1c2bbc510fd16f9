/*
 * Builds a one-line, double-quoted form of a text for messages. Characters are counted as code
 * points, so a surrogate pair counts once and is never split by the cut.
 */
#include "model/quoted_text.h"

namespace quillet {

namespace {

constexpr char32_t lastByteValue = 0xff;

bool needsEscape(char32_t c) {
    switch (QChar::category(c)) {
    case QChar::Other_Control:
    case QChar::Other_Format:
    case QChar::Other_Surrogate:
    case QChar::Separator_Line:
    case QChar::Separator_Paragraph:
        return true;
    default:
        return false;
    }
}

QString escaped(char32_t c) {
    switch (c) {
    case U'\n':
        return QStringLiteral("\\n");
    case U'\t':
        return QStringLiteral("\\t");
    case U'\r':
        return QStringLiteral("\\r");
    default:
        break;
    }
    const QString hex = QString::number(uint(c), 16);
    return c <= lastByteValue ? QStringLiteral("\\x") + hex.rightJustified(2, QLatin1Char('0'))
                              : QStringLiteral("\\u{") + hex + QLatin1Char('}');
}

} // namespace

QString quotedForMessage(const QString& text, int maxCharacters) {
    QString quoted = QStringLiteral("\"");
    int characters = 0;
    qsizetype i = 0;
    for (; i < text.size() && characters < maxCharacters; ++characters) {
        char32_t c = text[i].unicode();
        if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            c = QChar::surrogateToUcs4(text[i], text[i + 1]);
            ++i;
        }
        ++i;
        if (c == U'\\' || c == U'"')
            quoted += QLatin1Char('\\') + QChar(c);
        else if (needsEscape(c))
            quoted += escaped(c);
        else
            quoted += QString::fromUcs4(&c, 1);
    }
    // The ellipsis appears only when text was left unread; with maxCharacters 0, any nonempty text
    // becomes an ellipsis in quotes.
    if (i < text.size()) quoted += QChar(0x2026); // …
    return quoted + QLatin1Char('"');
}

} // namespace quillet
