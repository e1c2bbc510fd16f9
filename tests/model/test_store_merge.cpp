// Another connection's commits taken in at a look: whichever way the look finds them (the rows
// the change log names, or every row), the lists end as a fresh read of the file gives them,
// with what is unsaved here kept.
#include "model/change_log.h"
#include "model/model_container.h"
#include "model/sqlite_handle.h"
#include "store_fixture.h"
#include "test_support.h"
#include <functional>

using namespace quillet;

namespace {

// Each field value is turned into text for comparison. An empty value becomes "-", and the
// remaining date-time case is written as milliseconds since the epoch.
QString describe(const FieldValue& value) {
    return std::visit(
        [](const auto& v) -> QString {
            using V = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<V, std::monostate>)
                return QStringLiteral("-");
            else if constexpr (std::is_same_v<V, QUuid>)
                return v.toString();
            else if constexpr (std::is_same_v<V, QString>)
                return v;
            else if constexpr (std::is_same_v<V, qint64>)
                return QString::number(v);
            else
                return QString::number(v.toMSecsSinceEpoch());
        },
        value);
}

// Every record of a list, in list order: its row and every field.
template <typename List> QStringList describe(const List& records) {
    QStringList lines;
    for (const auto& record : records) {
        // The row key comes first, so two records with the same fields but different keys still
        // compare as different.
        QStringList fields{QString::number(record->persistentId())};
        for (size_t i = 0; i < record->entity().columns.size(); ++i)
            fields << describe(record->field(int(i)));
        lines << fields.join(QLatin1Char('|'));
    }
    return lines;
}

// Returns the first record with that title, or an empty pointer of the list's element type.
// Callers that use the result directly rely on the title being present.
template <typename List> auto named(const List& records, const QString& title) {
    for (const auto& record : records)
        if (record->title() == title) return record;
    return typename List::value_type();
}

// How the window looks at the file: an ordinary look (which saves what is pending first), or
// the look inside a read-modify-write (which merges with unsaved changes still pending).
enum class Look { refresh, readModifyWrite };

} // namespace

class StoreMergeTest : public QObject {
    Q_OBJECT
    QTemporaryDir dir;
    QString path() const { return dir.filePath(QStringLiteral("Fernly.store")); }
    // The window is held by a unique_ptr so one test can close it and reopen it with recentFirst.
    // cleanup closes it before the next init deletes the file.
    std::unique_ptr<ModelContainer> window;
    ModelContext& here() { return window->mainContext(); }

    // Another program commits what `edit` does to its records.
    void elsewhere(const std::function<void(ModelContext&)>& edit) {
        // The other container is destroyed when this returns, so its commit is complete before the
        // test looks.
        ModelContainer other(path());
        other.mainContext().setWatching(false);
        other.mainContext().setAutosaveDelay(0);
        edit(other.mainContext());
        other.mainContext().save();
    }

    // Another program, or an earlier build, removes the change log's triggers.
    // Another program writes the file with plain SQL.
    void elsewhereSql(const char* sql) {
        // Plain SQL skips the model entirely. Its writes reach the change log only through
        // whatever triggers the file has at that moment.
        Database other(path(), Database::Mode::ReadWrite);
        other.exec(sql);
    }

    void look(Look how) {
        if (how == Look::refresh)
            here().refresh();
        else
            here().readModifyWrite([] {});
    }

    // The window's lists equal a fresh read of the file.
    void compareWithFile() {
        // A new container reads the whole file. Every field of every record is compared, in list
        // order, for all three lists.
        ModelContainer fresh(path());
        const ModelContext& file = fresh.mainContext();
        QCOMPARE(describe(here().tasks()), describe(file.tasks()));
        QCOMPARE(describe(here().dailies()), describe(file.dailies()));
        QCOMPARE(describe(here().checks()), describe(file.checks()));
    }

    // One table row per case. An empty after is skipped by the test.
    struct Case {
        const char* name;
        Look look;
        // What happens here (unsaved) and elsewhere (committed) before the look.
        std::function<void(StoreMergeTest&)> before;
        // What must hold here after the look, beyond equalling the file.
        std::function<void(StoreMergeTest&)> after;
    };

    // The list is built once. The data function and the test both index into it, so the order of
    // the cases is the row numbering.
    static const std::vector<Case>& cases() {
        static const std::vector<Case> all{
            {"added elsewhere",
             Look::refresh,
             [](StoreMergeTest& t) {
                 // One record of each kind is added, so new rows must appear in the tasks, the
                 // dailies and the checks.
                 t.elsewhere([](ModelContext& c) {
                     c.insert(std::make_shared<TodoTask>(QStringLiteral("F")));
                     auto daily = std::make_shared<DailyTask>(QStringLiteral("Stretch"), 2);
                     c.insert(daily);
                     c.insert(
                         std::make_shared<DailyCheck>(daily->id(), QDateTime::currentDateTime()));
                 });
             },
             {}},
            {"edited elsewhere",
             Look::refresh,
             [](StoreMergeTest& t) {
                 t.elsewhere([](ModelContext& c) {
                     named(c.tasks(), "B")->setTitle(QStringLiteral("B, edited"));
                     named(c.tasks(), "D")->setCompletedAt(QDateTime::currentDateTime());
                     c.dailies().front()->setWeekdays(3);
                 });
             },
             {}},
            {"deleted elsewhere", Look::refresh,
             [](StoreMergeTest& t) {
                 t.elsewhere([](ModelContext& c) {
                     c.remove(named(c.tasks(), "C"));
                     // E has the highest key among the tasks. The window had five tasks, and two
                     // are gone, leaving three.
                     c.remove(named(c.tasks(), "E")); // the last row
                     c.remove(c.checks().front());
                 });
             },
             [](StoreMergeTest& t) { QCOMPARE(t.here().tasks().size(), size_t(3)); }},
            {"a field unsaved here is written elsewhere", Look::readModifyWrite,
             [](StoreMergeTest& t) {
                 // The window's unsaved priority 9 and the other program's committed 2 meet on the
                 // same field. The title edited only elsewhere must arrive, and the local 9 must
                 // win and be saved.
                 named(t.here().tasks(), "A")->setPriority(9);
                 t.elsewhere([](ModelContext& c) {
                     named(c.tasks(), "A")->setPriority(2);
                     named(c.tasks(), "A")->setTitle(QStringLiteral("A, edited"));
                 });
             },
             [](StoreMergeTest& t) {
                 const TaskPtr a = named(t.here().tasks(), "A, edited");
                 QVERIFY(a);
                 QCOMPARE(a->priority(), 9); // the local edit, written after the merge
             }},
            {"a row deleted here is deleted elsewhere too",
             Look::readModifyWrite,
             [](StoreMergeTest& t) {
                 // B is deleted on both sides. The merge must neither fail nor bring B back, and
                 // the edit to C must still arrive.
                 t.here().remove(named(t.here().tasks(), "B"));
                 t.elsewhere([](ModelContext& c) {
                     c.remove(named(c.tasks(), "B"));
                     named(c.tasks(), "C")->setPriority(1);
                 });
             },
             {}},
            {"a row deleted here is edited elsewhere", Look::readModifyWrite,
             [](StoreMergeTest& t) {
                 // The local deletion stands over the remote rename, so "B!" ends missing from
                 // both the window and the file.
                 t.here().remove(named(t.here().tasks(), "B"));
                 t.elsewhere([](ModelContext& c) {
                     named(c.tasks(), "B")->setTitle(QStringLiteral("B!"));
                 });
             },
             [](StoreMergeTest& t) { QVERIFY(!named(t.here().tasks(), "B!")); }},
            {"a row edited here is deleted elsewhere",
             Look::refresh,
             [](StoreMergeTest& t) {
                 // C's edit here is pending when the refresh saves, but C is already gone from the
                 // file. Whatever happens to C, the window must then equal the file.
                 named(t.here().tasks(), "C")->setPriority(7);
                 t.elsewhere([](ModelContext& c) { c.remove(named(c.tasks(), "C")); });
             },
             {}},
            {"unsaved records here stay after rows added elsewhere", Look::readModifyWrite,
             [](StoreMergeTest& t) {
                 // "mine" is written after "theirs" was committed, so it ends last in key order.
                 t.here().insert(std::make_shared<TodoTask>(QStringLiteral("mine")));
                 t.elsewhere([](ModelContext& c) {
                     c.insert(std::make_shared<TodoTask>(QStringLiteral("theirs")));
                 });
             },
             [](StoreMergeTest& t) {
                 QCOMPARE(t.here().tasks().back()->title(), QStringLiteral("mine"));
             }},
            {"several commits between looks",
             Look::refresh,
             [](StoreMergeTest& t) {
                 // Y is added and removed between two looks and must never appear. The SQL write
                 // in the middle is logged only through the file's triggers.
                 t.elsewhere([](ModelContext& c) {
                     c.insert(std::make_shared<TodoTask>(QStringLiteral("X")));
                     c.insert(std::make_shared<TodoTask>(QStringLiteral("Y")));
                 });
                 t.elsewhere([](ModelContext& c) {
                     named(c.tasks(), "X")->setPriority(4);
                     c.remove(named(c.tasks(), "Y"));
                     c.remove(named(c.tasks(), "B"));
                 });
                 t.elsewhereSql("UPDATE ZTODOTASK SET Z_OPT = Z_OPT + 1, ZTITLE = 'D by SQL' "
                                "WHERE ZTITLE = 'D'");
                 t.elsewhere([](ModelContext& c) { c.remove(c.checks().back()); });
             },
             {}},
            {"saves here between commits elsewhere",
             Look::refresh,
             [](StoreMergeTest& t) {
                 // The window's own saves land between the other program's commits. Taking in its
                 // own later commit must not cause the look to skip "theirs".
                 named(t.here().tasks(), "A")->setPriority(6);
                 t.here().save();
                 t.elsewhere([](ModelContext& c) {
                     c.insert(std::make_shared<TodoTask>(QStringLiteral("theirs")));
                 });
                 t.here().insert(std::make_shared<TodoTask>(QStringLiteral("mine")));
                 named(t.here().tasks(), "B")->setTitle(QStringLiteral("B here"));
                 t.here().save(); // lands after theirs, which is not yet taken in
                 t.elsewhere([](ModelContext& c) {
                     named(c.tasks(), "B here")->setPriority(8);
                     named(c.tasks(), "mine")->setPriority(3);
                 });
             },
             {}},
            {"a row added elsewhere under a key below the last", Look::refresh,
             [](StoreMergeTest& t) {
                 // B's row is removed and saved, and then a row is inserted at C's key minus one.
                 // That is below the highest key the window has seen, and key order puts the new
                 // row second, between A and C.
                 t.here().remove(named(t.here().tasks(), "B"));
                 t.here().save();
                 t.elsewhereSql("INSERT INTO ZTODOTASK (Z_PK, Z_ENT, Z_OPT, ZTITLE, ZPRIORITY, "
                                "ZLISTEDAT) SELECT Z_PK - 1, Z_ENT, 1, 'B again', 5, ZLISTEDAT "
                                "FROM ZTODOTASK WHERE ZTITLE = 'C'");
             },
             [](StoreMergeTest& t) {
                 QCOMPARE(t.here().tasks()[1]->title(), QStringLiteral("B again"));
             }},
            {"an edit whose time lies before the last look",
             Look::refresh,
             [](StoreMergeTest& t) {
                 // As when the clock went back between the looks.
                 t.elsewhere([](ModelContext& c) {
                     // The edit is made normally, and then every log entry's time is set to 1000,
                     // well before the last look. The edit must still arrive.
                     named(c.tasks(), "C")->setTitle(QStringLiteral("C'"));
                 });
                 t.elsewhereSql("UPDATE Z_CHANGE SET ZCHANGEDAT = 1000");
             },
             {}},
            {"every row replaced elsewhere, as a restore does",
             Look::refresh,
             [](StoreMergeTest& t) {
                 t.elsewhere([](ModelContext& c) {
                     // The loop runs over a copy because remove changes c.tasks(). Every row is
                     // replaced by a new row with a new key and a primed title.
                     for (const TaskPtr& task : TaskList(c.tasks())) {
                         c.remove(task);
                         c.insert(std::make_shared<TodoTask>(task->title() + "'"));
                     }
                 });
             },
             {}},
            {"the log rebuilt elsewhere around a write it missed",
             Look::refresh,
             [](StoreMergeTest& t) {
                 {
                     // With the triggers gone, the rename of A is not logged. The log is then
                     // rebuilt inside a transaction, and only the later write to E is logged, yet
                     // both must arrive.
                     Database other(t.path(), Database::Mode::ReadWrite);
                     test::dropTriggers(other);
                     other.exec("UPDATE ZTODOTASK SET Z_OPT = Z_OPT + 1, ZTITLE = 'unlogged' "
                                "WHERE ZTITLE = 'A'");
                     Transaction schema(other);
                     prepareChangeLog(other);
                     schema.commit();
                 }
                 t.elsewhereSql("UPDATE ZTODOTASK SET Z_OPT = Z_OPT + 1, ZPRIORITY = 1 "
                                "WHERE ZTITLE = 'E'");
             },
             {}},
            {"the log removed elsewhere, as by an earlier build's restore",
             Look::refresh,
             [](StoreMergeTest& t) {
                 // Both the triggers and the log table are dropped before the write. The look must
                 // still end equal to the file with no log to read.
                 Database other(t.path(), Database::Mode::ReadWrite);
                 test::dropTriggers(other);
                 other.exec("DROP TABLE Z_CHANGE; UPDATE ZTODOTASK "
                            "SET Z_OPT = Z_OPT + 1, ZTITLE = 'no log' WHERE ZTITLE = 'D'");
             },
             {}},
            {"the file's contents replaced by an earlier copy, then written", Look::refresh,
             [](StoreMergeTest& t) {
                 const QString copy = t.dir.filePath(QStringLiteral("copy.store"));
                 // VACUUM INTO fails if the target file already exists and is not empty, so any
                 // earlier copy is removed first.
                 QFile::remove(copy);
                 {
                     Database live(t.path(), Database::Mode::ReadWrite);
                     // The copy is taken while A still has its first title.
                     Statement vacuum(live, "VACUUM INTO ?");
                     vacuum.bind(1, copy);
                     vacuum.step();
                 }
                 t.elsewhere([](ModelContext& c) {
                     named(c.tasks(), "A")->setTitle(QStringLiteral("A2"));
                 });
                 t.here().refresh(); // the window saw A2
                 {
                     Database from(copy, Database::Mode::ReadOnly);
                     Database to(t.path(), Database::Mode::ReadWrite);
                     sqlite3_backup* backup =
                         sqlite3_backup_init(to.handle(), "main", from.handle(), "main");
                     QVERIFY(backup);
                     // A step of -1 copies every page at once, so the live file goes back to the
                     // copy, with A and without A2, while the window still shows A2.
                     QCOMPARE(sqlite3_backup_step(backup, -1), SQLITE_DONE);
                     QCOMPARE(sqlite3_backup_finish(backup), SQLITE_OK);
                 }
                 // Each pass changes E's priority 5, 6, 7, 8 to 9, adding log entries so the log's
                 // numbers run past the window's last. The reverted title of A must still come
                 // back.
                 for (int i = 0; i < 4; ++i) // numbers past the window's last
                     t.elsewhereSql("UPDATE ZTODOTASK SET Z_OPT = Z_OPT + 1, "
                                    "ZPRIORITY = ZPRIORITY % 10 + 1 WHERE ZTITLE = 'E'");
             },
             [](StoreMergeTest& t) { QVERIFY(named(t.here().tasks(), "A")); }},
        };
        return all;
    }

private slots:
    // Each case starts from five tasks A to E, two dailies and three checks on Walk for today and
    // the two days before. These are saved before the window opens.
    void init() {
        for (const char* suffix : {"", "-wal", "-shm"})
            QFile::remove(path() + QLatin1String(suffix));
        {
            ModelContainer maker(path());
            ModelContext& c = maker.mainContext();
            for (const char* title : {"A", "B", "C", "D", "E"})
                c.insert(std::make_shared<TodoTask>(QString::fromLatin1(title), 5));
            auto daily = std::make_shared<DailyTask>(QStringLiteral("Walk"), 0);
            c.insert(daily);
            c.insert(std::make_shared<DailyTask>(QStringLiteral("Read"), 1));
            for (int n = 0; n < 3; ++n)
                c.insert(std::make_shared<DailyCheck>(
                    daily->id(), QDate::currentDate().addDays(-n).startOfDay()));
            c.save();
        }
        // Watching is off, so the window looks only when a case calls look or refresh.
        window = std::make_unique<ModelContainer>(path());
        here().setWatching(false); // looks only when the test says
        here().setAutosaveDelay(0);
    }
    void cleanup() { window.reset(); }

    void aLookEndsWithTheFilesRows_data() {
        QTest::addColumn<size_t>("index");
        for (size_t i = 0; i < cases().size(); ++i)
            QTest::newRow(cases()[i].name) << i;
    }
    // The case runs its setup, does one look, and must then equal the file. Then a further commit
    // and refresh check that the look left the window able to merge the next one.
    void aLookEndsWithTheFilesRows() {
        QFETCH(size_t, index);
        const Case& c = cases()[index];
        c.before(*this);
        look(c.look);
        compareWithFile();
        if (c.after) c.after(*this);
        // The look left the window where the next one can start from.
        elsewhere([](ModelContext& other) {
            // The first task is renamed and a task is added, so the follow-up look has both an
            // edit and a new row to take in.
            other.tasks().front()->setTitle(QStringLiteral("next"));
            other.insert(std::make_shared<TodoTask>(QStringLiteral("next added")));
        });
        here().refresh();
        compareWithFile();
    }

    // The history read on a thread meets commits made meanwhile, and looks after it start from
    // the first read.
    void commitsWhileTheHistoryLoadsAreTakenIn() {
        // The window is closed while A and B are made long done, with completion and day at 0. The
        // recentFirst open then reads them only as history.
        window.reset();
        elsewhereSql("UPDATE ZTODOTASK SET Z_OPT = Z_OPT + 1, ZCOMPLETEDAT = 0, ZDAY = 0 "
                     "WHERE ZTITLE IN ('A', 'B')"); // long done: the history
        window = std::make_unique<ModelContainer>(path(), ModelContext::Loading::recentFirst);
        here().setWatching(false);
        here().setAutosaveDelay(0);
        // The commit touches A and B, which the window has not read yet, and moves C from recent
        // into history, all while the history load may still be running.
        elsewhere([](ModelContext& c) {
            named(c.tasks(), "A")->setTitle(QStringLiteral("A, edited"));
            c.remove(named(c.tasks(), "B"));
            named(c.tasks(), "C")->setCompletedAt(QDateTime::fromMSecsSinceEpoch(0));
            named(c.tasks(), "C")->setDay(QDateTime::fromMSecsSinceEpoch(0));
        });
        // The refresh must end the load, so isLoading is false, and leave both the history and the
        // commit in the lists.
        here().refresh();
        QVERIFY(!here().isLoading());
        compareWithFile();
        // This second look must start from what the first read and the merge left, and take in
        // only the new rename.
        elsewhere([](ModelContext& c) { named(c.tasks(), "C")->setTitle(QStringLiteral("C'")); });
        here().refresh();
        compareWithFile();
    }
};

QUILLET_TEST_MAIN(StoreMergeTest)
#include "test_store_merge.moc"
