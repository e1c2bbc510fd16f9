/*
 * Plays the desktop notification service on a private test bus. Each Notify call is recorded under
 * a mutex, and shown() and titles() hand the records back as a copy made under that lock.
 * serveNotifications registers the fake under the standard service name and object path.
 * sendActionInvoked emits the ActionInvoked signal that a real service would send, so a test can
 * act out a click.
 */
#pragma once
#include "platform/bus_fixture.h"
#include <QDBusConnection>
#include <QDBusMessage>
#include <QMutex>
#include <QStringList>
#include <QVariantMap>
#include <vector>

namespace quillet::test {

// Stands in for the desktop notification service: records what it is asked to show.
class FakeNotificationService : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")
public:
    struct Shown {
        uint id;
        QString app, icon, title, body;
        QStringList actions;
        QVariantMap hints;
    };
    std::vector<Shown> shown() {
        QMutexLocker lock(&mutex_);
        return shown_;
    }
    QStringList titles() {
        QStringList list;
        for (const Shown& s : shown())
            list << s.title;
        return list;
    }

public slots:
    // Ids start at 1 and rise by one with each call, so a number above the count, such as 99,
    // matches no shown notification. The replace id and timeout arguments are ignored.
    uint Notify(const QString& app, uint, const QString& icon, const QString& summary,
                const QString& body, const QStringList& actions, const QVariantMap& hints, int) {
        QMutexLocker lock(&mutex_);
        const uint id = uint(shown_.size()) + 1;
        shown_.push_back({id, app, icon, summary, body, actions, hints});
        return id;
    }
    QString GetServerInformation() { return QStringLiteral("fake"); }

private:
    QMutex mutex_;
    std::vector<Shown> shown_;
};

inline bool serveNotifications(PrivateBus& bus, FakeNotificationService* service) {
    return bus.serve(service, QStringLiteral("org.freedesktop.Notifications"),
                     QStringLiteral("/org/freedesktop/Notifications"));
}

// What the service sends when the user clicks notification `id` (or one of its actions).
inline bool sendActionInvoked(PrivateBus& bus, uint id, const QString& action) {
    QDBusMessage signal = QDBusMessage::createSignal(
        QStringLiteral("/org/freedesktop/Notifications"),
        QStringLiteral("org.freedesktop.Notifications"), QStringLiteral("ActionInvoked"));
    signal << id << action;
    return bus.connection().send(signal);
}

} // namespace quillet::test
