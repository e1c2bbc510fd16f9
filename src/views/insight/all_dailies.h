#pragma once
#include "model/model_context.h"
#include <QPointer>
#include <QWidget>
#include <set>

class QLabel;
class QMenu;
class QPushButton;

namespace quillet {

class DailyEditor;
class RowList;
class SwipeToDelete;

// The sheet that lists every daily in its order (order, then creation) with its repeat
// summary. A click (or Return) opens a daily in the editor over this sheet; dragging reorders
// all dailies; Delete, the context menu or a swipe of the row to the left deletes a daily with
// its checks.
class AllDailies : public QWidget {
    Q_OBJECT
public:
    static constexpr QSize sheetSize{440, 480};

    explicit AllDailies(ModelContext& context, QWidget* parent = nullptr);
    ~AllDailies() override;

    // Every daily, in any order; the sheet sorts them. Call again after every change.
    void setDailies(const DailyList& dailies);
    // The dailies as listed.
    const DailyList& listed() const { return listed_; }
    RowList* list() const { return list_; }
    // Deletes a row swiped to the left, as its "Delete" does.
    SwipeToDelete* swipe() const { return swipe_; }
    // "No dailies yet." while there is none.
    QLabel* emptyLabel() const { return empty_; }
    QPushButton* doneButton() const;
    // The editor while one is open over this sheet.
    DailyEditor* editor() const;

    // Opens the daily in the editor over this sheet.
    void edit(const DailyPtr& daily);
    // Deletes the daily and its checks of every day.
    void remove(const DailyPtr& daily);
    // Carries a drag in the list over to the order of every daily.
    void move(const std::set<int>& fromOffsets, int toOffset);
    // The menu of a row: "Edit…" and "Delete"; nothing for no row. Deletes itself once closed.
    QMenu* contextMenu(const QUuid& id, QWidget* parent = nullptr);

signals:
    // "Done": whoever presented the sheet closes it.
    void dismissRequested();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    DailyPtr dailyWithId(const QUuid& id) const;
    void closeEditor();

    QPointer<ModelContext> context_;
    DailyList listed_;
    QPushButton* done_;
    class SheetBar* bar_;
    RowList* list_;
    QLabel* empty_;
    SwipeToDelete* swipe_;
    QPointer<DailyEditor> editor_;
};

} // namespace quillet
