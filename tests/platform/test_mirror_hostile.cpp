#include "mirror_fixture.h"
#include "platform/mirror_folder.h"
#include "platform/mirror_ledger.h"
#include <QSignalSpy>
#include <QTimer>
#include <fcntl.h>
#include <limits>
#include <set>
#include <sys/stat.h>
#include <unistd.h>

using namespace quillet;
using test::changeFile;
using test::newDevice;
using test::versionOf;

namespace {

qint64 now() {
    return QDateTime::currentMSecsSinceEpoch();
}

} // namespace

// What another computer, a broken sync tool or another user of a shared drive can leave in the
// sync folder: files that never end or lead elsewhere, a folder of this computer's that leads
// elsewhere, and times from far away. None of it hangs the window, takes unbounded memory,
// changes anything outside the sync folder or outvotes the user's later changes.
class MirrorHostileTest : public QObject, public test::MirrorDevices {
    Q_OBJECT

    QString peerFolder(const QString& device) {
        return cloud() + QLatin1Char('/') + mirror_folder::deviceFolderName(device);
    }
    QString outside() { return dir->filePath(QStringLiteral("outside")); }
    // Has the device look at the folder `times` times, each to its end.
    static bool looks(ModelContainer& container, int times = 3) {
        for (int i = 0; i < times; ++i) {
            mirrorOf(container)->syncNow();
            if (!doneTakingIn(container) || !doneSending(container)) return false;
        }
        return true;
    }

private slots:
    void init() {
        setUpDevices();
        QVERIFY(QDir().mkpath(outside()));
    }

    // Reading a change file that is no plain file, or larger than any store writes, returns at
    // once without reading it: a link to a device that never ends, a pipe nobody writes, a
    // sparse file of gigabytes, a link to a whole file elsewhere.
    void fileThatIsNoPlainFileOrTooLargeIsRefusedUnread_data() {
        QTest::addColumn<QString>("kind");
        for (const char* kind : {"link to /dev/zero", "link to /dev/urandom", "pipe",
                                 "sparse file too large", "link to a file outside"})
            QTest::newRow(kind) << kind;
    }
    void fileThatIsNoPlainFileOrTooLargeIsRefusedUnread() {
        QFETCH(QString, kind);
        const QString peer = newDevice();
        const QString path = peerFolder(peer) + "/0000000000000001.changes";
        QVERIFY(QDir().mkpath(peerFolder(peer)));
        auto task = std::make_shared<TodoTask>(QStringLiteral("From outside"));
        if (kind == "link to /dev/zero") {
            QVERIFY(QFile::link("/dev/zero", path));
        } else if (kind == "link to /dev/urandom") {
            QVERIFY(QFile::link("/dev/urandom", path));
        } else if (kind == "pipe") {
            QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0644), 0);
        } else if (kind == "sparse file too large") {
            const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT, 0644);
            QVERIFY(fd >= 0);
            QCOMPARE(::ftruncate(fd, mirror_folder::maxFileBytes + 1), 0); // no disk used
            ::close(fd);
        } else {
            const QString elsewhere = outside() + "/0000000000000001.changes";
            QVERIFY(writeBytes(elsewhere, changeFile(peer, 1, {versionOf(*task, now(), peer)})));
            QVERIFY(QFile::link(elsewhere, path));
        }
        mirror_folder::ChangeFile contents;
        QString problem;
        QCOMPARE(mirror_folder::readFile(path, peer, {1, false}, contents, &problem),
                 mirror_folder::ReadResult::refused);
        QVERIFY(!problem.isEmpty());
        QVERIFY(contents.versions.empty());

        // The window takes in the peer's next file and tells of the refused one once, however
        // often it looks.
        const auto outsideBefore = filesIn(outside());
        auto a = open("a");
        QSignalSpy skipped(mirrorOf(*a), &CloudMirror::damagedFileSkipped);
        auto later = std::make_shared<TodoTask>(QStringLiteral("Later"));
        QVERIFY(writeBytes(peerFolder(peer) + "/0000000000000002.changes",
                           changeFile(peer, 2, {versionOf(*later, now(), peer)})));
        QVERIFY(test::waitUntil([&] { return titled(a->mainContext(), "Later") != nullptr; }));
        QVERIFY(skipped.count() == 1 || skipped.wait(3000));
        QVERIFY(looks(*a));
        QCOMPARE(skipped.count(), 1);
        QVERIFY(skipped[0][0].toString().endsWith(mirror_folder::deviceFolderName(peer) +
                                                  "/0000000000000001.changes"));
        QCOMPARE(a->mainContext().tasks().size(), size_t(1));
        QCOMPARE(filesIn(outside()), outsideBefore);
    }

    // An earlier build's mirror file is read like a change file: one that is no plain file, or
    // larger than any store writes, is left where it is, unread and unchanged, and sync goes on.
    void earlierMirrorThatIsNoPlainFileIsLeftUnread_data() {
        QTest::addColumn<QString>("kind");
        for (const char* kind :
             {"link to /dev/zero", "pipe", "sparse file too large", "link to a file outside"})
            QTest::newRow(kind) << kind;
    }
    void earlierMirrorThatIsNoPlainFileIsLeftUnread() {
        QFETCH(QString, kind);
        const QByteArray path = QFile::encodeName(legacyFile());
        const QString elsewhere = outside() + "/mirror.sqlite";
        if (kind == "link to /dev/zero") {
            QVERIFY(QFile::link("/dev/zero", legacyFile()));
        } else if (kind == "pipe") {
            QCOMPARE(::mkfifo(path.constData(), 0644), 0);
        } else if (kind == "sparse file too large") {
            const int fd = ::open(path.constData(), O_WRONLY | O_CREAT, 0644);
            QVERIFY(fd >= 0);
            QCOMPARE(::ftruncate(fd, mirror_folder::maxFileBytes + 1), 0); // no disk used
            ::close(fd);
        } else {
            QVERIFY(writeBytes(elsewhere, QByteArray(3000, 'x')));
            QVERIFY(QFile::link(elsewhere, legacyFile()));
        }
        const auto outsideBefore = filesIn(outside());
        struct stat before {};
        QCOMPARE(::lstat(path.constData(), &before), 0);

        auto a = open("a");
        QSignalSpy recovered(mirrorOf(*a), &CloudMirror::recoveredFromDamage);
        a->mainContext().insert(std::make_shared<TodoTask>(QStringLiteral("Mine")));
        a->mainContext().save();
        QVERIFY(looks(*a));
        QCOMPARE(mirrorOf(*a)->status(), CloudMirror::Status::Online);
        struct stat after {};
        QCOMPARE(::lstat(path.constData(), &after), 0);
        QCOMPARE(after.st_mode, before.st_mode);
        QCOMPARE(after.st_size, before.st_size);
        QCOMPARE(filesIn(outside()), outsideBefore);
        QCOMPARE(recovered.count(), 0);

        // Another computer still gets this one's tasks through the folder.
        pointLink("c", cloud());
        auto c = open("c");
        QVERIFY(test::waitUntil([&] { return titled(c->mainContext(), "Mine") != nullptr; }));
    }

    // A peer's folder that is a link leads outside the sync folder: it is no device's folder.
    void peerFolderThatIsALinkIsNotRead() {
        const QString peer = newDevice();
        auto task = std::make_shared<TodoTask>(QStringLiteral("From outside"));
        QVERIFY(writeBytes(outside() + "/0000000000000001.changes",
                           changeFile(peer, 1, {versionOf(*task, now(), peer)})));
        QVERIFY(QFile::link(outside(), peerFolder(peer)));
        QVERIFY(mirror_folder::listDevices(cloud(), QString()).empty());
        auto a = open("a");
        auto b = open("b");
        b->mainContext().insert(std::make_shared<TodoTask>(QStringLiteral("Real")));
        b->mainContext().save();
        QVERIFY(test::waitUntil([&] { return titled(a->mainContext(), "Real") != nullptr; }));
        QVERIFY(looks(*a));
        QCOMPARE(a->mainContext().tasks().size(), size_t(1));
    }

    // This computer's folder replaced by a link to another folder (the store's own, say): the
    // window writes nothing through it and removes nothing there, says why it doesn't sync,
    // and sends what waited once its folder is a folder again.
    void ownFolderReplacedByALinkIsNeverWrittenThrough_data() {
        QTest::addColumn<bool>("atStart");
        QTest::newRow("found at start") << true;
        QTest::newRow("replaced while running") << false;
    }
    void ownFolderReplacedByALinkIsNeverWrittenThrough() {
        QFETCH(bool, atStart);
        auto a = open("a");
        a->mainContext().insert(std::make_shared<TodoTask>(QStringLiteral("Before")));
        a->mainContext().save();
        QVERIFY(doneSending(*a));
        const QString own = mirrorOf(*a)->deviceFolder();
        // Files of this computer's patterns lie in the folder the link leads to.
        QVERIFY(writeBytes(outside() + "/0000000000000001.changes", "not ours\n"));
        QVERIFY(writeBytes(outside() + "/snapshot-0000000000000001.changes", "not ours\n"));
        QVERIFY(writeBytes(outside() + "/.quillet-1234.tmp", "not ours either\n"));
        const auto outsideBefore = filesIn(outside());
        if (atStart) a.reset();
        QVERIFY(QDir(own).removeRecursively());
        QVERIFY(QFile::link(outside(), own));
        if (atStart) a = open("a");
        a->mainContext().insert(std::make_shared<TodoTask>(QStringLiteral("While linked")));
        a->mainContext().save();
        QVERIFY(test::waitUntil(
            [&] { return mirrorOf(*a)->status() == CloudMirror::Status::Offline; }));
        QVERIFY(mirrorOf(*a)->problem().contains("link"));
        QVERIFY(looks(*a));
        QCOMPARE(filesIn(outside()), outsideBefore);
        QVERIFY(QFileInfo(own).isSymLink());

        // A folder again: what waited goes out.
        QVERIFY(QFile::remove(own));
        QVERIFY(test::waitUntil(
            [&] {
                return mirrorOf(*a)->status() == CloudMirror::Status::Online &&
                       recordsIn(cloud()).size() == 2;
            },
            5000));
        QCOMPARE(filesIn(outside()), outsideBefore);
    }

    // A file in another computer's folder that says this computer wrote it is never taken in.
    void fileClaimingThisComputerFromAnotherFolderIsIgnored() {
        auto a = open("a");
        QSignalSpy skipped(mirrorOf(*a), &CloudMirror::damagedFileSkipped);
        const QString self = mirrorOf(*a)->device();
        const QString peer = newDevice();
        auto forged = std::make_shared<TodoTask>(QStringLiteral("Forged"));
        QVERIFY(writeBytes(peerFolder(peer) + "/0000000000000001.changes",
                           changeFile(self, 1, {versionOf(*forged, now(), self)})));
        auto real = std::make_shared<TodoTask>(QStringLiteral("Real"));
        QVERIFY(writeBytes(peerFolder(peer) + "/0000000000000002.changes",
                           changeFile(peer, 2, {versionOf(*real, now(), peer)})));
        QVERIFY(test::waitUntil([&] { return titled(a->mainContext(), "Real") != nullptr; }));
        QVERIFY(skipped.count() == 1 || skipped.wait(3000));
        QVERIFY(looks(*a));
        QCOMPARE(skipped.count(), 1);
        QCOMPARE(a->mainContext().tasks().size(), size_t(1));
    }

    // A change stamped far ahead (the end of time, decades ahead, a deletion decades ahead)
    // neither wins over the user's later change nor breaks the arithmetic of stamps; one
    // stamped long ago (before 1970, the start of time) loses to every real change. Both
    // computers end alike, with what the user did.
    void changesFromFarAwayTimesNeverOutvoteTheUser_data() {
        QTest::addColumn<qint64>("stamp");
        QTest::addColumn<bool>("deletion");
        const qint64 thirtyOneYears = qint64(31) * 365 * 24 * 3600 * 1000;
        QTest::newRow("end of time") << std::numeric_limits<qint64>::max() << false;
        QTest::newRow("31 years ahead") << now() + thirtyOneYears << false;
        QTest::newRow("deletion 31 years ahead") << now() + thirtyOneYears << true;
        QTest::newRow("deletion at the end of time") << std::numeric_limits<qint64>::max() << true;
        QTest::newRow("two days ahead") << now() + 2 * 24 * 3600 * 1000 << false;
        QTest::newRow("before 1970") << qint64(-1000) << false;
        QTest::newRow("start of time") << std::numeric_limits<qint64>::min() << false;
        QTest::newRow("deletion at the start of time")
            << std::numeric_limits<qint64>::min() << true;
    }
    void changesFromFarAwayTimesNeverOutvoteTheUser() {
        QFETCH(qint64, stamp);
        QFETCH(bool, deletion);
        auto a = open("a");
        auto b = open("b");
        mirrorOf(*a)->setFileGap(0);
        auto task = std::make_shared<TodoTask>(QStringLiteral("Plan"));
        const QUuid id = task->id();
        a->mainContext().insert(task);
        a->mainContext().save();
        QVERIFY(test::waitUntil([&] { return withId(b->mainContext(), id) != nullptr; }));

        const QString peer = newDevice();
        auto crafted = std::make_shared<TodoTask>(QStringLiteral("Crafted"));
        RecordVersion version = versionOf(*crafted, stamp, peer);
        version.name = QStringLiteral("t.") + id.toString(QUuid::WithoutBraces);
        if (deletion) {
            version.fields.clear();
            version.deleted = Stamp{stamp, peer};
        } else {
            version.fields[0].value = id.toString(QUuid::WithoutBraces);
        }
        QVERIFY(writeBytes(peerFolder(peer) + "/0000000000000001.changes",
                           changeFile(peer, 1, {version})));
        QVERIFY(looks(*a, 1) && looks(*b, 1));
        QVERIFY(withId(a->mainContext(), id) != nullptr);
        QCOMPARE(withId(a->mainContext(), id)->title(), QStringLiteral("Plan"));

        pause();
        withId(a->mainContext(), id)->setTitle(QStringLiteral("Later"));
        a->mainContext().save();
        auto settled = [&](ModelContext& context) {
            const TaskPtr found = withId(context, id);
            return found && found->title() == QLatin1String("Later") && context.tasks().size() == 1;
        };
        QVERIFY(test::waitUntil([&] { return settled(a->mainContext()); }));
        QVERIFY(test::waitUntil([&] { return settled(b->mainContext()); }));
        QVERIFY(looks(*a) && looks(*b)); // nothing flips back
        QVERIFY(settled(a->mainContext()) && settled(b->mainContext()));
    }

    // A peer's large snapshot comes in while the window goes on: the store opens before any of
    // it is in the window, and the window's event loop turns while it comes in, a slice at a
    // time, until all of it is there, once.
    void largePeerFileComesInWhileTheWindowGoesOn() {
        constexpr int count = 5000;
        const QString peer = newDevice();
        std::vector<RecordVersion> versions;
        versions.reserve(count);
        for (int i = 0; i < count; ++i)
            versions.push_back(versionOf(
                *std::make_shared<TodoTask>(QStringLiteral("Imported %1").arg(i)), now(), peer));
        QVERIFY(writeBytes(peerFolder(peer) + "/snapshot-0000000000000001.changes",
                           changeFile(peer, 1, versions, true)));
        versions.clear();

        auto a = open("a");
        // Nothing of it is in the window yet: the constructor only started taking it in.
        QVERIFY(a->mainContext().tasks().empty());
        QVERIFY(mirrorOf(*a)->isTakingIn());
        std::set<size_t> seen; // how many tasks the window held at each turn of its loop
        int turns = 0;
        QTimer tick;
        QObject::connect(&tick, &QTimer::timeout, [&] {
            ++turns;
            seen.insert(a->mainContext().tasks().size());
        });
        tick.start(0);
        QVERIFY(test::waitUntil([&] { return a->mainContext().tasks().size() == size_t(count); },
                                60000));
        tick.stop();
        QVERIFY2(seen.size() > 10, qPrintable(QString::number(seen.size())));
        QVERIFY(turns > int(seen.size()));
        // The window edits meanwhile as usual, and nothing comes in twice.
        a->mainContext().tasks()[0]->setTitle(QStringLiteral("Edited"));
        a->mainContext().save();
        QVERIFY(test::waitUntil([&] { return !mirrorOf(*a)->isTakingIn(); }));
        QVERIFY(looks(*a));
        QCOMPARE(a->mainContext().tasks().size(), size_t(count));
        QCOMPARE(a->mainContext().tasks()[0]->title(), QStringLiteral("Edited"));
    }

    // A stamp at the end of time kept by an earlier build still gives a later local change a
    // stamp, without wrapping around.
    void stampAfterTheEndOfTimeDoesNotWrap() {
        constexpr qint64 last = std::numeric_limits<qint64>::max();
        QCOMPARE(versionStamp(last, std::nullopt), last);
        QCOMPARE(versionStamp(last, qint64(5)), last);
        QCOMPARE(versionStamp(std::numeric_limits<qint64>::min(), qint64(5)), qint64(5));
        QCOMPARE(versionStamp(10, qint64(5)), qint64(11));
    }
};

QUILLET_TEST_MAIN(MirrorHostileTest)
#include "test_mirror_hostile.moc"
