#include "legacy_fixture.h"
#include "mirror_fixture.h"
#include "model/daily_check.h"
#include "model/daily_task.h"
#include "model/sqlite_handle.h"
#include "model/title_limit.h"
#include "platform/mirror_folder.h"
#include "platform/mirror_ledger.h"
#include <QJsonArray>
#include <QJsonDocument>
#include <QSignalSpy>
#include <sys/inotify.h>
#include <unistd.h>

using namespace quillet;
using test::changeFile;
using test::newDevice;
using test::versionOf;

// The sync folder's files as devices and sync tools leave them: files that are no device's,
// files half copied or damaged, and the single file of earlier builds.
class MirrorFolderTest : public QObject, public test::MirrorDevices {
    Q_OBJECT

    QString peerFolder(const QString& device) {
        return cloud() + QLatin1Char('/') + mirror_folder::deviceFolderName(device);
    }

    // Writes an earlier build's mirror file holding `records` (name → entity, time, author,
    // deleted, fields).
    struct OldRecord {
        QString name;
        qint64 modified = 0;
        QString author;
        bool deleted = false;
        std::shared_ptr<TodoTask> task; // its fields, unless deleted
    };
    void writeLegacyMirror(const QString& path, const std::vector<OldRecord>& records) {
        Database db(path, Database::Mode::ReadWriteCreate);
        db.exec("CREATE TABLE mirror_info (key TEXT PRIMARY KEY, value);"
                "CREATE TABLE records (name TEXT PRIMARY KEY, entity INTEGER NOT NULL, "
                "modified INTEGER NOT NULL, author TEXT NOT NULL, deleted INTEGER NOT NULL, "
                "fields BLOB, seq INTEGER NOT NULL);"
                "CREATE TABLE history (seq INTEGER PRIMARY KEY, tag TEXT NOT NULL);"
                "INSERT INTO mirror_info VALUES ('format', 1);"
                "INSERT INTO history VALUES (0, 'start');");
        qint64 seq = 0;
        for (const OldRecord& record : records) {
            Statement insert(db, "INSERT INTO records VALUES (?, ?, ?, ?, ?, ?, ?)");
            insert.bind(1, record.name);
            insert.bind(2, qint64(TodoTask::entity().number));
            insert.bind(3, record.modified);
            insert.bind(4, record.author);
            insert.bind(5, qint64(record.deleted ? 1 : 0));
            if (record.deleted) {
                insert.bindNull(6);
            } else {
                QJsonObject fields;
                for (size_t i = 0; i < TodoTask::entity().columns.size(); ++i)
                    fields.insert(QLatin1String(TodoTask::entity().columns[i].name),
                                  fieldToJson(record.task->field(int(i))));
                insert.bind(6, QJsonDocument(fields).toJson(QJsonDocument::Compact));
            }
            insert.bind(7, ++seq);
            insert.step();
        }
        Statement point(db, "INSERT INTO history VALUES (?, 'last')");
        point.bind(1, seq);
        point.step();
    }

    // Gives the device's store the ledger an earlier build kept: a random name per record,
    // one time per record, `names` by task title.
    void writeLegacyLedger(const QString& device, const std::map<QString, QString>& names,
                           qint64 modified) {
        Database db(store(device), Database::Mode::ReadWrite);
        db.exec("CREATE TABLE Z_MIRRORRECORD (Z_PK INTEGER PRIMARY KEY, ZNAME VARCHAR NOT NULL "
                "UNIQUE, ZENT INTEGER NOT NULL, ZROW INTEGER, ZOPT INTEGER, ZMODIFIED INTEGER "
                "NOT NULL, ZAUTHOR VARCHAR NOT NULL, ZPENDING INTEGER NOT NULL);"
                "CREATE TABLE Z_MIRRORSTATE (ZKEY VARCHAR PRIMARY KEY, ZVALUE);"
                "INSERT INTO Z_MIRRORSTATE VALUES ('device', 'old-a'), ('seenSeq', 3), "
                "('seenTag', 'last');");
        for (const auto& [title, name] : names) {
            Statement mark(db, "INSERT INTO Z_MIRRORRECORD (ZNAME, ZENT, ZROW, ZOPT, ZMODIFIED, "
                               "ZAUTHOR, ZPENDING) SELECT ?, Z_ENT, Z_PK, Z_OPT, ?, 'old-a', 0 "
                               "FROM ZTODOTASK WHERE ZTITLE = ?");
            mark.bind(1, name);
            mark.bind(2, modified);
            mark.bind(3, title);
            mark.step();
        }
    }

    // The names that came into being in `folder` (created or moved in) while `write` ran, as
    // a sync tool watching it hears them.
    static QStringList namesSeenWhile(const QString& folder, const std::function<void()>& write) {
        const int fd = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        inotify_add_watch(fd, QFile::encodeName(folder).constData(), IN_CREATE | IN_MOVED_TO);
        write();
        QStringList names;
        alignas(inotify_event) char buffer[8192];
        for (ssize_t got; (got = ::read(fd, buffer, sizeof buffer)) > 0;)
            for (char* at = buffer; at < buffer + got;) {
                const auto* event = reinterpret_cast<const inotify_event*>(at);
                if (event->len) names << QFile::decodeName(event->name);
                at += sizeof(inotify_event) + event->len;
            }
        ::close(fd);
        return names;
    }

    // How often the file at `path` was opened while `work` ran.
    static int opensWhile(const QString& path, const std::function<void()>& work) {
        const int fd = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        inotify_add_watch(fd, QFile::encodeName(path).constData(), IN_OPEN);
        work();
        int opens = 0;
        alignas(inotify_event) char buffer[4096];
        for (ssize_t got; (got = ::read(fd, buffer, sizeof buffer)) > 0;)
            for (char* at = buffer; at < buffer + got;) {
                const auto* event = reinterpret_cast<const inotify_event*>(at);
                if (event->mask & IN_OPEN) ++opens;
                at += sizeof(inotify_event) + event->len;
            }
        ::close(fd);
        return opens;
    }

    // Every record of the store, field by field, in one order: two stores that hold the same
    // records read alike.
    static QStringList contents(ModelContext& context) {
        QStringList lines;
        auto add = [&](const QString& kind, const Record& record) {
            QStringList fields{kind};
            for (size_t i = 0; i < record.entity().columns.size(); ++i)
                fields << QString::fromUtf8(
                    QJsonDocument(QJsonArray{fieldToJson(record.field(int(i)))})
                        .toJson(QJsonDocument::Compact));
            lines << fields.join(QLatin1Char('|'));
        };
        for (const auto& task : context.tasks())
            add(QStringLiteral("task"), *task);
        for (const auto& daily : context.dailies())
            add(QStringLiteral("daily"), *daily);
        for (const auto& check : context.checks())
            add(QStringLiteral("check"), *check);
        lines.sort();
        return lines;
    }

private slots:
    void init() { setUpDevices(); }

    // A file comes into the folder whole under its own name: a watching sync tool never meets
    // a temporary one (it would track each and hold the folder back while they keep coming).
    // An existing name is still replaced whole.
    void fileAppearsWholeUnderItsOwnNameOnly() {
        const QString folder = dir->filePath(QStringLiteral("own"));
        QVERIFY(QDir().mkpath(folder));
        const QByteArray first = changeFile(newDevice(), 1, {});
        QStringList seen = namesSeenWhile(folder, [&] {
            mirror_folder::writeWhole(folder, QStringLiteral("0000000000000001.changes"), first);
        });
        QCOMPARE(seen, QStringList{QStringLiteral("0000000000000001.changes")});
        QCOMPARE(bytes(folder + "/0000000000000001.changes"), first);

        const QByteArray again = changeFile(newDevice(), 1, {});
        mirror_folder::writeWhole(folder, QStringLiteral("0000000000000001.changes"), again);
        QCOMPARE(bytes(folder + "/0000000000000001.changes"), again);
        QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden),
                 QStringList{QStringLiteral("0000000000000001.changes")});
    }

    // Saves that come faster than the least gap between files go out together in the next
    // file, nothing left behind: the last of them leaves with the device when it closes.
    void savesInABurstGoOutTogether() {
        auto a = open("a");
        auto b = open("b");
        mirrorOf(*a)->setFileGap(0); // its first snapshot and file go out at once
        auto first = std::make_shared<TodoTask>(QStringLiteral("First"));
        a->mainContext().insert(first);
        a->mainContext().save();
        QVERIFY(doneSending(*a));
        mirrorOf(*a)->setFileGap(60000);
        const QString own = mirrorOf(*a)->deviceFolder();
        const auto filesOf = [&] { return mirror_folder::listFiles(own).size(); };
        const size_t before = filesOf();
        for (const char* title : {"Second", "Third"}) {
            a->mainContext().insert(std::make_shared<TodoTask>(QString::fromLatin1(title)));
            a->mainContext().save();
        }
        QTest::qWait(200);
        QCOMPARE(filesOf(), before); // held for the gap
        QVERIFY(mirrorOf(*a)->isSending());
        a.reset();
        QCOMPARE(filesOf(), before + 1);
        QVERIFY(test::waitUntil([&] { return b->mainContext().tasks().size() == 3; }));
    }

    // Each cut of a file (a sync tool still copying it) and each header that doesn't match its
    // name is refused whole, never taken in part.
    void fileThatIsNotWholeOrNotItsNameIsRefused() {
        const QString device = newDevice();
        auto task = std::make_shared<TodoTask>(QStringLiteral("Whole"));
        const QByteArray whole = changeFile(device, 7, {versionOf(*task, 1000, device)});
        const QString path = dir->filePath(QStringLiteral("file"));
        mirror_folder::ChangeFile contents;
        QVERIFY(writeBytes(path, whole));
        QCOMPARE(mirror_folder::readFile(path, device, {7, false}, contents),
                 mirror_folder::ReadResult::ok);
        QCOMPARE(contents.versions.size(), size_t(1));
        QCOMPARE(contents.versions[0], versionOf(*task, 1000, device));
        for (qsizetype cut = 0; cut < whole.size(); ++cut) {
            QVERIFY(writeBytes(path, whole.left(cut)));
            QVERIFY2(mirror_folder::readFile(path, device, {7, false}, contents) ==
                         mirror_folder::ReadResult::invalid,
                     qPrintable(QString::number(cut)));
        }
        QVERIFY(writeBytes(path, whole));
        QCOMPARE(mirror_folder::readFile(path, newDevice(), {7, false}, contents),
                 mirror_folder::ReadResult::refused);
        QCOMPARE(mirror_folder::readFile(path, device, {8, false}, contents),
                 mirror_folder::ReadResult::invalid);
        QCOMPARE(mirror_folder::readFile(path, device, {7, true}, contents),
                 mirror_folder::ReadResult::invalid);
        QCOMPARE(mirror_folder::readFile(path + "-gone", device, {7, false}, contents),
                 mirror_folder::ReadResult::unreadable);
    }

    // What sync tools leave beside a device's files, and names of no device's, is never read.
    void filesOfSyncToolsAndOtherNamesAreIgnored() {
        const QString peer = newDevice();
        auto junk = std::make_shared<TodoTask>(QStringLiteral("Junk"));
        const QByteArray junkFile = changeFile(peer, 1, {versionOf(*junk, 1000, peer)});
        const QByteArray junkSnapshot = changeFile(peer, 1, {versionOf(*junk, 1000, peer)}, true);
        for (const char* name :
             {"0000000000000001.sync-conflict-20240101-120000-ABCDEFG.changes",
              "0000000000000001 (conflicted copy).changes",
              ".syncthing.0000000000000001.changes.tmp", "~0000000000000001.changes",
              ".0000000000000001.changes", "0000000000000001.changes.damaged-20240101-120000000",
              "1.changes", "0000000000000001.changes~", "0000000000000001.CHANGES"})
            QVERIFY(writeBytes(peerFolder(peer) + "/" + name, junkFile));
        QVERIFY(writeBytes(peerFolder(peer) + "/snapshot-1.changes", junkSnapshot));
        QVERIFY(
            writeBytes(peerFolder(peer) + " (conflicted copy)/0000000000000001.changes", junkFile));
        QVERIFY(writeBytes(cloud() + "/quillet-not-a-device/0000000000000001.changes", junkFile));
        QVERIFY(writeBytes(cloud() + "/0000000000000001.changes", junkFile));

        auto a = open("a");
        QCOMPARE(mirrorOf(*a)->status(), CloudMirror::Status::Online);
        QVERIFY(a->mainContext().tasks().empty());

        auto real = std::make_shared<TodoTask>(QStringLiteral("Real"));
        QVERIFY(writeBytes(peerFolder(peer) + "/0000000000000002.changes",
                           changeFile(peer, 2, {versionOf(*real, 2000, peer)})));
        QVERIFY(test::waitUntil([&] { return titled(a->mainContext(), "Real") != nullptr; }));
        QTest::qWait(300);
        QCOMPARE(a->mainContext().tasks().size(), size_t(1));
    }

    // A sync tool copies a file in place: a device that looks meanwhile skips it, and takes it
    // in once it is whole.
    void peerFileHalfCopiedIsSkippedThenTakenInOnce() {
        const QString peer = newDevice();
        std::vector<RecordVersion> versions;
        for (int i = 0; i < 3; ++i)
            versions.push_back(versionOf(
                *std::make_shared<TodoTask>(QStringLiteral("Copied %1").arg(i)), 1000, peer));
        const QByteArray whole = changeFile(peer, 1, versions);
        const QString path = peerFolder(peer) + "/0000000000000001.changes";
        QVERIFY(writeBytes(path, whole.left(whole.size() / 2)));

        auto a = open("a");
        QCOMPARE(mirrorOf(*a)->status(), CloudMirror::Status::Online);
        QVERIFY(mirrorOf(*a)->problem().isEmpty());
        QVERIFY(a->mainContext().tasks().empty());
        QVERIFY(writeBytes(path, whole));
        QVERIFY(test::waitUntil([&] { return a->mainContext().tasks().size() == 3; }));
        QTest::qWait(1200); // later looks take nothing in again
        QCOMPARE(a->mainContext().tasks().size(), size_t(3));
        QVERIFY(!a->mainContext().hasChanges());
    }

    // Another device's change with a title of megabytes is taken in as the title's first
    // titleMaxLength characters, as the version is read and as it reaches the store.
    void peerTitleOfMegabytesIsTakenInUpToTheTitleLimit() {
        const QString peer = newDevice();
        const QString huge = QStringLiteral("megabytes ").repeated(500000);
        const RecordVersion version = versionOf(TodoTask(huge), 1000, peer);
        const std::optional<RecordVersion> decoded = decodeVersion(encodeVersion(version));
        QVERIFY(decoded);
        QCOMPARE(decoded->fields[TodoTask::TitleField].value.toString(), huge.left(titleMaxLength));
        QCOMPARE(decoded->fields[TodoTask::IdField].value, version.fields[TodoTask::IdField].value);
        QCOMPARE(fieldFromJson(QJsonValue(huge), ColumnType::Text),
                 std::optional<FieldValue>(huge.left(titleMaxLength)));

        QVERIFY(writeBytes(peerFolder(peer) + "/0000000000000001.changes",
                           changeFile(peer, 1, {version})));
        auto a = open("a");
        QVERIFY(test::waitUntil([&] { return a->mainContext().tasks().size() == 1; }));
        QCOMPARE(a->mainContext().tasks().front()->title(), huge.left(titleMaxLength));
    }

    // A device's own file found damaged (at start, or replaced while it runs) is set aside
    // beside it, and the device writes what it knows afresh: nothing is lost on any device,
    // and the window is told once.
    void damagedOwnFileIsSetAsideAndWrittenAgain_data() {
        QTest::addColumn<QString>("damage");
        QTest::addColumn<bool>("whileRunning");
        QTest::newRow("garbage, found at start") << "garbage" << false;
        QTest::newRow("truncated, found at start") << "truncated" << false;
        QTest::newRow("garbage put in its place while running") << "garbage" << true;
    }
    void damagedOwnFileIsSetAsideAndWrittenAgain() {
        QFETCH(QString, damage);
        QFETCH(bool, whileRunning);
        auto a = open("a");
        for (int i = 0; i < 3; ++i) {
            a->mainContext().insert(std::make_shared<TodoTask>(QStringLiteral("Kept %1").arg(i)));
            a->mainContext().save();
            QVERIFY(doneSending(*a));
        }
        const QString own = mirrorOf(*a)->deviceFolder();
        const auto files = mirror_folder::listFiles(own);
        QVERIFY(!files.empty());
        const QString damaged = files.back().path;
        const QByteArray before = bytes(damaged);
        const QByteArray broken = damage == "garbage" ? QByteArray(before.size(), '\x7f')
                                                      : before.left(before.size() / 2);
        std::unique_ptr<QSignalSpy> recovered;
        if (whileRunning) {
            recovered =
                std::make_unique<QSignalSpy>(mirrorOf(*a), &CloudMirror::recoveredFromDamage);
            // As a sync tool does: a new file renamed over the old one.
            QVERIFY(writeBytes(damaged + ".incoming", broken));
            QVERIFY(QFile::rename(damaged, damaged + ".old") &&
                    QFile::rename(damaged + ".incoming", damaged) &&
                    QFile::remove(damaged + ".old"));
        } else {
            a.reset();
            QVERIFY(writeBytes(damaged, broken));
            a = open("a");
            recovered =
                std::make_unique<QSignalSpy>(mirrorOf(*a), &CloudMirror::recoveredFromDamage);
        }
        QVERIFY(recovered->count() == 1 || recovered->wait(5000));
        QVERIFY(doneSending(*a));
        const QStringList aside =
            QDir(own).entryList({QFileInfo(damaged).fileName() + ".damaged-*"});
        QCOMPARE(aside.size(), 1);
        QCOMPARE(bytes(own + "/" + aside[0]), broken);
        QCOMPARE(recordsIn(cloud()).size(), size_t(3));
        pointLink("c", cloud());
        auto c = open("c");
        QVERIFY(doneTakingIn(*c));
        QCOMPARE(c->mainContext().tasks().size(), size_t(3));
        QTest::qWait(1200);
        QCOMPARE(recovered->count(), 1);
        QCOMPARE(a->mainContext().tasks().size(), size_t(3));
    }

    // The single mirror file of earlier builds is taken in once on the first start, under the
    // names every device now gives the records: the newer version wins, its deletion travels,
    // what only it held arrives; the file is never written, and not read again.
    void earlierMirrorIsTakenInOnce() {
        const qint64 now = QDateTime::currentMSecsSinceEpoch();
        auto x = std::make_shared<TodoTask>(QStringLiteral("X before"), 4);
        auto y = std::make_shared<TodoTask>(QStringLiteral("Y deleted elsewhere"));
        auto kept = std::make_shared<TodoTask>(QStringLiteral("Unchanged"));
        {
            auto local = open("a", false);
            for (const auto& task : {x, y, kept})
                local->mainContext().insert(task);
            local->mainContext().save();
        }
        writeLegacyLedger(
            "a", {{"X before", "r-x"}, {"Y deleted elsewhere", "r-y"}, {"Unchanged", "r-k"}},
            now - 60000);
        auto xLater = std::make_shared<TodoTask>(QStringLiteral("X from the mirror"), 9);
        xLater->setId(x->id());
        xLater->setListedAt(x->listedAt());
        auto onlyThere = std::make_shared<TodoTask>(QStringLiteral("Only in the mirror"));
        writeLegacyMirror(legacyFile(), {{"r-x", now - 30000, "old-b", false, xLater},
                                         {"r-y", now - 30000, "old-b", true, nullptr},
                                         {"r-k", now - 60000, "old-a", false, kept},
                                         {"r-o", now - 30000, "old-b", false, onlyThere}});
        const QByteArray legacyBefore = bytes(legacyFile());

        auto a = open("a");
        auto& here = a->mainContext();
        auto expected = [&](ModelContext& context) {
            const TaskPtr newer = withId(context, x->id());
            return context.tasks().size() == 3 && newer &&
                   newer->title() == QLatin1String("X from the mirror") && newer->priority() == 9 &&
                   !withId(context, y->id()) && titled(context, "Unchanged") &&
                   titled(context, "Only in the mirror");
        };
        QVERIFY(expected(here));
        QCOMPARE(mirrorOf(*a)->nameOf(*withId(here, x->id())),
                 QStringLiteral("t.") + x->id().toString(QUuid::WithoutBraces));
        QVERIFY(doneSending(*a));
        QCOMPARE(bytes(legacyFile()), legacyBefore);

        // A device that starts now finds it all, from a's files and the old file alike.
        pointLink("c", cloud());
        QVERIFY(expected(open("c")->mainContext()));

        // Once taken in, the old file is left alone, whatever it holds later: neither a start
        // nor a look opens it.
        a.reset();
        writeLegacyMirror(dir->filePath("later.sqlite"), {{"r-x", now, "old-b", true, nullptr}});
        QVERIFY(QFile::remove(legacyFile()));
        QVERIFY(QFile::copy(dir->filePath("later.sqlite"), legacyFile()));
        const int opens = opensWhile(legacyFile(), [&] {
            a = open("a");
            mirrorOf(*a)->syncNow();
        });
        QCOMPARE(opens, 0);
        QVERIFY(expected(a->mainContext()));
    }

    // A field an earlier build's mirror gave its record's one time (a legacy stamp) may be older
    // than that time: a field stamped on its own wins over it whatever the times, legacy
    // stamps among themselves go by time, and a deletion's time is exact either way. Merging
    // gives the same in either order, and the record's old name survives it and the file.
    void legacyStampNeverOutvotesAFieldStampedOnItsOwn_data() {
        QTest::addColumn<qint64>("mineTime");
        QTest::addColumn<bool>("mineLegacy");
        QTest::addColumn<qint64>("theirsTime");
        QTest::addColumn<bool>("theirsLegacy");
        QTest::addColumn<bool>("theirsWins");
        QTest::newRow("own over a later legacy") << 2000LL << true << 1000LL << false << true;
        QTest::newRow("legacy against an earlier own")
            << 1000LL << false << 2000LL << true << false;
        QTest::newRow("later legacy over legacy") << 1000LL << true << 2000LL << true << true;
        QTest::newRow("earlier legacy against legacy") << 2000LL << true << 1000LL << true << false;
        QTest::newRow("later own over own") << 1000LL << false << 2000LL << false << true;
    }
    void legacyStampNeverOutvotesAFieldStampedOnItsOwn() {
        QFETCH(qint64, mineTime);
        QFETCH(bool, mineLegacy);
        QFETCH(qint64, theirsTime);
        QFETCH(bool, theirsLegacy);
        QFETCH(bool, theirsWins);
        auto version = [](const char* title, qint64 time, bool legacy, const char* author) {
            RecordVersion v;
            v.name = QStringLiteral("t.x");
            v.entity = TodoTask::entity().number;
            v.legacyName = QStringLiteral("old-x");
            const QString who = QString::fromLatin1(author);
            v.fields.push_back(
                {QJsonValue(title), legacy ? legacyStamp(time, who) : Stamp{time, who}});
            return v;
        };
        const RecordVersion mine = version("mine", mineTime, mineLegacy, "a");
        const RecordVersion theirs = version("theirs", theirsTime, theirsLegacy, "b");
        RecordVersion here = mine, there = theirs;
        mergeVersion(here, theirs);
        mergeVersion(there, mine);
        QCOMPARE(here, there);
        QCOMPARE(here.fields[0].value.toString(),
                 QString::fromLatin1(theirsWins ? "theirs" : "mine"));
        QCOMPARE(decodeVersion(encodeVersion(here)), std::optional<RecordVersion>(here));

        // A deletion goes by time against either kind of field.
        RecordVersion gone;
        gone.name = here.name;
        gone.entity = here.entity;
        gone.deleted = legacyStamp(1500, QStringLiteral("c"));
        RecordVersion before = version("before", 1000, false, "a");
        mergeVersion(before, gone);
        QVERIFY(before.isDeleted());
        RecordVersion after = version("after", 2000, true, "a");
        mergeVersion(after, gone);
        QVERIFY(!after.isDeleted());
        QCOMPARE(after.legacyName, QStringLiteral("old-x"));
    }

    // Two computers used the previous release on one folder. The first is upgraded and lowers a
    // task's priority; the second, still on the previous release, edits that task's title,
    // deletes another task and unticks today's mark of a daily, and is upgraded after. Both
    // computers end alike with every one of those changes: the old file's one time for the
    // whole task doesn't undo the priority it never changed, and its deletions, which name no
    // fields, find their records through the names the first computer knew them by.
    // Whether the first computer's files reach the second one only after its upgrade (the
    // first was off, or the sync tool late).
    void upgradingTheSecondComputerKeepsEveryChange_data() {
        QTest::addColumn<bool>("firstComesLate");
        QTest::newRow("both on") << false;
        QTest::newRow("the first one's files come after the upgrade") << true;
    }
    void upgradingTheSecondComputerKeepsEveryChange() {
        QFETCH(bool, firstComesLate);
        const QDateTime today = QDate::currentDate().startOfDay();
        auto t = std::make_shared<TodoTask>(QStringLiteral("T"), 8, today);
        auto u = std::make_shared<TodoTask>(QStringLiteral("U"), 5, today);
        auto daily = std::make_shared<DailyTask>(QStringLiteral("D"), 0);
        {
            auto local = open("a", false);
            auto& here = local->mainContext();
            for (const auto& task : {t, u})
                here.insert(task);
            here.insert(daily);
            here.insert(std::make_shared<DailyCheck>(daily->id(), today));
            here.save();
        }
        open("b", false); // an empty store
        test::OldRelease::sync(store("a"), legacyFile(), QStringLiteral("old-a"));
        pause();
        test::OldRelease::sync(store("b"), legacyFile(), QStringLiteral("old-b"));
        QCOMPARE(contents(open("b", false)->mainContext()),
                 contents(open("a", false)->mainContext()));

        auto a = open("a");
        QVERIFY(doneSending(*a));
        pause();
        withId(a->mainContext(), t->id())->setPriority(3);
        a->mainContext().save();
        QVERIFY(doneSending(*a));
        pause();
        {
            auto old = open("b", false);
            auto& there = old->mainContext();
            withId(there, t->id())->setTitle(QStringLiteral("T from b"));
            there.remove(withId(there, u->id()));
            there.remove(there.checks().front());
            there.save();
        }
        test::OldRelease::sync(store("b"), legacyFile(), QStringLiteral("old-b"));

        std::unique_ptr<ModelContainer> b;
        if (firstComesLate) {
            const QString own =
                cloud() + QLatin1Char('/') + QFileInfo(mirrorOf(*a)->deviceFolder()).fileName();
            const QString held = dir->filePath(QStringLiteral("held"));
            a.reset();
            QVERIFY(QDir().rename(own, held));
            b = open("b");
            QVERIFY(doneSending(*b));
            QVERIFY(QDir().rename(held, own));
            a = open("a");
        } else {
            b = open("b");
        }
        auto settled = [&] {
            for (ModelContext* context : {&a->mainContext(), &b->mainContext()}) {
                const TaskPtr task = withId(*context, t->id());
                if (!task || task->title() != QLatin1String("T from b") || task->priority() != 3 ||
                    withId(*context, u->id()) || !context->checks().empty() ||
                    context->dailies().size() != 1)
                    return false;
            }
            return contents(a->mainContext()) == contents(b->mainContext());
        };
        QVERIFY2(test::waitUntil(settled, 15000),
                 qPrintable(contents(a->mainContext()).join('\n') + "\n--\n" +
                            contents(b->mainContext()).join('\n')));
        QVERIFY(doneSending(*a));
        QVERIFY(doneSending(*b));
        // And so they stay, after every file went both ways.
        mirrorOf(*a)->syncNow();
        mirrorOf(*b)->syncNow();
        QVERIFY(settled());
    }

    // An old file that can't be taken in loses nothing: a damaged one is set aside (and the
    // window told), another program's database is left as it is.
    void earlierMirrorThatCantBeTakenInLosesNothing_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("setAside");
        QTest::newRow("not a database") << "garbage" << true;
        QTest::newRow("truncated") << "truncated" << true;
        QTest::newRow("another database") << "foreign" << false;
        QTest::newRow("a mirror of another format") << "format" << false;
    }
    void earlierMirrorThatCantBeTakenInLosesNothing() {
        QFETCH(QString, kind);
        QFETCH(bool, setAside);
        if (kind == "garbage") {
            QVERIFY(writeBytes(legacyFile(), QByteArray(3000, 'x')));
        } else if (kind == "truncated") {
            std::vector<OldRecord> many;
            for (int i = 0; i < 300; ++i)
                many.push_back({QStringLiteral("r-%1").arg(i), 1000, "old-b", false,
                                std::make_shared<TodoTask>(QStringLiteral("Old %1").arg(i))});
            const QString whole = dir->filePath("whole.sqlite");
            writeLegacyMirror(whole, many);
            QVERIFY(writeBytes(legacyFile(), bytes(whole).left(bytes(whole).size() / 2)));
        } else {
            Database db(legacyFile(), Database::Mode::ReadWriteCreate);
            if (kind == "format")
                db.exec("CREATE TABLE mirror_info (key TEXT PRIMARY KEY, value);"
                        "CREATE TABLE records (name TEXT PRIMARY KEY);"
                        "CREATE TABLE history (seq INTEGER PRIMARY KEY, tag TEXT);"
                        "INSERT INTO mirror_info VALUES ('format', 7);");
            else
                db.exec("CREATE TABLE notes (body TEXT); INSERT INTO notes VALUES ('mine');");
        }
        const QByteArray before = bytes(legacyFile());
        {
            auto local = open("a", false);
            local->mainContext().insert(std::make_shared<TodoTask>(QStringLiteral("Mine")));
            local->mainContext().save();
        }

        auto a = open("a");
        QSignalSpy recovered(mirrorOf(*a), &CloudMirror::recoveredFromDamage);
        QCOMPARE(mirrorOf(*a)->status(), CloudMirror::Status::Online);
        QVERIFY(doneSending(*a));
        if (setAside) {
            QVERIFY(recovered.count() == 1 || recovered.wait(3000));
            QVERIFY(!QFileInfo::exists(legacyFile()));
            const QStringList aside = QDir(cloud()).entryList({"mirror.sqlite.damaged-*"});
            QCOMPARE(aside.size(), 1);
            QCOMPARE(bytes(cloud() + "/" + aside[0]), before);
        } else {
            QCOMPARE(bytes(legacyFile()), before);
        }
        pointLink("c", cloud());
        auto c = open("c");
        QVERIFY(doneTakingIn(*c));
        QCOMPARE(c->mainContext().tasks().size(), size_t(1));
        QTest::qWait(300);
        QCOMPARE(recovered.count(), setAside ? 1 : 0);
        QCOMPARE(a->mainContext().tasks().size(), size_t(1));
    }
};

QUILLET_TEST_MAIN(MirrorFolderTest)
#include "test_mirror_folder.moc"
