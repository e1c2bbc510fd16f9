/*
 * Learns the desktop's colour-scheme preference over D-Bus without blocking, and follows later
 * changes to it. start() subscribes to SettingChanged before it sends the asynchronous Read. A
 * change arriving in between is therefore still caught, and it sets changeSeen_ so that the older
 * Read answer is dropped. Both paths go through schemeIsDark and emit schemeChanged.
 */
#include "platform/appearance_portal.h"
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusVariant>

namespace quillet {

namespace {

const QString service = QStringLiteral("org.freedesktop.portal.Desktop");
const QString path = QStringLiteral("/org/freedesktop/portal/desktop");
const QString interface = QStringLiteral("org.freedesktop.portal.Settings");
const QString appearanceNamespace = QStringLiteral("org.freedesktop.appearance");
const QString colorSchemeKey = QStringLiteral("color-scheme");
constexpr uint prefersDark = 1;

// Read answers a variant wrapped in a variant; a change signal carries it unwrapped.
bool schemeIsDark(QVariant value) {
    // Strips any number of QDBusVariant layers. A missing or non-numeric value reads as 0 and so
    // as not dark; for example, 2 (light) also gives false.
    while (value.typeId() == qMetaTypeId<QDBusVariant>())
        value = value.value<QDBusVariant>().variant();
    return value.toUInt() == prefersDark;
}

} // namespace

AppearancePortal::AppearancePortal(const QDBusConnection& bus, QObject* parent)
    : QObject(parent), bus_(bus) {}

void AppearancePortal::start() {
    // With no bus connection, schemeChanged is never emitted.
    if (!bus_.isConnected()) return;
    qRegisterMetaType<QDBusVariant>(); // the slot's argument; unknown types fail the connect
    bus_.connect(service, path, interface, QStringLiteral("SettingChanged"), this,
                 SLOT(settingChanged(QString, QString, QDBusVariant)));
    QDBusMessage read =
        QDBusMessage::createMethodCall(service, path, interface, QStringLiteral("Read"));
    read << appearanceNamespace << colorSchemeKey;
    // The watcher is parented to this object, so it goes away with the portal even if no answer
    // ever comes.
    auto* call = new QDBusPendingCallWatcher(bus_.asyncCall(read), this);
    connect(call, &QDBusPendingCallWatcher::finished, this, &AppearancePortal::readAnswered);
}

void AppearancePortal::readAnswered(QDBusPendingCallWatcher* call) {
    // deleteLater is used because the watcher is still emitting finished while this slot runs.
    call->deleteLater();
    const QDBusPendingReply<QDBusVariant> reply = *call;
    // No portal, or one without the setting: the look keeps the appearance it started with.
    if (reply.isError() || changeSeen_) return;
    emit schemeChanged(schemeIsDark(reply.value().variant()));
}

void AppearancePortal::settingChanged(const QString& nameSpace, const QString& key,
                                      const QDBusVariant& value) {
    // The same signal carries every portal setting; only the colour-scheme key matters here.
    if (nameSpace != appearanceNamespace || key != colorSchemeKey) return;
    changeSeen_ = true;
    emit schemeChanged(schemeIsDark(value.variant()));
}

} // namespace quillet
