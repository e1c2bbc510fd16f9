/*
 * Builds the sheet that edits one daily in place: a wrapping title field, weekday chips with the
 * repeat summary beneath them and a delete button, all under a bar that holds Done. Title and chip
 * changes are written straight into the daily through setTitle and setWeekdays, while refresh
 * copies the record's values back into the widgets. Delete removes the daily through deleteDaily.
 * Both Delete and Done end by emitting dismissRequested, which leaves the closing to whoever
 * presented the sheet.
 */
#include "views/insight/daily_editor.h"
#include "look/command_menu.h"
#include "look/palette.h"
#include "look/text_style.h"
#include "model/daily_rules.h"
#include "views/insight/daily_glyphs.h"
#include "views/insight/sheet_section.h"
#include "views/insight/weekday_chips.h"
#include "views/plan/sheet_bar.h"
#include "views/title_cap.h"
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextBlock>
#include <QVBoxLayout>

namespace quillet {

namespace {

// The sheet's outer margin; the top edge uses four pixels less.
constexpr int sheetPadding = 20;
constexpr int sectionSpacing = 12;
constexpr int rowPadding = 10;
// The title field grows to at most this many visual lines; longer text scrolls inside it.
constexpr int maxTitleLines = 3;

// A title field that wraps and grows with its text (up to a few lines, then scrolls). Return
// is the sheet's own key, so it does not break the line.
class GrowingTextField : public TitleLengthCap<QPlainTextEdit> {
public:
    explicit GrowingTextField(QWidget* parent = nullptr) : TitleLengthCap<QPlainTextEdit>(parent) {
        setFrameShape(QFrame::NoFrame);
        // Tab moves the focus on instead of typing a tab character into the title.
        setTabChangesFocus(true);
        setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setLineWrapMode(QPlainTextEdit::WidgetWidth);
        document()->setDocumentMargin(2);
        viewport()->setAutoFillBackground(false);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        connect(this, &QPlainTextEdit::textChanged, this, &GrowingTextField::fit);
    }

protected:
    // A new width rewraps the text, so the line count and the height are measured again once the
    // base class has resized.
    void resizeEvent(QResizeEvent* event) override {
        QPlainTextEdit::resizeEvent(event);
        fit();
    }
    void keyPressEvent(QKeyEvent* event) override {
        // An ignored key passes to the parent widget, so Return and Enter never insert a line
        // break from the keyboard.
        if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
            event->ignore(); // up to the sheet
            return;
        }
        TitleLengthCap<QPlainTextEdit>::keyPressEvent(event);
    }

private:
    // Counts visual lines, not paragraphs: each block adds its wrapped line count, or 1 when it is
    // empty or not laid out yet. Blocks wrapped to 2 and 3 lines give 5, clamped to 3; with a line
    // spacing of 17 the height is 3 × 17 + 4 + 2 = 57.
    void fit() {
        int lines = 0;
        for (QTextBlock block = document()->begin(); block.isValid(); block = block.next())
            lines += std::max(1, block.layout() ? block.layout()->lineCount() : 1);
        lines = std::clamp(lines, 1, maxTitleLines);
        const int margin = int(document()->documentMargin()) * 2;
        const int height = lines * fontMetrics().lineSpacing() + margin + 2;
        if (height != this->height()) setFixedHeight(height);
    }
};

// Plain text, so a title or summary is shown literally and never read as rich text.
QLabel* plainLabel(const QString& text, QWidget* parent = nullptr) {
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    return label;
}

} // namespace

// Members initialise in declaration order, and done_ comes before bar_, so the Done button already
// exists when the bar takes it.
DailyEditor::DailyEditor(DailyPtr daily, ModelContext& context, QWidget* parent)
    : QWidget(parent), daily_(std::move(daily)), context_(&context), title_(new GrowingTextField),
      chips_(new WeekdayChips), footer_(plainLabel(QString())),
      delete_(new QPushButton(QStringLiteral("Delete Daily"))),
      done_(quillet::doneButton([this] { emit dismissRequested(); })),
      bar_(new SheetBar(QStringLiteral("Edit Daily"), nullptr, done_)) {
    setAccessibleName(QStringLiteral("Edit Daily"));

    auto* titleSection = new SheetSection;
    auto* titleRow = new QHBoxLayout(titleSection);
    titleRow->setContentsMargins(rowPadding, rowPadding / 2, rowPadding, rowPadding / 2);
    QLabel* titleLabel = plainLabel(QStringLiteral("Title"));
    // Top alignment keeps the label level with the first line while the field grows taller.
    titleRow->addWidget(titleLabel, 0, Qt::AlignTop | Qt::AlignLeft);
    titleRow->addWidget(title_, 1);
    title_->setAccessibleName(QStringLiteral("Title"));
    titleLabel->setBuddy(title_);
    titleLabel->setContentsMargins(0, 3, 0, 0);

    QLabel* repeatsHeader = plainLabel(QStringLiteral("Repeats on"));
    repeatsHeader->setFont(textFont(TextStyle::subheadline, QFont::DemiBold));
    auto* chipsSection = new SheetSection;
    auto* chipsRow = new QVBoxLayout(chipsSection);
    chipsRow->setContentsMargins(rowPadding, rowPadding / 2, rowPadding, rowPadding / 2);
    chipsRow->addWidget(chips_);
    footer_->setFont(textFont(TextStyle::footnote));

    auto* deleteSection = new SheetSection;
    auto* deleteRow = new QVBoxLayout(deleteSection);
    deleteRow->setContentsMargins(rowPadding / 2, 2, rowPadding / 2, 2);
    delete_->setFlat(true);
    delete_->setAutoDefault(false);
    delete_->setCursor(Qt::PointingHandCursor);
    deleteRow->addWidget(delete_);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(sheetPadding, sheetPadding - 4, sheetPadding, sheetPadding);
    column->setSpacing(sectionSpacing);
    column->addWidget(titleSection);
    auto* repeats = new QVBoxLayout;
    repeats->setSpacing(4);
    repeats->addWidget(repeatsHeader);
    repeats->addWidget(chipsSection);
    repeats->addWidget(footer_);
    column->addLayout(repeats);
    column->addWidget(deleteSection);
    column->addStretch(1);
    // Added last, so Tab reaches "Done" after the form and the title takes the focus first.
    column->insertWidget(0, bar_);

    // Fills the widgets before textChanged is connected, so loading the title does not write it
    // back into the record.
    refresh();
    connect(title_, &QPlainTextEdit::textChanged, this, &DailyEditor::titleEdited);
    // Chip changes go straight into the record, and the summary is updated here without waiting
    // for a refresh.
    connect(chips_, &WeekdayChips::weekdaysChanged, this, [this](qint64 weekdays) {
        daily_->setWeekdays(weekdays);
        footer_->setText(daily_->repeatSummary());
    });
    connect(delete_, &QPushButton::clicked, this, &DailyEditor::deleteAndDismiss);

    Palette::follow(this, [this, repeatsHeader, titleLabel] {
        const QString secondary = QStringLiteral("color: %1;").arg(Palette::inkSecondary().name());
        repeatsHeader->setStyleSheet(secondary);
        footer_->setStyleSheet(secondary);
        titleLabel->setStyleSheet(QStringLiteral("color: %1;").arg(Palette::ink().name()));
        title_->setStyleSheet(QStringLiteral("QPlainTextEdit { background: transparent; color: "
                                             "%1; }")
                                  .arg(Palette::ink().name()));
        // An icon's colour is baked into its pixels, so the trash glyph is redrawn in the current
        // destructive colour.
        const QColor red = destructiveColor();
        delete_->setIcon(dailyGlyphIcon(DailyGlyph::trash, buttonGlyphSize, red));
        delete_->setStyleSheet(
            QStringLiteral("QPushButton { color: %1; border: none; padding: 6px; }")
                .arg(red.name()));
    });
}

QString DailyEditor::footer() const {
    return footer_->text();
}

QPushButton* DailyEditor::doneButton() const {
    return done_;
}

void DailyEditor::refresh() {
    // The text is replaced only when it differs. When it already matches, as it does after the
    // field's own edit has been stored, the cursor and undo history stay as the user left them.
    if (title_->toPlainText() != daily_->title()) {
        title_->setPlainText(daily_->title());
        title_->moveCursor(QTextCursor::End);
    }
    chips_->setWeekdays(daily_->weekdays());
    footer_->setText(daily_->repeatSummary());
}

// The comparison stops echo writes, such as the textChanged that fires when refresh loads the
// record's own title.
void DailyEditor::titleEdited() {
    const QString text = title_->toPlainText();
    if (text != daily_->title()) daily_->setTitle(text);
}

void DailyEditor::deleteAndDismiss() {
    // context_ is a QPointer: if the context is gone, nothing is deleted, but the sheet still asks
    // to be closed.
    if (context_) deleteDaily(daily_, context_->checks(), *context_);
    emit dismissRequested();
}

} // namespace quillet
