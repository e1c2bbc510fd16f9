#pragma once
#include <QDate>
#include <QDateTime>
#include <QObject>
#include <QTimer>
#include <functional>

namespace quillet {

// Tells when the local calendar day changes and when the machine wakes from sleep.
//
// The day: a timer to the next local midnight, never longer than a minute, so a missed
// midnight (the machine slept, the clock or the time zone changed) is noticed within a minute.
// Waking: logind's PrepareForSleep(false) on the system bus, when there is one.
class DayWatcher : public QObject {
    Q_OBJECT
public:
    using Clock = std::function<QDateTime()>;

    // `now` is the clock (the system clock when empty). With `watchSleep`, listens to logind on
    // the system bus.
    explicit DayWatcher(Clock now = {}, bool watchSleep = true, QObject* parent = nullptr);

    // Compares the local date with the one last seen and tells a change; re-arms the timer.
    void check();

signals:
    void dayChanged();
    void woke();

private slots:
    void prepareForSleep(bool sleeping);

private:
    void arm();

    Clock now_;
    QDate seen_;
    QTimer timer_;
};

} // namespace quillet
