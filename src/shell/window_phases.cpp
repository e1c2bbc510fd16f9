/*
 * Derives the window's phase from the window's own events, caught by an event filter, and from the
 * application's aboutToQuit signal. It emits phaseChanged only when the phase actually changes.
 */
#include "shell/window_phases.h"
#include <QCoreApplication>
#include <QEvent>
#include <QWidget>

namespace quillet {

WindowPhases::WindowPhases(QWidget* window) : QObject(window), window_(window) {
    window->installEventFilter(this);
    connect(qApp, &QCoreApplication::aboutToQuit, this,
            [this] { enter(DayJobs::Phase::background); });
}

bool WindowPhases::eventFilter(QObject* watched, QEvent* event) {
    if (watched != window_) return false;
    switch (event->type()) {
    case QEvent::WindowActivate:
        enter(DayJobs::Phase::active);
        break;
    case QEvent::WindowDeactivate:
        // A deactivation caused by minimising counts as background, not merely inactive.
        enter(window_->isMinimized() ? DayJobs::Phase::background : DayJobs::Phase::inactive);
        break;
    case QEvent::WindowStateChange:
        if (window_->isMinimized()) enter(DayJobs::Phase::background);
        break;
    case QEvent::Hide:
        enter(DayJobs::Phase::background);
        break;
    default:
        break;
    }
    // Always false, so the window still receives every event it is sent.
    return false;
}

void WindowPhases::enter(DayJobs::Phase phase) {
    if (phase_ == phase) return;
    // The first phase entered only sets the starting point, and no signal goes out for it.
    const bool opening = !phase_;
    phase_ = phase;
    if (!opening) emit phaseChanged(phase);
}

} // namespace quillet
