// A rolling number caught by a minimise, through the real program under a window manager in a
// private X server: space completes the task on Today, the window is minimised while the
// subtitle's count rolls, and once restored the subtitle shows the new count as the window draws
// it afresh, not the frame the roll last drew. Skipped where Xvfb, openbox or xdotool is not
// installed.
#include "model/calendar.h"
#include "model/model_container.h"
#include "x_session_fixture.h"

using namespace quillet;

namespace {
// The page's header (title and subtitle) lies within this many rows from the window's top.
constexpr int headerRows = 130;

QImage header(const QImage& window) {
    return window.copy(0, 0, window.width(), std::min(headerRows, window.height()));
}

// The header once the window has drawn it and nothing in it moves any more.
QImage settledHeader(const test::XSession& session) {
    QImage settled;
    test::XSession::poll(
        [&] {
            const QImage first = header(session.grab());
            QThread::msleep(300);
            settled = header(session.grab());
            return !settled.isNull() && settled == first;
        },
        10000);
    return settled;
}
} // namespace

class MinimiseEndToEndTest : public QObject {
    Q_OBJECT

private slots:
    void restoredWindowShowsTheCountARollWasCutShortOn() {
        if (!test::XSession::available(true)) QSKIP("needs Xvfb, openbox, xdotool and xcb");
        test::XSession session;
        QVERIFY(session.start(true));
        {
            QDir().mkpath(QFileInfo(session.storePath()).path());
            ModelContainer store(session.storePath());
            store.mainContext().insert(std::make_shared<TodoTask>(
                QStringLiteral("Water the plants"), 5, startOfDay(QDateTime::currentDateTime())));
            store.mainContext().insert(std::make_shared<TodoTask>(
                QStringLiteral("Call the bank"), 4, startOfDay(QDateTime::currentDateTime())));
            store.mainContext().save();
        }
        QVERIFY(session.startProgram());
        const QString w = session.window();
        session.xdotool({"windowactivate", "--sync", w});
        session.xdotool({"key", "Down"});
        const QImage before = settledHeader(session); // the first row selected
        QVERIFY(!before.isNull());

        // Space completes the task a moment later; the subtitle's count starts to roll, and
        // the window is minimised right then.
        session.xdotool({"key", "space"});
        QVERIFY(test::XSession::poll([&] { return header(session.grab()) != before; }, 5000));
        session.xdotool({"windowminimize", "--sync", w});
        QTest::qWait(1000); // long past the roll
        session.xdotool({"windowactivate", "--sync", w});
        const QImage restored = settledHeader(session);
        QVERIFY(!restored.isNull());

        // The window drawn anew from scratch (resized and back) looks the same.
        const QStringList size =
            session.xdotool({"getwindowgeometry", "--shell", w}).split(QLatin1Char('\n'));
        QString width, height;
        for (const QString& line : size) {
            if (line.startsWith(QLatin1String("WIDTH="))) width = line.mid(6);
            if (line.startsWith(QLatin1String("HEIGHT="))) height = line.mid(7);
        }
        QVERIFY(!width.isEmpty() && !height.isEmpty());
        session.xdotool({"windowsize", "--sync", w, QString::number(width.toInt() + 40), height});
        QTest::qWait(500);
        session.xdotool({"windowsize", "--sync", w, width, height});
        const QImage redrawn = settledHeader(session);
        QVERIFY(redrawn != before); // the count did change
        QCOMPARE(restored, redrawn);
    }
};

QUILLET_TEST_MAIN(MinimiseEndToEndTest)
#include "test_minimise_e2e.moc"
