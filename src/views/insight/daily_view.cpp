/*
 * The Daily tab: a header with the subtitle and an All Dailies button, a progress line, and a
 * scrolling list of today's due dailies with an add field and key hints. setState stores the
 * shell's dailies, checks and date, then calls render. render recomputes the due dailies, the done
 * count and the streaks, reuses rows whose daily object is unchanged and hands the rows to
 * RowList. Toggling, deleting, adding and reordering call model functions through the context, and
 * the rows change only when the next setState renders again. The editor and All Dailies sheets
 * open at most once each, tracked by pointers that are cleared when they close.
 */
#include "views/insight/daily_view.h"
#include "look/accessible_hiding.h"
#include "look/command_menu.h"
#include "look/hint.h"
#include "look/page_header.h"
#include "look/palette.h"
#include "look/progress_line.h"
#include "model/daily_rules.h"
#include "model/store_toggles.h"
#include "model/streaks.h"
#include "views/insight/all_dailies.h"
#include "views/insight/daily_editor.h"
#include "views/insight/daily_glyphs.h"
#include "views/insight/daily_row.h"
#include "views/insight/daily_texts.h"
#include "views/insight/row_list.h"
#include "views/insight/sheet_presenter.h"
#include "views/insight/sheet_section.h"
#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>
#include <algorithm>

namespace quillet {

namespace {

constexpr int columnMaxWidth = 680;
constexpr int sidePadding = 40;
constexpr int bottomPadding = 96; // room for the dock
constexpr int progressGap = 14;
constexpr int addRowSpacing = 12;
constexpr int plusPixels = 13;
constexpr int plusFrameWidth = 18;
constexpr int addFieldPixels = 14;
constexpr int rowPadV = 7;
constexpr int rowPadH = 6;
constexpr int hintSpacing = 14;
constexpr int hintGap = 18;

// Delete, Backspace, or whatever the platform binds to the standard Delete sequence.
bool isDeleteKey(const QKeyEvent* key) {
    return key->key() == Qt::Key_Delete || key->key() == Qt::Key_Backspace ||
           key->matches(QKeySequence::Delete);
}

} // namespace

// now_ is the clock passed to addDaily as the new daily's creation time.
DailyView::DailyView(QWidget* parent)
    : TabPage(parent), now_([] { return QDateTime::currentDateTime(); }),
      allButton_(new QPushButton(QStringLiteral("All Dailies"))), progress_(new ProgressLine),
      list_(new RowList(RowList::SelectionMode::multiple)), addField_(new QLineEdit) {
    header_ = new PageHeader(QStringLiteral("Daily"), QString(), allButton_);
    allButton_->setCursor(Qt::PointingHandCursor);
    allButton_->setFocusPolicy(Qt::TabFocus);
    connect(allButton_, &QPushButton::clicked, this, &DailyView::showAllDailies);

    auto* content = new QWidget;
    content->setAutoFillBackground(false);
    content->setContextMenuPolicy(Qt::CustomContextMenu);
    // A click on the empty background asks with no ids, so the menu holds only Delete, which then
    // has nothing to remove.
    connect(content, &QWidget::customContextMenuRequested, this, [this, content](const QPoint& at) {
        contextMenu({}, this)->popup(content->mapToGlobal(at));
    });
    auto* listColumn = new QVBoxLayout(content);
    listColumn->setContentsMargins(0, 0, 0, 0);
    listColumn->setSpacing(0);
    listColumn->addWidget(list_);
    listColumn->addWidget(makeAddRow());
    listColumn->addWidget(makeHints());
    listColumn->addStretch(1);

    auto* scroll = new QScrollArea;
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setFocusPolicy(Qt::NoFocus);
    scroll->viewport()->setAutoFillBackground(false);
    scroll->setWidget(content);

    auto* column = new QWidget;
    column->setMaximumWidth(columnMaxWidth);
    auto* stack = new QVBoxLayout(column);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(0);
    stack->addWidget(header_);
    stack->addWidget(progress_);
    stack->addSpacing(progressGap);
    stack->addWidget(scroll, 1);

    // A stretch of 1 on each side of a column weighted 100 keeps the column centred once it
    // reaches columnMaxWidth.
    auto* page = new QHBoxLayout(this);
    page->setContentsMargins(sidePadding, 0, sidePadding, bottomPadding);
    page->addStretch(1);
    page->addWidget(column, 100);
    page->addStretch(1);

    list_->setMotion(true); // rows glide when added, removed or reordered
    // Both filters send key presses to eventFilter before the widgets themselves handle them.
    list_->installEventFilter(this);
    addField_->installEventFilter(this);
    connect(list_, &RowList::activated, this, [this](const QUuid& id) { editFirstSelected({id}); });
    connect(
        list_, &RowList::contextMenuRequested, this,
        [this](const QSet<QUuid>& ids, const QPoint& at) { contextMenu(ids, this)->popup(at); });
    // from and to index the list's rows, which are due_ in order, so due_ is passed along with all
    // the dailies.
    connect(list_, &RowList::moveRequested, this, [this](const std::set<int>& from, int to) {
        if (context_) reorderDailies(due_, context_->dailies(), from, to);
    });
    connect(addField_, &QLineEdit::returnPressed, this, &DailyView::submitNewDaily);

    Palette::follow(this, [this] {
        allButton_->setIcon(dailyGlyphIcon(DailyGlyph::list, buttonGlyphSize, Palette::ink()));
        allButton_->setStyleSheet(
            QStringLiteral("QPushButton { color: %1; background: %2; border: 1px solid %3;"
                           " border-radius: 13px; padding: 5px 12px; }"
                           "QPushButton:hover { background: %4; }")
                .arg(Palette::ink().name(), Palette::card().name(), Palette::hairline().name(),
                     Palette::fill().name()));
        addField_->setStyleSheet(
            QStringLiteral("QLineEdit { background: transparent; border: none; color: %1; }")
                .arg(Palette::ink().name()));
    });
    render(false);
}

DailyView::~DailyView() {
    // Any open sheet is dismissed before the view goes away.
    closeEditor();
    closeAllDailies();
}

QWidget* DailyView::makeAddRow() {
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(rowPadH, rowPadV, rowPadH, rowPadV);
    layout->setSpacing(addRowSpacing);
    auto* plus = new QLabel;
    hideFromAccessibility(plus);
    plus->setFixedWidth(plusFrameWidth);
    plus->setAlignment(Qt::AlignCenter);
    Palette::follow(plus, [plus] {
        plus->setPixmap(dailyGlyphIcon(DailyGlyph::plus, plusPixels, Palette::inkSecondary())
                            .pixmap(plusPixels));
    });
    QFont font = addField_->font();
    font.setPixelSize(addFieldPixels);
    addField_->setFont(font);
    addField_->setPlaceholderText(QStringLiteral("Add a daily"));
    addField_->setAccessibleName(QStringLiteral("Add a daily"));
    addField_->setFrame(false);
    layout->addWidget(plus);
    layout->addWidget(addField_, 1);
    return row;
}

QWidget* DailyView::makeHints() {
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, hintGap, 0, 0);
    layout->setSpacing(hintSpacing);
    layout->addStretch(1);
    const QString add = QKeySequence(Qt::CTRL | Qt::Key_N).toString(QKeySequence::NativeText);
    const std::pair<QString, QString> hints[] = {
        {QStringLiteral("↑↓"), QStringLiteral("Select")},
        {QStringLiteral("space"), QStringLiteral("Done")},
        {QStringLiteral("⏎"), QStringLiteral("Edit")},
        {QStringLiteral("⌫"), QStringLiteral("Delete")},
        {add, QStringLiteral("Add")},
    };
    for (const auto& [keys, text] : hints)
        layout->addWidget(new Hint(keys, text));
    layout->addStretch(1);
    return row;
}

// The first call renders without animation and never chimes; later calls animate and compare the
// done count. Example: with 3 due, done going from 2 to 3 emits chimeRequested(true).
void DailyView::setState(const ShellState& state, ModelContext& context) {
    context_ = &context;
    dailies_ = state.dailies;
    checks_ = state.checks;
    today_ = state.today;
    const qint64 before = doneCount_;
    const bool wasRendered = rendered_;
    render(wasRendered);
    rendered_ = true;
    if (wasRendered && doneCount_ != before) playBloomIfAllDone(before, doneCount_);

    if (allDailies_) allDailies_->setDailies(dailies_);
    if (editor_) {
        // The match is by pointer, not by id, so a daily replaced by a new object also closes the
        // editor.
        const bool present = std::any_of(dailies_.begin(), dailies_.end(),
                                         [&](const DailyPtr& d) { return d == editor_->daily(); });
        if (present)
            editor_->refresh();
        else
            closeEditor(); // deleted elsewhere: nothing left to edit
    }
}

void DailyView::render(bool animated) {
    // Without a valid date nothing is due and the streak is 0.
    due_ = today_.isValid() ? dueDailies(today_, dailies_) : DailyList();
    const DailyKeySet done = doneKeys(checks_);
    doneCount_ = std::count_if(due_.begin(), due_.end(), [&](const DailyPtr& daily) {
        // A daily counts as done today when a check keyed by its id and today's date exists.
        return done.count(DailyKey{daily->id(), today_}) > 0;
    });
    streak_ = today_.isValid() ? allDailiesStreak(dailies_, done, today_) : 0;

    header_->setSubtitle(dailySubtitle(
        localDate(today_), {!dailies_.empty(), qint64(due_.size()), doneCount_, streak_}));
    progress_->setShown(!due_.empty());
    // 2 of 5 done sets the line to 0.4; with nothing due the line is hidden and set to 0.
    progress_->setValue(due_.empty() ? 0 : qreal(doneCount_) / qreal(due_.size()), animated);

    std::vector<RowList::Row> rows;
    for (const DailyPtr& daily : due_) {
        const bool isDone = done.count(DailyKey{daily->id(), today_}) > 0;
        const qint64 streak = dailyStreak(*daily, done, today_);
        DailyRow* row = this->row(daily->id());
        // A row is reused only for the very same daily object, and its circle animates only when
        // the done state flips; any other daily gets a fresh row.
        if (row && row->daily() == daily) {
            row->refresh(isDone, streak, animated && isDone != row->isDone());
        } else {
            row = new DailyRow(daily, isDone, streak, [this, daily] { toggle({daily}); });
        }
        rows.push_back({daily->id(), row});
    }
    list_->setRows(rows, animated);
}

DailyEditor* DailyView::editor() const {
    return editor_;
}

AllDailies* DailyView::allDailies() const {
    return allDailies_;
}

QString DailyView::subtitle() const {
    return header_->subtitle();
}

DailyRow* DailyView::row(const QUuid& id) const {
    const int at = list_->indexOf(id);
    // The cast holds because render puts only DailyRow widgets into the list.
    return at < 0 ? nullptr : static_cast<DailyRow*>(list_->rowWidget(at));
}

// The result follows the order of dailies_, not the selection's order, so front() is the earliest
// selected daily in that order.
DailyList DailyView::selectedDailies(const QSet<QUuid>& ids) const {
    DailyList selected;
    for (const DailyPtr& daily : dailies_) {
        if (!ids.contains(daily->id())) continue;
        // Only rows still shown: a daily that left today's list is out of reach.
        if (std::find(due_.begin(), due_.end(), daily) == due_.end()) continue;
        selected.push_back(daily);
    }
    return selected;
}

void DailyView::editFirstSelected(const QSet<QUuid>& ids) {
    const DailyList selected = selectedDailies(ids);
    if (!selected.empty()) showEditor(selected.front());
}

void DailyView::toggle(const DailyList& dailies) {
    if (!context_ || dailies.empty()) return;
    // chimeRequested(false) is emitted once if any of the dailies is still undone, that is when
    // the toggle will mark at least one of them done.
    for (const DailyPtr& daily : dailies)
        if (!isDailyDone(*daily, today_, context_->checks())) {
            emit chimeRequested(false);
            break;
        }
    // The live checks, brought up to date with the file, so that toggles in quick succession
    // and toggles by other programs see each other.
    editAgainstStore(*context_, [&] {
        for (const DailyPtr& daily : dailies)
            toggleDaily(*daily, today_, CheckList(context_->checks()), *context_);
    });
}

void DailyView::remove(const DailyList& dailies) {
    if (!context_) return;
    // Unlike deleteSelection, this leaves the list's selection as it is.
    for (const DailyPtr& daily : dailies)
        deleteDaily(daily, CheckList(context_->checks()), *context_);
}

void DailyView::submitNewDaily() {
    const QString title = addField_->text().trimmed();
    if (title.isEmpty()) {
        // Blanks are nothing to keep: the field shows its placeholder again.
        addField_->clear();
        setAdding(false);
        return;
    }
    // Without a context, the typed text stays in the field.
    if (!context_) return;
    addDaily(title, context_->dailies(), *context_, now_());
    // The field is cleared but keeps the focus, ready for the next title.
    addField_->clear();
}

void DailyView::setAdding(bool adding) {
    if (adding) {
        addField_->setFocus(Qt::ShortcutFocusReason);
        // Walks up to the enclosing scroll area so that the focused field is scrolled into view.
        for (QWidget* w = addField_->parentWidget(); w; w = w->parentWidget())
            if (auto* area = qobject_cast<QScrollArea*>(w)) {
                area->ensureWidgetVisible(addField_);
                break;
            }
    } else if (addField_->hasFocus()) {
        list_->setFocus(Qt::OtherFocusReason);
    }
}

void DailyView::addRequested() {
    setAdding(true);
}

void DailyView::playBloomIfAllDone(qint64 before, qint64 now) {
    // Chimes only on a rise that reaches every due daily: 2 → 3 of 3 chimes, while 3 → 2 or 1 → 2
    // of 3 does not.
    if (before < now && now == qint64(due_.size())) emit chimeRequested(true);
}

QMenu* DailyView::contextMenu(const QSet<QUuid>& ids, QWidget* parent) {
    const DailyList selected = selectedDailies(ids);
    auto* menu = new CommandMenu(parent);
    // The menu deletes itself once hidden, so callers only need to pop it up.
    connect(menu, &QMenu::aboutToHide, menu, &QObject::deleteLater);
    // Edit and Mark Done or Mark Not Done appear only when exactly one daily is selected; Delete
    // is always there.
    if (selected.size() == 1) {
        const DailyPtr daily = selected.front();
        connect(menu->addAction(QStringLiteral("Edit…")), &QAction::triggered, this,
                [this, daily] { showEditor(daily); });
        const bool done = context_ && isDailyDone(*daily, today_, context_->checks());
        connect(
            menu->addAction(done ? QStringLiteral("Mark Not Done") : QStringLiteral("Mark Done")),
            &QAction::triggered, this, [this, daily] { toggle({daily}); });
        menu->addSeparator();
    }
    QAction* remove =
        menu->addAction(dailyGlyphIcon(DailyGlyph::trash, buttonGlyphSize, destructiveColor()),
                        QStringLiteral("Delete"));
    CommandMenu::markDestructive(remove);
    // selected is captured when the menu is built, so Delete acts on those dailies even if the
    // selection changes while the menu is open.
    connect(remove, &QAction::triggered, this, [this, selected] {
        this->remove(selected);
        list_->clearSelection();
    });
    return menu;
}

bool DailyView::spacePressed() {
    const DailyList selected = selectedDailies(list_->selection());
    // Returning false lets the list handle Space itself when no shown daily is selected.
    if (selected.empty()) return false;
    toggle(selected);
    return true;
}

bool DailyView::returnPressed() {
    const DailyList selected = selectedDailies(list_->selection());
    if (selected.empty()) return false;
    showEditor(selected.front());
    return true;
}

void DailyView::deleteSelection() {
    remove(selectedDailies(list_->selection()));
    list_->clearSelection();
}

bool DailyView::eventFilter(QObject* watched, QEvent* event) {
    // Only key presses are handled here; every other event goes on to TabPage.
    if (event->type() != QEvent::KeyPress) return TabPage::eventFilter(watched, event);
    auto* key = static_cast<QKeyEvent*>(event);
    if (watched == addField_) {
        // The add field keeps every key except Escape, which ends adding and moves the focus to
        // the list.
        if (key->key() != Qt::Key_Escape) return false;
        setAdding(false);
        return true;
    }
    if (watched != list_) return false;
    switch (key->key()) {
    case Qt::Key_Space:
        return spacePressed();
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return returnPressed();
    default:
        break;
    }
    // Delete keys pressed on the list are always consumed, even when nothing is selected.
    if (isDeleteKey(key)) {
        deleteSelection();
        return true;
    }
    return false;
}

void DailyView::showEvent(QShowEvent* event) {
    TabPage::showEvent(event);
    // The list takes the focus only if the focus is not already somewhere inside this page.
    if (!isAncestorOf(QApplication::focusWidget())) list_->setFocus(Qt::OtherFocusReason);
}

void DailyView::showEditor(const DailyPtr& daily) {
    // Only one editor at a time: a request while one is open, or one without a context or a daily,
    // is ignored.
    if (editor_ || !context_ || !daily) return;
    editor_ = new DailyEditor(daily, *context_);
    connect(editor_, &DailyEditor::dismissRequested, this, &DailyView::closeEditor);
    // The callback clears editor_ once the sheet is gone; the QPointer covers the case where the
    // view is destroyed first.
    presentSheet(this, editor_, DailyEditor::sheetSize, [self = QPointer<DailyView>(this)] {
        if (self) self->editor_ = nullptr;
    });
}

void DailyView::showAllDailies() {
    // Same guard and clean-up as showEditor, applied to the All Dailies sheet.
    if (allDailies_ || !context_) return;
    allDailies_ = new AllDailies(*context_);
    allDailies_->setDailies(dailies_);
    connect(allDailies_, &AllDailies::dismissRequested, this, &DailyView::closeAllDailies);
    presentSheet(this, allDailies_, AllDailies::sheetSize, [self = QPointer<DailyView>(this)] {
        if (self) self->allDailies_ = nullptr;
    });
}

void DailyView::closeEditor() {
    if (!editor_) return;
    // editor_ is cleared before dismissing, so a close reached again during the dismissal returns
    // at the check above.
    DailyEditor* editor = editor_;
    editor_ = nullptr;
    dismissSheet(editor);
}

void DailyView::closeAllDailies() {
    if (!allDailies_) return;
    AllDailies* sheet = allDailies_;
    allDailies_ = nullptr;
    dismissSheet(sheet);
}

} // namespace quillet
