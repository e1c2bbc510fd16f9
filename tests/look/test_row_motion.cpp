// The motion of a list's rows when they change: rows glide from where they were drawn, new
// ones fade in, leaving ones fade out as a picture, a change mid-way starts from where things
// are, nothing moves off screen, and the end is exactly the list laid out without motion.
#include "look/row_motion.h"
#include "test_support.h"
#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QVBoxLayout>
#include <QVariantAnimation>
#include <map>

using namespace quillet;

namespace {

// Labels have this fixed height and the column has no spacing, so row i sits at y = i × 30 once
// laid out.
constexpr int rowHeight = 30;

// A window whose column of labels changes by name; the motion follows each change.
class Column {
public:
    // Passing false gives a reference column without a RowMotion, laid out at once.
    explicit Column(bool withMotion = true) : layout_(new QVBoxLayout(&window_)) {
        layout_->setContentsMargins(0, 0, 0, 0);
        layout_->setSpacing(0);
        if (withMotion) motion_ = new RowMotion(&window_);
        window_.resize(200, 200);
    }
    bool show() {
        window_.show();
        return QTest::qWaitForWindowExposed(&window_);
    }
    // Shows these rows in this order: known names keep their label, others get a new one.
    void set(const QStringList& names) {
        // The current rows are collected in layout order. Stretch items have no widget and are
        // skipped. They are handed to remember() before anything changes, so the motion knows
        // where each row was drawn.
        std::vector<QWidget*> before;
        for (int i = 0; i < layout_->count(); ++i)
            if (QWidget* w = layout_->itemAt(i)->widget()) before.push_back(w);
        if (motion_) motion_->remember(before);
        std::map<QString, QLabel*> kept;
        std::vector<QWidget*> shown;
        for (const QString& name : names) {
            // Indexing the map adds a null entry for an unknown name, which is then filled with a
            // new label.
            QLabel*& label = rows_[name];
            if (!label) {
                label = new QLabel(name, &window_);
                label->setFixedHeight(rowHeight);
            }
            kept[name] = label;
            shown.push_back(label);
        }
        // leave() is called before the delete, while the label still exists to be pictured.
        for (auto& [name, label] : rows_)
            if (!kept.count(name)) {
                if (motion_) motion_->leave(label);
                delete label;
            }
        // rows_ is replaced by kept, which drops the deleted labels.
        rows_ = kept;
        // Deleting a layout item leaves its widget alive; the rows are added back below in the new
        // order.
        while (QLayoutItem* item = layout_->takeAt(0))
            delete item;
        for (QWidget* w : shown) {
            layout_->addWidget(w);
            w->show();
        }
        // The trailing stretch keeps the fixed-height rows packed at the top.
        layout_->addStretch(1);
        // activate() applies the new geometry at once, so play() sees the rows in their final
        // places.
        layout_->activate();
        if (motion_) motion_->play(shown);
    }
    QLabel* row(const QString& name) { return rows_.at(name); }
    RowMotion* motion() { return motion_; }
    QWidget& window() { return window_; }
    QImage drawn() { return window_.grab().toImage(); }
    // Sets the animation's time directly instead of waiting. This needs a column built with
    // motion.
    void advance(int ms) { motion_->animation()->setCurrentTime(ms); }
    void toEnd() { advance(motion_->animation()->duration()); }

private:
    QWidget window_;
    QVBoxLayout* layout_;
    RowMotion* motion_ = nullptr;
    std::map<QString, QLabel*> rows_;
};

// The rows laid out at once, for what the motion must end as.
QImage withoutMotion(const QStringList& names) {
    // The same names in a column without motion, shown, give the exact pixels the motion must end
    // at.
    Column reference(false);
    reference.set(names);
    reference.show();
    return reference.drawn();
}

qreal opacity(QWidget* widget) {
    auto* effect = qobject_cast<QGraphicsOpacityEffect*>(widget->graphicsEffect());
    // 1.0 when there is no opacity effect, which is the case after a fade ends and removes its
    // effect.
    return effect ? effect->opacity() : 1.0;
}

// Whatever the window draws besides its rows: the pictures of rows that left.
QList<QWidget*> leftovers(Column& column, const QStringList& names) {
    QList<QWidget*> out;
    // Only direct children of the window are checked. Any child that is not a current row counts
    // as the picture of a leaving row.
    for (QWidget* w : column.window().findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        bool isRow = false;
        for (const QString& name : names)
            isRow = isRow || w == column.row(name);
        if (!isRow) out << w;
    }
    return out;
}

} // namespace

class RowMotionTest : public QObject {
    Q_OBJECT
private slots:
    void rowsGlideToTheirNewPlacesAndEndAsLaidOut() {
        // A, B and C sit at 0, 30 and 60. The change moves C from 60 to 0, and A and B each down
        // by 30.
        Column column;
        column.set({"A", "B", "C"});
        QVERIFY(column.show());
        QLabel* c = column.row("C");
        QCOMPARE(c->y(), 2 * rowHeight);

        column.set({"C", "A", "B"});
        QVERIFY(column.motion()->isRunning());
        column.advance(0);
        QCOMPARE(c->y(), 2 * rowHeight); // it starts where it was drawn
        // The offset is old place minus new place: 60 − 0 for C gives (0, 60).
        QCOMPARE(column.motion()->offset(c), QPoint(0, 2 * rowHeight));
        column.advance(120);
        QVERIFY2(c->y() > 0 && c->y() < 2 * rowHeight, qPrintable(QString::number(c->y())));
        // A moves from 0 to 30, so at 120 it is strictly between the two.
        QVERIFY(column.row("A")->y() > 0 && column.row("A")->y() < rowHeight);

        column.toEnd();
        QVERIFY(!column.motion()->isRunning());
        QCOMPARE(c->y(), 0);
        QCOMPARE(column.row("A")->y(), rowHeight);
        // At the end the pixels must be identical to the same rows laid out without motion.
        QCOMPARE(column.drawn(), withoutMotion({"C", "A", "B"}));
    }

    void theFirstFrameIsAlreadyUnderWay() {
        // Drawn where everything stood, the change's first frame would show nothing of it.
        Column column;
        column.set({"A", "B", "C"});
        QVERIFY(column.show());
        const QImage before = column.drawn();
        // Without any advance(), C must already be within 2 of its old place at 60 but off it, and
        // the new D must already be faintly visible at below 0.1.
        column.set({"C", "A", "B", "D"});
        const int c = column.row("C")->y();
        QVERIFY2(c < 2 * rowHeight && c >= 2 * rowHeight - 2, qPrintable(QString::number(c)));
        QVERIFY(opacity(column.row("D")) > 0 && opacity(column.row("D")) < 0.1);
        QVERIFY(column.drawn() != before);
    }

    void aLeavingRowFadesOutAsAPictureWhileTheRowIsGone() {
        Column column;
        column.set({"A", "B", "C"});
        QVERIFY(column.show());
        const QImage before = column.drawn();

        column.set({"A", "C"});
        // B leaves. At time 0, C still sits at 60, and one picture covers B's old rectangle (0,
        // 30, 200, 30). The picture lets clicks through, and the window looks as before.
        column.advance(0);
        QCOMPARE(column.row("C")->y(), 2 * rowHeight);
        const QList<QWidget*> pictures = leftovers(column, {"A", "C"});
        QCOMPARE(pictures.size(), 1);
        QCOMPARE(pictures.first()->geometry(), QRect(0, rowHeight, 200, rowHeight));
        QVERIFY(pictures.first()->testAttribute(Qt::WA_TransparentForMouseEvents));
        QCOMPARE(column.drawn(), before); // nothing jumps

        column.advance(120);
        const QImage between = column.drawn();
        QVERIFY(between != before);
        column.toEnd();
        // At the end the picture of B is gone.
        QVERIFY(leftovers(column, {"A", "C"}).isEmpty());
        QCOMPARE(column.drawn(), withoutMotion({"A", "C"}));
    }

    void aNewRowFadesInAndEndsWithoutAnEffect() {
        Column column;
        column.set({"A"});
        QVERIFY(column.show());
        column.set({"A", "B"});
        QLabel* b = column.row("B");
        column.advance(0);
        // The new row starts fully transparent.
        QCOMPARE(opacity(b), 0.0);
        column.advance(120);
        QVERIFY(opacity(b) > 0 && opacity(b) < 1);
        column.toEnd();
        // At the end the effect is removed, not left behind at full opacity.
        QCOMPARE(b->graphicsEffect(), nullptr);
        QCOMPARE(column.drawn(), withoutMotion({"A", "B"}));
    }

    void aChangeMidwayStartsFromWhereRowsAreDrawn() {
        Column column;
        column.set({"A", "B", "C", "D"});
        QVERIFY(column.show());
        // D moves from 90 to 0, so after 100 it is somewhere between.
        column.set({"D", "A", "B", "C"});
        column.advance(100);
        const int dAt = column.row("D")->y();
        const int aAt = column.row("A")->y();
        QVERIFY(dAt > 0 && dAt < 3 * rowHeight);

        // The second change restarts from the current positions, so neither D nor A jumps.
        column.set({"A", "D", "B", "C"}); // D's place changes again while it moves
        QVERIFY(column.motion()->isRunning());
        QCOMPARE(column.row("D")->y(), dAt);
        QCOMPARE(column.row("A")->y(), aAt);
        column.advance(100);
        QVERIFY(column.row("D")->y() != dAt);
        column.toEnd();
        // D ends in its new second slot, at 30.
        QCOMPARE(column.row("D")->y(), rowHeight);
        QCOMPARE(column.drawn(), withoutMotion({"A", "D", "B", "C"}));
    }

    void aFadeInterruptedByALeaveFadesOutFromWhereItWas() {
        Column column;
        column.set({"A"});
        QVERIFY(column.show());
        column.set({"A", "B"});
        column.advance(60);
        const qreal reached = opacity(column.row("B"));
        QVERIFY(reached > 0 && reached < 1);
        // B is removed at the opacity it reached while fading in, and must leave no picture behind
        // once the motion ends.
        column.set({"A"});
        column.toEnd();
        QVERIFY(leftovers(column, {"A"}).isEmpty());
        QCOMPARE(column.drawn(), withoutMotion({"A"}));
    }

    void nothingMovesOffScreen_data() {
        QTest::addColumn<bool>("minimised");
        QTest::newRow("hidden") << false;
        QTest::newRow("minimised") << true;
    }
    void nothingMovesOffScreen() {
        QFETCH(bool, minimised);
        // A column that was never shown, or a minimised one, applies the change at once. It starts
        // no animation, adds no effect and keeps no picture.
        Column column;
        column.set({"A", "B"});
        if (minimised) {
            column.window().showMinimized();
            QVERIFY(column.window().isMinimized());
        }
        column.set({"B", "A", "C"});
        QVERIFY(!column.motion()->isRunning());
        QCOMPARE(column.row("B")->y(), 0);
        QCOMPARE(column.row("C")->graphicsEffect(), nullptr);
        QVERIFY(leftovers(column, {"A", "B", "C"}).isEmpty());
    }

    void hidingMidwayEndsTheMotionAtOnce() {
        Column column;
        column.set({"A", "B", "C"});
        QVERIFY(column.show());
        // C goes from 60 to 0 and A leaves.
        column.set({"C", "B"});
        column.advance(100);
        // Hiding mid-way finishes everything at once: C at its final 0 and A's picture gone.
        column.window().hide();
        QVERIFY(!column.motion()->isRunning());
        QCOMPARE(column.row("C")->y(), 0);
        QVERIFY(leftovers(column, {"B", "C"}).isEmpty());
        column.window().show();
        QCOMPARE(column.drawn(), withoutMotion({"C", "B"}));
    }

    void aChangeThatMovesNothingStartsNoAnimation() {
        Column column;
        column.set({"A", "B"});
        QVERIFY(column.show());
        // The same names in the same order move nothing, so no animation is started.
        column.set({"A", "B"});
        QVERIFY(!column.motion()->isRunning());
    }

    void theMotionRunsOnItsOwnAndStopsWhenDone() {
        Column column;
        column.set({"A", "B"});
        QVERIFY(column.show());
        // Without manual advances the motion runs on its own clock; the wait polls until it has
        // stopped and cleaned up.
        column.set({"B"});
        QVERIFY(test::waitUntil([&] { return !column.motion()->isRunning(); }));
        QCOMPARE(column.motion()->animation()->state(), QAbstractAnimation::Stopped);
        QVERIFY(leftovers(column, {"B"}).isEmpty());
        QCOMPARE(column.row("B")->y(), 0);
    }
};

QUILLET_TEST_MAIN(RowMotionTest)
#include "test_row_motion.moc"
