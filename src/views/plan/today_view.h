#pragma once
#include "presentation/today_rules.h"
#include "views/tab_page.h"
#include <QPointer>

class QMenu;
class QStackedWidget;

namespace quillet {

class AllDone;
class EmptyDay;
class FollowUpSheet;
class PageHeader;
class ProgressLine;
class TaskEditor;
class TaskRow;
class TodayList;

// The Today tab: the weekday and what is done of the day, a progress bar, and the day's open
// tasks, open follow-ups and done tasks in one list with a key legend, or the empty day. Keys
// (space, shift-space, Return, digits, Delete and Backspace), double-click and the task menu act
// on the selection; the task editor and the follow-up sheet open over the window. When the last
// open task goes while the day still lists one, the all-done card comes up with the bloom.
class TodayView : public TabPage {
    Q_OBJECT
public:
    explicit TodayView(QWidget* parent = nullptr);

    void setState(const ShellState& state, ModelContext& context) override;

    const TodayParts& parts() const { return parts_; }
    QString title() const;
    QString subtitle() const;
    PageHeader* header() const { return header_; }
    ProgressLine* progress() const { return progress_; }
    TodayList* list() const { return list_; }
    // The empty day while the day lists nothing, else null.
    EmptyDay* emptyDay() const;
    // The all-done card while it is up (not while it fades away), else null.
    AllDone* allDone() const;
    TaskEditor* editor() const;
    FollowUpSheet* followUpSheet() const;

    // The selected tasks still on the page, in the shell's order of all tasks.
    TaskList selectedTasks() const;
    TaskList tasksFor(const QSet<QUuid>& ids) const;

    // What the keys do; each returns whether it handled the key (an ignored key goes on).
    bool spacePressed(bool shift);
    bool returnPressed();
    bool digitPressed(const QString& text);
    bool deleteSelection();
    // A double-click on rows, with their ids.
    void doubleClicked(const QSet<QUuid>& ids);
    // The task menu for these ids; the caller pops it up (it deletes itself once closed).
    QMenu* menu(const QSet<QUuid>& ids);

    // Opens the task editor, or the follow-up sheet, for a task over the window.
    void edit(const TaskPtr& task);
    void followUp(const TaskPtr& task);

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    TaskRow* makeRow(const TaskPtr& task);
    bool handleKey(QKeyEvent* event);
    void openCountChanged(qsizetype from, qsizetype to);
    void setCelebrate(bool celebrate);
    void showBody();

    QPointer<ModelContext> context_;
    TaskList tasks_;
    QDateTime today_;
    int weekStart_ = 1;
    TodayParts parts_;
    bool hasState_ = false;
    qsizetype openCount_ = 0;
    bool celebrate_ = false;
    PageHeader* header_;
    ProgressLine* progress_;
    QStackedWidget* body_;
    TodayList* list_;
    EmptyDay* empty_;
    QPointer<AllDone> allDone_;
    QPointer<TaskEditor> editing_;
    QPointer<FollowUpSheet> followingUp_;
};

} // namespace quillet
