#pragma once
#include <QByteArrayView>
#include <QString>
#include <algorithm>

namespace quillet {

// The longest title a task or a daily takes from any field: far beyond a real title, short
// enough that every list, search and save of it stays instant.
inline constexpr int titleMaxLength = 1000;

// What of `text` fits into `room` characters: its beginning, never half of a surrogate pair.
inline QString fittingText(const QString& text, qsizetype room) {
    if (room <= 0) return {};
    if (text.size() <= room) return text;
    if (text.at(room - 1).isHighSurrogate()) --room;
    return text.left(room);
}

// A title as any file may bring it (a store, a backup, another computer's change), cut to what
// the editor takes: a title of megabytes would make every list of tasks slow to build and to
// draw. Only the part read is cut; the file keeps the whole title until the field is written.
inline QString boundedTitle(const QString& text) {
    return fittingText(text, titleMaxLength);
}

// The same from UTF-8, without decoding more of a long text than the bound can hold: each
// character of the bound takes at most four bytes, and a sequence cut at the end of what is
// decoded falls beyond the bound.
inline QString boundedTitleFromUtf8(QByteArrayView utf8) {
    constexpr qsizetype mostBytes = qsizetype(titleMaxLength) * 4 + 4;
    return boundedTitle(QString::fromUtf8(utf8.first(std::min(utf8.size(), mostBytes))));
}

} // namespace quillet
