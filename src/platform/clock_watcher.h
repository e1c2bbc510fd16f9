#pragma once
#include <QObject>

class QSocketNotifier;

namespace quillet {

// Tells when the wall clock may have jumped while a timer waited: the system clock was set
// (the kernel cancels a realtime timer armed to notice it), or the machine woke from sleep
// (logind's PrepareForSleep(false) on the system bus, when there is one). Nothing runs
// between those events.
class ClockWatcher : public QObject {
    Q_OBJECT
public:
    // With `watchSleep`, listens to logind on the system bus.
    explicit ClockWatcher(bool watchSleep = true, QObject* parent = nullptr);
    ~ClockWatcher() override;

signals:
    void jumped();

private slots:
    void prepareForSleep(bool sleeping);

private:
    void armClockSet();
    void clockSet();

    int timerFd_ = -1;
    QSocketNotifier* notifier_ = nullptr;
};

} // namespace quillet
