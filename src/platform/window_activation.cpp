/*
 * Lets one running program answer org.freedesktop.Application's Activate on the session bus, and
 * lets other processes reach it. publish exports the object's slots and takes the well-known name.
 * Activate passes any activation token on through the environment, then runs the window's
 * callback. openProgram calls Activate when the name is held, and otherwise starts the program.
 */
#include "platform/window_activation.h"
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QLoggingCategory>
#include <QProcess>

Q_LOGGING_CATEGORY(lcActivation, "quillet.activation")

namespace quillet {

const QString WindowActivation::serviceName = QStringLiteral("app.quillet.Quillet");
const QString WindowActivation::objectPath = QStringLiteral("/app/quillet/Quillet");

WindowActivation::WindowActivation(std::function<void()> activate, QObject* parent)
    : QObject(parent), activate_(std::move(activate)) {}

bool WindowActivation::publish() {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) return false;
    if (!bus.registerObject(objectPath, this, QDBusConnection::ExportAllSlots) ||
        !bus.registerService(serviceName)) {
        qCInfo(lcActivation) << "Another Quillet answers on the session bus:"
                             << bus.lastError().message();
        // The object may have been registered before the name failed. Unregistering leaves no
        // object exported without the name.
        bus.unregisterObject(objectPath);
        return false;
    }
    return true;
}

void WindowActivation::Activate(const QVariantMap& platformData) {
    // A token from the notification service lets the window take the focus on Wayland.
    const QString token = platformData.value(QStringLiteral("activation-token")).toString();
    if (!token.isEmpty()) qputenv("XDG_ACTIVATION_TOKEN", token.toUtf8());
    if (activate_) activate_();
}

void openProgram(const QString& program) {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (bus.isConnected() && bus.interface() &&
        bus.interface()->isServiceRegistered(WindowActivation::serviceName).value()) {
        QDBusMessage call = QDBusMessage::createMethodCall(
            WindowActivation::serviceName, WindowActivation::objectPath,
            QStringLiteral("org.freedesktop.Application"), QStringLiteral("Activate"));
        // Activate takes one platform-data map; an empty one carries no token.
        call << QVariantMap();
        // NoBlock sends without waiting for a reply, so a slow window doesn't hold up the caller.
        bus.call(call, QDBus::NoBlock);
        return;
    }
    if (!QProcess::startDetached(program, {}))
        qCWarning(lcActivation) << "Could not start" << program;
}

} // namespace quillet
