#pragma once
// Store files as another program or an earlier build leaves them, for the store's tests.
#include "model/sqlite_handle.h"
#include <QStringList>

namespace quillet::test {

// Drops every trigger of the store (the change log's), as a tool or a build that knows nothing
// of the log would leave the file; returns how many there were.
inline qsizetype dropTriggers(Database& db) {
    QStringList names;
    {
        Statement triggers(db, "SELECT name FROM sqlite_master WHERE type = 'trigger'");
        while (triggers.step())
            names << triggers.text(0);
    }
    for (const QString& name : names)
        db.exec(QByteArray("DROP TRIGGER " + name.toLatin1()).constData());
    return names.size();
}

} // namespace quillet::test
