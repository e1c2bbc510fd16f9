/*
 * Keeps notification requests as a JSON array in one file. Each request becomes an object of named
 * fields. On reading, missing fields take defaults, and an entry whose identifier, date, hour or
 * minute is unusable is skipped. Writing goes through QSaveFile, so the old file stays whole until
 * the new contents are committed in its place.
 */
#include "platform/pending_requests.h"
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLoggingCategory>
#include <QSaveFile>
#include <QStandardPaths>

Q_LOGGING_CATEGORY(lcPending, "quillet.notifications")

namespace quillet {

namespace {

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
    // Missing or non-boolean values fall back: the default sound to on, the weekly repeat to off.
    // A missing hour or minute becomes -1 and fails the check below.
    r.defaultSound = o.value(QStringLiteral("defaultSound")).toBool(true);
    // A missing or malformed date string gives an invalid QDate, which rejects the entry.
    r.date = QDate::fromString(o.value(QStringLiteral("date")).toString(), Qt::ISODate);
    r.hour = o.value(QStringLiteral("hour")).toInt(-1);
    r.minute = o.value(QStringLiteral("minute")).toInt(-1);
    r.repeatsWeekly = o.value(QStringLiteral("repeatsWeekly")).toBool(false);
    // Hour must be 0–23 and minute 0–59. An entry with hour 24 or an empty identifier is dropped
    // alone rather than failing the whole read.
    if (r.identifier.isEmpty() || !r.date.isValid() || r.hour < 0 || r.hour > 23 || r.minute < 0 ||
        r.minute > 59)
        return std::nullopt;
    return r;
}

} // namespace

QString pendingRequestsFile() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/Quillet/notifications.json");
}

std::optional<std::vector<NotificationRequest>> readPendingRequests(const QString& file) {
    QFile in(file);
    if (!in.exists()) return std::vector<NotificationRequest>{}; // nothing kept yet
    if (!in.open(QIODevice::ReadOnly)) return std::nullopt;
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(in.readAll(), &error);
    // A file that parses but holds an object instead of an array counts as unreadable, unlike a
    // missing file. So callers can tell an empty list from a broken file.
    if (error.error != QJsonParseError::NoError || !document.isArray()) return std::nullopt;
    std::vector<NotificationRequest> requests;
    for (const auto& item : document.array())
        if (auto request = fromJson(item.toObject())) requests.push_back(*request);
    return requests;
}

bool writePendingRequests(const QString& file, const std::vector<NotificationRequest>& requests) {
    QJsonArray list;
    for (const auto& request : requests)
        list.append(toJson(request));
    // Creates the config folder on the first write. If that fails, it shows up as the open below
    // failing.
    QDir().mkpath(QFileInfo(file).absolutePath());
    QSaveFile out(file);
    // A failed open or write short-circuits before commit, so the old file stays as it was.
    if (out.open(QIODevice::WriteOnly) &&
        out.write(QJsonDocument(list).toJson(QJsonDocument::Compact)) >= 0 && out.commit())
        return true;
    qCWarning(lcPending) << "Could not keep the pending reminders in" << file << ":"
                         << out.errorString();
    return false;
}

} // namespace quillet
