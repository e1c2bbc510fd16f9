#pragma once
#include <QString>

namespace quillet {

struct ParsedTitle {
    QString title;
    qint64 priority;
    bool operator==(const ParsedTitle&) const = default;
};

// Removes spaces and tabs (every Unicode space separator and the tab, not line breaks) from
// both ends.
QString trimSpacesAndTabs(const QString& text);

// The quick-add title: a trailing "!N" (1 … 10) after optional white space sets the priority;
// otherwise the whole trimmed text is the title and `priority` stays.
ParsedTitle parseQuickAdd(const QString& text, qint64 priority);

} // namespace quillet
