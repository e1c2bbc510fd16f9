#pragma once
#include "presentation/day_jobs.h"
#include <QObject>
#include <optional>

class QWidget;

namespace quillet {

// The main window's phase for the day jobs: active when it becomes the active window, inactive
// when it loses focus, background when it is minimised or hidden and when the program quits.
// Tells changes only, not the phase the window opens in.
class WindowPhases : public QObject {
    Q_OBJECT
public:
    explicit WindowPhases(QWidget* window);

signals:
    void phaseChanged(quillet::DayJobs::Phase phase);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void enter(DayJobs::Phase phase);

    QWidget* window_;
    std::optional<DayJobs::Phase> phase_;
};

} // namespace quillet
