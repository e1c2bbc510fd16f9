// A label that rolls its changed characters: what rolls, that it ends exactly as a plain label,
// and that nothing rolls off screen.
#include "look/rolling_label.h"
#include "test_support.h"
#include <QScreen>
#include <QVariantAnimation>

using namespace quillet;

namespace {
QImage drawn(QWidget& widget) {
    return widget.grab().toImage();
}
// A plain label of the same font, size and text, for what the rolling one must end as.
QImage plain(const RollingLabel& label) {
    QLabel reference(label.text());
    reference.setTextFormat(Qt::PlainText);
    reference.setFont(label.font());
    reference.setAlignment(label.alignment());
    reference.resize(label.size());
    return reference.grab().toImage();
}
void advance(RollingLabel& label, int ms) {
    auto* roll = label.findChild<QVariantAnimation*>();
    roll->setCurrentTime(ms);
}
} // namespace

class RollingLabelTest : public QObject {
    Q_OBJECT
private slots:
    void splitsAChangeIntoSharedAndRollingParts_data() {
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::addColumn<QStringList>("parts");
        QTest::newRow("one digit") << "1 of 5 done"
                                   << "2 of 5 done" << QStringList{"", "1", "2", " of 5 done"};
        QTest::newRow("a carry") << "Added 9"
                                 << "Added 10" << QStringList{"Added ", "9", "10", ""};
        QTest::newRow("fraction") << "3/7"
                                  << "4/7" << QStringList{"", "3", "4", "/7"};
        QTest::newRow("shared digits inside") << "19 left"
                                              << "20 left" << QStringList{"", "19", "20", " left"};
        QTest::newRow("repeated characters") << "11"
                                             << "111" << QStringList{"11", "", "1", ""};
        QTest::newRow("from nothing") << ""
                                      << "5" << QStringList{"", "", "5", ""};
    }
    void splitsAChangeIntoSharedAndRollingParts() {
        QFETCH(QString, from);
        QFETCH(QString, to);
        QFETCH(QStringList, parts);
        const RollingParts got = rollingParts(from, to);
        QCOMPARE((QStringList{got.prefix, got.outgoing, got.incoming, got.suffix}), parts);
        QCOMPARE(got.prefix + got.incoming + got.suffix, to);
        QCOMPARE(got.prefix + got.outgoing + got.suffix, from);
    }

    void rollsOnScreenAndEndsAsAPlainLabel() {
        RollingLabel label("1 of 5 done");
        label.resize(200, 30);
        label.show();
        QVERIFY(QTest::qWaitForWindowExposed(&label));
        const QImage before = drawn(label);

        label.setText("2 of 5 done");
        QCOMPARE(label.text(), QString("2 of 5 done")); // the text itself never waits
        QVERIFY(label.isRolling());
        advance(label, 150);
        const qreal middle = label.rollProgress();
        QVERIFY2(middle > 0 && middle < 1, qPrintable(QString::number(middle)));
        const QImage between = drawn(label);
        QVERIFY(between != before);

        advance(label, label.findChild<QVariantAnimation*>()->duration());
        QVERIFY(!label.isRolling());
        QCOMPARE(label.rollProgress(), 1.0);
        const QImage after = drawn(label);
        QVERIFY(between != after);
        QCOMPARE(after, plain(label));
    }

    void aChangeDuringARollRollsOnToTheLatestText() {
        RollingLabel label("Added 1");
        label.resize(200, 30);
        label.show();
        QVERIFY(QTest::qWaitForWindowExposed(&label));
        label.setText("Added 2");
        advance(label, 100);
        label.setText("Added 3");
        QVERIFY(label.isRolling());
        QCOMPARE(label.rollProgress(), 0.0);
        advance(label, label.findChild<QVariantAnimation*>()->duration());
        QCOMPARE(label.text(), QString("Added 3"));
        QCOMPARE(drawn(label), plain(label));
    }

    void nothingRollsOffScreenOrForTheSameText() {
        RollingLabel hidden("1");
        hidden.setText("2");
        QVERIFY(!hidden.isRolling());
        QCOMPARE(hidden.text(), QString("2"));

        RollingLabel shown("7");
        shown.show();
        QVERIFY(QTest::qWaitForWindowExposed(&shown));
        shown.setText("7");
        QVERIFY(!shown.isRolling());
        shown.setText("8");
        QVERIFY(shown.isRolling());
        shown.hide(); // hidden mid-roll: it stops there, no timer left running
        QVERIFY(!shown.isRolling());
        QCOMPARE(shown.text(), QString("8"));
    }

    // A minimise hides the label to the window system's notice only: it keeps its place in the
    // window, whose picture a restore shows again as it was. A roll stopped there draws the
    // label's text anew, so the restored window shows the new text, not the roll's last frame.
    void aRollCutShortByAMinimiseShowsTheTextOnceRestored() {
        QWidget window;
        window.resize(220, 40);
        auto* label = new RollingLabel("0 of 1 done", &window);
        label->setGeometry(10, 5, 200, 30);
        label->setRollDuration(60000); // mid-way for as long as the test needs
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // What the window shows of the label (its own picture, not a fresh rendering).
        const auto shown = [&] {
            return window.screen()->grabWindow(window.winId()).toImage().copy(label->geometry());
        };
        label->setText("1 of 1 done");
        advance(*label, 15000);
        QVERIFY(test::waitUntil([&] { return shown() != plain(*label); })); // drawn mid-way

        label->repaint(); // the last frame drawn, nothing left to draw
        QHideEvent minimised;
        QCoreApplication::sendEvent(label, &minimised);
        QVERIFY(!label->isRolling());
        QShowEvent restored;
        QCoreApplication::sendEvent(label, &restored);
        QVERIFY(test::waitUntil([&] { return shown() == plain(*label); }));
    }
};

QUILLET_TEST_MAIN(RollingLabelTest)
#include "test_rolling_label.moc"
