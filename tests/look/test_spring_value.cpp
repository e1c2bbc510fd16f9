// A number that follows its target on a spring: the spring's path, moving on from where it is,
// and never moving off screen.
#include "look/spring_value.h"
#include "test_support.h"
#include <QVariantAnimation>

using namespace quillet;

namespace {
void advance(SpringValue& value, int ms) {
    value.animation()->setCurrentTime(ms);
}
} // namespace

class SpringValueTest : public QObject {
    Q_OBJECT
private slots:
    void springStartsAtRestAndSettlesOnItsTarget_data() {
        QTest::addColumn<double>("response");
        QTest::addColumn<double>("damping");
        QTest::addColumn<bool>("overshoots");
        QTest::newRow("quick, a little bouncy") << 0.15 << 0.85 << true;
        QTest::newRow("slow, a little bouncy") << 0.5 << 0.85 << true;
        QTest::newRow("critically damped") << 0.5 << 1.0 << false;
    }
    void springStartsAtRestAndSettlesOnItsTarget() {
        QFETCH(double, response);
        QFETCH(double, damping);
        QFETCH(bool, overshoots);
        QCOMPARE(springStep(response, damping, 0), 0.0);
        const int settle = springSettleMs(response, damping);
        QVERIFY(settle > response * 1000 / 2 && settle < response * 3000);
        double highest = 0;
        for (int ms = 1; ms <= settle; ++ms)
            highest = std::max(highest, springStep(response, damping, ms / 1000.0));
        QCOMPARE(highest > 1, overshoots);
        for (int ms = settle; ms < settle + 200; ms += 10)
            QVERIFY(std::abs(springStep(response, damping, ms / 1000.0) - 1) < 1e-3);
    }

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
        advance(value, 1);
        QVERIFY(std::abs(value.value() - midway) < 0.1);
        advance(value, value.animation()->duration());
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
