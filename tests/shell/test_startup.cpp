// The program as a whole process: opening the store, failing to, and quitting on signals.
#include "model/model_container.h"
#include "model/settings.h"
#include "model/sqlite_handle.h"
#include "shell/main_window.h"
#include "shell/quillet_app.h"
#include "shell/quit_on_signals.h"
#include "shell/root_view.h"
#include "shell/window_shell.h"
#include "test_support.h"
#include <QProcess>
#include <QSignalSpy>
#include <csignal>

using namespace quillet;

namespace {

QString storePathUnder(const QString& dataHome) {
    return dataHome + QStringLiteral("/Quillet/Quillet/Fernly.store");
}

QProcessEnvironment environmentWith(const QString& home) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_DATA_HOME"), home + QStringLiteral("/data"));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/config"));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    return env;
}

// Child mode: opens the program's store, makes one change that autosave will not write, and
// runs the event loop until a signal ends it.
// With --refuse-writes, the store refuses every new task meanwhile, as a full disk would.
int runChild(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Quillet"));
    QApplication::setApplicationName(QStringLiteral("Quillet"));
    quitOnSignals();
    QuilletApp quillet;
    quillet.container().mainContext().setAutosaveDelay(0);
    if (app.arguments().contains(QStringLiteral("--refuse-writes")))
        Database(quillet.container().path(), Database::Mode::ReadWrite)
            .exec("CREATE TRIGGER refuse BEFORE INSERT ON ZTODOTASK "
                  "BEGIN SELECT RAISE(ABORT, 'disk is full'); END");
    quillet.container().mainContext().insert(
        std::make_shared<TodoTask>(QStringLiteral("Unsaved at the signal")));
    quillet.showMainWindow();
    std::printf("ready\n");
    std::fflush(stdout);
    return app.exec();
}

} // namespace

class StartupTest : public QObject {
    Q_OBJECT
    QTemporaryDir home;

private slots:
    void storeThatIsAFolderStopsWithMessage() {
        QVERIFY(QDir().mkpath(storePathUnder(home.path() + "/data")));
        QProcess quillet;
        quillet.setProcessEnvironment(environmentWith(home.path()));
        quillet.start(qEnvironmentVariable("QUILLET_BINARY"), {});
        QVERIFY(quillet.waitForFinished(15000));
        QVERIFY(quillet.exitCode() != 0);
        const QString err = QString::fromUtf8(quillet.readAllStandardError());
        QVERIFY2(err.startsWith(QStringLiteral("Couldn't open the Quillet store: ")),
                 qPrintable(err));
        QVERIFY(QFileInfo(storePathUnder(home.path() + "/data")).isDir());
    }

    void pendingChangeIsSavedWhenTerminated_data() {
        QTest::addColumn<int>("signal");
        QTest::newRow("SIGTERM") << int(SIGTERM);
        QTest::newRow("SIGINT") << int(SIGINT);
        QTest::newRow("SIGHUP") << int(SIGHUP);
    }
    void pendingChangeIsSavedWhenTerminated() {
        QFETCH(int, signal);
        QTemporaryDir childHome;
        QProcess child;
        child.setProcessEnvironment(environmentWith(childHome.path()));
        child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--child")});
        QVERIFY(child.waitForReadyRead(15000));
        QCOMPARE(child.readLine().trimmed(), QByteArray("ready"));
        ::kill(pid_t(child.processId()), signal);
        QVERIFY(child.waitForFinished(15000));
        QCOMPARE(child.exitStatus(), QProcess::NormalExit);
        QCOMPARE(child.exitCode(), 0);
        auto store = std::make_unique<ModelContainer>(storePathUnder(childHome.path() + "/data"));
        QCOMPARE(store->mainContext().tasks().size(), size_t(1));
        QCOMPARE(store->mainContext().tasks()[0]->title(), QStringLiteral("Unsaved at the signal"));
    }

    void finalSaveThatFailsSaysSoOnStandardError() {
        QTemporaryDir childHome;
        QProcess child;
        child.setProcessEnvironment(environmentWith(childHome.path()));
        child.start(QCoreApplication::applicationFilePath(),
                    {QStringLiteral("--child"), QStringLiteral("--refuse-writes")});
        QVERIFY(child.waitForReadyRead(15000));
        QCOMPARE(child.readLine().trimmed(), QByteArray("ready"));
        ::kill(pid_t(child.processId()), SIGTERM);
        QVERIFY(child.waitForFinished(15000));
        QCOMPARE(child.exitStatus(), QProcess::NormalExit);
        const QString err = QString::fromUtf8(child.readAllStandardError());
        QVERIFY2(err.contains(QStringLiteral("Couldn't save the Quillet store: disk is full")),
                 qPrintable(err));
    }

    void syncSwitchReplacesTheStoreLive() {
        Settings::shared().remove(QStringLiteral("iCloudSync"));
        QuilletApp app;
        QVERIFY(!app.container().isMirrored());
        app.container().mainContext().insert(
            std::make_shared<TodoTask>(QStringLiteral("Survives the switch")));
        MainWindow* window = app.showMainWindow();
        RootView* root = window->rootView();
        QSignalSpy replaced(&app, &QuilletApp::containerReplaced);

        Settings::shared().setValue(QStringLiteral("iCloudSync"), true);
        QCOMPARE(replaced.count(), 1);
        QVERIFY(app.container().isMirrored());
        QCOMPARE(&window->context(), &app.container().mainContext());
        QCOMPARE(root->shell()->state().tasks.size(), size_t(1));
        QCOMPARE(root->shell()->state().tasks[0]->title(), QStringLiteral("Survives the switch"));

        Settings::shared().setValue(QStringLiteral("iCloudSync"), false);
        QCOMPARE(replaced.count(), 2);
        QVERIFY(!app.container().isMirrored());
        QCOMPARE(root->shell()->state().tasks.size(), size_t(1));
    }
};

int main(int argc, char** argv) {
    if (argc > 1 && qstrcmp(argv[1], "--child") == 0) return runChild(argc, argv);
    quillet::test::isolateUserFolders();
    QApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Quillet"));
    QApplication::setApplicationName(QStringLiteral("Quillet"));
    StartupTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_startup.moc"
