#pragma once
#include "model/model_context.h"
#include "model/week_rules.h"
#include "views/title_cap.h"
#include <QPointer>
#include <QTextEdit>
#include <QWidget>

class QComboBox;
class QPushButton;

namespace quillet {

class PriorityPicker;
class SheetBar;
class FollowUpSheet;

// The editor's title field: plain text that wraps and grows with it (up to a few lines).
// Return asks to close the sheet; Shift+Return or Alt+Return starts a new line. It takes at most
// titleMaxLength characters, as quick add does.
class TitleField : public TitleLengthCap<QTextEdit> {
    Q_OBJECT
public:
    explicit TitleField(QWidget* parent = nullptr);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

signals:
    void submitted();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void fitHeight();
};

// The "Edit" sheet of one task: title, priority and day, written to the record as they change,
// and "Done for now…" while the task is open, which opens the follow-up sheet over the editor.
// Every way out (Done, Escape, the window closing, a confirmed follow-up) turns an empty title
// into "Untitled". It follows the record as it changes elsewhere and closes itself when the task
// stops existing.
class TaskEditor : public QWidget {
    Q_OBJECT
public:
    static constexpr int width = 420;
    static constexpr int openHeight = 300;
    static constexpr int doneHeight = 260;

    // `today` and `weekStart` (the planning day, 1 Sunday … 7 Saturday) place the day list.
    TaskEditor(TaskPtr task, const QDateTime& today, int weekStart, ModelContext& context,
               QWidget* parent = nullptr);
    ~TaskEditor() override;

    const TaskPtr& task() const { return task_; }
    QDateTime today() const { return today_; }
    void setToday(const QDateTime& today, int weekStart);
    // 420 × 300 while the task is open, 420 × 260 when it is done, as presented.
    QSize sheetSize() const;

    // The days of the "Day" list (after "Unplanned").
    DayList dayOptions() const;
    // The labels of the "Day" list, "Unplanned" first.
    QStringList dayLabels() const;

    TitleField* titleField() const { return title_; }
    PriorityPicker* priorityPicker() const { return priority_; }
    QComboBox* dayPicker() const { return day_; }
    QPushButton* doneForNowButton() const { return doneForNow_; }
    QPushButton* doneButtonWidget() const { return done_; }
    FollowUpSheet* followUpSheet() const { return followUp_; }

    // Redraws from the record; closes the editor when the task is gone.
    void refresh();
    // "Done": closes the sheet (edits are already written).
    void done();
    // "Done for now…": opens the follow-up sheet over the editor.
    void finishForNow();
    // Runs once, on whichever way the editor leaves: the empty-title rule.
    void left();

signals:
    // A sound the editor's follow-up sheet asks for (its ding).
    void chimeRequested(bool bloom);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    bool taskIsLive() const;
    void chooseDay(int index);
    void fillDays();
    void dismiss();

    TaskPtr task_;
    QDateTime today_;
    int weekStart_;
    QPointer<ModelContext> context_;
    bool left_ = false;
    bool watchingHost_ = false;
    DayList shownDays_;
    SheetBar* bar_;
    QPushButton* done_;
    TitleField* title_;
    PriorityPicker* priority_;
    QComboBox* day_;
    QPushButton* doneForNow_;
    QPointer<FollowUpSheet> followUp_;
};

} // namespace quillet
