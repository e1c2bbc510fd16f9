#pragma once
#include <QDateTime>
#include <QString>
#include <stdexcept>

namespace quillet {

// A text parameter of a system action: its title and the value it was given.
struct IntentParameter {
    QString title;
    QString value;
};

// The one builder of the actions' id parameters.
IntentParameter makeIDParameter(const QString& title);

// A run of an action that found nothing to change: an id that is not a UUID or that names no
// record. Nothing was changed.
class ActionError : public std::runtime_error {
public:
    explicit ActionError(const QString& message) : std::runtime_error(message.toStdString()) {}
    QString message() const { return QString::fromStdString(what()); }
};

// "Toggle task": checks the task with the given id off at the current time, or reopens it.
// Each perform opens its own container on the store (never mirrored), changes the one task and
// saves. Throws ActionError or StoreError.
struct ToggleTaskIntent {
    static QString title() { return QStringLiteral("Toggle task"); }
    IntentParameter taskID = makeIDParameter(QStringLiteral("Task ID"));

    void perform() const;
    void perform(const QString& storePath, const QDateTime& now) const;
};

// "Toggle daily": marks the daily with the given id done today, or removes today's marks.
// Same container rules and errors as ToggleTaskIntent.
struct ToggleDailyIntent {
    static QString title() { return QStringLiteral("Toggle daily"); }
    IntentParameter dailyID = makeIDParameter(QStringLiteral("Daily ID"));

    void perform() const;
    void perform(const QString& storePath, const QDateTime& now) const;
};

} // namespace quillet
