#pragma once
#include "model/daily_task.h"
#include <QWidget>
#include <functional>

namespace quillet {

class CheckCircle;
class ClampedText;
class StreakLabel;

// One row of the Daily tab: the check circle, the title (struck through when done, at most
// two lines) and, while its own streak is above 0, the flame with the streak's length. Clicks
// outside the circle go on to the list the row sits in.
class DailyRow : public QWidget {
    Q_OBJECT
public:
    DailyRow(DailyPtr daily, bool done, qint64 streak, std::function<void()> onToggle,
             QWidget* parent = nullptr);

    const DailyPtr& daily() const { return daily_; }
    bool isDone() const { return done_; }
    qint64 streak() const { return streak_; }
    QString title() const;
    CheckCircle* checkCircle() const { return check_; }
    // The streak label, or null while the streak is 0.
    StreakLabel* streakLabel() const;

    // Shows the record's title again and a new done state and streak; `animated` lets the
    // check circle fill or empty instead of cutting.
    void refresh(bool done, qint64 streak, bool animated);

private:
    void applyColors();

    DailyPtr daily_;
    bool done_;
    qint64 streak_;
    CheckCircle* check_;
    ClampedText* title_;
    StreakLabel* streakLabel_;
};

} // namespace quillet
