#pragma once
#include "model/calendar.h"
#include <QWidget>
#include <functional>

class QLabel;

namespace quillet {

class ChevronButton;

// The row that pages through the planning weeks: "Previous week", the week's title over its
// seven-day range, and "Next week". The buttons call `move` with -1 and +1.
class WeekSwitcher : public QWidget {
    Q_OBJECT
public:
    explicit WeekSwitcher(std::function<void(int)> move, QWidget* parent = nullptr);

    void set(const QString& title, const DateInterval& range, bool canGoBack, bool canGoForward);

    QString title() const;
    QString rangeText() const;
    ChevronButton* previousButton() const { return previous_; }
    ChevronButton* nextButton() const { return next_; }

private:
    std::function<void(int)> move_;
    ChevronButton* previous_;
    ChevronButton* next_;
    QLabel* title_;
    QLabel* range_;
};

} // namespace quillet
