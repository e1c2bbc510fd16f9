/*
 * Keeps a single-shot timer aimed just past the next local midnight and, when it fires, compares
 * today's date with the one last seen and emits dayChanged on a difference. logind's wake notice
 * resets the seen date and emits woke instead.
 */
#include "platform/day_watcher.h"
#include "model/calendar.h"
#include <QDBusConnection>
#include <algorithm>

namespace quillet {

namespace {
constexpr qint64 backstopMs = 60 * 1000;
}

DayWatcher::DayWatcher(Clock now, bool watchSleep, QObject* parent)
    : QObject(parent),
      now_(now ? std::move(now) : Clock([] { return QDateTime::currentDateTime(); })),
      seen_(now_().date()) {
    timer_.setSingleShot(true);
    connect(&timer_, &QTimer::timeout, this, &DayWatcher::check);
    if (watchSleep)
        QDBusConnection::systemBus().connect(
            QStringLiteral("org.freedesktop.login1"), QStringLiteral("/org/freedesktop/login1"),
            QStringLiteral("org.freedesktop.login1.Manager"), QStringLiteral("PrepareForSleep"),
            this, SLOT(prepareForSleep(bool)));
    arm();
}

void DayWatcher::check() {
    const QDate today = now_().date();
    const bool changed = today != seen_;
    seen_ = today;
    arm();
    if (changed) emit dayChanged();
}

void DayWatcher::prepareForSleep(bool sleeping) {
    if (sleeping) return;
    seen_ = now_().date(); // the wake's own refresh covers a day change while asleep
    arm();
    emit woke();
}

void DayWatcher::arm() {
    const QDateTime now = now_();
    const qint64 toMidnight = now.msecsTo(startOfDay(now.date().addDays(1)));
    // The extra millisecond lands the tick just after midnight, so date() already gives the new
    // day. The clamp keeps the wait between 1 ms and a minute: 30 s before midnight arms 30001 ms,
    // two hours before arms 60000.
    timer_.start(int(std::clamp<qint64>(toMidnight + 1, 1, backstopMs)));
}

} // namespace quillet
