#pragma once
#include <QColor>
#include <QIcon>
#include <QString>

namespace quillet {

// The program's drawing of a named symbol ("calendar", "bell", "folder" …) in one colour, or a
// null icon for a name it has no drawing of.
QIcon symbolIcon(const QString& symbol, const QColor& colour);

} // namespace quillet
