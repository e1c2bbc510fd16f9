#pragma once
#include "look/rolling_label.h"
#include "look/soft_shadow.h"
#include "shell/priority_chip.h"
#include "shell/quick_add_parse.h"
#include <QDateTime>
#include <QWidget>
#include <functional>
#include <optional>

class QComboBox;
class QLabel;
class QLineEdit;

namespace quillet {

// The panel over the window in which tasks are added one after another from the keyboard.
class QuickAdd : public QWidget {
    Q_OBJECT
public:
    using AddFunction =
        std::function<void(const QString&, qint64, const std::optional<QDateTime>&)>;
    // `weekStart` is the planning day the Day menu's days follow (1 Sunday … 7 Saturday).
    QuickAdd(const QDateTime& today, int weekStart, bool defaultsToWeek, AddFunction onAdd,
             std::function<void()> onClose, QWidget* parent = nullptr);

    ParsedTitle parsed() const;
    std::optional<QDateTime> day() const { return day_; }
    int added() const { return added_; }
    QLineEdit* titleField() const { return field_; }
    QComboBox* dayMenu() const { return dayMenu_; }
    QWidget* card() const { return card_; }
    PriorityChip* chip(int n) const { return chips_[size_t(n - 1)]; }
    QLabel* counter() const { return counter_; }

    void submit();
    void raisePriority();
    void lowerPriority();
    void pickPriority(int n);
    void close();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool focusNextPrevChild(bool next) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void buildCard();
    void refreshChips();
    void setPriorityKeepingTitle(qint64 priority);
    // Gives the title field the focus after a pick in the Day menu or on a chip.
    void focusTitle();

    QDateTime today_;
    int weekStart_;
    AddFunction onAdd_;
    std::function<void()> onClose_;
    qint64 priority_ = 5;
    std::optional<QDateTime> day_;
    int added_ = 0;
    QWidget* card_ = nullptr;
    SoftShadow cardShadow_; // drawn under the card by the panel itself
    QLineEdit* field_ = nullptr;
    QComboBox* dayMenu_ = nullptr;
    RollingLabel* counter_ = nullptr;
    std::vector<PriorityChip*> chips_;
    std::vector<std::optional<QDateTime>> dayValues_;
};

} // namespace quillet
