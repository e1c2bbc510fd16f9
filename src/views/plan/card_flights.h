#pragma once
#include "model/todo_task.h"
#include <QPixmap>
#include <QPointer>
#include <QRectF>
#include <QRegion>
#include <QWidget>
#include <optional>
#include <unordered_map>
#include <unordered_set>
#include <vector>

class QVariantAnimation;

namespace quillet {

class DayColumn;
class TaskCard;

// Cards that move to a new place on the week board fly there: a picture of each card travels,
// on the smooth spring, from where the card was drawn to where the board now lays it out, over
// the columns, while the card itself waits hidden in its place (keeping its room). The board
// changes at once; only the drawing follows. A change mid-flight starts every flight from where
// its picture is drawn then. Nothing flies while the board is off screen, and once the flights
// end every card is drawn in its place and no picture is left. It stays over the board,
// drawing nothing, when nothing flies.
//
// Use: remember() the columns about to be replaced, replace them (each new one stacked under
// this) and lay the new ones out (shown), then fly() the new columns.
class CardFlights : public QWidget {
    Q_OBJECT
public:
    // Covers `board`, the widget the columns are laid out in.
    explicit CardFlights(QWidget* board);
    ~CardFlights() override;

    // Notes where the cards of `columns` are drawn now (a card in flight: where its picture
    // is), for those that show in their column's list.
    void remember(const std::vector<DayColumn*>& columns);
    // Each card of `columns` remembered at another place flies from there, unless its task is
    // in `stay` (placed by hand, where it was dropped). Flights under way go on from where they
    // are drawn. Forgets what was remembered.
    void fly(const std::vector<DayColumn*>& columns,
             const std::unordered_set<const TodoTask*>& stay = {});
    // Ends every flight at once: each card in its place, no picture left.
    void finish();

    bool isFlying() const { return !flights_.empty(); }
    size_t count() const { return flights_.size(); }
    // Where the picture of `task`'s card is drawn now, in the board's coordinates; none when
    // it does not fly.
    std::optional<QRectF> drawnAt(const TodoTask* task) const;
    // The clock of the flights, for tests to set its time.
    QVariantAnimation* animation() const { return animation_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Flight {
        QPointer<TaskCard> card;
        QPixmap picture;
        QRectF from;
        QRectF to;
    };
    bool onScreen() const;
    void redrawPictures();
    QRectF rectOf(const Flight& flight) const;
    // The card's rectangle in the board's coordinates, or none when it is not in view in its
    // column's list.
    std::optional<QRectF> placeOf(TaskCard* card) const;

    QWidget* board_;
    QVariantAnimation* animation_;
    std::vector<Flight> flights_;
    QRegion drawn_; // where the pictures were last drawn
    std::unordered_map<const TodoTask*, QRectF> remembered_;
};

} // namespace quillet
