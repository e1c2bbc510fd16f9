// A number a widget draws with, following its target on a spring: moving on from where it is,
// resting exactly on its target, and never moving off screen.
#include "look/spring_motion.h"
#include "look/spring_value.h"
#include "test_support.h"

using namespace quillet;

namespace {
// Steps the motion's clock to `ms` since it started, a frame at a time.
void advance(SpringValue& value, int ms) {
    for (int t = std::min(ms, 16); value.isMoving(); t = std::min(ms, t + 16)) {
        value.motion()->setCurrentTime(t);
        if (t == ms) break;
    }
}
void runToRest(SpringValue& value) {
    for (int t = 16; value.isMoving(); t += 16)
        value.motion()->setCurrentTime(t);
}
} // namespace

class SpringValueTest : public QObject {
    Q_OBJECT
private slots:
    void movesOnScreenAndRetargetsFromWhereItIs() {
        QWidget owner;
        owner.show();
        QVERIFY(QTest::qWaitForWindowExposed(&owner));
        SpringValue value(&owner, 0.5, 0.85, 1);
        value.moveTo(9);
        QVERIFY(value.isMoving());
        QCOMPARE(value.target(), 9.0);
        advance(value, 60);
        const double midway = value.value();
        QVERIFY2(midway > 1 && midway < 9, qPrintable(QString::number(midway)));

        // A new target mid-way: on from there, not from either end.
        value.moveTo(2);
        QVERIFY(value.isMoving());
        value.motion()->setCurrentTime(value.motion()->currentTime() + 1);
        QVERIFY(std::abs(value.value() - midway) < 0.1);
        runToRest(value);
        QVERIFY(!value.isMoving());
        QCOMPARE(value.value(), 2.0); // exactly where it was sent
    }

    void neverMovesOffScreen() {
        QWidget owner;
        SpringValue value(&owner, 0.15, 0.85, 0);
        value.moveTo(1); // never shown
        QVERIFY(!value.isMoving());
        QCOMPARE(value.value(), 1.0);

        owner.show();
        QVERIFY(QTest::qWaitForWindowExposed(&owner));
        value.moveTo(0);
        QVERIFY(value.isMoving());
        owner.hide(); // mid-way: it rests at its target, no timer left
        QVERIFY(!value.isMoving());
        QCOMPARE(value.value(), 0.0);

        owner.show();
        QVERIFY(QTest::qWaitForWindowExposed(&owner));
        value.moveTo(1);
        QVERIFY(value.isMoving());
        owner.showMinimized();
        QVERIFY(!value.isMoving());
        QCOMPARE(value.value(), 1.0);
        value.moveTo(0); // minimised
        QVERIFY(!value.isMoving());
        QCOMPARE(value.value(), 0.0);
    }
};

QUILLET_TEST_MAIN(SpringValueTest)
#include "test_spring_value.moc"
