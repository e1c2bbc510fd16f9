#include "mirror_fixture.h"
#include "model/sqlite_handle.h"
#include <set>

using namespace quillet;

// A store with many records meets the mirror for the first time: the upload runs beside the
// window, may be cut short by quitting, and must take along what the user changes meanwhile.
class MirrorUploadTest : public QObject, public test::MirrorDevices {
    Q_OBJECT

    static constexpr int manyTasks = 4000;

    // Fills the device's store without the mirror, as a store used before sync was on.
    void fill(const QString& device) {
        auto local = open(device, false);
        for (int i = 0; i < manyTasks; ++i)
            local->mainContext().insert(
                std::make_shared<TodoTask>(QStringLiteral("Task %1").arg(i), 1 + i % 10));
        local->mainContext().save();
    }

    // Live records in the sync folder.
    qint64 recordsInMirror() { return qint64(recordsIn(cloud()).size()); }

private slots:
    void init() { setUpDevices(); }

    void uploadCutShortGoesOnAtTheNextStart() {
        fill("a");
        open("a").reset(); // quits at once: the upload has barely begun
        const qint64 sent = recordsInMirror();
        QVERIFY2(sent < manyTasks, qPrintable(QString::number(sent)));

        auto a = open("a");
        QVERIFY(doneSending(*a));
        QCOMPARE(recordsInMirror(), qint64(manyTasks));
        pointLink("c", cloud());
        auto c = open("c");
        QVERIFY(doneTakingIn(*c));
        QCOMPARE(c->mainContext().tasks().size(), size_t(manyTasks));
        std::set<QString> titles;
        for (const TaskPtr& task : c->mainContext().tasks())
            titles.insert(task->title());
        QCOMPARE(titles.size(), size_t(manyTasks)); // each once
    }

    void changesMadeDuringTheUploadReachTheOtherDevice() {
        fill("a");
        auto a = open("a");
        ModelContext& here = a->mainContext();
        QVERIFY(mirrorOf(*a)->isSending());
        // Early and late records alike: some are sent already, some not yet.
        here.tasks()[0]->setTitle(QStringLiteral("Edited first"));
        here.tasks()[manyTasks - 1]->setTitle(QStringLiteral("Edited last"));
        here.remove(here.tasks()[manyTasks / 2]);
        here.insert(std::make_shared<TodoTask>(QStringLiteral("Added meanwhile")));
        here.save();
        QVERIFY(doneSending(*a));

        pointLink("c", cloud());
        auto c = open("c");
        QVERIFY(doneTakingIn(*c));
        ModelContext& there = c->mainContext();
        QCOMPARE(there.tasks().size(), size_t(manyTasks));
        QVERIFY(titled(there, "Edited first"));
        QVERIFY(titled(there, "Edited last"));
        QVERIFY(titled(there, "Added meanwhile"));
        QVERIFY(!titled(there, QStringLiteral("Task %1").arg(manyTasks / 2)));
        QVERIFY(!titled(there, "Task 0"));
    }

    // The window keeps saving while the upload runs, and every save goes along.
    void everySaveDuringTheUploadGoesAlong() {
        fill("a");
        auto a = open("a");
        ModelContext& here = a->mainContext();
        int saves = 0;
        while (mirrorOf(*a)->isSending() && saves < 50) {
            here.tasks()[size_t(saves * 71)]->setTitle(QStringLiteral("Saved %1").arg(saves));
            here.save();
            ++saves;
            QTest::qWait(5);
        }
        QVERIFY(saves > 0);
        QVERIFY(doneSending(*a));
        pointLink("c", cloud());
        auto c = open("c");
        QVERIFY(doneTakingIn(*c));
        for (int i = 0; i < saves; ++i)
            QVERIFY2(titled(c->mainContext(), QStringLiteral("Saved %1").arg(i)),
                     qPrintable(QString::number(i)));
    }

    // A device that runs while another uploads takes the whole upload in, a slice at a time.
    void runningDeviceTakesInTheWholeUpload() {
        auto b = open("b");
        fill("a");
        auto a = open("a");
        QVERIFY(test::waitUntil(
            [&] { return b->mainContext().tasks().size() == size_t(manyTasks); }, 20000));
        QCOMPARE(recordsInMirror(), qint64(manyTasks));
        QTest::qWait(300); // nothing more comes
        QCOMPARE(b->mainContext().tasks().size(), size_t(manyTasks));
    }
};

QUILLET_TEST_MAIN(MirrorUploadTest)
#include "test_mirror_upload.moc"
