#pragma once
// A stand-in for the desktop portal's settings on a private session bus (see bus_fixture.h),
// which answers at once or holds every call until told to answer.
#include "bus_fixture.h"
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QDBusVirtualObject>
#include <QProcess>
#include <vector>

namespace quillet::test {

class FakePortal : public QDBusVirtualObject {
public:
    static constexpr const char* service = "org.freedesktop.portal.Desktop";
    static constexpr const char* path = "/org/freedesktop/portal/desktop";
    static constexpr const char* interface = "org.freedesktop.portal.Settings";

    uint scheme = 1;      // 1 dark, 2 light, 0 no preference
    bool stalled = false; // holds each Read unanswered until answerHeld()
    int reads = 0;

    // Takes the portal's name on `bus`; false when that fails.
    bool serve(QDBusConnection bus) {
        bus_ = bus;
        return bus.registerService(QLatin1String(service)) &&
               bus.registerVirtualObject(QLatin1String(path), this);
    }

    // Answers the calls held while stalled, with the current scheme.
    void answerHeld() {
        for (const QDBusMessage& call : held_)
            bus_.send(answer(call));
        held_.clear();
    }

    // Emits SettingChanged for the colour scheme.
    void announce(uint newScheme) {
        scheme = newScheme;
        QDBusMessage changed = QDBusMessage::createSignal(
            QLatin1String(path), QLatin1String(interface), QStringLiteral("SettingChanged"));
        changed << QStringLiteral("org.freedesktop.appearance") << QStringLiteral("color-scheme")
                << QVariant::fromValue(QDBusVariant(scheme));
        bus_.send(changed);
    }

    QString introspect(const QString&) const override { return {}; }

    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
        if (message.interface() != QLatin1String(interface) ||
            message.member() != QLatin1String("Read"))
            return false;
        ++reads;
        if (stalled)
            held_.push_back(message);
        else
            QDBusConnection(connection).send(answer(message));
        return true;
    }

private:
    QDBusMessage answer(const QDBusMessage& call) const {
        const QList<QVariant> args = call.arguments();
        if (args.size() == 2 && args[0].toString() == QLatin1String("org.freedesktop.appearance") &&
            args[1].toString() == QLatin1String("color-scheme"))
            return call.createReply(QVariant::fromValue(QDBusVariant(QVariant::fromValue(
                QDBusVariant(scheme))))); // Read wraps the value in a second variant
        return call.createErrorReply(QStringLiteral("org.freedesktop.portal.Error.NotFound"),
                                     QStringLiteral("Requested setting not found"));
    }

    QDBusConnection bus_{QString()};
    std::vector<QDBusMessage> held_;
};

} // namespace quillet::test
