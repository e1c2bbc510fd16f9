/*
 * These tests run the built quillet-action binary, named by QUILLET_ACTION_BINARY, on a store
 * inside a fresh temporary data folder. They check its exit status, its stderr and the store's
 * contents afterwards. init points XDG_DATA_HOME at the folder in this process, and run sets it
 * for each child, so storePath and the binary open the same store. main also turns this executable
 * into one of two child modes: --toggler performs toggle intents in-process for the contention
 * test, and --exec-with-bytes execs the binary with an argument taken as raw bytes.
 */
#include "model/model_container.h"
#include "model/sqlite_handle.h"
#include "model/toggle_intents.h"
#include "test_support.h"
#include <QProcess>
#include <sys/resource.h>
#include <unistd.h>

using namespace quillet;

namespace {

// status stays -1 when the process times out, fails to start or does not exit normally.
struct Run {
    int status = -1;
    QString out;
    QString err;
};

// Uppercase UUID without braces; one test passes the lowercase form to check that case does not
// matter.
QString text(const QUuid& id) {
    return id.toString(QUuid::WithoutBraces).toUpper();
}

// Start of the current local day, the day a toggle files a task on and marks a daily for.
QDateTime today() {
    return QDate::currentDate().startOfDay();
}

// Child mode: toggles one task and one daily `count` times each, one perform at a time, as
// that many quillet-action runs would. Exits 0 when every perform succeeded.
int runToggler(const QStringList& args) {
    // app.arguments() here holds the program, "--toggler", the store, the task ID, the daily ID,
    // the ISO time and the count. A count that does not parse is 0, so nothing is toggled and the
    // child exits 0.
    const QString store = args.value(2);
    const QDateTime now = QDateTime::fromString(args.value(5), Qt::ISODate);
    const int count = args.value(6).toInt();
    try {
        // Each pass performs the two intents separately, each with a new intent object, so another
        // process's performs can fall between them.
        for (int i = 0; i < count; ++i) {
            ToggleTaskIntent task;
            task.taskID.value = args.value(3);
            task.perform(store, now);
            ToggleDailyIntent daily;
            daily.dailyID.value = args.value(4);
            daily.perform(store, now);
        }
    } catch (const std::exception& error) {
        // The first failure ends the child with status 1; its message goes to stderr, where the
        // parent reports it.
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    }
    return 0;
}

// Child mode: runs the program named by the first argument with the second argument and, as
// raw bytes, the content of the file named by the third.
int execWithBytes(char** argv) {
    // argv holds "--exec-with-bytes", the program, the action name and the file holding the
    // argument bytes. Status 126 means the file could not be read.
    QFile file(QString::fromLocal8Bit(argv[4]));
    if (!file.open(QIODevice::ReadOnly)) return 126;
    QByteArray bytes = file.readAll();
    // The program path becomes the child's argv[0]; the bytes are passed as a C string, so they
    // end at the first NUL.
    char* args[] = {argv[2], argv[3], bytes.data(), nullptr};
    ::execv(argv[2], args);
    // execv returns only when it fails; the child then exits 127.
    std::perror("execv");
    return 127;
}

} // namespace

// Runs the real quillet-action binary on a store in a temporary data folder.
class SystemActionsTest : public QObject {
    Q_OBJECT
    std::unique_ptr<QTemporaryDir> data;

    Run run(const QStringList& args) {
        QProcess process;
        // A copy of this process's environment with XDG_DATA_HOME pointing at this test's folder.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("XDG_DATA_HOME"), data->path());
        process.setProcessEnvironment(env);
        process.start(qEnvironmentVariable("QUILLET_ACTION_BINARY"), args);
        // After 30 seconds without finishing, the default Run (status -1) is returned.
        if (!process.waitForFinished(30000)) return {};
        Run result;
        result.status = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
        result.out = QString::fromLocal8Bit(process.readAllStandardOutput());
        result.err = QString::fromLocal8Bit(process.readAllStandardError());
        return result;
    }

    // The store the child opens: the same standard paths, pointed at this test's folder.
    QString storePath() const { return storeURL(); }

private slots:
    void initTestCase() {
        // The whole suite stops here unless the variable names an executable file.
        QVERIFY2(QFileInfo(qEnvironmentVariable("QUILLET_ACTION_BINARY")).isExecutable(),
                 "QUILLET_ACTION_BINARY must name the built quillet-action");
    }

    void init() {
        // Runs before each test: the previous folder is deleted with its QTemporaryDir, and each
        // test gets an empty store location.
        data = std::make_unique<QTemporaryDir>();
        QVERIFY(data->isValid());
        qputenv("XDG_DATA_HOME", data->path().toUtf8());
    }

    void helpNamesActionsAndParameters() {
        // The help text must name both actions, both parameters and both command-line names.
        const Run r = run({QStringLiteral("--help")});
        QCOMPARE(r.status, 0);
        for (const char* name :
             {"Toggle task", "Toggle daily", "Task ID", "Daily ID", "toggle-task", "toggle-daily"})
            QVERIFY2(r.out.contains(QLatin1String(name)), name);
    }

    void taskTogglesDoneAndOpenOnToday() {
        auto window =
            std::make_unique<ModelContainer>(storePath()); // an open window on the same store
        auto& ctx = window->mainContext();
        auto task = std::make_shared<TodoTask>(QStringLiteral("Call the bank"), 5, std::nullopt);
        ctx.insert(task);
        ctx.save();

        // The 1 ms margins on each side allow for clock granularity when bounding the completion
        // time.
        const QDateTime before = QDateTime::currentDateTime().addMSecs(-1);
        Run r = run({QStringLiteral("toggle-task"), text(task->id())});
        const QDateTime after = QDateTime::currentDateTime().addMSecs(1);
        QCOMPARE(r.status, 0);
        QCOMPARE(r.err, QString());
        // The window learns of it from the store itself.
        QVERIFY(test::waitUntil([&] { return task->completedAt().has_value(); }));
        QVERIFY(*task->completedAt() >= before && *task->completedAt() <= after);
        QCOMPARE(task->day(), std::optional<QDateTime>(today()));
        QCOMPARE(task->firstDay(), std::optional<QDateTime>(today()));

        // The lowercase ID must find the same task; this second toggle reopens it, leaves its day
        // on today and adds no task.
        r = run({QStringLiteral("toggle-task"), text(task->id()).toLower()});
        QCOMPARE(r.status, 0);
        QVERIFY(test::waitUntil([&] { return !task->completedAt().has_value(); }));
        QCOMPARE(task->day(), std::optional<QDateTime>(today()));
        QCOMPARE(ctx.tasks().size(), size_t(1));
    }

    void sharedIdTogglesEarliestListed() {
        const QUuid id = QUuid::createUuid();
        {
            auto c = std::make_unique<ModelContainer>(storePath());
            const QDateTime now = QDateTime::currentDateTime();
            auto later =
                std::make_shared<TodoTask>(QStringLiteral("later copy"), 5, std::nullopt, now);
            auto earlier = std::make_shared<TodoTask>(QStringLiteral("earlier copy"), 5,
                                                      std::nullopt, now.addDays(-2));
            later->setId(id);
            earlier->setId(id);
            c->mainContext().insert(later); // first in store order
            c->mainContext().insert(earlier);
            c->mainContext().save();
        }
        // The copy toggled is the one created with the date two days earlier, which is second in
        // store order, not the one inserted first.
        QCOMPARE(run({QStringLiteral("toggle-task"), text(id)}).status, 0);
        auto c = std::make_unique<ModelContainer>(storePath());
        const auto& tasks = c->mainContext().tasks();
        QCOMPARE(tasks.size(), size_t(2));
        QVERIFY(!tasks[0]->completedAt());
        QVERIFY(tasks[1]->completedAt());
    }

    void dailyTogglesTodaysMark() {
        auto window = std::make_unique<ModelContainer>(storePath());
        auto& ctx = window->mainContext();
        auto daily = std::make_shared<DailyTask>(QStringLiteral("Stretch"), 0);
        auto other = std::make_shared<DailyTask>(QStringLiteral("Read"), 1);
        ctx.insert(daily);
        ctx.insert(other);
        // Two marks of today (as two synced devices can leave), one of yesterday, one of
        // another daily: one toggle removes both of today's and nothing else.
        ctx.insert(std::make_shared<DailyCheck>(daily->id(), today()));
        ctx.insert(std::make_shared<DailyCheck>(daily->id(), today()));
        ctx.insert(std::make_shared<DailyCheck>(daily->id(), today().addDays(-1)));
        ctx.insert(std::make_shared<DailyCheck>(other->id(), today()));
        ctx.save();
        auto todays = [&] {
            int n = 0;
            for (const auto& c : ctx.checks())
                n += c->dailyID() == daily->id() && c->day() == today();
            return n;
        };

        // The first toggle removes both of today's marks and leaves yesterday's and the other
        // daily's, two in all.
        QCOMPARE(run({QStringLiteral("toggle-daily"), text(daily->id())}).status, 0);
        QVERIFY(test::waitUntil([&] { return todays() == 0; }));
        QCOMPARE(ctx.checks().size(), size_t(2));

        // The next toggle adds one mark for today and the one after removes it, so the total
        // returns to two.
        QCOMPARE(run({QStringLiteral("toggle-daily"), text(daily->id())}).status, 0);
        QVERIFY(test::waitUntil([&] { return todays() == 1; }));
        QCOMPARE(run({QStringLiteral("toggle-daily"), text(daily->id())}).status, 0);
        QVERIFY(test::waitUntil([&] { return todays() == 0; }));
        QCOMPARE(ctx.checks().size(), size_t(2));
    }

    void failuresChangeNothing_data() {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("message");
        // A well-formed UUID that no task or daily in the seeded store has.
        const QString unknown = QStringLiteral("0F0E0D0C-0B0A-4908-8706-050403020100");
        // Bad IDs exit 1 and their message quotes the argument as given; a braced UUID is rejected
        // too. Usage errors exit 2 with a message starting "Usage".
        QTest::newRow("task id not a UUID")
            << QStringList{"toggle-task", "not-a-uuid"} << 1
            << QStringLiteral("Task ID \"not-a-uuid\" is not a UUID.");
        QTest::newRow("empty daily id") << QStringList{"toggle-daily", ""} << 1
                                        << QStringLiteral("Daily ID \"\" is not a UUID.");
        QTest::newRow("braced id")
            << QStringList{"toggle-task", "{" + unknown + "}"} << 1
            << QStringLiteral("Task ID \"{%1}\" is not a UUID.").arg(unknown);
        QTest::newRow("no such task") << QStringList{"toggle-task", unknown} << 1
                                      << QStringLiteral("No task has the id %1.").arg(unknown);
        // A lowercase unknown ID is reported in the uppercase form.
        QTest::newRow("no such daily") << QStringList{"toggle-daily", unknown.toLower()} << 1
                                       << QStringLiteral("No daily has the id %1.").arg(unknown);
        QTest::newRow("unknown action") << QStringList{"toggle-week", unknown} << 2 << "Usage";
        QTest::newRow("missing id") << QStringList{"toggle-task"} << 2 << "Usage";
    }
    void failuresChangeNothing() {
        QFETCH(QStringList, args);
        QFETCH(int, status);
        QFETCH(QString, message);
        {
            // Seeded with one open task without a day, one daily and today's mark for it; every
            // failing run must leave exactly this.
            auto c = std::make_unique<ModelContainer>(storePath());
            auto daily = std::make_shared<DailyTask>(QStringLiteral("Stretch"), 0);
            c->mainContext().insert(std::make_shared<TodoTask>(QStringLiteral("Open")));
            c->mainContext().insert(daily);
            c->mainContext().insert(std::make_shared<DailyCheck>(daily->id(), today()));
            c->mainContext().save();
        }
        const Run r = run(args);
        QCOMPARE(r.status, status);
        QVERIFY2(r.err.startsWith(message), qPrintable(r.err));
        auto c = std::make_unique<ModelContainer>(storePath());
        QCOMPARE(c->mainContext().tasks().size(), size_t(1));
        QVERIFY(!c->mainContext().tasks()[0]->completedAt());
        QVERIFY(!c->mainContext().tasks()[0]->day());
        QCOMPARE(c->mainContext().checks().size(), size_t(1));
    }

    void parallelTogglesAllCount() {
        constexpr int togglesA = 200;
        constexpr int togglesB = 201;
        // 200 + 201 = 401 toggles, an odd total, so if no toggle is lost the task ends done and
        // the daily ends with one mark.
        constexpr int otherTasks = 300; // each run reads them all: a wider gap to write into
        // Both children get the same fixed time, so every daily toggle falls on the same day.
        const QDateTime noon(QDate::currentDate(), QTime(12, 0));
        auto task = std::make_shared<TodoTask>(QStringLiteral("Contended"), 5, std::nullopt);
        auto daily = std::make_shared<DailyTask>(QStringLiteral("Contended daily"), 0);
        {
            auto c = std::make_unique<ModelContainer>(storePath());
            c->mainContext().insert(task);
            c->mainContext().insert(daily);
            for (int i = 0; i < otherTasks; ++i)
                c->mainContext().insert(std::make_shared<TodoTask>(QString::number(i)));
            c->mainContext().save();
        }
        std::vector<std::unique_ptr<QProcess>> writers;
        for (int count : {togglesA, togglesB}) {
            writers.push_back(std::make_unique<QProcess>());
            // Each child is this test executable in --toggler mode; the two run at the same time
            // on the same store.
            writers.back()->start(QCoreApplication::applicationFilePath(),
                                  {QStringLiteral("--toggler"), storePath(), text(task->id()),
                                   text(daily->id()), noon.toString(Qt::ISODate),
                                   QString::number(count)});
        }
        for (auto& writer : writers) {
            // Up to a minute per writer; a failing writer's stderr becomes the failure message.
            QVERIFY(writer->waitForFinished(60000));
            QVERIFY2(writer->exitStatus() == QProcess::NormalExit && writer->exitCode() == 0,
                     writer->readAllStandardError().constData());
        }
        // An odd number of toggles in all: done, and exactly one mark for the day.
        auto c = std::make_unique<ModelContainer>(storePath());
        QCOMPARE(c->mainContext().tasks().size(), size_t(1 + otherTasks));
        // Index 0 is the contended task, the first one inserted.
        QVERIFY(c->mainContext().tasks()[0]->isDone());
        QCOMPARE(c->mainContext().checks().size(), size_t(1));
        QCOMPARE(c->mainContext().checks()[0]->day(), noon.date().startOfDay());
    }

    void badIdIsQuotedShortAndEscaped_data() {
        QTest::addColumn<QByteArray>("argument");
        QTest::addColumn<QString>("quoted");
        // Arguments longer than 64 characters are cut to 64 followed by an ellipsis; exactly 64
        // are kept whole.
        const QByteArray sixtyFour(64, 'a');
        QTest::newRow("almost 128 KiB")
            << QByteArray(128 * 1024 - 1, 'a') << QString::fromUtf8("\"" + sixtyFour + "…\"");
        QTest::newRow("exactly 64") << sixtyFour << QString::fromUtf8("\"" + sixtyFour + "\"");
        // Control characters become \n, \t or \x escapes, and quotes and backslashes are escaped
        // with a backslash.
        QTest::newRow("control characters") << QByteArray("a\nb\tc\x1b[31md\x7f\x01")
                                            << QStringLiteral("\"a\\nb\\tc\\x1b[31md\\x7f\\x01\"");
        QTest::newRow("quotes and backslashes")
            << QByteArray("say \"hi\" \\ there") << QStringLiteral("\"say \\\"hi\\\" \\\\ there\"");
        // Each invalid byte becomes one U+FFFD.
        QTest::newRow("invalid UTF-8")
            << QByteArray("ab\xff\xfe") << QString::fromUtf8("\"ab\uFFFD\uFFFD\"");
        QTest::newRow("a line separator") << QByteArray("a\xe2\x80\xa8"
                                                        "b")
                                          << QStringLiteral("\"a\\u{2028}b\"");
    }
    void badIdIsQuotedShortAndEscaped() {
        QFETCH(QByteArray, argument);
        QFETCH(QString, quoted);
        // Through a child of this test, so the argument reaches the program as these very
        // bytes (QProcess would pass it as text).
        QProcess process;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("XDG_DATA_HOME"), data->path());
        // A UTF-8 locale, so the child's local 8-bit encoding is UTF-8.
        env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
        process.setProcessEnvironment(env);
        // The bytes go through a file in the test folder, which the --exec-with-bytes child reads
        // back.
        QFile bytes(data->filePath(QStringLiteral("argument")));
        QVERIFY(bytes.open(QIODevice::WriteOnly));
        bytes.write(argument);
        bytes.close();
        process.start(QCoreApplication::applicationFilePath(),
                      {QStringLiteral("--exec-with-bytes"),
                       qEnvironmentVariable("QUILLET_ACTION_BINARY"), QStringLiteral("toggle-task"),
                       bytes.fileName()});
        QVERIFY(process.waitForFinished(30000));
        QCOMPARE(process.exitCode(), 1);
        const QByteArray err = process.readAllStandardError();
        // stderr must be exactly this one line, with the argument in its quoted form.
        QCOMPARE(QString::fromUtf8(err), QStringLiteral("Task ID %1 is not a UUID.\n").arg(quoted));
    }

    void writePastTheFileSizeLimitFailsAndChangesNothing() {
        QUuid id;
        {
            ModelContainer store(storePath());
            auto task = std::make_shared<TodoTask>(QStringLiteral("Call the bank"));
            store.mainContext().insert(task);
            store.mainContext().save();
            id = task->id();
        } // closed: the write-ahead log is folded in and gone, so the toggle must write anew
        QProcess process;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("XDG_DATA_HOME"), data->path());
        process.setProcessEnvironment(env);
        // Runs in the child between fork and exec, so only the binary gets the 1 KiB file-size
        // limit.
        process.setChildProcessModifier([] {
            const rlimit limit{1024, 1024}; // ulimit -f 1: no file may grow past 1 KiB
            ::setrlimit(RLIMIT_FSIZE, &limit);
        });
        process.start(qEnvironmentVariable("QUILLET_ACTION_BINARY"),
                      {QStringLiteral("toggle-task"), text(id)});
        QVERIFY(process.waitForFinished(30000));
        const QString err = QString::fromLocal8Bit(process.readAllStandardError());
        // A normal exit shows the binary reported the failed write itself instead of being killed.
        QCOMPARE(process.exitStatus(), QProcess::NormalExit); // not killed by SIGXFSZ
        QCOMPARE(process.exitCode(), 1);
        QVERIFY2(!err.isEmpty(), "the failure is said");
        // Reopened without the limit: still one task, and it is not done.
        ModelContainer store(storePath());
        QCOMPARE(store.mainContext().tasks().size(), size_t(1));
        QVERIFY(!store.mainContext().tasks().front()->completedAt());
    }

    void storeThatCannotOpenFails() {
        // A directory where the store file should be, so opening the store fails.
        QVERIFY(QDir().mkpath(storePath())); // a folder where the store file belongs
        const Run r = run({QStringLiteral("toggle-task"), text(QUuid::createUuid())});
        QCOMPARE(r.status, 1);
        QVERIFY2(r.err.contains(QStringLiteral("not a store file")), qPrintable(r.err));
    }
};

int main(int argc, char** argv) {
    // Child modes are chosen before any other setup; the exec mode needs exactly five arguments
    // and creates no application object.
    if (argc == 5 && qstrcmp(argv[1], "--exec-with-bytes") == 0) return execWithBytes(argv);
    if (argc > 1 && qstrcmp(argv[1], "--toggler") == 0) {
        QCoreApplication app(argc, argv);
        return runToggler(app.arguments());
    }
    quillet::test::isolateUserFolders();
    // A fixed time zone and locale, so day boundaries and message text do not depend on the
    // machine.
    qputenv("TZ", "Europe/Berlin");
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    QApplication app(argc, argv);
    // Standard data locations include these names.
    QApplication::setOrganizationName(QStringLiteral("Quillet"));
    QApplication::setApplicationName(QStringLiteral("Quillet"));
    SystemActionsTest test;
    return QTest::qExec(&test, argc, argv);
}
#include "test_system_actions.moc"
