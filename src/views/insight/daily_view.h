#pragma once
#include "views/tab_page.h"
#include <QPointer>
#include <functional>

class QLineEdit;
class QMenu;
class QPushButton;

namespace quillet {

class AllDailies;
class DailyEditor;
class DailyRow;
class PageHeader;
class ProgressLine;
class RowList;

// The Daily tab: today's due dailies with their check circles and streaks, how many are done
// (subtitle and progress bar), the streak of fully done days, a field that adds dailies, and
// the sheets that edit one daily and list all of them. Space ticks the selected rows, Return
// opens the first, Delete deletes them; keys and menus act only on rows still shown.
class DailyView : public TabPage {
    Q_OBJECT
public:
    explicit DailyView(QWidget* parent = nullptr);
    ~DailyView() override;

    void setState(const ShellState& state, ModelContext& context) override;
    // Focuses the add field.
    void addRequested() override;
    // Where the moment a daily is created comes from (tests pin it).
    void setClock(std::function<QDateTime()> now) { now_ = std::move(now); }

    PageHeader* header() const { return header_; }
    QString subtitle() const;
    ProgressLine* progress() const { return progress_; }
    RowList* list() const { return list_; }
    QLineEdit* addField() const { return addField_; }
    QPushButton* allDailiesButton() const { return allButton_; }
    // The row of a daily shown, or null.
    DailyRow* row(const QUuid& id) const;
    const DailyList& dueList() const { return due_; }
    qint64 doneCount() const { return doneCount_; }
    // The sheets while they are open, else null.
    DailyEditor* editor() const;
    AllDailies* allDailies() const;

    // The selected dailies among those shown, in the order of all dailies (not as shown).
    DailyList selectedDailies(const QSet<QUuid>& ids) const;
    // Opens the first of them in the editor; nothing when none is shown.
    void editFirstSelected(const QSet<QUuid>& ids);
    // Ticks (or unticks) each daily; the ding plays when one of them was still open.
    void toggle(const DailyList& dailies);
    // Deletes each daily with its checks.
    void remove(const DailyList& dailies);
    // Adds the add field's text (trimmed) as a new daily at the end, or takes the focus from
    // the field when there is nothing to add.
    void submitNewDaily();
    void setAdding(bool adding);
    // The menu for a set of rows ("Edit…", "Mark Done"/"Mark Not Done" for one; "Delete"
    // always). Deletes itself once closed.
    QMenu* contextMenu(const QSet<QUuid>& ids, QWidget* parent = nullptr);
    void showEditor(const DailyPtr& daily);
    void showAllDailies();

    // The list's keys; each returns whether it used the key.
    bool spacePressed();
    bool returnPressed();
    void deleteSelection();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void render(bool animated);
    void playBloomIfAllDone(qint64 before, qint64 now);
    void closeEditor();
    void closeAllDailies();
    QWidget* makeAddRow();
    QWidget* makeHints();

    QPointer<ModelContext> context_;
    DailyList dailies_;
    CheckList checks_;
    QDateTime today_;
    DailyList due_;
    qint64 doneCount_ = 0;
    qint64 streak_ = 0;
    bool rendered_ = false;
    std::function<QDateTime()> now_;

    PageHeader* header_;
    QPushButton* allButton_;
    ProgressLine* progress_;
    RowList* list_;
    QLineEdit* addField_;
    QPointer<DailyEditor> editor_;
    QPointer<AllDailies> allDailies_;
};

} // namespace quillet
