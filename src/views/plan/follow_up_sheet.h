#pragma once
#include "model/model_context.h"
#include "model/week_rules.h"
#include <QPointer>
#include <QWidget>
#include <functional>
#include <optional>

class QComboBox;
class QLabel;
class QPushButton;

namespace quillet {

class SheetBar;

// The "Done for now" sheet: marks the task done and plans its follow-up ("Follow up: " and the
// title) on a chosen day of the rest of the week, proposed by the task's priority. "Cancel"
// changes nothing. It closes itself when its task stops existing.
class FollowUpSheet : public QWidget {
    Q_OBJECT
public:
    static QSize sheetSize() { return QSize(420, 200); }

    // `onDone` runs after a confirmed follow-up, once the sheet has asked to close.
    // `today` and `weekStart` (the planning day, 1 Sunday … 7 Saturday) give the days offered.
    FollowUpSheet(TaskPtr task, const QDateTime& today, int weekStart, ModelContext& context,
                  std::function<void()> onDone, QWidget* parent = nullptr);

    const TaskPtr& task() const { return task_; }
    // The chosen day; none until the sheet first shows (or chooseDefaultDay runs).
    const std::optional<QDateTime>& day() const { return day_; }
    void setDay(const QDateTime& day);
    // The remaining work days the picker offers, and their labels ("Later today", weekdays).
    const DayList& days() const { return days_; }
    QStringList dayLabels() const;
    QString footer() const;

    QComboBox* dayPicker() const { return picker_; }
    QPushButton* doneButtonWidget() const { return done_; }
    QPushButton* cancelButtonWidget() const { return cancel_; }

    // Proposes the day for the task's priority unless one is chosen already.
    void chooseDefaultDay();
    // "Done": completes the task, inserts the follow-up, dings, closes, then runs onDone.
    void confirm();
    // "Cancel": closes without a change.
    void cancel();

signals:
    // The ding of a confirmed follow-up (bloom false).
    void chimeRequested(bool bloom);

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    bool taskIsLive() const;
    void refresh();
    void dismiss();
    void showDay();

    TaskPtr task_;
    QDateTime today_;
    int weekStart_;
    QPointer<ModelContext> context_;
    std::function<void()> onDone_;
    std::optional<QDateTime> day_;
    DayList days_;
    bool closing_ = false;
    QPushButton* cancel_;
    QPushButton* done_;
    SheetBar* bar_;
    QComboBox* picker_;
    QLabel* footer_;
};

} // namespace quillet
