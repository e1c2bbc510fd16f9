// The review of leftovers through the real program in a private X server, clicked and swiped
// with the pointer (xdotool) as fast as a user does: every click while a card still flies away
// decides the card now on top, a fast double-click decides one card once, and a swipe right after
// a keep moves the next card. Skipped where Xvfb or xdotool is not installed.
#include "model/calendar.h"
#include "model/model_container.h"
#include "model/planning.h"
#include "x_session_fixture.h"
#include <set>

using namespace quillet;

namespace {

constexpr int leftoverCount = 8;

// What the store holds of the review's decisions.
struct Decided {
    std::set<QUuid> dropped;
    int copies = 0;
    bool everyCopyOfADroppedOne = true;
};

Decided decidedInStore(const QString& path, const std::vector<QUuid>& leftovers) {
    ModelContainer store(path);
    Decided decided;
    std::set<QUuid> copies;
    for (const auto& task : store.mainContext().tasks()) {
        const bool leftover =
            std::find(leftovers.begin(), leftovers.end(), task->id()) != leftovers.end();
        if (leftover && task->droppedAt()) decided.dropped.insert(task->id());
        if (!leftover) {
            ++decided.copies;
            copies.insert(task->id());
        }
    }
    for (const QUuid& copy : copies)
        decided.everyCopyOfADroppedOne =
            decided.everyCopyOfADroppedOne &&
            std::any_of(leftovers.begin(), leftovers.end(),
                        [&](const QUuid& id) { return keptCopyId(id) == copy; });
    return decided;
}

bool isAccent(QRgb pixel) {
    return (pixel & 0xffffff) == (qRgb(75, 87, 214) & 0xffffff) ||
           (pixel & 0xffffff) == (qRgb(138, 148, 255) & 0xffffff);
}

// The "Keep for this week" button of the top card: the tallest block of rows with many pixels of
// the accent colour (the slider's track is a few rows only, the dock's selected tab narrower).
QRect keepButtonIn(const QImage& window) {
    QRect best;
    QRect block;
    for (int y = 0; y <= window.height(); ++y) {
        int count = 0, left = window.width(), right = -1;
        for (int x = 0; y < window.height() && x < window.width(); ++x)
            if (isAccent(window.pixel(x, y))) {
                ++count;
                left = std::min(left, x);
                right = std::max(right, x);
            }
        if (count >= 60) {
            const QRect row(left, y, right - left + 1, 1);
            block = block.isNull() ? row : block.united(row);
        } else {
            if (block.width() >= 100 && block.height() > best.height()) best = block;
            block = QRect();
        }
    }
    return best.height() >= 20 ? best : QRect();
}

} // namespace

class ReviewEndToEndTest : public QObject {
    Q_OBJECT

private slots:
    void pointerDecidesEveryCardWhileTheLastOneFliesAway() {
        if (!test::XSession::available(false)) QSKIP("needs Xvfb, xdotool and xcb");
        test::XSession session;
        QVERIFY(session.start(false));

        std::vector<QUuid> ids;
        {
            QDir().mkpath(QFileInfo(session.storePath()).path());
            ModelContainer store(session.storePath());
            const QDateTime lastWeek = addDays(startOfDay(QDateTime::currentDateTime()), -10);
            for (int i = 0; i < leftoverCount; ++i) {
                auto task = std::make_shared<TodoTask>(QStringLiteral("Leftover %1").arg(i + 1),
                                                       9 - i, lastWeek, lastWeek);
                ids.push_back(task->id());
                store.mainContext().insert(task);
            }
            store.mainContext().save();
        }
        const auto decided = [&] { return decidedInStore(session.storePath(), ids); };
        const auto waitForDecided = [&](size_t count) {
            return test::XSession::poll([&] { return decided().dropped.size() >= count; }, 8000) &&
                   decided().dropped.size() == count;
        };

        QVERIFY(session.startProgram());
        // The review is up and has come to rest: its top card's button stays where it is.
        QRect keep;
        QVERIFY(test::XSession::poll(
            [&] {
                const QRect before = keepButtonIn(session.grab());
                QThread::msleep(300);
                const QImage window = session.grab();
                keep = keepButtonIn(window);
                // "Keep" lies right of the middle, "Let go" left of it.
                return !keep.isNull() && keep == before &&
                       keep.center().x() > window.width() / 2 + 60;
            },
            20000));
        const QString w = session.window();
        const QString x = QString::number(keep.center().x());
        const QString y = QString::number(keep.center().y());

        // Five clicks a fifth of a second apart keep five different leftovers.
        session.xdotool(
            {"mousemove", "--window", w, x, y, "click", "--repeat", "5", "--delay", "200", "1"});
        QVERIFY2(waitForDecided(5), qPrintable(QString::number(decided().dropped.size())));
        QTest::qWait(1000); // past the autosave of anything more
        QCOMPARE(decided().dropped.size(), size_t(5));

        // A fast double-click keeps one more, once.
        session.xdotool({"click", "--repeat", "2", "--delay", "60", "1"});
        QVERIFY(waitForDecided(6));
        QTest::qWait(1000);
        QCOMPARE(decided().dropped.size(), size_t(6));

        // A keep, then at once a swipe to the right on the next card (between its buttons).
        const QString swipeX = QString::number(keep.left() - 60);
        const auto to = [&](int dx) { return QString::number(keep.left() - 60 + dx); };
        session.xdotool({"click",    "1", "sleep",     "0.15", "mousemove", "--window", w,
                         swipeX,     y,   "mousedown", "1",    "sleep",     "0.03",     "mousemove",
                         "--window", w,   to(30),      y,      "sleep",     "0.03",     "mousemove",
                         "--window", w,   to(90),      y,      "sleep",     "0.03",     "mousemove",
                         "--window", w,   to(160),     y,      "sleep",     "0.03",     "mousemove",
                         "--window", w,   to(200),     y,      "sleep",     "0.03",     "mouseup",
                         "1"});
        QVERIFY(waitForDecided(8));

        // Each leftover decided once: one kept copy of each, none twice.
        const Decided all = decided();
        QCOMPARE(all.copies, leftoverCount);
        QVERIFY(all.everyCopyOfADroppedOne);
    }
};

QUILLET_TEST_MAIN(ReviewEndToEndTest)
#include "test_review_e2e.moc"
