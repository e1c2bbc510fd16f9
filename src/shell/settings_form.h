#pragma once
#include <QAbstractButton>
#include <QIcon>
#include <QWidget>

class QLabel;
class QVBoxLayout;

namespace quillet {

// The card of one form section: rows stacked on the card colour with a hairline border and a
// hairline between visible rows.
class FormCard : public QWidget {
    Q_OBJECT
public:
    explicit FormCard(QWidget* parent = nullptr);
    // Adds `row` at `index` (at the end when negative); the card takes ownership.
    void insertRow(QWidget* row, int index = -1);
    QVBoxLayout* rows() const { return rows_; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QVBoxLayout* rows_;
};

// One section of the grouped form: a header, its card and an optional footer under it.
class FormSection : public QWidget {
    Q_OBJECT
public:
    explicit FormSection(const QString& header, QWidget* parent = nullptr);
    QString header() const;
    FormCard* card() const { return card_; }
    void addRow(QWidget* row) { card_->insertRow(row); }
    // The text under the card; empty hides it.
    void setFooter(const QString& text);
    QLabel* footer() const { return footer_; }

private:
    QLabel* header_;
    FormCard* card_;
    QLabel* footer_;
};

// A row's label: the symbol in the accent colour, then the text.
class FormLabel : public QWidget {
    Q_OBJECT
public:
    FormLabel(const QString& text, const QString& symbol, QWidget* parent = nullptr);
    QString text() const;

private:
    QLabel* icon_;
    QLabel* text_;
};

// A row's label for a path: the symbol in the accent colour, then the text, elided in the middle
// when the row is narrower than it.
class FormPathLabel : public QWidget {
    Q_OBJECT
public:
    explicit FormPathLabel(const QString& symbol, QWidget* parent = nullptr);
    void setText(const QString& text);
    QString text() const;
    // The text as drawn at the current width.
    QString shownText() const;

private:
    QLabel* icon_;
    QLabel* text_;
    QString full_;
    void resizeEvent(QResizeEvent* event) override;
    void elide();
};

// A row of the form: a label at the left and a control at the right end.
QWidget* formRow(FormLabel* label, QWidget* control);

// A whole-row button of the form: its symbol and title in the accent colour (the title in the
// text colour with `plainTitle`), dimmed while disabled. Without a symbol it is a compact
// button of its title alone, to sit at the end of a row.
class FormButton : public QAbstractButton {
    Q_OBJECT
public:
    FormButton(const QString& title, const QString& symbol, bool plainTitle = false,
               QWidget* parent = nullptr);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    QString symbol_;
    QIcon icon_; // the symbol in the current accent colour
    bool plainTitle_;
};

// Shared measures of the form, in points.
namespace form {
inline constexpr int rowHeight = 38;
inline constexpr int rowPadding = 12;
inline constexpr int iconSize = 17;
inline constexpr int iconGap = 9;
inline constexpr int cardRadius = 9;
} // namespace form

} // namespace quillet
