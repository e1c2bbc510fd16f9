/*
 * Builds the "Edit" sheet of one task: a TitleField whose height follows its wrapped text, a
 * priority picker, a day combo box and a "Done for now…" button, laid out in a form under a sheet
 * bar. Each field writes straight into the task as it changes, guarded by taskIsLive so a task no
 * longer in the context is left alone. ModelContext::changed drives refresh, which copies record
 * changes back into the fields under signal blockers so they do not echo back as edits. Every way
 * out funnels into left(), which runs once and applies fillEmptyTitle; dismiss removes any
 * follow-up sheet and then the editor through the SheetHost.
 */
#include "views/plan/task_editor.h"
#include "look/accessible_label.h"
#include "look/palette.h"
#include "look/sheet_host.h"
#include "presentation/task_sheet_rules.h"
#include "views/plan/follow_up_sheet.h"
#include "views/plan/priority_picker.h"
#include "views/plan/sheet_bar.h"
#include <QComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QVBoxLayout>

namespace quillet {

namespace {
constexpr int titlePixels = 13;
constexpr int maxTitleLines = 4;
constexpr int fieldPadding = 4;
constexpr int margin = 20;
constexpr int rowSpacing = 18;
constexpr int labelSpacing = 12;
constexpr int dayPickerWidth = 180;

// The "Done for now…" symbol: a checkmark with a counter-clockwise arrow round it.
QIcon doneForNowIcon() {
    // The pixmap is side × 2 pixels each way at device pixel ratio 2, so it is a 16 × 16 logical
    // icon on a 32 × 32 backing; all drawing below uses logical coordinates.
    const qreal side = 16;
    QPixmap pixmap(QSize(int(side * 2), int(side * 2)));
    pixmap.setDevicePixelRatio(2);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    QPen pen(Palette::accent(), 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    p.setPen(pen);
    const QRectF ring(2, 2, side - 4, side - 4);
    // Qt angles are in sixteenths of a degree: the arc starts at 100° and sweeps 290°
    // counter-clockwise to 390°, that is 30°, so the gap spans 30° to 100°.
    p.drawArc(ring, 100 * 16, 290 * 16); // open at the top right
    // The arrowhead sits at the top of the ring, just right of its centre, next to the arc's
    // start; both strokes run rightwards from the tip, so the head points left, the
    // counter-clockwise direction at the top.
    const QPointF tip(ring.center().x() + 0.5, ring.top());
    p.drawLine(tip, tip + QPointF(2.8, -2.2));
    p.drawLine(tip, tip + QPointF(2.8, 2.2));
    QPainterPath check(QPointF(5.2, 8.3));
    check.lineTo(7.2, 10.3);
    check.lineTo(11, 6.2);
    p.drawPath(check);
    return QIcon(pixmap);
}

// The widest size hint among the labels, or 0 for an empty list; the caller gives every label this
// width so the fields beside them start at the same x.
int labelColumnWidth(const QList<QLabel*>& labels) {
    int w = 0;
    for (QLabel* label : labels)
        w = std::max(w, label->sizeHint().width());
    return w;
}
} // namespace

// Tab moves focus instead of inserting a tab character; the height is fitted once here and then on
// every document change, so an empty field already has its one-line height.
TitleField::TitleField(QWidget* parent) : TitleLengthCap<QTextEdit>(parent) {
    setAcceptRichText(false);
    setTabChangesFocus(true);
    setLineWrapMode(QTextEdit::WidgetWidth);
    setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setAccessibleName(QStringLiteral("Title"));
    QFont f = font();
    f.setPixelSize(titlePixels);
    setFont(f);
    document()->setDocumentMargin(fieldPadding);
    // The vertical size is fixed: the height comes only from fitHeight's setFixedHeight, never
    // from the layout.
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    connect(document(), &QTextDocument::contentsChanged, this, &TitleField::fitHeight);
    fitHeight();
}

QSize TitleField::sizeHint() const {
    // Width 200 is only a nominal hint, the Expanding horizontal policy lets the layout stretch
    // it; the height reports whatever fitHeight last fixed.
    return QSize(200, height());
}

// The document height already includes the document margin (fieldPadding on each side), so only
// the frame is added to it. Example with lineSpacing 16, padding 4 and frameWidth 1: least = 16 +
// 8 + 2 = 26, most = 64 + 8 + 2 = 74, and a document 40.3 high wants ceil(40.3) + 2 = 43, which
// lies inside the range.
void TitleField::fitHeight() {
    const QFontMetrics fm(font());
    const int frame = 2 * frameWidth();
    const int lineHeight = fm.lineSpacing();
    const int most = maxTitleLines * lineHeight + 2 * fieldPadding + frame;
    const int least = lineHeight + 2 * fieldPadding + frame;
    const int wanted = int(std::ceil(document()->size().height())) + frame;
    const int h = std::clamp(wanted, least, most);
    // Resizing only on a real change matters because resizeEvent calls fitHeight again; an
    // unconditional setFixedHeight would keep triggering relayouts.
    if (h != height()) {
        setFixedHeight(h);
        updateGeometry();
    }
}

// A width change rewraps the text and so changes the document height, hence the refit after each
// resize.
void TitleField::resizeEvent(QResizeEvent* event) {
    QTextEdit::resizeEvent(event);
    fitHeight();
}

void TitleField::keyPressEvent(QKeyEvent* event) {
    const bool returnKey = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    // Only Shift and Alt are checked, so Return with Ctrl or Meta held also submits.
    if (returnKey && !(event->modifiers() & (Qt::ShiftModifier | Qt::AltModifier))) {
        emit submitted();
        return;
    }
    if (returnKey) {
        // room() comes from TitleLengthCap; the newline is inserted only while it is positive, so
        // line breaks count toward the length cap too.
        if (room() > 0) insertPlainText(QStringLiteral("\n"));
        return;
    }
    TitleLengthCap<QTextEdit>::keyPressEvent(event);
}

TaskEditor::TaskEditor(TaskPtr task, const QDateTime& today, int weekStart, ModelContext& context,
                       QWidget* parent)
    : QWidget(parent), task_(std::move(task)), today_(today), weekStart_(weekStart),
      context_(&context), done_(doneButton([this] { done(); })), title_(new TitleField),
      priority_(new PriorityPicker(int(task_->priority()))), day_(new QComboBox),
      doneForNow_(new QPushButton(doneForNowIcon(), QStringLiteral("Done for now…"))) {
    bar_ = new SheetBar(QStringLiteral("Edit"), nullptr, done_);
    title_->setPlainText(task_->title());
    title_->moveCursor(QTextCursor::End);
    setAccessibleLabel(day_, QStringLiteral("Day"));
    day_->setMinimumWidth(dayPickerWidth);
    day_->setFocusPolicy(Qt::StrongFocus);
    doneForNow_->setAutoDefault(false);
    doneForNow_->setFlat(true);
    doneForNow_->setCursor(Qt::PointingHandCursor);

    QLabel* titleLabel = formLabel(QStringLiteral("Title"));
    QLabel* dayLabel = formLabel(QStringLiteral("Day"));
    // The three labels share the widest one's width, and laterRow adds the same width as spacing
    // so the "Done for now…" button lines up under the fields.
    const int labelWidth = labelColumnWidth({titleLabel, dayLabel, priority_->label()});
    for (QLabel* label : {titleLabel, dayLabel, priority_->label()})
        label->setFixedWidth(labelWidth);

    auto* titleRow = new QHBoxLayout;
    titleRow->setSpacing(labelSpacing);
    titleRow->addWidget(titleLabel, 0, Qt::AlignTop);
    titleRow->addWidget(title_, 1);
    // The label is top-aligned beside a field that can grow, so this top margin (fieldPadding + 2)
    // lowers it to the level of the field's first text line.
    titleLabel->setContentsMargins(0, fieldPadding + 2, 0, 0);
    auto* dayRow = new QHBoxLayout;
    dayRow->setSpacing(labelSpacing);
    dayRow->addWidget(dayLabel);
    dayRow->addWidget(day_);
    dayRow->addStretch(1);
    auto* laterRow = new QHBoxLayout;
    laterRow->setSpacing(labelSpacing);
    laterRow->addSpacing(labelWidth);
    laterRow->addWidget(doneForNow_);
    laterRow->addStretch(1);

    auto* form = new QVBoxLayout(this);
    form->setContentsMargins(margin, 14, margin, margin);
    form->setSpacing(rowSpacing);
    form->addWidget(bar_);
    form->addSpacing(4);
    form->addLayout(titleRow);
    form->addWidget(priority_);
    form->addLayout(dayRow);
    form->addLayout(laterRow);
    form->addStretch(1);

    // Written on every keystroke; the comparison skips setTitle when the text already matches the
    // record.
    connect(title_, &QTextEdit::textChanged, this, [this] {
        const QString text = title_->toPlainText();
        if (taskIsLive() && text != task_->title()) task_->setTitle(text);
    });
    connect(title_, &TitleField::submitted, this, &TaskEditor::done);
    connect(priority_, &PriorityPicker::priorityChanged, this, [this](int priority) {
        if (taskIsLive() && priority != task_->priority()) task_->setPriority(priority);
    });
    connect(day_, &QComboBox::activated, this, &TaskEditor::chooseDay);
    connect(doneForNow_, &QPushButton::clicked, this, &TaskEditor::finishForNow);
    // Each model change reruns refresh, which is also how a task deleted elsewhere closes the
    // editor.
    connect(&context, &ModelContext::changed, this, &TaskEditor::refresh);
    // The icon is painted with the accent colour baked into its pixmap, so it has to be drawn
    // again whenever the palette changes.
    Palette::follow(this, [this] { doneForNow_->setIcon(doneForNowIcon()); });
    // The first refresh fills the day list and sets the button's visibility before the sheet is
    // shown.
    refresh();
}

// left() ignores a second call, so a dismiss followed by destruction applies the empty-title rule
// only once.
TaskEditor::~TaskEditor() {
    // Closing the window takes the sheet down with it: that is a way out too.
    left();
}

bool TaskEditor::taskIsLive() const {
    // Live means the context still exists (the QPointer turns null when it is destroyed) and the
    // task still reports this same context; anything else counts as gone.
    return context_ && task_->context() == context_.data();
}

void TaskEditor::setToday(const QDateTime& today, int weekStart) {
    // Nothing changed, so the day list is not rebuilt.
    if (today == today_ && weekStart == weekStart_) return;
    today_ = today;
    weekStart_ = weekStart;
    fillDays();
}

QSize TaskEditor::sheetSize() const {
    // Only the height depends on the task's state; the width is always the same constant.
    return QSize(width, task_->isDone() ? doneHeight : openHeight);
}

DayList TaskEditor::dayOptions() const {
    return editorDayOptions(*task_, today_, weekStart_);
}

QStringList TaskEditor::dayLabels() const {
    QStringList labels;
    for (int i = 0; i < day_->count(); ++i)
        labels << day_->itemText(i);
    return labels;
}

// The list is rebuilt only when the day options differ from shownDays_ element by element, and the
// rebuild runs under a signal blocker so clear and addItem do not reach chooseDay. Index 0 is
// always "Unplanned", which carries no data, so shownDays_[i] sits at combo index i + 1.
void TaskEditor::fillDays() {
    const DayList days = dayOptions();
    const bool same = days.size() == shownDays_.size() &&
                      std::equal(days.begin(), days.end(), shownDays_.begin(),
                                 [](const QDateTime& a, const QDateTime& b) { return a == b; });
    if (!same) {
        const QSignalBlocker quiet(day_);
        day_->clear();
        day_->addItem(QStringLiteral("Unplanned"));
        for (const QDateTime& day : days)
            day_->addItem(dayPickerLabel(day, today_, QStringLiteral("Today")), day);
        shownDays_ = days;
    }
    // Example: a task planned for the third listed day selects index 3; a task with no day, or
    // with a day missing from the list, shows "Unplanned" at index 0.
    int current = 0;
    if (const auto day = task_->day()) {
        for (size_t i = 0; i < shownDays_.size(); ++i)
            if (shownDays_[i] == *day) current = int(i) + 1;
    }
    if (day_->currentIndex() != current) {
        const QSignalBlocker quiet(day_);
        day_->setCurrentIndex(current);
    }
}

void TaskEditor::refresh() {
    // Once the editor has left, model changes are ignored, so a closing editor neither redraws nor
    // dismisses itself twice.
    if (left_) return;
    if (!taskIsLive()) {
        // Deleted here or elsewhere (the duplicate sweep, another program): nothing to edit.
        dismiss();
        return;
    }
    // Replaced only when the record differs, so refreshes caused by the user's own typing leave
    // the cursor where it is.
    if (title_->toPlainText() != task_->title()) {
        const QSignalBlocker quiet(title_);
        title_->setPlainText(task_->title());
        title_->moveCursor(QTextCursor::End);
    }
    priority_->setPriority(int(task_->priority()));
    fillDays();
    // Done meanwhile (another window, a system action): nothing left to finish for now.
    doneForNow_->setVisible(!task_->isDone());
}

void TaskEditor::chooseDay(int index) {
    // activated can report -1 when the combo box has no current item; that index and a task that
    // is no longer live are both ignored.
    if (!taskIsLive() || index < 0) return;
    const QVariant data = day_->itemData(index);
    const std::optional<QDateTime> day =
        data.isValid() ? std::optional<QDateTime>(data.toDateTime()) : std::nullopt;
    task_->move(day, QDateTime::currentDateTime());
    fillDays(); // the own day may have left the list
}

void TaskEditor::done() {
    dismiss();
}

void TaskEditor::finishForNow() {
    // At most one follow-up sheet at a time, none for a done task or a task that is gone, and none
    // without a SheetHost ancestor to present it on.
    if (followUp_ || task_->isDone() || !taskIsLive()) return;
    SheetHost* host = SheetHost::of(this);
    if (!host) return;
    // The completion callback can run after the editor is destroyed; through the QPointer it then
    // does nothing.
    QPointer<TaskEditor> self(this);
    followUp_ = new FollowUpSheet(task_, today_, weekStart_, *context_, [self] {
        if (self) self->dismiss();
    });
    // The follow-up sheet's chime is passed on as the editor's own chimeRequested signal.
    connect(followUp_, &FollowUpSheet::chimeRequested, this, &TaskEditor::chimeRequested);
    host->present(followUp_, FollowUpSheet::sheetSize());
}

void TaskEditor::dismiss() {
    // left() runs first so the empty-title rule is applied before the sheets go; the follow-up
    // lies over the editor and is dismissed before it.
    left();
    if (SheetHost* host = SheetHost::of(this)) {
        if (followUp_) host->dismiss(followUp_);
        host->dismiss(this);
    }
}

void TaskEditor::left() {
    // The guard makes the rule run once, whichever exit comes first.
    if (left_) return;
    left_ = true;
    if (taskIsLive()) fillEmptyTitle(*task_);
}

void TaskEditor::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // The host connection and the initial focus happen on the first show that finds a host; if no
    // host is found, watchingHost_ stays false and the next show tries again.
    if (watchingHost_) return;
    // The sheet host gives the focus to the widget chosen here when the sheet comes up.
    title_->setFocus();
    // Escape and a click on the scrim close the sheet through the host: a way out as well.
    if (SheetHost* host = SheetHost::of(this)) {
        watchingHost_ = true;
        connect(host, &SheetHost::dismissed, this, [this](QWidget* sheet) {
            // The host's dismissed signal fires for every sheet it shows; only this editor's own
            // dismissal counts as a way out.
            if (sheet == this) left();
        });
    }
}

void TaskEditor::keyPressEvent(QKeyEvent* event) {
    // TitleField consumes its own Return presses, so this handles Return that reaches the editor
    // from its other children or from the editor itself, and closes the sheet.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        done();
        return;
    }
    QWidget::keyPressEvent(event);
}

} // namespace quillet
