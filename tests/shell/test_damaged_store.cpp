// A store with a damaged page, as the program opens it: refused with a message and a failure
// status, or opened with every later failure said in the window and the unsaved tasks kept;
// never an abort.
#include "look/notice_bar.h"
#include "model/model_container.h"
#include "model/sqlite_handle.h"
#include "model/store_error.h"
#include "model/store_preload.h"
#include "services/backup.h"
#include "shell/main_window.h"
#include "shell/quillet_app.h"
#include "shell/quit_on_signals.h"
#include "shell/save_failure_notice.h"
#include "test_support.h"
#include <QProcess>
#include <QRandomGenerator>
#include <QTimer>
#include <csignal>

using namespace quillet;
using test::environmentWith;

namespace {

constexpr const char* typedTitle = "Typed after the damage";
constexpr qint64 pageSize = 4096;

QString storeUnder(const QString& home) {
    return home + QStringLiteral("/data/Quillet/Quillet/Fernly.store");
}

// A small store as a few weeks of use leave it: open tasks of this week, done tasks and marks of
// months before (the history, read after the first frame), and dailies. About twenty pages.
void fillStore(const QString& path) {
    ModelContainer store(path);
    ModelContext& context = store.mainContext();
    const QDateTime today = QDate::currentDate().startOfDay();
    for (int i = 0; i < 40; ++i) {
        const QDateTime day = today.addDays(-30 - 5 * i);
        auto task = std::make_shared<TodoTask>(QStringLiteral("Done long ago %1 ").arg(i) +
                                                   QString(60, QLatin1Char('.')),
                                               5, day, day);
        task->setCompletedAt(day.addSecs(3600));
        context.insert(task);
    }
    for (int i = 0; i < 8; ++i)
        context.insert(
            std::make_shared<TodoTask>(QStringLiteral("This week %1").arg(i), 5, today, today));
    for (int d = 0; d < 3; ++d) {
        auto daily = std::make_shared<DailyTask>(QStringLiteral("Daily %1").arg(d), d);
        context.insert(daily);
        for (int i = 0; i < 120; ++i)
            context.insert(std::make_shared<DailyCheck>(daily->id(), today.addDays(-i)));
    }
    context.save();
}

qint64 pageCount(const QString& path) {
    return QFileInfo(path).size() / pageSize;
}

// Random bytes over page `page` (1 is the first), as dd conv=notrunc would write them.
void damagePage(const QString& path, int page) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadWrite));
    QByteArray noise(pageSize, Qt::Uninitialized);
    QRandomGenerator noiseOf{quint32(page)};
    noiseOf.fillRange(reinterpret_cast<quint32*>(noise.data()), noise.size() / 4);
    QVERIFY(file.seek((page - 1) * pageSize));
    QCOMPARE(file.write(noise), pageSize);
}

// Child mode: the program's own start (the store's rows read ahead, the application, the
// window), then, once the window holds every record, one new task saved at once. Says on
// stdout "refused" (the store was turned down after the window showed), "saved" or "failed"
// with the notice the window shows; then runs until a signal ends it.
int runProgram(int argc, char** argv) {
    QApplication::setOrganizationName(QStringLiteral("Quillet"));
    QApplication::setApplicationName(QStringLiteral("Quillet"));
    StorePreload preload(storeURL());
    QApplication app(argc, argv);
    quitOnSignals();
    std::unique_ptr<QuilletApp> quillet;
    try {
        quillet = std::make_unique<QuilletApp>(&preload);
    } catch (const QuilletApp::OpenFailure&) {
        return EXIT_FAILURE; // said on stderr
    }
    MainWindow* window = quillet->showMainWindow();
    auto* poll = new QTimer(&app);
    QObject::connect(poll, &QTimer::timeout, &app, [&quillet, window, poll] {
        ModelContext& context = quillet->container().mainContext();
        if (quillet->storeRefused()) {
            std::printf("refused\n");
        } else {
            if (!window->isVisible() || context.isLoading()) return;
            context.insert(std::make_shared<TodoTask>(QString::fromLatin1(typedTitle)));
            try {
                context.save();
                std::printf("saved\n");
            } catch (const StoreError&) {
                std::printf("failed\n");
            }
            std::printf("notice: %s\n",
                        qPrintable(NoticeBar::of(window)->text(SaveFailureNotice::key)));
        }
        std::fflush(stdout);
        poll->stop();
    });
    poll->start(10);
    const int status = app.exec();
    return quillet->finalSaveFailed() || quillet->storeRefused() ? EXIT_FAILURE : status;
}

// Whether `store` holds a task titled typedTitle.
bool holdsTypedTask(const QString& store) {
    Database db(store, Database::Mode::ReadOnly);
    Statement find(db, "SELECT 1 FROM ZTODOTASK WHERE ZTITLE = ?");
    find.bind(1, QString::fromLatin1(typedTitle));
    return find.step();
}

} // namespace

class DamagedStoreTest : public QObject {
    Q_OBJECT
    QTemporaryDir fixtureDir;
    QString fixture;

    // Starts `program` (with `arguments`) on a copy of the fixture with page `page` damaged.
    void startOnDamagedCopy(QProcess& process, const QString& home, int page,
                            const QString& program, const QStringList& arguments) {
        QVERIFY(QDir().mkpath(QFileInfo(storeUnder(home)).absolutePath()));
        QVERIFY(QFile::copy(fixture, storeUnder(home)));
        damagePage(storeUnder(home), page);
        process.setProcessEnvironment(environmentWith(home));
        process.start(program, arguments);
        QVERIFY(process.waitForStarted());
    }

private slots:
    void initTestCase() {
        fixture = fixtureDir.filePath(QStringLiteral("Fernly.store"));
        fillStore(fixture);
        QVERIFY(pageCount(fixture) >= 12);
    }

    void damageAtAnyPageIsRefusedOrToldInTheWindow_data() {
        QTest::addColumn<int>("page");
        for (int page = 1; page <= pageCount(fixture); ++page)
            QTest::addRow("page %d", page) << page;
    }
    void damageAtAnyPageIsRefusedOrToldInTheWindow() {
        QFETCH(int, page);
        QTemporaryDir home;
        QProcess child;
        startOnDamagedCopy(child, home.path(), page, QCoreApplication::applicationFilePath(),
                           {QStringLiteral("--program")});
        QByteArray out;
        QVERIFY(test::waitUntil(
            [&] {
                child.waitForReadyRead(50);
                out += child.readAllStandardOutput();
                return out.contains("refused\n") || out.contains("notice: ") ||
                       child.state() == QProcess::NotRunning;
            },
            20000));
        if (child.state() == QProcess::Running) {
            QVERIFY(test::waitUntil([&] {
                child.waitForReadyRead(50);
                out += child.readAllStandardOutput();
                return out.contains("refused\n") || out.endsWith('\n');
            }));
            ::kill(pid_t(child.processId()), SIGTERM);
        }
        QVERIFY(child.state() == QProcess::NotRunning || child.waitForFinished(15000));
        const QString err = QString::fromUtf8(child.readAllStandardError());
        QVERIFY2(child.exitStatus() == QProcess::NormalExit, qPrintable(err)); // no abort
        QVERIFY2(!err.contains(QStringLiteral("terminate called")), qPrintable(err));

        if (out.isEmpty() || out.contains("refused\n")) {
            // Refused at the start, or as soon as the history turned out unreadable.
            QVERIFY2(err.startsWith(QStringLiteral("Couldn't open the Quillet store: ")) ||
                         err.contains(QStringLiteral("\nCouldn't open the Quillet store: ")),
                     qPrintable(err));
            QCOMPARE(child.exitCode(), EXIT_FAILURE);
        } else if (out.startsWith("saved\n")) {
            QCOMPARE(child.exitCode(), 0);
            QVERIFY(holdsTypedTask(storeUnder(home.path())));
        } else {
            // Opened, and the save failed: said in the window at once, and what wasn't saved is
            // kept in a backup as the program ends.
            QVERIFY2(out.startsWith("failed\nnotice: "), out.constData());
            QVERIFY2(out.contains("notice: The Quillet store is damaged (") ||
                         out.contains("notice: Changes aren't being saved: "),
                     out.constData());
            QCOMPARE(child.exitCode(), EXIT_FAILURE);
            QVERIFY2(err.contains(QStringLiteral("is kept in the backup")), qPrintable(err));
            const QStringList backups =
                Backup::list(home.path() + QStringLiteral("/data/Quillet/Quillet/Backups"));
            QCOMPARE(backups.size(), 1);
            QVERIFY(holdsTypedTask(backups[0]));
        }
        qInfo("page %d: %s", page,
              out.isEmpty() ? "refused at the start" : out.left(out.indexOf('\n')).constData());
    }

    void programRefusesADamagedStoreWithAMessage_data() {
        QTest::addColumn<int>("page");
        QTest::newRow("the fifth page") << 5;
        // The tasks written first, long done: read only after the window shows.
        Database db(fixture, Database::Mode::ReadOnly);
        Statement leaf(db, "SELECT min(pageno) FROM dbstat WHERE name = 'ZTODOTASK' AND "
                           "pagetype = 'leaf'");
        QVERIFY(leaf.step());
        QTest::newRow("the first page of old tasks") << int(leaf.integer(0));
    }
    // Random bytes over one page, through the program itself.
    void programRefusesADamagedStoreWithAMessage() {
        QFETCH(int, page);
        QTemporaryDir home;
        QProcess quillet;
        startOnDamagedCopy(quillet, home.path(), page, qEnvironmentVariable("QUILLET_BINARY"), {});
        QString err;
        const bool said = test::waitUntil(
            [&] {
                quillet.waitForReadyRead(50);
                err += QString::fromUtf8(quillet.readAllStandardError());
                return err.contains(QStringLiteral("Couldn't open the Quillet store: ")) ||
                       quillet.state() == QProcess::NotRunning;
            },
            20000);
        QVERIFY2(said, qPrintable(err));
        if (quillet.state() == QProcess::Running) {
            QTest::qWait(100); // a message window holds the program until answered
            ::kill(pid_t(quillet.processId()), SIGTERM);
        }
        QVERIFY(quillet.state() == QProcess::NotRunning || quillet.waitForFinished(15000));
        err += QString::fromUtf8(quillet.readAllStandardError());
        QVERIFY2(quillet.exitStatus() == QProcess::NormalExit, qPrintable(err));
        QVERIFY2(err.contains(QStringLiteral("Couldn't open the Quillet store: database disk "
                                             "image is malformed")),
                 qPrintable(err));
        QCOMPARE(quillet.exitCode(), EXIT_FAILURE);
    }
};

int main(int argc, char** argv) {
    if (argc > 1 && qstrcmp(argv[1], "--program") == 0) return runProgram(argc, argv);
    quillet::test::isolateUserFolders();
    QApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Quillet"));
    QApplication::setApplicationName(QStringLiteral("Quillet"));
    DamagedStoreTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_damaged_store.moc"
