#pragma once
#include "presentation/keyed_job.h"
#include "presentation/shell_state.h"
#include <QPointer>
#include <QWidget>

namespace quillet {

class WindowShell;
class ReviewSheet;

// The content of the main window and the only reader of the store: it keeps the live lists,
// derives leftovers, today's tasks and the Daily badge, runs the duplicate sweep and the
// carry-over, and holds the review sheet open while leftovers exist.
class RootView : public QWidget {
    Q_OBJECT
public:
    explicit RootView(ModelContext& context, const QDateTime& today = QDateTime(),
                      QWidget* parent = nullptr);

    WindowShell* shell() const { return shell_; }
    ReviewSheet* reviewSheet() const { return review_; }
    const TaskList& leftovers() const { return leftovers_; }
    const TaskList& todaysTasks() const { return todaysTasks_; }
    const std::optional<DailyBadge>& dailyBadge() const { return badge_; }
    QDateTime today() const { return today_; }

    void setToday(const QDateTime& today);
    void setContext(ModelContext& context);

public slots:
    // Re-reads the lists and settings and recomputes everything derived from them.
    void evaluate();

protected:
    void showEvent(QShowEvent* event) override;

private:
    QPointer<ModelContext> context_;
    QDateTime today_;
    WindowShell* shell_;
    ReviewSheet* review_;
    TaskList tasks_;
    TaskList leftovers_;
    TaskList todaysTasks_;
    std::optional<DailyBadge> badge_;
    KeyedJob<size_t> sweep_;
    KeyedJob<std::pair<qint64, double>> carryOver_;
    bool started_ = false;
};

} // namespace quillet
