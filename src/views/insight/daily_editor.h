#pragma once
#include "model/model_context.h"
#include <QPointer>
#include <QWidget>

class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace quillet {

class WeekdayChips;

// The sheet that edits one daily in place: its title, the weekdays it repeats on (with the
// repeat summary under the chips) and "Delete Daily". Every edit goes straight into the record;
// there is no draft, no cancel and no validation.
class DailyEditor : public QWidget {
    Q_OBJECT
public:
    static constexpr QSize sheetSize{440, 340};

    DailyEditor(DailyPtr daily, ModelContext& context, QWidget* parent = nullptr);

    const DailyPtr& daily() const { return daily_; }
    QPlainTextEdit* titleField() const { return title_; }
    WeekdayChips* chips() const { return chips_; }
    // The repeat summary shown under the chips.
    QString footer() const;
    QPushButton* deleteButton() const { return delete_; }
    QPushButton* doneButton() const;

    // Shows the record's values again after a change made elsewhere.
    void refresh();
    // Deletes the daily with its checks of every day, then asks to be closed.
    void deleteAndDismiss();

signals:
    // "Done" or "Delete Daily": whoever presented the sheet closes it.
    void dismissRequested();

private:
    void titleEdited();

    DailyPtr daily_;
    QPointer<ModelContext> context_;
    QPlainTextEdit* title_;
    WeekdayChips* chips_;
    QLabel* footer_;
    QPushButton* delete_;
    QPushButton* done_;
    class SheetBar* bar_;
};

} // namespace quillet
