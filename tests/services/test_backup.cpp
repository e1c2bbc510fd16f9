/*
 * Exercises the backup service against real store files in a fresh temporary folder for each test.
 * It covers making dated backups with rotation, checking a picked file and staging it beside the
 * store, and applying or refusing a staged restore once a store is opened. Helpers fill stores
 * with known records and compare stores either by one text line per record or by raw SQLite rows,
 * so a test can tell whether anything changed. Tests follow the order the service needs:
 * stageRestore stages a picked backup, then finishPendingRestore applies it to an open context and
 * clears the staging files. Failure cases check both the reported message and that the live store
 * and backup folder stay as they were.
 */
#include "model/entity_rows.h"
#include "model/model_container.h"
#include "model/sqlite_handle.h"
#include "model/store_error.h"
#include "services/backup.h"
#include "test_support.h"
#include <QRegularExpression>
#include <QStandardPaths>
#include <sys/stat.h>

using namespace quillet;

namespace {

// Builds a local-time date-time whose omitted fields are zero, so local(2024, 10, 27) is midnight
// of that day.
QDateTime local(int y, int mo, int d, int h = 0, int mi = 0, int s = 0) {
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s));
}

// Creates or truncates the file and writes content; the default one byte gives a non-empty file,
// while an empty QByteArray gives a zero-length one.
void touch(const QString& path, const QByteArray& content = "x") {
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(content);
}

// Returns an empty array when the file can't be opened, so here a missing file and an empty file
// compare equal.
QByteArray contents(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Drops the folders so that listing order can be compared by file name alone.
QStringList names(const QStringList& paths) {
    QStringList out;
    for (const QString& p : paths)
        out << QFileInfo(p).fileName();
    return out;
}

// Every field of every record, in store order, for comparing two stores.
QStringList describe(const ModelContext& ctx) {
    // Writes dates in UTC with milliseconds, so the same instant gives the same text whatever zone
    // it came in, and an absent date shows as "-" rather than an empty field.
    auto date = [](const std::optional<QDateTime>& d) {
        return d ? d->toUTC().toString(Qt::ISODateWithMs) : QStringLiteral("-");
    };
    QStringList out;
    // Tasks come first, then dailies, then checks, so in a store with N tasks the lines at indexes
    // 0 to N-1 are the tasks in store order; the large restore test edits line i for task i on
    // that basis.
    for (const auto& t : ctx.tasks())
        out << QStringLiteral("task %1|%2|%3|%4|%5|%6|%7|%8")
                   .arg(t->id().toString(), t->title(), QString::number(t->priority()),
                        date(t->day()), date(t->firstDay()), date(t->listedAt()),
                        date(t->completedAt()), date(t->droppedAt()));
    // Weekdays and order are written as plain numbers, so any change to their stored value shows.
    for (const auto& d : ctx.dailies())
        out << QStringLiteral("daily %1|%2|%3|%4|%5")
                   .arg(d->id().toString(), d->title(), QString::number(d->order()),
                        QString::number(d->weekdays()), date(d->createdAt()));
    // A check is described only by its daily's id and its day, so two checks are told apart by
    // those fields alone.
    for (const auto& c : ctx.checks())
        out << QStringLiteral("check %1|%2").arg(c->dailyID().toString(), date(c->day()));
    return out;
}

// Opens a container of its own, so the lines reflect what is on disk and not a context holding
// unsaved changes.
QStringList describeFile(const QString& path) {
    auto container = std::make_unique<ModelContainer>(path);
    return describe(container->mainContext());
}

// Every row of the three record tables as SQLite holds it, each value quoted with its type.
QStringList rawRows(const QString& path) {
    Database db(path, Database::Mode::ReadOnly);
    QStringList out;
    for (const QByteArray table : {"ZTODOTASK", "ZDAILYTASK", "ZDAILYCHECK"}) {
        QByteArrayList columns;
        Statement info(db, ("SELECT name FROM pragma_table_info('" + table + "')").constData());
        while (info.step())
            columns << "quote(" + info.text(0).toUtf8() + ")";
        // Joins the quoted columns with '|' into one value per row, as in SELECT quote(Z_PK) ||
        // '|' || quote(Z_ENT) … FROM ZTODOTASK ORDER BY Z_PK; ordering by primary key lets two
        // lists be compared line for line.
        Statement rows(
            db, ("SELECT " + columns.join(" || '|' || ") + " FROM " + table + " ORDER BY Z_PK")
                    .constData());
        while (rows.step())
            out << QString::fromLatin1(table) + QLatin1Char(' ') + rows.text(0);
    }
    return out;
}

int taskCount(const QString& sqliteFile) {
    Database db(sqliteFile, Database::Mode::ReadOnly);
    Statement q(db, "SELECT count(*) FROM ZTODOTASK");
    // Returns -1 when the query yields no row, a value no real count can equal.
    return q.step() ? int(q.integer(0)) : -1;
}

} // namespace

// Each test slot gets a fresh temporary tree from init(): the live store under store/, the backup
// folder under docs/Backups, and side stores under source/, picked/ and other/.
class BackupTest : public QObject {
    Q_OBJECT
    std::unique_ptr<QTemporaryDir> dir;
    QString storePath() const { return dir->filePath(QStringLiteral("store/Fernly.store")); }
    QString folder() const { return dir->filePath(QStringLiteral("docs/Backups")); }
    // Derived from the store path; folderIsPrivateDataFolder pins it as that path with ".restore"
    // appended.
    QString staging() const { return Backup::stagingPath(storePath()); }

    // A store at `path` with two tasks (priorities 0 and 12 written past the initialiser), and
    // with `withDailies`, one daily and two checks.
    void fillSource(const QString& path, bool withDailies) {
        // The container goes out of scope when the function returns, so callers open the store
        // afresh and see what was saved.
        auto container = std::make_unique<ModelContainer>(path);
        auto& ctx = container->mainContext();
        const QDateTime day = local(2024, 10, 27);
        // The title holds a non-ASCII character and the dates carry milliseconds (123 and 987), so
        // a round trip that loses UTF-8 or sub-second precision shows up in describe().
        auto full = std::make_shared<TodoTask>(QStringLiteral("From backup ✓"), 5, day,
                                               local(2024, 10, 20, 9, 15, 42).addMSecs(123));
        // restoreReplacesRecords expects these priorities back as 1 and 10, while a backup made
        // from records is expected to keep 0 and 12 unchanged.
        full->setPriority(0);
        full->setFirstDay(day.addDays(-3));
        full->setCompletedAt(local(2024, 10, 27, 18, 1, 2).addMSecs(987));
        full->setDroppedAt(local(2024, 10, 28, 7));
        // A second task with an empty title and no day, so empty and absent values also take part
        // in the round trip.
        auto bare = std::make_shared<TodoTask>(QString(), 5, std::nullopt);
        bare->setPriority(12);
        ctx.insert(full);
        ctx.insert(bare);
        if (withDailies) {
            auto daily = std::make_shared<DailyTask>(QStringLiteral("Stretch"), -2,
                                                     local(2024, 1, 2, 3, 4, 5));
            daily->setWeekdays(0b0111110);
            ctx.insert(daily);
            // Two checks for the one daily on consecutive days; describe() tells them apart by
            // day.
            ctx.insert(std::make_shared<DailyCheck>(daily->id(), local(2024, 10, 26)));
            ctx.insert(std::make_shared<DailyCheck>(daily->id(), local(2024, 10, 27)));
        } else {
            // A stray check without its daily is not copied when the backup has no dailies.
            ctx.insert(std::make_shared<DailyCheck>(QUuid::createUuid(), local(2024, 10, 27)));
        }
        ctx.save();
    }

    // One task, one daily and one check, so the live store differs from every source store in each
    // table and a restore that left any table alone would show.
    void fillLive() {
        auto container = std::make_unique<ModelContainer>(storePath());
        auto& ctx = container->mainContext();
        ctx.insert(std::make_shared<TodoTask>(QStringLiteral("Live task"), 3, local(2025, 2, 3)));
        auto daily = std::make_shared<DailyTask>(QStringLiteral("Live daily"), 1);
        ctx.insert(daily);
        ctx.insert(std::make_shared<DailyCheck>(daily->id(), local(2025, 2, 3)));
        ctx.save();
    }

    // A store at `path` with `count` tasks (one of them titled `marked`), a daily and a check
    // for each task: more than the store's page cache holds, so a restore of it is a
    // transaction larger than that cache.
    void fillLarge(const QString& path, int count, const QString& marked = QString()) {
        auto container = std::make_unique<ModelContainer>(path);
        auto& ctx = container->mainContext();
        // A single daily that every check points at; with count tasks the store holds count tasks,
        // count checks and one daily, 24001 records for 12000.
        auto daily = std::make_shared<DailyTask>(QStringLiteral("Read"), 0);
        ctx.insert(daily);
        // Eighty dots on each title make every task row larger, so fewer rows fit in a page and
        // the file grows sooner.
        const QString padding(80, QLatin1Char('.'));
        for (int i = 0; i < count; ++i) {
            // Days repeat every 700 tasks and listed times step by i seconds, so task 1500 falls
            // 1500 % 700 = 100 days after the start and is listed 1500 seconds after that
            // midnight.
            const QDateTime day = local(2024, 1, 1).addDays(i % 700);
            // Only index count / 2 (1500 of 3000) takes the marked title, so its bytes can be
            // found in the file later.
            const QString title = i == count / 2 && !marked.isEmpty()
                                      ? marked
                                      : QStringLiteral("Task %1 %2").arg(i).arg(padding);
            auto task = std::make_shared<TodoTask>(title, 1 + i % 10, day, day.addSecs(i));
            // Every third task (i = 0, 3, 6 …) is completed an hour after its day, mixing open and
            // completed tasks.
            if (i % 3 == 0) task->setCompletedAt(day.addSecs(3600));
            ctx.insert(task);
            ctx.insert(std::make_shared<DailyCheck>(daily->id(), day));
        }
        ctx.save();
    }

    // A real backup of a source store, ready to be picked.
    QString sourceBackup(bool withDailies) {
        // The source store has its own folder and its backup goes to picked/, away from the backup
        // folder whose count the tests check.
        const QString source = dir->filePath(QStringLiteral("source/Fernly.store"));
        fillSource(source, withDailies);
        // A fixed time gives a fixed backup name.
        return Backup::make(source, dir->filePath(QStringLiteral("picked")),
                            local(2024, 11, 1, 12));
    }

private slots:
    void init() {
        // Reassigning destroys the previous temporary directory and everything the last test wrote
        // in it.
        dir = std::make_unique<QTemporaryDir>();
        QVERIFY(dir->isValid());
    }

    void folderIsPrivateDataFolder() {
        // The default backup folder is expected inside the application's writable data location.
        QCOMPARE(Backup::folder(),
                 QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) +
                     QStringLiteral("/Backups"));
        QCOMPARE(Backup::stagingPath(QStringLiteral("/a/Fernly.store")),
                 QStringLiteral("/a/Fernly.store.restore"));
    }

    void firstBackupCreatesFolderAndCopiesStore() {
        fillLive();
        QVERIFY(Backup::list(folder()).isEmpty());
        // The store stays open in a second container while the backup is made, as it does while
        // the program runs.
        auto live =
            std::make_unique<ModelContainer>(storePath()); // the window keeps the store open
        const QString made = Backup::make(storePath(), folder(), local(2025, 1, 31, 8, 30, 15));
        // The name carries the given time after the prefix as date, then T and hours, minutes and
        // seconds without separators, so 08:30:15 becomes T083015.
        QCOMPARE(QFileInfo(made).fileName(), QStringLiteral("quillet-2025-01-31T083015.sqlite"));
        QCOMPARE(Backup::list(folder()), QStringList{made});
        // The backup must be a single self-contained file, with no write-ahead log left beside it.
        QVERIFY(!QFileInfo::exists(made + "-wal"));
        // Compared against the open container's records, since those are what the running program
        // shows.
        QCOMPARE(describeFile(made), describe(live->mainContext()));
    }

    void rotationKeepsFourteenNewest() {
        QVERIFY(QDir().mkpath(folder()));
        // Nineteen dated backups, 1 to 19 December, zero-padded so their names sort by date.
        for (int i = 1; i <= 19; ++i)
            touch(QDir(folder()).filePath(QStringLiteral("quillet-2024-12-%1T120000.sqlite")
                                              .arg(i, 2, 10, QLatin1Char('0'))));
        // Of these four names only notes.sqlite is expected to count as a backup: the upper-case
        // suffix, another extension and a bare name are not listed.
        for (const char* other : {"notes.sqlite", "notes.SQLITE", "notes.db", "sqlite"})
            touch(QDir(folder()).filePath(QLatin1String(other)));
        // 19 dated files plus notes.sqlite make 20, newest name first and notes.sqlite last, which
        // fits a listing in descending name order.
        QStringList before = names(Backup::list(folder()));
        QCOMPARE(before.size(), 20);
        QCOMPARE(before.first(), QStringLiteral("quillet-2024-12-19T120000.sqlite"));
        QCOMPARE(before.last(), QStringLiteral("notes.sqlite"));

        fillLive();
        // One more makes 21; keeping 14 leaves the new backup plus 19 down to 7 December (13
        // files), and removes 1 to 6 December and notes.sqlite.
        Backup::make(storePath(), folder(), local(2025, 1, 1));
        const QStringList after = names(Backup::list(folder()));
        QCOMPARE(after.size(), 14);
        QCOMPARE(after.first(), QStringLiteral("quillet-2025-01-01T000000.sqlite"));
        QCOMPARE(after.last(), QStringLiteral("quillet-2024-12-07T120000.sqlite"));
        // Files that list() ignores are also left alone by rotation.
        for (const char* kept : {"notes.SQLITE", "notes.db", "sqlite"})
            QVERIFY(QFileInfo::exists(QDir(folder()).filePath(QLatin1String(kept))));
        QVERIFY(!QFileInfo::exists(QDir(folder()).filePath(QStringLiteral("notes.sqlite"))));
    }

    void rotationNeverDeletesTheNewBackup() {
        QVERIFY(QDir().mkpath(folder()));
        // Names starting zz- sort ahead of the dated name in descending order, so keeping the
        // first 14 by name would drop the new backup; 16 plus 1 makes 17, and the 14 that stay
        // must include the new one.
        for (int i = 0; i < 16; ++i)
            touch(QDir(folder()).filePath(
                QStringLiteral("zz-%1.sqlite").arg(i, 2, 10, QLatin1Char('0'))));
        fillLive();
        const QString made = Backup::make(storePath(), folder(), local(2025, 1, 1));
        const QStringList after = Backup::list(folder());
        QCOMPARE(after.size(), 14);
        QVERIFY(after.contains(made));
        // One task shows the kept file is the real backup and not one of the one-byte
        // placeholders.
        QCOMPARE(taskCount(made), 1);
    }

    void secondBackupInSameSecondReplacesFirst() {
        fillLive();
        // Both backups share this time and so the file name.
        const QDateTime now = local(2025, 3, 30, 12, 30);
        Backup::make(storePath(), folder(), now);
        {
            auto c = std::make_unique<ModelContainer>(storePath());
            c->mainContext().insert(std::make_shared<TodoTask>(QStringLiteral("Later")));
            c->mainContext().save();
        }
        // Same name as the first, so it replaces it, holding the task added in between: two in
        // all.
        const QString second = Backup::make(storePath(), folder(), now);
        QCOMPARE(Backup::list(folder()), QStringList{second});
        QCOMPARE(taskCount(second), 2);
    }

    void failedBackupKeepsTheOneItWouldReplace_data() {
        QTest::addColumn<QString>("failure");
        QTest::newRow("store gone") << "gone";
        QTest::newRow("store unreadable") << "garbage";
    }
    void failedBackupKeepsTheOneItWouldReplace() {
        QFETCH(QString, failure);
        fillLive();
        const QDateTime now = local(2025, 3, 30, 12, 30);
        // The good backup that a failed one with the same name could replace.
        const QString first = Backup::make(storePath(), folder(), now);
        const QByteArray good = contents(first);
        // "gone" removes the store; the other case overwrites it with 4096 filler bytes that form
        // no database.
        if (failure == "gone") {
            QVERIFY(QFile::remove(storePath()));
        } else {
            touch(storePath(), QByteArray(4096, '\x5a'));
        }
        QVERIFY_THROWS_EXCEPTION(Backup::Failure, Backup::make(storePath(), folder(), now));
        QCOMPARE(Backup::list(folder()), QStringList{first});
        QCOMPARE(contents(first), good);
        // Hidden files are listed too, so no temporary or partial file may remain beside the one
        // backup.
        QCOMPARE(QDir(folder()).entryList(QDir::Files | QDir::Hidden),
                 QStringList{QFileInfo(first).fileName()});
    }

    void folderWithQuoteWorks() {
        fillLive();
        // A folder name holding a quote, semicolons and dashes; the backup must land in exactly
        // that folder and be readable.
        const QString odd = dir->filePath(QStringLiteral("it's; DROP TABLE x; '--/Backups"));
        const QString made = Backup::make(storePath(), odd, local(2025, 1, 1));
        QCOMPARE(QFileInfo(made).absolutePath(), odd);
        QCOMPARE(taskCount(made), 1);
    }

    void backupFailuresAreReported() {
        // No store exists yet, so make must throw, naming the store's file in the message.
        try {
            Backup::make(storePath(), folder(), local(2025, 1, 1));
            QFAIL("no store, yet a backup");
        } catch (const Backup::Failure& failure) {
            QCOMPARE(failure.errorDescription(), QStringLiteral("Couldn't open Fernly.store."));
        }
        // The failed backup must neither create the store it tried to read nor leave any backup.
        QVERIFY(!QFileInfo::exists(storePath()));
        QVERIFY(Backup::list(folder()).isEmpty());

        fillLive();
        // Something that is not a file already holds the backup's name.
        QVERIFY(QDir().mkpath(QDir(folder()).filePath("quillet-2025-01-01T000000.sqlite")));
        try {
            Backup::make(storePath(), folder(), local(2025, 1, 1));
            QFAIL("vacuum into a folder succeeded");
        } catch (const Backup::Failure& failure) {
            QVERIFY2(failure.errorDescription().startsWith("Backup failed: "),
                     qPrintable(failure.errorDescription()));
        }
    }

    void stagingChecksThePickedFile_data() {
        // An empty message marks the one case that must be accepted.
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("message");
        const QString notBackup = QStringLiteral("That file isn't a Quillet backup.");
        QTest::newRow("text file") << "text" << notBackup;
        QTest::newRow("database without task table") << "no tasks" << notBackup;
        QTest::newRow("task table lacking a column") << "old tasks" << notBackup;
        QTest::newRow("no check table") << "no checks" << notBackup;
        QTest::newRow("other schema version") << "version" << notBackup;
        // A missing file gets its own message naming the file, unlike every other refusal here.
        QTest::newRow("missing file") << "missing" << QStringLiteral("Couldn't open gone.sqlite.");
        QTest::newRow("FIFO") << "fifo" << notBackup; // its open would wait for a writer
        // The device reads as an endless run of zero bytes.
        QTest::newRow("device") << "device" << notBackup;
        QTest::newRow("valid backup") << "valid" << QString();
    }
    void stagingChecksThePickedFile() {
        QFETCH(QString, kind);
        QFETCH(QString, message);
        fillLive();
        QString picked = dir->filePath(QStringLiteral("picked.sqlite"));
        // Creates or opens picked as a SQLite database and runs the SQL; the database goes out of
        // scope when the lambda returns.
        auto database = [&](const char* sql) {
            Database db(picked, Database::Mode::ReadWriteCreate);
            db.exec(sql);
        };
        // Task and daily tables with full column lists but no check table, for the "no checks"
        // row.
        const char* tables =
            "CREATE TABLE ZTODOTASK (Z_PK INTEGER PRIMARY KEY, Z_ENT, Z_OPT, ZID, ZTITLE, "
            "ZPRIORITY, ZDAY, ZFIRSTDAY, ZLISTEDAT, ZCOMPLETEDAT, ZDROPPEDAT);"
            "CREATE TABLE ZDAILYTASK (Z_PK INTEGER PRIMARY KEY, Z_ENT, Z_OPT, ZID, ZTITLE, "
            "ZORDER, ZWEEKDAYS, ZCREATEDAT);";
        if (kind == "text") {
            touch(picked, "Just some notes, not a database at all.\n");
        } else if (kind == "no tasks") {
            database("CREATE TABLE notes (body TEXT); INSERT INTO notes VALUES ('hi');");
        } else if (kind == "old tasks") {
            // A task table with only some of its columns.
            database("CREATE TABLE ZTODOTASK (Z_PK INTEGER PRIMARY KEY, Z_ENT, Z_OPT, ZID, "
                     "ZTITLE, ZPRIORITY, ZDAY);");
        } else if (kind == "no checks") {
            database(tables);
        } else if (kind == "version") {
            // A real backup whose schema version entry is changed, so only the version tells it
            // apart from a valid one.
            picked = sourceBackup(true);
            Database db(picked, Database::Mode::ReadWrite);
            db.exec("UPDATE Z_METADATA SET Z_VALUE = '2.0.0' WHERE Z_KEY = 'schemaVersion'");
        } else if (kind == "missing") {
            picked = dir->filePath(QStringLiteral("gone.sqlite"));
        } else if (kind == "fifo") {
            // The FIFO is made at picked itself; mkfifo returns 0 on success.
            QCOMPARE(::mkfifo(QFile::encodeName(picked).constData(), 0600), 0);
        } else if (kind == "device") {
            picked = QStringLiteral("/dev/zero");
        } else {
            picked = sourceBackup(true);
        }
        // Taken before staging, to show that staging leaves the live store's records untouched.
        const QStringList liveBefore = describeFile(storePath());

        QString thrown;
        try {
            // Catches Backup::Error and keeps its text; the QCOMPARE below then checks it against
            // the expected message.
            Backup::stageRestore(picked, storePath(), folder(), local(2025, 2, 1, 10));
        } catch (const Backup::Error& error) {
            thrown = error.errorDescription();
        }
        QCOMPARE(thrown, message);
        const bool accepted = message.isEmpty();
        // An accepted pick first makes one safety backup of the live store; a refused one makes
        // none.
        QCOMPARE(Backup::list(folder()).size(), accepted ? 1 : 0); // the safety backup
        QCOMPARE(QFileInfo::exists(staging()), accepted);
        // The staged file must be a byte-for-byte copy of the picked one.
        if (accepted) QCOMPARE(contents(staging()), contents(picked));
        QCOMPARE(describeFile(storePath()), liveBefore);
        // No .incoming file may remain after staging, whether the pick was accepted or refused.
        QVERIFY(!QFileInfo::exists(staging() + ".incoming"));
    }

    void stagingTheOldestBackupSurvivesRotation() {
        fillLive();
        QVERIFY(QDir().mkpath(folder()));
        // Fourteen backups, 1 to 14 January, fill the folder to the number rotation keeps.
        for (int i = 1; i <= 14; ++i)
            Backup::make(storePath(), folder(), local(2025, 1, i));
        const QString oldest = Backup::list(folder()).last();
        const QByteArray bytes = contents(oldest);
        // Staging adds a safety backup dated 1 February, the fifteenth file, so rotation removes
        // the oldest; the staged file must still hold that backup's bytes.
        Backup::stageRestore(oldest, storePath(), folder(), local(2025, 2, 1));
        QVERIFY(!QFileInfo::exists(oldest)); // rotated away by the safety backup
        QCOMPARE(contents(staging()), bytes);
    }

    void restoreReplacesRecords_data() {
        QTest::addColumn<bool>("withDailies");
        QTest::newRow("with dailies") << true;
        QTest::newRow("without dailies") << false;
    }
    void restoreReplacesRecords() {
        QFETCH(bool, withDailies);
        fillLive();
        // Without dailies the source holds only tasks and a stray check.
        const QString picked = sourceBackup(withDailies);
        const QStringList source = describeFile(picked);
        Backup::stageRestore(picked, storePath(), folder());

        auto container = std::make_unique<ModelContainer>(storePath());
        auto& ctx = container->mainContext();
        // The live records before the restore, used for the without-dailies case.
        const QStringList liveBefore = describe(ctx);
        // Applies the staged file to the open context; afterwards the staging file and its -wal
        // and -shm must be gone and the context must have nothing left to save.
        Backup::finishPendingRestore(ctx, storePath());
        for (const char* suffix : {"", "-wal", "-shm"})
            QVERIFY(!QFileInfo::exists(staging() + suffix));
        QVERIFY(!ctx.hasChanges());

        // Follows describe()'s order: the backup's tasks, then dailies and checks from the backup
        // when it has dailies, otherwise the live ones, so a backup without dailies leaves the
        // live dailies and checks in place and its stray check is not copied.
        QStringList expected;
        for (const QString& line : source)
            if (line.startsWith("task")) expected << line;
        if (withDailies) {
            for (const QString& line : source)
                if (!line.startsWith("task")) expected << line;
        } else {
            for (const QString& line : liveBefore)
                if (!line.startsWith("task")) expected << line;
        }
        // Priorities outside 1 … 10 come back clamped; every other field is the backup's.
        expected.replaceInStrings(QRegularExpression("^(task [^|]*\\|From backup ✓)\\|0\\|"),
                                  "\\1|1|");
        // The task with the empty title, described as "task <id>||12|…", is expected back as "task
        // <id>||10|…".
        expected.replaceInStrings(QRegularExpression("^(task [^|]*\\|)\\|12\\|"), "\\1|10|");
        QCOMPARE(describe(ctx), expected);
        // Reopening from disk shows the restore was saved and not only held in memory.
        container.reset();
        QCOMPARE(describeFile(storePath()), expected);
    }

    void largeRestoreEqualsTheBackupAndStaysWritable() {
        // 12000 tasks, 12000 checks and one daily in the source, replacing a live store with 6000
        // of each.
        const int count = 12000;
        const QString source = dir->filePath(QStringLiteral("source/Fernly.store"));
        fillLarge(source, count);
        fillLarge(storePath(), count / 2); // a live store of its own to replace
        const QStringList expected = describeFile(source);
        // A backup made without a time is staged straight away.
        Backup::stageRestore(Backup::make(source, dir->filePath(QStringLiteral("picked"))),
                             storePath(), folder());

        auto container = std::make_unique<ModelContainer>(storePath());
        auto& ctx = container->mainContext();
        Backup::finishPendingRestore(ctx, storePath());
        QCOMPARE(describe(ctx), expected);
        QVERIFY(!ctx.hasChanges());
        // hasRecentIndexes must hold on the restored database once finishPendingRestore returns.
        QVERIFY(hasRecentIndexes(container->database())); // set aside while it wrote

        // Every restored record knows its own row: edits land on the records they were made on.
        QStringList edited = expected;
        // Tasks 0, 6000 and 11999 are the first, middle and last; since tasks lead describe()'s
        // output, line i describes task i.
        for (const int i : {0, count / 2, count - 1}) {
            const TaskPtr task = ctx.tasks().at(size_t(i));
            task->setTitle(QStringLiteral("Edited %1").arg(i));
            // Replaces only the title, the field after the id, so the line still names the same
            // record.
            edited[i].replace(QRegularExpression("^(task [^|]*)\\|[^|]*\\|"),
                              QStringLiteral("\\1|Edited %1|").arg(i));
        }
        // Checks come last in describe(), so dropping its final line matches removing the last
        // check.
        ctx.remove(ctx.checks().back());
        edited.removeLast();
        ctx.save();
        container.reset();
        // Read back from disk after the context is released, so each edit must have reached the
        // row it was made on.
        QCOMPARE(describeFile(storePath()), edited);
    }

    void stagedFileDamagedInsideLeavesStoreAlone() {
        fillLive();
        const QStringList before = describeFile(storePath());
        const QString source = dir->filePath(QStringLiteral("source/Fernly.store"));
        const QString marked = QStringLiteral("Marked task 7f3c");
        // 3000 padded rows put the marked task well past the first page.
        fillLarge(source, 3000, marked);
        const QString damaged = Backup::make(source, dir->filePath(QStringLiteral("picked")));
        {
            // Spoils the page that holds one task row, deep inside the task table.
            QFile file(damaged);
            QVERIFY(file.open(QIODevice::ReadWrite));
            const QByteArray bytes = file.readAll();
            // SQLite stores the page size big-endian in header bytes 16 and 17; bytes 0x10 and
            // 0x00 give 4096.
            const int pageSize = (uchar(bytes[16]) << 8) | uchar(bytes[17]);
            const qsizetype at = bytes.indexOf(marked.toUtf8());
            // The title must lie past the first page, which holds the header the page size was
            // read from.
            QVERIFY(at > pageSize);
            // Rounds down to the start of the page holding the title: with 4096-byte pages and the
            // title at 10000, the seek is to 10000 - 1808 = 8192, and bytes 8192 to 12287 become
            // filler.
            QVERIFY(file.seek(at - at % pageSize));
            file.write(QByteArray(pageSize, '\x5a'));
        }

        // Refused when picked, its rows being read through then.
        QString thrown;
        try {
            Backup::stageRestore(damaged, storePath(), folder());
        } catch (const Backup::Error& error) {
            thrown = error.errorDescription();
        }
        // Header and schema are intact, so the refusal here can only come from reading the rows.
        QCOMPARE(thrown, QStringLiteral("That file isn't a Quillet backup."));

        // Staged all the same (copied there by hand): the restore fails before any change.
        QVERIFY(QFile::copy(damaged, staging()));
        auto container = std::make_unique<ModelContainer>(storePath());
        // Expects exactly this warning; the test fails if it is not logged.
        QTest::ignoreMessage(QtWarningMsg,
                             QRegularExpression("^The staged restore was not applied; the store "
                                                "is unchanged: .+"));
        Backup::finishPendingRestore(container->mainContext(), storePath());
        // Both the open context and, after closing, the file must match the records from before.
        QCOMPARE(describe(container->mainContext()), before);
        QVERIFY(!container->mainContext().hasChanges());
        for (const char* suffix : {"", "-wal", "-shm"})
            QVERIFY(!QFileInfo::exists(staging() + suffix));
        container.reset();
        QCOMPARE(describeFile(storePath()), before);
    }

    void corruptStagedFileLeavesStoreAlone() {
        fillLive();
        const QStringList before = describeFile(storePath());
        // 8192 filler bytes form no database, and junk -wal and -shm files sit beside them.
        touch(staging(), QByteArray(8192, '\x5a'));
        touch(staging() + "-wal", "junk");
        touch(staging() + "-shm", "junk");
        auto container = std::make_unique<ModelContainer>(storePath());
        // Matches only the part of the warning giving the reason for the refusal.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("isn't a Quillet backup"));
        Backup::finishPendingRestore(container->mainContext(), storePath());
        for (const char* suffix : {"", "-wal", "-shm"})
            QVERIFY(!QFileInfo::exists(staging() + suffix));
        QCOMPARE(describe(container->mainContext()), before);
        QVERIFY(!container->mainContext().hasChanges());
        container.reset();
        QCOMPARE(describeFile(storePath()), before);
    }

    void stagedFileThatIsNoBackupLeavesStoreByteForByte_data() {
        QTest::addColumn<QString>("kind");
        QTest::newRow("empty file") << "empty";
        QTest::newRow("another program's database") << "other";
        QTest::newRow("tasks without the other record tables") << "tasks only";
        QTest::newRow("newer schema version") << "version";
    }
    void stagedFileThatIsNoBackupLeavesStoreByteForByte() {
        QFETCH(QString, kind);
        fillLive();
        if (kind == "empty") {
            // A zero-length staged file.
            touch(staging(), QByteArray());
        } else if (kind == "other") {
            Database db(staging(), Database::Mode::ReadWriteCreate);
            // Another program's database holding one row.
            db.exec("CREATE TABLE moz_places (id INTEGER PRIMARY KEY, url TEXT);"
                    "INSERT INTO moz_places (url) VALUES ('https://example.org/');");
        } else if (kind == "tasks only") {
            Database db(staging(), Database::Mode::ReadWriteCreate);
            // A task table alone, without the daily and check tables.
            db.exec("CREATE TABLE ZTODOTASK (Z_PK INTEGER PRIMARY KEY, Z_ENT, Z_OPT, ZID, "
                    "ZTITLE, ZPRIORITY, ZDAY, ZFIRSTDAY, ZLISTEDAT, ZCOMPLETEDAT, ZDROPPEDAT);");
        } else {
            // A real backup whose schema version entry alone is changed.
            QVERIFY(QFile::copy(sourceBackup(true), staging()));
            Database db(staging(), Database::Mode::ReadWrite);
            db.exec("UPDATE Z_METADATA SET Z_VALUE = '2.0.0' WHERE Z_KEY = 'schemaVersion'");
        }
        // The store's bytes before launch; a refusal must leave them identical, not just equal in
        // records.
        const QByteArray before = contents(storePath());
        QVERIFY(!before.isEmpty());

        auto container = std::make_unique<ModelContainer>(storePath());
        QTest::ignoreMessage(QtWarningMsg,
                             QRegularExpression("^The staged restore was not applied; the store "
                                                "is unchanged: .+"));
        Backup::finishPendingRestore(container->mainContext(), storePath());
        // The one live task remains.
        QCOMPARE(container->mainContext().tasks().size(), size_t(1));
        QVERIFY(!container->mainContext().hasChanges());
        container.reset();
        QCOMPARE(contents(storePath()), before);
        // No -wal may remain once the container closes, so no change can sit outside the bytes
        // compared.
        QVERIFY(!QFileInfo::exists(storePath() + "-wal"));
        for (const char* suffix : {"", "-wal", "-shm"})
            QVERIFY(!QFileInfo::exists(staging() + suffix));
    }

    void wronglyTypedValuesAreRefusedAndLeaveStoreRowForRow_data() {
        // Each row is an SQL statement spoiling one column of a copied backup: wrong types, a
        // short id or a missing id.
        QTest::addColumn<QByteArray>("spoil");
        QTest::newRow("task id, day and priority as text")
            << QByteArray("UPDATE ZTODOTASK SET ZID = 'short', ZDAY = 'not a date', "
                          "ZPRIORITY = 'high'");
        QTest::newRow("task id too short") << QByteArray("UPDATE ZTODOTASK SET ZID = x'00112233'");
        QTest::newRow("task id missing") << QByteArray("UPDATE ZTODOTASK SET ZID = NULL");
        QTest::newRow("task title a blob") << QByteArray("UPDATE ZTODOTASK SET ZTITLE = x'41'");
        QTest::newRow("task priority a fraction")
            << QByteArray("UPDATE ZTODOTASK SET ZPRIORITY = 2.5");
        QTest::newRow("task completion a blob")
            << QByteArray("UPDATE ZTODOTASK SET ZCOMPLETEDAT = x'01'");
        QTest::newRow("daily weekdays as text")
            << QByteArray("UPDATE ZDAILYTASK SET ZWEEKDAYS = 'weekdays'");
        QTest::newRow("daily creation as text")
            << QByteArray("UPDATE ZDAILYTASK SET ZCREATEDAT = 'yesterday'");
        QTest::newRow("check's daily id as text")
            << QByteArray("UPDATE ZDAILYCHECK SET ZDAILYID = 'abc' WHERE Z_PK = "
                          "(SELECT max(Z_PK) FROM ZDAILYCHECK)");
        QTest::newRow("check's day a blob") << QByteArray("UPDATE ZDAILYCHECK SET ZDAY = x'02'");
    }
    void wronglyTypedValuesAreRefusedAndLeaveStoreRowForRow() {
        QFETCH(QByteArray, spoil);
        fillLive();
        {
            auto container = std::make_unique<ModelContainer>(storePath());
            // Four more tasks, five in all, give the row-for-row comparison several rows.
            for (int i = 0; i < 4; ++i)
                container->mainContext().insert(std::make_shared<TodoTask>(
                    QStringLiteral("Live %1").arg(i), i + 1, local(2025, 2, 4 + i)));
            container->mainContext().save();
        }
        // rawRows keeps each value's SQLite type, so a restored value of another type would show
        // even with the same digits.
        const QStringList before = rawRows(storePath());
        const QString picked = dir->filePath(QStringLiteral("picked/tampered.sqlite"));
        QVERIFY(QFile::copy(sourceBackup(true), picked));
        // The temporary Database goes out of scope at the end of this statement, before the file
        // is picked.
        Database(picked, Database::Mode::ReadWrite).exec(spoil.constData());

        // Refused when picked: nothing is staged.
        QString thrown;
        try {
            Backup::stageRestore(picked, storePath(), folder());
        } catch (const Backup::Error& error) {
            thrown = error.errorDescription();
        }
        QCOMPARE(thrown, QStringLiteral("That file isn't a Quillet backup."));
        // A refused pick stages nothing.
        QVERIFY(!QFileInfo::exists(staging()));

        // Staged all the same (copied there by hand): refused at launch, the store row for row
        // as it was.
        QVERIFY(QFile::copy(picked, staging()));
        auto container = std::make_unique<ModelContainer>(storePath());
        QTest::ignoreMessage(QtWarningMsg,
                             QRegularExpression("^The staged restore was not applied; the store "
                                                "is unchanged: That file isn't a Quillet backup"));
        // Besides logging, finishPendingRestore returns the refusal text so the caller can show
        // it.
        QCOMPARE(Backup::finishPendingRestore(container->mainContext(), storePath()),
                 QStringLiteral("That file isn't a Quillet backup."));
        // All five live tasks remain.
        QCOMPARE(container->mainContext().tasks().size(), size_t(5));
        QVERIFY(!container->mainContext().hasChanges());
        QVERIFY(!QFileInfo::exists(staging()));
        container.reset();
        QCOMPARE(rawRows(storePath()), before);
    }

    void restoreThatWentWellHasNothingToTell() {
        fillLive();
        // Only this one restore is staged, so the second finish call below has nothing to apply.
        Backup::stageRestore(sourceBackup(true), storePath(), folder());
        auto container = std::make_unique<ModelContainer>(storePath());
        // An empty string means the restore went through with nothing to report.
        QCOMPARE(Backup::finishPendingRestore(container->mainContext(), storePath()), QString());
        QCOMPARE(container->mainContext().tasks().size(), size_t(2));
        // With nothing staged, a second call returns an empty string too.
        QCOMPARE(Backup::finishPendingRestore(container->mainContext(), storePath()), QString());
    }

    void stagedThingThatIsNoFileIsSetAsideUnopenedOnce_data() {
        QTest::addColumn<QString>("kind");
        QTest::newRow("folder") << "folder";
        QTest::newRow("link to a real backup") << "link";
        QTest::newRow("dangling link") << "dangling";
        QTest::newRow("FIFO") << "fifo"; // opening it would wait for a writer forever
    }
    void stagedThingThatIsNoFileIsSetAsideUnopenedOnce() {
        QFETCH(QString, kind);
        fillLive();
        const QStringList before = describeFile(storePath());
        // The staging path encoded for the POSIX calls below.
        const QByteArray path = QFile::encodeName(staging());
        if (kind == "folder") {
            // A directory with an entry inside, not an empty one.
            QVERIFY(QDir().mkpath(staging() + QStringLiteral("/inside")));
        } else if (kind == "link") {
            // A symbolic link to a valid backup, refused even though what it points to would be
            // accepted.
            QVERIFY(QFile::link(sourceBackup(true), staging()));
        } else if (kind == "dangling") {
            QVERIFY(QFile::link(dir->filePath(QStringLiteral("nowhere")), staging()));
        } else {
            QCOMPARE(::mkfifo(path.constData(), 0600), 0);
        }
        struct stat staged;
        // lstat does not follow links, so the inode recorded is the staged entry's own, for a link
        // as much as for a folder or FIFO.
        QCOMPARE(::lstat(path.constData(), &staged), 0);

        auto container = std::make_unique<ModelContainer>(storePath());
        auto& ctx = container->mainContext();
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("restore was not applied"));
        // The refusal names the staged entry and the name it was moved to.
        const QString refusal = Backup::finishPendingRestore(ctx, storePath());
        QVERIFY2(
            refusal.startsWith(QStringLiteral("Fernly.store.restore is not a backup file; it "
                                              "was moved aside as Fernly.store.restore.refused-")),
            qPrintable(refusal));
        struct stat gone;
        // -1 from lstat means nothing is left at the staging path.
        QCOMPARE(::lstat(path.constData(), &gone), -1);
        // Set aside as it was, not deleted.
        const QStringList aside = QDir(QFileInfo(staging()).absolutePath())
                                      .entryList({QStringLiteral("Fernly.store.restore.refused-*")},
                                                 QDir::AllEntries | QDir::System);
        QCOMPARE(aside.size(), 1);
        QVERIFY(refusal.contains(aside[0]));
        struct stat kept;
        QCOMPARE(
            ::lstat(
                QFile::encodeName(QFileInfo(staging()).absolutePath() + '/' + aside[0]).constData(),
                &kept),
            0);
        // The same inode shows the entry was renamed, not copied or made anew.
        QCOMPARE(kept.st_ino, staged.st_ino);
        QCOMPARE(describe(ctx), before);

        // The moved entry no longer sits at the staging path, so a second call reports nothing.
        QCOMPARE(Backup::finishPendingRestore(ctx, storePath()), QString()); // told once
        container.reset();
        QCOMPARE(describeFile(storePath()), before);
    }

    void backupFromRecordsKeepsUnsavedChangesAsTheyAre() {
        // The source records are written straight to the live store path.
        fillSource(storePath(), true); // priorities 0 and 12 are kept as they are, too
        auto container = std::make_unique<ModelContainer>(storePath());
        auto& ctx = container->mainContext();
        ctx.setAutosaveDelay(0);
        // Three unsaved changes follow: a new task, a changed title and a removed check.
        ctx.insert(std::make_shared<TodoTask>(QStringLiteral("Typed, not saved"), 7));
        ctx.tasks().front()->setTitle(QStringLiteral("Edited, not saved"));
        ctx.remove(ctx.checks().front());
        // What the context holds, unsaved changes included.
        const QStringList held = describe(ctx);

        // Writes the context's records, not the store file, to a backup whose name carries
        // -unsaved after the time.
        const QString kept = Backup::makeFromRecords(ctx, folder(), local(2025, 3, 4, 5, 6, 7));
        QCOMPARE(Backup::list(folder()), QStringList{kept});
        QCOMPARE(QFileInfo(kept).fileName(),
                 QStringLiteral("quillet-2025-03-04T050607-unsaved.sqlite"));
        // Making this backup must not count as saving the context.
        QVERIFY(ctx.hasChanges()); // still the store's to save
        // It is a backup like any other: it can be picked for a restore.
        const QString other = dir->filePath(QStringLiteral("other/Fernly.store"));
        { ModelContainer live(other); } // the store the safety backup copies
        // stageRestore accepts the records backup, so it passes the same checks as any other; the
        // empty store at other/ exists so a safety backup can be taken of it.
        Backup::stageRestore(kept, other, dir->filePath(QStringLiteral("other/Backups")));
        // The backup holds the records exactly as held, unsaved edits and priorities 0 and 12
        // included.
        QCOMPARE(describeFile(kept), held);
    }

    // The final save fails at the file-size limit, the records are kept, and the day's backup
    // of the store follows within the same second as the window goes away: it must not take
    // the place of the one file that holds the unsaved tasks.
    void backupOfTheStoreInTheSameSecondLeavesTheKeptRecordsWhole() {
        auto container = std::make_unique<ModelContainer>(storePath());
        auto& ctx = container->mainContext();
        ctx.setAutosaveDelay(0);
        ctx.setWatching(false);
        ctx.insert(std::make_shared<TodoTask>(QStringLiteral("Saved")));
        ctx.save();
        {
            // The limit is sized from the store files as they are now, so saving 25 long tasks
            // fails; the log capture takes the expected warning.
            const test::FileSizeLimit limit(test::FileSizeLimit::largestStoreFile(storePath()));
            const test::CapturedLog log; // the failure's warning is expected
            // Twenty-five tasks with over 360 characters of title each.
            for (int i = 0; i < 25; ++i)
                ctx.insert(std::make_shared<TodoTask>(QStringLiteral("Typed %1 ").arg(i) +
                                                      QString(360, QLatin1Char('x'))));
            QVERIFY_THROWS_EXCEPTION(StoreError, ctx.save());
        }
        const QStringList held = describe(ctx);
        // One saved task plus 25 typed ones, with no dailies or checks.
        QCOMPARE(held.size(), 26);
        const QDateTime now = local(2025, 3, 4, 5, 6, 7);
        const QString kept = Backup::makeFromRecords(ctx, folder(), now);
        // Same second as the records backup, but its name lacks -unsaved, so it can't take that
        // file's place.
        const QString ofStore = Backup::make(storePath(), folder(), now);

        // Both files remain, the store's backup listed first.
        QCOMPARE(Backup::list(folder()), (QStringList{ofStore, kept}));
        QCOMPARE(describeFile(kept), held);
        // The store's backup holds only the task that reached the file.
        QCOMPARE(taskCount(ofStore), 1);
    }

    // A backup the limit refuses as well is a failure, and leaves nothing behind that could be
    // taken for it.
    void keptRecordsTheLimitRefusesAreAFailureThatLeavesNoFile() {
        fillSource(storePath(), true);
        auto container = std::make_unique<ModelContainer>(storePath());
        auto& ctx = container->mainContext();
        ctx.setAutosaveDelay(0);
        ctx.insert(std::make_shared<TodoTask>(QStringLiteral("Typed, not saved")));
        QVERIFY(QDir().mkpath(folder()));
        {
            const test::FileSizeLimit limit(16 * 1024); // less than an empty store's tables
            const test::CapturedLog log;
            QVERIFY_THROWS_EXCEPTION(Backup::Failure,
                                     Backup::makeFromRecords(ctx, folder(), local(2025, 3, 4)));
        }
        // Nothing, hidden files included, may remain in the folder after the failure.
        QCOMPARE(QDir(folder()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                 QStringList());
        // The context still holds its unsaved task.
        QVERIFY(ctx.hasChanges());
    }

    void failureMidwayLeavesStoreAlone() {
        fillLive();
        {
            // The tasks and dailies are written before the checks; the first check fails.
            Database db(storePath(), Database::Mode::ReadWrite);
            // The trigger aborts every insert into the check table, so a restore fails only after
            // tasks and dailies were written.
            db.exec("CREATE TRIGGER refuse BEFORE INSERT ON ZDAILYCHECK "
                    "BEGIN SELECT RAISE(ABORT, 'disk on fire'); END");
        }
        // Taken after the trigger exists; the trigger stays in the store for the rest of the test.
        const QStringList before = describeFile(storePath());
        Backup::stageRestore(sourceBackup(true), storePath(), folder());

        auto container = std::make_unique<ModelContainer>(storePath());
        auto& ctx = container->mainContext();
        // restoreRecords is called directly on the staged file and must throw the store's error
        // while the context keeps its records and has nothing to save.
        QVERIFY_THROWS_EXCEPTION(StoreError, Backup::restoreRecords(staging(), ctx));
        QCOMPARE(describe(ctx), before);
        QVERIFY(!ctx.hasChanges());

        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("disk on fire"));
        // The restore still staged meets the same trigger: the warning carries the trigger's text,
        // and the staged file is removed though nothing was applied.
        Backup::finishPendingRestore(ctx, storePath());
        QVERIFY(!QFileInfo::exists(staging()));
        QCOMPARE(describe(ctx), before);
        container.reset();
        QCOMPARE(describeFile(storePath()), before);
    }
};

QUILLET_TEST_MAIN(BackupTest)
#include "test_backup.moc"
