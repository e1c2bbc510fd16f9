#pragma once
#include <QWidget>

class QLabel;

namespace quillet {

class Ring;
class Tween;

// How much of the week was completed: "Completed", a large percentage and the count line, with
// the ring beside them. The percentage and the ring move together to a new progress.
class CompletionCard : public QWidget {
    Q_OBJECT
public:
    explicit CompletionCard(QWidget* parent = nullptr);

    // Moves the percentage and the ring to `progress` (0 … 1) over `duration` ms and shows
    // `count` under the percentage at once.
    void set(double progress, const QString& count, int duration);

    QString percent() const;
    QString count() const;
    Ring* ring() const { return ring_; }
    // The progress drawn now, and where it is heading.
    double drawnProgress() const;
    double targetProgress() const;

private:
    QLabel* percent_;
    QLabel* count_;
    Ring* ring_;
    Tween* tween_;
};

} // namespace quillet
