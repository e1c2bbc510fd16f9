#include "reminders/reminder_helper.h"
#include "model/local_zone.h"
#include "model/reminder_delivery.h"
#include "model/reminders.h"
#include "model/settings.h"
#include "platform/desktop_notifications.h"
#include "platform/pending_requests.h"
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QSaveFile>
#include <QStandardPaths>
#include <algorithm>
#include <tuple>

Q_LOGGING_CATEGORY(lcHelper, "quillet.reminders")

namespace quillet {

namespace {
// Even with nothing due for days the helper looks again once an hour, which also catches a
// change of the time zone.
constexpr qint64 longestSleepMs = 60 * 60 * 1000;
// File events that come together (a settings write, then the rescheduling it causes) are
// taken in with one reading.
constexpr int settleMs = 50;

// The two reminder times from the settings file, read afresh every time (QSettings keeps what
// it read of a file and may not notice a file put back in place). Top-level keys stand in its
// [General] group as key=value; absent keys and values that are not numbers read as off, as an
// absent file does. None when the file exists but can't be read.
std::optional<std::pair<qint64, qint64>> readReminderTimes(const QString& path) {
    QFile file(path);
    if (!file.exists()) return std::pair<qint64, qint64>{-1, -1};
    if (!QFileInfo(path).isFile() || !file.open(QIODevice::ReadOnly)) return std::nullopt;
    std::pair<qint64, qint64> times{-1, -1};
    bool general = true;
    for (const QByteArray& raw : file.readAll().split('\n')) {
        const QByteArray line = raw.trimmed();
        if (line.startsWith('[')) {
            general = line == "[General]";
            continue;
        }
        const qsizetype equals = line.indexOf('=');
        if (!general || equals < 0) continue;
        const QByteArray key = line.left(equals).trimmed();
        QByteArray value = line.mid(equals + 1).trimmed();
        if (value.size() >= 2 && value.startsWith('"') && value.endsWith('"'))
            value = value.mid(1, value.size() - 2);
        bool ok = false;
        const qint64 minutes = value.toLongLong(&ok);
        if (key == QByteArray(SettingsKey::morningMinutes.data()))
            times.first = ok ? minutes : -1;
        else if (key == QByteArray(SettingsKey::eveningMinutes.data()))
            times.second = ok ? minutes : -1;
    }
    return times;
}
} // namespace

ReminderHelper::Files ReminderHelper::defaultFiles() {
    return {pendingRequestsFile(), Settings::filePath(),
            QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation) +
                QStringLiteral("/Quillet/reminders-shown")};
}

ReminderHelper::ReminderHelper(Files files, DesktopNotifications& notifications, Clock now,
                               QObject* parent)
    : QObject(parent), files_(std::move(files)), notifications_(notifications),
      now_(now ? std::move(now) : Clock([] { return QDateTime::currentDateTime(); })) {
    reloadSoon_.setSingleShot(true);
    reloadSoon_.setInterval(settleMs);
    connect(&reloadSoon_, &QTimer::timeout, this, &ReminderHelper::reload);
    connect(&watcher_, &QFileSystemWatcher::fileChanged, &reloadSoon_, qOverload<>(&QTimer::start));
    connect(&watcher_, &QFileSystemWatcher::directoryChanged, &reloadSoon_,
            qOverload<>(&QTimer::start));
    due_.setSingleShot(true);
    due_.setTimerType(Qt::PreciseTimer);
    connect(&due_, &QTimer::timeout, this, &ReminderHelper::check);
    connect(&notifications_, &DesktopNotifications::availableChanged, this, [this](bool there) {
        if (there) check();
    });

    // A reminder within the grace of its minute is still shown after a start, unless this
    // helper showed it before.
    const QDateTime start = now_();
    handled_ = start.addSecs(-reminderGraceSecs - 1);
    QFile mark(files_.handled);
    if (mark.open(QIODevice::ReadOnly)) {
        bool ok = false;
        const qint64 ms = mark.readAll().trimmed().toLongLong(&ok);
        const QDateTime stored = QDateTime::fromMSecsSinceEpoch(ms);
        if (ok && stored > handled_ && stored <= start) handled_ = stored;
    }
    watch();
    readSettings();
    readPending();
    check();
}

void ReminderHelper::reload() {
    watch();
    readSettings();
    readPending();
    if (settingsReadable_ && !remindersOn()) {
        due_.stop();
        emit remindersTurnedOff();
        return;
    }
    check();
}

bool ReminderHelper::remindersOn() const {
    return !settingsReadable_ || morning_ >= 0 || evening_ >= 0;
}

std::optional<qint64> ReminderHelper::waitMs() const {
    if (!due_.isActive()) return std::nullopt;
    return due_.interval();
}

void ReminderHelper::watch() {
    // A file replaced as a whole drops out of the watch; its folder's event brings it back.
    for (const QString& file : {files_.pending, files_.settings}) {
        const QString folder = QFileInfo(file).absolutePath();
        if (!watcher_.directories().contains(folder) && QFileInfo::exists(folder))
            watcher_.addPath(folder);
        if (!watcher_.files().contains(file) && QFileInfo::exists(file)) watcher_.addPath(file);
    }
}

void ReminderHelper::readSettings() {
    const auto times = readReminderTimes(files_.settings);
    if (!times && settingsReadable_)
        qCWarning(lcHelper) << "Can't read the settings in" << files_.settings
                            << "; no reminder is shown until it can be read";
    settingsReadable_ = bool(times);
    if (times) std::tie(morning_, evening_) = *times;
}

void ReminderHelper::readPending() {
    auto requests = readPendingRequests(files_.pending);
    if (!requests && pendingReadable_)
        qCWarning(lcHelper) << "Can't read the pending reminders in" << files_.pending
                            << "; none is shown until it can be read";
    pendingReadable_ = bool(requests);
    if (requests) pending_ = std::move(*requests);
}

void ReminderHelper::check() {
    rereadLocalZone();
    const QDateTime now = now_();
    if (handled_ > now) handled_ = now; // the clock was set back: what comes again is shown
    if (!pendingReadable_ || !settingsReadable_ || !remindersOn()) {
        due_.stop();
        return;
    }
    std::vector<NotificationRequest> wanted;
    std::copy_if(
        pending_.begin(), pending_.end(), std::back_inserter(wanted),
        [this](const NotificationRequest& r) { return stillWanted(r, morning_, evening_); });
    const DueReminders due = dueReminders(wanted, handled_, now);
    if (!due.show.empty() && !notifications_.available()) {
        // Kept until a service appears (or the grace runs out); nothing polls meanwhile.
        if (!waitingForService_)
            qCWarning(lcHelper) << "No notification service on the session bus; waiting for one";
        waitingForService_ = true;
        arm(due.next, now);
        return;
    }
    waitingForService_ = false;
    for (const NotificationRequest& request : due.show) {
        notifications_.show(request);
        emit shown(request);
    }
    if (!due.show.empty()) markHandled(now);
    handled_ = now;
    arm(due.next, now);
}

void ReminderHelper::markHandled(const QDateTime& through) {
    QDir().mkpath(QFileInfo(files_.handled).absolutePath());
    QSaveFile out(files_.handled);
    if (!out.open(QIODevice::WriteOnly) ||
        out.write(QByteArray::number(through.toMSecsSinceEpoch())) < 0 || !out.commit())
        qCWarning(lcHelper) << "Could not note the reminders shown in" << files_.handled << ":"
                            << out.errorString();
}

void ReminderHelper::arm(const std::optional<QDateTime>& next, const QDateTime& now) {
    if (!next) {
        due_.stop();
        return;
    }
    due_.start(int(std::clamp<qint64>(now.msecsTo(*next), 0, longestSleepMs)));
}

} // namespace quillet
