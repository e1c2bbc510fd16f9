/*
 * Builds the "Done for now" sheet: a bar with Cancel and Done, a picker of the week's remaining
 * work days, and a footer text taken from the task. The chosen day stays empty until the sheet
 * first shows, when the day proposed for the task fills it unless one was set already. Confirming
 * finishes the task through finishForNow, asks for the chime, dismisses, then runs onDone. Each
 * change of the model context refreshes the footer, or dismisses the sheet once the task no longer
 * belongs to that context; after dismissal closing_ stops any further work.
 */
#include "views/plan/follow_up_sheet.h"
#include "look/accessible_label.h"
#include "look/palette.h"
#include "look/sheet_host.h"
#include "look/text_style.h"
#include "presentation/task_sheet_rules.h"
#include "views/plan/sheet_bar.h"
#include <QComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace quillet {

namespace {
constexpr int margin = 20;
constexpr int labelSpacing = 12;
constexpr int dayPickerWidth = 180;
} // namespace

FollowUpSheet::FollowUpSheet(TaskPtr task, const QDateTime& today, int weekStart,
                             ModelContext& context, std::function<void()> onDone, QWidget* parent)
    : QWidget(parent), task_(std::move(task)), today_(today), weekStart_(weekStart),
      context_(&context), onDone_(std::move(onDone)), days_(remainingWorkDays(today, weekStart)),
      cancel_(cancelButton([this] { cancel(); })), done_(doneButton([this] { confirm(); })),
      picker_(new QComboBox), footer_(new QLabel) {
    // Made in the body because it needs cancel_ and done_, which the initialiser list has already
    // made.
    bar_ = new SheetBar(QStringLiteral("Done for now"), cancel_, done_);
    setAccessibleLabel(picker_, QStringLiteral("Follow up"));
    picker_->setMinimumWidth(dayPickerWidth);
    // Picker index i stands for days_[i]; the activated handler and showDay both rely on that
    // order.
    for (const QDateTime& day : days_)
        picker_->addItem(dayPickerLabel(day, today_, QStringLiteral("Later today")), day);
    footer_->setTextFormat(Qt::PlainText);
    footer_->setWordWrap(true);
    footer_->setFont(textFont(TextStyle::subheadline));

    auto* pickRow = new QHBoxLayout;
    pickRow->setSpacing(labelSpacing);
    pickRow->addWidget(formLabel(QStringLiteral("Follow up")));
    pickRow->addWidget(picker_);
    pickRow->addStretch(1);

    auto* form = new QVBoxLayout(this);
    form->setContentsMargins(margin, 14, margin, margin);
    form->setSpacing(14);
    form->addWidget(bar_);
    form->addSpacing(4);
    form->addLayout(pickRow);
    form->addWidget(footer_);
    form->addStretch(1);

    // activated fires only on a choice by the user, so the setCurrentIndex in showDay does not
    // come back here; an index of -1 is ignored.
    connect(picker_, &QComboBox::activated, this, [this](int index) {
        if (index >= 0 && size_t(index) < days_.size()) day_ = days_[size_t(index)];
    });
    connect(&context, &ModelContext::changed, this, &FollowUpSheet::refresh);
    Palette::follow(this, [this] {
        QPalette p = footer_->palette();
        p.setColor(QPalette::WindowText, Palette::inkSecondary());
        footer_->setPalette(p);
    });
    // Fills the footer at once, or dismisses straight away if the task is already gone.
    refresh();
}

bool FollowUpSheet::taskIsLive() const {
    // The QPointer turns null when the context is destroyed, so a gone context counts as a dead
    // task.
    return context_ && task_->context() == context_.data();
}

QStringList FollowUpSheet::dayLabels() const {
    QStringList labels;
    for (int i = 0; i < picker_->count(); ++i)
        labels << picker_->itemText(i);
    return labels;
}

QString FollowUpSheet::footer() const {
    return footer_->text();
}

void FollowUpSheet::setDay(const QDateTime& day) {
    day_ = day;
    showDay();
}

void FollowUpSheet::showDay() {
    if (!day_) return;
    // A day not among days_ is kept in day_ but leaves the picker where it was.
    for (size_t i = 0; i < days_.size(); ++i)
        if (days_[i] == *day_) picker_->setCurrentIndex(int(i));
}

void FollowUpSheet::chooseDefaultDay() {
    if (day_) return;
    setDay(proposedFollowUpDay(*task_, today_, weekStart_));
}

void FollowUpSheet::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (!day_) picker_->setFocus(); // first time up: the host focuses what is chosen here
    // Runs after the focus check, which relies on day_ still being empty on the first showing.
    chooseDefaultDay();
}

void FollowUpSheet::refresh() {
    // Once dismissed, later model changes are ignored.
    if (closing_) return;
    if (!taskIsLive()) {
        dismiss();
        return;
    }
    footer_->setText(followUpFooter(*task_));
}

void FollowUpSheet::confirm() {
    // A second Done or Enter after closing does nothing; day_ may still be empty if this runs
    // before the sheet first shows.
    if (closing_ || !taskIsLive()) return;
    finishForNow(*task_, day_, today_, QDateTime::currentDateTime(), weekStart_, *context_);
    emit chimeRequested(false);
    dismiss();
    if (onDone_) onDone_();
}

void FollowUpSheet::cancel() {
    dismiss();
}

void FollowUpSheet::dismiss() {
    // Set before asking the host, so changes or calls made during or after the dismissal do
    // nothing; without a host the sheet is only marked closing.
    closing_ = true;
    if (SheetHost* host = SheetHost::of(this)) host->dismiss(this);
}

void FollowUpSheet::keyPressEvent(QKeyEvent* event) {
    // Both the main Return key and the keypad Enter confirm; other keys go to the base class.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        confirm();
        return;
    }
    QWidget::keyPressEvent(event);
}

} // namespace quillet
