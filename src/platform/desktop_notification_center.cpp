#include "platform/desktop_notification_center.h"
#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLoggingCategory>
#include <QSaveFile>
#include <QStandardPaths>
#include <QVariantMap>
#include <algorithm>
#include <optional>

Q_LOGGING_CATEGORY(lcNotify, "quillet.notifications")

namespace quillet {

namespace {

const QString service = QStringLiteral("org.freedesktop.Notifications");
const QString path = QStringLiteral("/org/freedesktop/Notifications");

// A timer never waits longer than this; the clock is read again when it fires, so a jump of
// the system clock or a sleep is caught up with at the latest then.
constexpr qint64 longestWaitMs = 60 * 1000;

QJsonObject toJson(const NotificationRequest& r) {
    return {{QStringLiteral("identifier"), r.identifier},
            {QStringLiteral("title"), r.title},
            {QStringLiteral("body"), r.body},
            {QStringLiteral("defaultSound"), r.defaultSound},
            {QStringLiteral("date"), r.date.toString(Qt::ISODate)},
            {QStringLiteral("hour"), r.hour},
            {QStringLiteral("minute"), r.minute},
            {QStringLiteral("repeatsWeekly"), r.repeatsWeekly}};
}

std::optional<NotificationRequest> fromJson(const QJsonObject& o) {
    NotificationRequest r;
    r.identifier = o.value(QStringLiteral("identifier")).toString();
    r.title = o.value(QStringLiteral("title")).toString();
    r.body = o.value(QStringLiteral("body")).toString();
    r.defaultSound = o.value(QStringLiteral("defaultSound")).toBool(true);
    r.date = QDate::fromString(o.value(QStringLiteral("date")).toString(), Qt::ISODate);
    r.hour = o.value(QStringLiteral("hour")).toInt(-1);
    r.minute = o.value(QStringLiteral("minute")).toInt(-1);
    r.repeatsWeekly = o.value(QStringLiteral("repeatsWeekly")).toBool(false);
    if (r.identifier.isEmpty() || !r.date.isValid() || r.hour < 0 || r.hour > 23 || r.minute < 0 ||
        r.minute > 59)
        return std::nullopt;
    return r;
}

} // namespace

DesktopNotificationCenter::DesktopNotificationCenter(const QString& file, Clock now,
                                                     QObject* parent)
    : QObject(parent), file_(file),
      now_(now ? std::move(now) : Clock([] { return QDateTime::currentDateTime(); })) {
    timer_.setSingleShot(true);
    connect(&timer_, &QTimer::timeout, this, &DesktopNotificationCenter::deliverDue);
    load();
    deliverDue();
}

QString DesktopNotificationCenter::defaultFile() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/Quillet/notifications.json");
}

QDateTime DesktopNotificationCenter::dueAt(const NotificationRequest& request) const {
    // The first instant of that local date and wall-clock time; a time skipped by a clock
    // change comes at the first instant after the gap.
    return QDateTime(request.date, QTime(request.hour, request.minute));
}

void DesktopNotificationCenter::removeAllPendingRequests() {
    pending_.clear();
    store();
    arm();
}

void DesktopNotificationCenter::add(const NotificationRequest& request) {
    std::erase_if(pending_,
                  [&](const NotificationRequest& r) { return r.identifier == request.identifier; });
    NotificationRequest next = request;
    while (next.repeatsWeekly && dueAt(next) <= now_())
        next.date = next.date.addDays(7);
    if (dueAt(next) > now_()) {
        pending_.push_back(next);
        sortPending();
    }
    store();
    arm();
}

void DesktopNotificationCenter::deliverDue() {
    const QDateTime now = now_();
    std::vector<NotificationRequest> due;
    std::erase_if(pending_, [&](const NotificationRequest& r) {
        if (dueAt(r) > now) return false;
        due.push_back(r);
        return true;
    });
    for (const auto& request : due) {
        show(request);
        emit delivered(request);
        NotificationRequest again = request;
        while (again.repeatsWeekly && dueAt(again) <= now)
            again.date = again.date.addDays(7);
        if (again.repeatsWeekly) pending_.push_back(again);
    }
    if (!due.empty()) {
        sortPending();
        store();
    }
    arm();
}

void DesktopNotificationCenter::arm() {
    timer_.stop();
    if (pending_.empty()) return;
    const qint64 wait =
        std::clamp<qint64>(now_().msecsTo(dueAt(pending_.front())), 0, longestWaitMs);
    timer_.start(int(wait));
}

void DesktopNotificationCenter::show(const NotificationRequest& request) const {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) return;
    QDBusMessage call =
        QDBusMessage::createMethodCall(service, path, service, QStringLiteral("Notify"));
    QVariantMap hints;
    if (!request.defaultSound) hints.insert(QStringLiteral("suppress-sound"), true);
    call << QCoreApplication::applicationName() << uint(0) << QStringLiteral("quillet")
         << request.title << request.body << QStringList() << hints << int(-1);
    bus.call(call, QDBus::NoBlock); // a missing service is no failure of ours
}

void DesktopNotificationCenter::load() {
    QFile in(file_);
    if (!in.open(QIODevice::ReadOnly)) return; // nothing kept yet
    const QJsonArray list = QJsonDocument::fromJson(in.readAll()).array();
    for (const auto& item : list)
        if (auto request = fromJson(item.toObject())) pending_.push_back(*request);
    sortPending();
}

void DesktopNotificationCenter::sortPending() {
    std::stable_sort(pending_.begin(), pending_.end(),
                     [this](const auto& a, const auto& b) { return dueAt(a) < dueAt(b); });
}

void DesktopNotificationCenter::store() const {
    QJsonArray list;
    for (const auto& request : pending_)
        list.append(toJson(request));
    QDir().mkpath(QFileInfo(file_).absolutePath());
    QSaveFile out(file_);
    if (!out.open(QIODevice::WriteOnly) ||
        out.write(QJsonDocument(list).toJson(QJsonDocument::Compact)) < 0 || !out.commit())
        qCWarning(lcNotify) << "Could not keep the pending reminders in" << file_ << ":"
                            << out.errorString();
}

} // namespace quillet
