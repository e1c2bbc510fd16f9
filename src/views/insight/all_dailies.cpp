/*
 * Builds the All Dailies sheet: a scrolling, single-selection list of dailies under a bar with a
 * Done button, plus a label for when the list is empty. Dailies can be deleted by swipe, key or
 * context menu, reordered by dragging, and opened in an editor sheet. setDailies() is the only way
 * data comes in. It sorts the dailies, reuses row widgets whose daily is the same object, and
 * keeps the editor open only while its daily is still listed. Actions turn row ids back into
 * dailies through listed_ and hand changes to the model with context_. listed_ itself changes only
 * in setDailies().
 */
#include "views/insight/all_dailies.h"
#include "look/clamped_text.h"
#include "look/command_menu.h"
#include "look/palette.h"
#include "look/text_style.h"
#include "model/daily_rules.h"
#include "views/insight/daily_editor.h"
#include "views/insight/daily_glyphs.h"
#include "views/insight/row_list.h"
#include "views/insight/sheet_presenter.h"
#include "views/insight/sheet_section.h"
#include "views/insight/swipe_to_delete.h"
#include "views/plan/sheet_bar.h"
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>
#include <algorithm>

namespace quillet {

namespace {

constexpr int sheetPadding = 20;
constexpr int rowMinHeight = 44;
constexpr int rowPadH = 8;
constexpr int rowPadV = 5;

// One daily of the list: its title and, under it, its repeat summary.
class AllDailiesRow : public QWidget {
public:
    explicit AllDailiesRow(DailyPtr daily)
        : daily_(std::move(daily)), title_(new ClampedText(2)), summary_(new ClampedText(1)) {
        setMinimumHeight(rowMinHeight);
        summary_->setFont(textFont(TextStyle::footnote));
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(rowPadH, rowPadV, rowPadH, rowPadV);
        column->setSpacing(2);
        // The stretches above and below centre the two lines when the row is taller than its text,
        // as with the 44-point minimum.
        column->addStretch(1);
        column->addWidget(title_);
        column->addWidget(summary_);
        column->addStretch(1);
        refresh();
        Palette::follow(this, [this] {
            title_->setColor(Palette::ink());
            summary_->setColor(Palette::inkSecondary());
        });
    }
    const DailyPtr& daily() const { return daily_; }
    // Re-reads title and summary from the daily. setDailies() calls it on reused rows, so edits
    // show without building a new widget.
    void refresh() {
        title_->setText(daily_->title());
        summary_->setText(daily_->repeatSummary());
        setAccessibleName(daily_->title());
        setAccessibleDescription(daily_->repeatSummary());
    }

private:
    DailyPtr daily_;
    ClampedText* title_;
    ClampedText* summary_;
};

} // namespace

AllDailies::AllDailies(ModelContext& context, QWidget* parent)
    : QWidget(parent), context_(&context),
      done_(quillet::doneButton([this] { emit dismissRequested(); })),
      bar_(new SheetBar(QStringLiteral("All Dailies"), nullptr, done_)),
      list_(new RowList(RowList::SelectionMode::single)),
      empty_(new QLabel(QStringLiteral("No dailies yet."))),
      swipe_(new SwipeToDelete(list_, [this](const QUuid& id) {
          // A swipe gives only an id. That id is resolved against listed_, so an id no longer
          // listed deletes nothing.
          if (DailyPtr daily = dailyWithId(id)) remove(daily);
      })) {
    setAccessibleName(QStringLiteral("All Dailies"));
    list_->setActivateOnClick(true);
    // The sheet watches the list's key presses to add delete and edit keys (see eventFilter).
    list_->installEventFilter(this);
    empty_->setTextFormat(Qt::PlainText);
    empty_->setContentsMargins(rowPadH, rowPadV, rowPadH, rowPadV);
    empty_->setMinimumHeight(rowMinHeight);

    auto* content = new QWidget;
    auto* rows = new QVBoxLayout(content);
    rows->setContentsMargins(6, 6, 6, 6);
    rows->setSpacing(0);
    rows->addWidget(empty_);
    rows->addWidget(list_);
    rows->addStretch(1);
    auto* section = new SheetSection;
    auto* sectionLayout = new QVBoxLayout(section);
    sectionLayout->setContentsMargins(1, 1, 1, 1);
    auto* scroll = new QScrollArea;
    scroll->setFocusPolicy(Qt::NoFocus); // the list inside takes the keys
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidget(content);
    scroll->viewport()->setAutoFillBackground(false);
    content->setAutoFillBackground(false);
    sectionLayout->addWidget(scroll);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(sheetPadding, sheetPadding - 4, sheetPadding, sheetPadding);
    column->setSpacing(12);
    column->addWidget(section, 1);
    // Added last, so the list comes first for Tab and the arrow keys work at once.
    column->insertWidget(0, bar_);

    connect(list_, &RowList::activated, this, [this](const QUuid& id) {
        if (DailyPtr daily = dailyWithId(id)) edit(daily);
    });
    connect(list_, &RowList::moveRequested, this, &AllDailies::move);
    connect(list_, &RowList::contextMenuRequested, this,
            [this](const QSet<QUuid>& ids, const QPoint& at) {
                // The menu appears only when exactly one row is chosen.
                if (ids.size() != 1) return;
                if (QMenu* menu = contextMenu(*ids.begin(), this)) menu->popup(at);
            });
    Palette::follow(this, [this] {
        empty_->setStyleSheet(QStringLiteral("color: %1;").arg(Palette::inkSecondary().name()));
    });
    // An empty start shows the "No dailies yet." label and hides the list until dailies arrive.
    setDailies({});
}

AllDailies::~AllDailies() {
    // Dismisses any editor sheet still open when the list goes away.
    closeEditor();
}

void AllDailies::closeEditor() {
    if (!editor_) return;
    DailyEditor* editor = editor_;
    // editor_ is cleared before dismissing, so a re-entrant closeEditor during dismissal returns
    // at once.
    editor_ = nullptr;
    dismissSheet(editor);
}

DailyEditor* AllDailies::editor() const {
    return editor_;
}

QPushButton* AllDailies::doneButton() const {
    return done_;
}

void AllDailies::setDailies(const DailyList& dailies) {
    listed_ = dailies;
    // stable_sort keeps dailies that dailyOrder ranks as equal in the order they were given.
    std::stable_sort(listed_.begin(), listed_.end(), dailyOrder);
    std::vector<RowList::Row> rows;
    for (const DailyPtr& daily : listed_) {
        AllDailiesRow* row = nullptr;
        const int at = list_->indexOf(daily->id());
        if (at >= 0) {
            // The static_cast relies on every row in list_ having been made here as an
            // AllDailiesRow.
            auto* old = static_cast<AllDailiesRow*>(list_->rowWidget(at));
            // A row is reused only when its id maps to the very same daily object. A different
            // object with the same id gets a new row.
            if (old->daily() == daily) row = old;
        }
        if (row)
            row->refresh();
        else
            row = new AllDailiesRow(daily);
        rows.push_back({daily->id(), row});
    }
    list_->setRows(rows);
    // The swipe helper is told after setRows, so it works on the new rows.
    swipe_->rowsChanged();
    empty_->setVisible(listed_.empty());
    list_->setVisible(!listed_.empty());
    if (editor_) {
        // Presence is judged by pointer identity, as with row reuse.
        const bool present = std::any_of(listed_.begin(), listed_.end(),
                                         [&](const DailyPtr& d) { return d == editor_->daily(); });
        if (present)
            editor_->refresh();
        else
            closeEditor(); // deleted elsewhere: nothing left to edit
    }
}

DailyPtr AllDailies::dailyWithId(const QUuid& id) const {
    // Linear search. An id no longer listed gives null, and every caller checks for that.
    for (const DailyPtr& daily : listed_)
        if (daily->id() == id) return daily;
    return nullptr;
}

void AllDailies::edit(const DailyPtr& daily) {
    // Only one editor at a time: activating another row while one is open does nothing.
    if (editor_ || !context_) return;
    editor_ = new DailyEditor(daily, *context_);
    connect(editor_, &DailyEditor::dismissRequested, this, &AllDailies::closeEditor);
    // The callback holds a QPointer, so a sheet dismissed after this widget is destroyed touches
    // nothing.
    presentSheet(this, editor_, DailyEditor::sheetSize, [self = QPointer<AllDailies>(this)] {
        if (self) self->editor_ = nullptr;
    });
}

void AllDailies::remove(const DailyPtr& daily) {
    // The change goes to the model; listed_ and the rows stay as they are until the next
    // setDailies().
    if (context_) deleteDaily(daily, context_->checks(), *context_);
}

void AllDailies::move(const std::set<int>& fromOffsets, int toOffset) {
    // Offsets are positions in the sorted listed_, which is passed along with the context's
    // dailies.
    if (context_) reorderDailies(listed_, context_->dailies(), fromOffsets, toOffset);
}

QMenu* AllDailies::contextMenu(const QUuid& id, QWidget* parent) {
    const DailyPtr daily = dailyWithId(id);
    if (!daily) return nullptr;
    auto* menu = new CommandMenu(parent);
    // deleteLater waits until control returns to the event loop, so the action chosen as the menu
    // hides still runs.
    connect(menu, &QMenu::aboutToHide, menu, &QObject::deleteLater);
    // The actions capture the DailyPtr itself, not its id, so they act on the daily the menu was
    // opened for.
    connect(menu->addAction(QStringLiteral("Edit…")), &QAction::triggered, this,
            [this, daily] { edit(daily); });
    QAction* remove =
        menu->addAction(dailyGlyphIcon(DailyGlyph::trash, buttonGlyphSize, destructiveColor()),
                        QStringLiteral("Delete"));
    CommandMenu::markDestructive(remove);
    // this-> is needed because the local QAction named remove hides the member function inside the
    // lambda.
    connect(remove, &QAction::triggered, this, [this, daily] { this->remove(daily); });
    return menu;
}

bool AllDailies::eventFilter(QObject* watched, QEvent* event) {
    // Only key presses on the list are handled here; everything else goes to the default filter.
    if (watched != list_ || event->type() != QEvent::KeyPress)
        return QWidget::eventFilter(watched, event);
    auto* key = static_cast<QKeyEvent*>(event);
    const std::vector<QUuid> selected = list_->selectedIds();
    // With nothing selected, the key goes on to the list untouched.
    if (selected.empty()) return false;
    // Only the first selected id is used, as the list allows a single selection.
    const DailyPtr daily = dailyWithId(selected.front());
    if (!daily) return false;
    if (key->key() == Qt::Key_Delete || key->key() == Qt::Key_Backspace ||
        key->matches(QKeySequence::Delete)) {
        remove(daily);
        // Returning true consumes the key, so the list does not act on it as well.
        return true;
    }
    // Return, Enter and Space open the editor, matching activation by click.
    if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter ||
        key->key() == Qt::Key_Space) {
        edit(daily);
        return true;
    }
    return false;
}

} // namespace quillet
