#pragma once
#include "model/model_context.h"
#include <QPointer>
#include <QWidget>
#include <unordered_map>

class QGraphicsView;
class QLabel;
class QPushButton;

namespace quillet {

class RollingLabel;

class ReviewCard;
class CardStack;

// The review of last week's leftovers: a header with a summary, a stack of up to three cards
// for the first leftovers, and a footer that lets all of them go. Keeping a leftover drops it
// and inserts its kept copy (with the card's priority) into the context; letting it go drops
// it. Whoever holds the view hands it the current leftovers again after every change; the
// cards keep their own state (the chosen priority) by record.
class ReviewView : public QWidget {
    Q_OBJECT
public:
    explicit ReviewView(ModelContext& context, QWidget* parent = nullptr);
    ~ReviewView() override;

    void setContext(ModelContext& context);
    // The leftovers (open tasks, highest priority first), the start of today and the planning
    // day (1 Sunday … 7 Saturday).
    void setLeftovers(const TaskList& leftovers, const QDateTime& today, int weekStart);
    const TaskList& leftovers() const { return leftovers_; }
    int total() const { return total_; }

    // "1 thing left …" / "n things left …".
    static QString summaryText(size_t leftovers);
    // k " of " N, where N = max(total, leftovers) and k = N − leftovers + 1.
    static QString positionText(size_t leftovers, int total);
    // "Let go of it" for one leftover, else "Let go of all n".
    static QString letGoAllTitle(size_t leftovers);

    // Today's weekday, followed by " · Planning day" when today is the planning day.
    static QString dayLineText(const QDateTime& today, int weekStart);
    QString dayLine() const;
    QString summary() const;
    QPushButton* letGoAllButton() const { return letGoAll_; }
    // The cards of the stack, top card first (cards on their way out are not counted).
    std::vector<ReviewCard*> cards() const;
    QGraphicsView* stackView() const;

    // The decisions; each takes the current moment anew.
    void keep(const TaskPtr& task, int priority);
    void letGo(const TaskPtr& task);
    void letGoAll();
    // Notes the number of leftovers when the review first comes on screen.
    void recordTotal();

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    // Shows at once what a decision changed, before the holder hands the leftovers again.
    void dropDecided();
    void render();

    QPointer<ModelContext> context_;
    TaskList leftovers_;
    QDateTime today_;
    int weekStart_ = 1;
    int total_ = 0;
    QLabel* dayLine_;
    QLabel* title_;
    RollingLabel* summary_;
    CardStack* stack_;
    QLabel* footerHint_;
    QPushButton* letGoAll_;
};

} // namespace quillet
