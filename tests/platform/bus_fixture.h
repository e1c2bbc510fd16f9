#pragma once
#include <QDBusConnection>
#include <QProcess>
#include <QString>
#include <QThread>
#include <memory>

namespace quillet::test {

// A private D-Bus daemon for one test, and a connection to it whose services are served on a
// thread of their own (so the code under test may call them synchronously).
class PrivateBus {
public:
    // Starts the daemon; false when dbus-daemon is missing or does not come up.
    bool start() {
        daemon_.start(QStringLiteral("dbus-daemon"),
                      {QStringLiteral("--session"), QStringLiteral("--print-address"),
                       QStringLiteral("--nofork")});
        if (!daemon_.waitForReadyRead(5000)) return false;
        address_ = QString::fromUtf8(daemon_.readLine().trimmed());
        return !address_.isEmpty();
    }
    ~PrivateBus() {
        thread_.quit();
        thread_.wait();
        QDBusConnection::disconnectFromBus(name_);
        daemon_.kill();
        daemon_.waitForFinished();
    }
    const QString& address() const { return address_; }
    // A new connection of its own to the bus.
    QDBusConnection connect(const QString& name) const {
        return QDBusConnection::connectToBus(address_, name);
    }

    // Serves `object` (moved to the serving thread) at `path` under the well-known `service`.
    bool serve(QObject* object, const QString& service, const QString& path) {
        QDBusConnection connection = QDBusConnection::connectToBus(address_, name_);
        const bool served =
            connection.registerService(service) &&
            connection.registerObject(
                path, object, QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllSignals);
        if (!thread_.isRunning()) thread_.start();
        object->moveToThread(&thread_);
        return served;
    }
    QDBusConnection connection() const { return QDBusConnection(name_); }

private:
    QProcess daemon_;
    QString address_;
    QString name_ = QStringLiteral("private-test-bus");
    QThread thread_;
};

} // namespace quillet::test
