#pragma once
#include "model/title_limit.h"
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

// The longest text the quick-add field takes: the longest title, which also keeps every
// keystroke's parse instant.
inline constexpr int quickAddMaxLength = titleMaxLength;

// The quick-add title: after trimming spaces and tabs, a trailing "!N" (1 … 10) after optional
// white space sets the priority, and the text before that white space is the title, unless it
// spans a line break; otherwise the whole trimmed text is the title and `priority` stays. Linear
// in the length of `text`.
ParsedTitle parseQuickAdd(const QString& text, qint64 priority);

} // namespace quillet
