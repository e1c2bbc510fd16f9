#include "platform/clock_watcher.h"
#include <QDBusConnection>
#include <QLoggingCategory>
#include <QSocketNotifier>
#include <cerrno>
#include <cstdint>
#include <sys/timerfd.h>
#include <unistd.h>

Q_LOGGING_CATEGORY(lcClock, "quillet.clock")

namespace quillet {

namespace {
// An expiry that never comes (the year 2100); the timer exists to be cancelled by a clock set.
constexpr time_t never = 4102444800;
} // namespace

ClockWatcher::ClockWatcher(bool watchSleep, QObject* parent) : QObject(parent) {
    timerFd_ = timerfd_create(CLOCK_REALTIME, TFD_NONBLOCK | TFD_CLOEXEC);
    if (timerFd_ < 0) {
        qCWarning(lcClock) << "Changes of the system clock will not be noticed:"
                           << qt_error_string(errno);
    } else {
        notifier_ = new QSocketNotifier(timerFd_, QSocketNotifier::Read, this);
        connect(notifier_, &QSocketNotifier::activated, this, &ClockWatcher::clockSet);
        armClockSet();
    }
    if (watchSleep)
        QDBusConnection::systemBus().connect(
            QStringLiteral("org.freedesktop.login1"), QStringLiteral("/org/freedesktop/login1"),
            QStringLiteral("org.freedesktop.login1.Manager"), QStringLiteral("PrepareForSleep"),
            this, SLOT(prepareForSleep(bool)));
}

ClockWatcher::~ClockWatcher() {
    if (timerFd_ >= 0) ::close(timerFd_);
}

void ClockWatcher::armClockSet() {
    itimerspec spec{};
    spec.it_value.tv_sec = never;
    if (timerfd_settime(timerFd_, TFD_TIMER_ABSTIME | TFD_TIMER_CANCEL_ON_SET, &spec, nullptr) < 0)
        qCWarning(lcClock) << "Changes of the system clock will not be noticed:"
                           << qt_error_string(errno);
}

void ClockWatcher::clockSet() {
    std::uint64_t expirations = 0;
    const ssize_t got = ::read(timerFd_, &expirations, sizeof expirations);
    if (got < 0 && errno == EAGAIN) return;
    if (got < 0 && errno == ECANCELED) {
        // The clock was set, which disarmed the timer: armed again for the next set.
        armClockSet();
        emit jumped();
        return;
    }
    // It expired or failed, which it should never do: left alone rather than re-armed in a loop.
    qCWarning(lcClock) << "Changes of the system clock are no longer noticed";
    notifier_->setEnabled(false);
}

void ClockWatcher::prepareForSleep(bool sleeping) {
    if (!sleeping) emit jumped();
}

} // namespace quillet
