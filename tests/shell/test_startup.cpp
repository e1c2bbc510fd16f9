// The program as a whole process: opening the store, failing to, and quitting on signals.
#include "look/notice_bar.h"
#include "model/model_container.h"
#include "model/settings.h"
#include "model/sqlite_handle.h"
#include "model/store_error.h"
#include "platform/mirrored_container.h"
#include "services/backup.h"
#include "shell/main_window.h"
#include "shell/quillet_app.h"
#include "shell/quit_on_signals.h"
#include "shell/root_view.h"
#include "shell/save_failure_notice.h"
#include "shell/settings_view.h"
#include "shell/settings_window.h"
#include "shell/sync_wait_notice.h"
#include "shell/window_placement.h"
#include "shell/window_shell.h"
#include "test_support.h"
#include "views/plan/review_sheet.h"
#include <QCloseEvent>
#include <QLabel>
#include <QMessageBox>
#include <QProcess>
#include <QRegularExpression>
#include <QScreen>
#include <QSignalSpy>
#include <QTimer>
#include <csignal>
#include <sys/resource.h>

using namespace quillet;
using test::environmentWith;

namespace {

// Joins a data folder with the store's path below it; the reopen in
// pendingChangeIsSavedWhenTerminated uses it to find the store the child wrote.
QString storePathUnder(const QString& dataHome) {
    return dataHome + QStringLiteral("/Quillet/Quillet/Fernly.store");
}

// A window that refuses every request to close.
class Stubborn : public QWidget {
protected:
    // Ignoring the close event leaves this window open through any close request, so the child's
    // quit on a signal has to finish even while a window declines to close.
    void closeEvent(QCloseEvent* event) override { event->ignore(); }
};

// Child mode: opens the program's store, makes one change that autosave will not write, and
// runs the event loop until a signal ends it. With "--review" a leftover from before this week
// brings up the review first, and a window that refuses to close is open beside it. With
// "--refuse-writes" the store refuses every new task meanwhile, as a full disk would.
int runChild(int argc, char** argv, bool review) {
    QApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Quillet"));
    QApplication::setApplicationName(QStringLiteral("Quillet"));
    // Installed before QuilletApp is built, so a signal that arrives at any point during the event
    // loop is routed to the program's own quit path instead of the default action.
    quitOnSignals();
    QuilletApp quillet;
    ModelContext& context = quillet.container().mainContext();
    context.setAutosaveDelay(0);
    // The temporary Database runs its statement and is dropped at once; from then on every INSERT
    // into the task table aborts with 'disk is full', so the pending task and the final save at
    // the signal both fail.
    if (app.arguments().contains(QStringLiteral("--refuse-writes")))
        Database(quillet.container().path(), Database::Mode::ReadWrite)
            .exec("CREATE TRIGGER refuse BEFORE INSERT ON ZTODOTASK "
                  "BEGIN SELECT RAISE(ABORT, 'disk is full'); END");
    if (review) {
        // Ten days before today is the "leftover from before this week" that brings up the review.
        // The save right after writes it to the store, so with --review the store ends up holding
        // two tasks.
        const QDateTime longAgo = QDate::currentDate().addDays(-10).startOfDay();
        context.insert(std::make_shared<TodoTask>(QStringLiteral("Leftover"), 5, longAgo, longAgo));
        context.save();
    }
    // Inserted but never saved here; the parent's checks can only find this title if the quit path
    // saves it after the signal.
    context.insert(std::make_shared<TodoTask>(QStringLiteral("Unsaved at the signal")));
    MainWindow* window = quillet.showMainWindow();
    if (app.arguments().contains(QStringLiteral("--file-size-limit"))) {
        // No file may grow much past what it holds now (ulimit -f); the new tasks need more.
        qint64 largest = 0;
        for (const char* suffix : {"", "-wal"})
            largest = std::max(largest, QFileInfo(quillet.container().path() + suffix).size());
        // Soft and hard limits are both set to the larger of the store and its -wal plus 64 KiB.
        // The 1000 titles of 1000 characters add about 1,000,000 bytes, far past that, so the save
        // below must hit the limit.
        const rlimit limit{rlim_t(largest + 64 * 1024), rlim_t(largest + 64 * 1024)};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        for (int i = 0; i < 1000; ++i)
            context.insert(std::make_shared<TodoTask>(QString(1000, QLatin1Char('x'))));
        try {
            // The outcome of this save and the text of the window's save-failure notice go to
            // standard output. They are flushed before the "ready" line, so the parent has both by
            // the time it sees "ready".
            context.save();
            std::printf("saved\n");
        } catch (const StoreError& error) {
            std::printf("save failed: %s\n", error.what());
        }
        std::printf("notice: %s\n",
                    qPrintable(NoticeBar::of(window)->text(SaveFailureNotice::key)));
        std::fflush(stdout);
    }
    Stubborn stubborn;
    if (review) stubborn.show();
    // Polls every 10 ms. It prints "ready" only once the review sheet is showing, or at the first
    // tick without --review. Stopping the timer makes the line appear once, and the parent sends
    // its signal only after reading it.
    auto* poll = new QTimer(&app);
    QObject::connect(poll, &QTimer::timeout, &app, [=] {
        if (review && !window->rootView()->reviewSheet()->isShown()) return;
        poll->stop();
        std::printf("ready\n");
        std::fflush(stdout);
    });
    poll->start(10);
    const int status = app.exec();
    // Even when the event loop ends normally, a failed final save turns the exit code into
    // EXIT_FAILURE. writePastTheFileSizeLimitIsAFailedSaveNotTheEnd checks for that code.
    return quillet.finalSaveFailed() ? EXIT_FAILURE : status; // as the program does
}

} // namespace

class StartupTest : public QObject {
    Q_OBJECT
    QTemporaryDir home;

private slots:
    // Each row pairs a signal with whether the review sheet and the refusing window are up when
    // the signal arrives.
    void pendingChangeIsSavedWhenTerminated_data() {
        QTest::addColumn<int>("signal");
        QTest::addColumn<bool>("review");
        QTest::newRow("SIGTERM") << int(SIGTERM) << false;
        QTest::newRow("SIGINT") << int(SIGINT) << false;
        QTest::newRow("SIGHUP") << int(SIGHUP) << false;
        QTest::newRow("SIGTERM with the review up") << int(SIGTERM) << true;
        QTest::newRow("SIGHUP with the review up") << int(SIGHUP) << true;
    }
    void pendingChangeIsSavedWhenTerminated() {
        QFETCH(int, signal);
        QFETCH(bool, review);
        QTemporaryDir childHome;
        QProcess child;
        child.setProcessEnvironment(environmentWith(childHome.path()));
        QStringList arguments{QStringLiteral("--child")};
        if (review) arguments << QStringLiteral("--review");
        child.start(QCoreApplication::applicationFilePath(), arguments);
        // Waits up to 15 s for the child's first output, which must be the "ready" line, so the
        // signal never lands before the window and the pending change exist.
        QVERIFY(child.waitForReadyRead(15000));
        QCOMPARE(child.readLine().trimmed(), QByteArray("ready"));
        ::kill(pid_t(child.processId()), signal);
        // A normal exit with code 0 means the quit path ran and its final save succeeded. Being
        // killed by the signal's default action would show up as a crash exit.
        QVERIFY(child.waitForFinished(15000));
        QCOMPARE(child.exitStatus(), QProcess::NormalExit);
        QCOMPARE(child.exitCode(), 0);
        auto store = std::make_unique<ModelContainer>(storePathUnder(childHome.path() + "/data"));
        QStringList titles;
        for (const auto& task : store->mainContext().tasks())
            titles << task->title();
        QVERIFY2(titles.contains(QStringLiteral("Unsaved at the signal")),
                 qPrintable(titles.join('|')));
        // Without the review only the unsaved task is stored. With it, the saved leftover makes
        // two.
        QCOMPARE(titles.size(), review ? 2 : 1);
    }

    void windowIsCentredOverAnotherAndKeptOnScreen_data() {
        QTest::addColumn<QRect>("over");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QPoint>("topLeft");
        const QRect screen(0, 0, 1920, 1080);
        // Expected corners follow from centring and then clamping to the 1920×1080 screen. For
        // example, x = 100 + (1180 − 480)/2 = 450 and y = 100 + (780 − 560)/2 = 210.
        QTest::newRow("centred") << QRect(100, 100, 1180, 780) << QSize(480, 560)
                                 << QPoint(450, 210);
        // Centring gives x = 1500 + 350 = 1850, which is pulled back to 1920 − 480 = 1440 so the
        // right edge stays on screen.
        QTest::newRow("main window past the right edge")
            << QRect(1500, 100, 1180, 780) << QSize(480, 560) << QPoint(1440, 210);
        // Centring gives y = −700 + 110 = −590, which is clamped up to the screen's top, 0. x =
        // 200 + 350 = 550 is left as it is.
        QTest::newRow("main window above the top")
            << QRect(200, -700, 1180, 780) << QSize(480, 560) << QPoint(550, 0);
        // A size larger than the screen in both directions ends at the screen's top-left corner.
        QTest::newRow("larger than the screen")
            << QRect(0, 0, 1920, 1080) << QSize(2000, 1200) << QPoint(0, 0);
    }
    void windowIsCentredOverAnotherAndKeptOnScreen() {
        QFETCH(QRect, over);
        QFETCH(QSize, size);
        QFETCH(QPoint, topLeft);
        QCOMPARE(centredWithin(over, size, QRect(0, 0, 1920, 1080)), topLeft);
        // A second screen to the right keeps its own edges.
        QCOMPARE(centredWithin(over.translated(1920, 0), size, QRect(1920, 0, 1920, 1080)),
                 topLeft + QPoint(1920, 0));
    }

    void settingsOpenOverTheMainWindow() {
        QuilletApp app;
        MainWindow* window = app.showMainWindow();
        window->resize(700, 500);
        window->move(40, 30);
        app.showSettings();
        // The lambda is called on the spot and returns the first visible SettingsWindow among the
        // top-level windows. The nullptr is cast to QWidget* so that both returns have the same
        // type.
        auto* settings = qobject_cast<SettingsWindow*>([] {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (qobject_cast<SettingsWindow*>(w) && w->isVisible()) return w;
            return static_cast<QWidget*>(nullptr);
        }());
        QVERIFY(settings);
        const QRect screen = window->screen()->availableGeometry();
        QVERIFY(screen.contains(settings->frameGeometry()));
        // Centres may differ by one pixel, which allows for rounding when the two widths differ by
        // an odd amount.
        QVERIFY(std::abs(settings->frameGeometry().center().x() -
                         window->frameGeometry().center().x()) <= 1);
    }

    void stagedFileThatIsNoBackupIsNotAppliedAtLaunch() {
        // Removing the sync setting makes the app below open the local store at storeURL().
        Settings::shared().remove(QStringLiteral("iCloudSync"));
        QStringList titles;
        {
            ModelContainer store(storeURL());
            store.mainContext().insert(std::make_shared<TodoTask>(QStringLiteral("Kept")));
            store.mainContext().save();
            for (const TaskPtr& task : store.mainContext().tasks())
                titles << task->title();
        }
        const QString staged = Backup::stagingPath(storeURL());
        // An empty file at the staging path is what a staged restore looks like without being a
        // backup. The app must warn, keep the store's tasks unchanged and delete the staged file.
        QFile empty(staged);
        QVERIFY(empty.open(QIODevice::WriteOnly));
        empty.close();

        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("restore was not applied"));
        {
            QuilletApp app;
            QStringList after;
            for (const TaskPtr& task : app.container().mainContext().tasks())
                after << task->title();
            QCOMPARE(after, titles);
            QVERIFY(!QFileInfo::exists(staged));
        }
        // Removing the store together with its -wal and -shm files lets the next test start from
        // an empty store.
        for (const char* suffix : {"", "-wal", "-shm"}) // the next test starts with no store
            QFile::remove(storeURL() + QLatin1String(suffix));
    }

    void finalSaveThatFailsSaysSoOnStandardError() {
        QTemporaryDir childHome;
        QProcess child;
        child.setProcessEnvironment(environmentWith(childHome.path()));
        // With --refuse-writes, the unsaved task can't be written at SIGTERM. The store's error
        // text "disk is full" should appear in the message the program writes to standard error.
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

    void writePastTheFileSizeLimitIsAFailedSaveNotTheEnd() {
        QTemporaryDir childHome;
        QProcess child;
        child.setProcessEnvironment(environmentWith(childHome.path()));
        child.start(QCoreApplication::applicationFilePath(),
                    {QStringLiteral("--child"), QStringLiteral("--file-size-limit")});
        QVERIFY(child.waitForStarted());
        QByteArray out;
        // Standard output is collected in 50 ms reads until "ready" appears or the child exits. If
        // the child dies early, the wait ends at once instead of running the full 30 s, and
        // everything read so far is printed on failure.
        QVERIFY2(test::waitUntil(
                     [&] {
                         child.waitForReadyRead(50);
                         out += child.readAllStandardOutput();
                         return out.contains("ready") || child.state() == QProcess::NotRunning;
                     },
                     30000),
                 out.constData());
        QVERIFY2(out.contains("save failed: "), out.constData());
        QVERIFY2(out.contains("notice: Changes aren't being saved: "), out.constData());
        ::kill(pid_t(child.processId()), SIGTERM);
        QVERIFY(child.waitForFinished(15000));
        // A write past RLIMIT_FSIZE raises SIGXFSZ, whose default action ends the process. A
        // normal exit shows that the child survived the failed save and lived until the SIGTERM.
        QCOMPARE(child.exitStatus(), QProcess::NormalExit); // not killed by SIGXFSZ
        // The pending tasks are still too large for the limit, so the final save fails as well and
        // runChild returns EXIT_FAILURE.
        QCOMPARE(child.exitCode(), EXIT_FAILURE);
        const QString err = QString::fromUtf8(child.readAllStandardError());
        QVERIFY2(err.contains(QStringLiteral("Couldn't save the Quillet store: ")),
                 qPrintable(err));
    }

    void syncSwitchReplacesTheStoreLive() {
        Settings::shared().remove(SettingsKey::iCloudSync);
        QuilletApp app;
        QVERIFY(!app.container().isMirrored());
        app.container().mainContext().insert(
            std::make_shared<TodoTask>(QStringLiteral("Survives the switch")));
        MainWindow* window = app.showMainWindow();
        RootView* root = window->rootView();
        QSignalSpy replaced(&app, &QuilletApp::containerReplaced);

        // The count is checked right after the setter with no waiting, so turning sync on must
        // replace the container synchronously. The unsaved task has to appear in the new
        // container's shell state.
        Settings::shared().setICloudSync(true);
        QCOMPARE(replaced.count(), 1);
        QVERIFY(app.container().isMirrored());
        QCOMPARE(&window->context(), &app.container().mainContext());
        QCOMPARE(root->shell()->state().tasks.size(), size_t(1));
        QCOMPARE(root->shell()->state().tasks[0]->title(), QStringLiteral("Survives the switch"));

        Settings::shared().setICloudSync(false);
        QCOMPARE(replaced.count(), 2);
        QVERIFY(!app.container().isMirrored());
        QCOMPARE(root->shell()->state().tasks.size(), size_t(1));
    }

    // Sync sets a damaged file aside on its own and carries on; the window says so, once.
    void syncRecoveredFromADamagedFileSaysSoOnceInTheWindow() {
        QVERIFY(QDir().mkpath(mirrorFolder()));
        QFile damaged(mirrorFolder() + QStringLiteral("/mirror.sqlite"));
        QVERIFY(damaged.open(QIODevice::WriteOnly));
        // 4096 copies of one byte carry no valid database header, so the mirror has to treat the
        // file as damaged when it opens.
        damaged.write(QByteArray(4096, '\x5a'));
        damaged.close();
        Settings::shared().setICloudSync(true);
        {
            QuilletApp app;
            QVERIFY(app.container().isMirrored());
            MainWindow* window = app.showMainWindow();
            // Collects only visible message boxes that are children of the main window and carry
            // exactly this text, so the alert count counts this alert and nothing else.
            auto alerts = [&] {
                QList<QMessageBox*> shown;
                for (QMessageBox* box : window->findChildren<QMessageBox*>())
                    if (box->isVisible() && box->text() == "Sync recovered from a damaged file.")
                        shown << box;
                return shown;
            };
            QVERIFY(test::waitUntil([&] { return alerts().size() == 1; }, 5000));
            QCOMPARE(alerts()[0]->parentWidget(), window); // over the window, not beside it
            // After 1.5 s of further mirror activity the count must still be one. The damaged file
            // must also be gone, having been set aside.
            QTest::qWait(1500); // the mirror's later looks say nothing more
            QCOMPARE(alerts().size(), 1);
            QVERIFY(!QFileInfo::exists(damaged.fileName()));
        }
        // The sync setting persists in shared Settings, so it is removed to keep later tests on
        // the local store.
        Settings::shared().remove(SettingsKey::iCloudSync);
    }

    // The sync folder goes away under the running window (a drive unmounted): the window says
    // that changes wait for it and Settings no longer says the tasks are shared; nothing is
    // made in its place, and once it is back both go and the changes cross.
    void syncFolderOutOfReachIsToldInTheWindowUntilItIsBack() {
        QTemporaryDir dir;
        const QString folder = dir.filePath(QStringLiteral("Drive/Quillet"));
        const QString unmounted = dir.filePath(QStringLiteral("Drive/Quillet-unmounted"));
        QVERIFY(QDir().mkpath(folder));
        Settings::shared().setSyncFolder(folder);
        Settings::shared().setICloudSync(true);
        {
            QuilletApp app;
            MainWindow* window = app.showMainWindow();
            NoticeBar* bar = window->rootView()->notices();
            app.showSettings();
            SettingsView* settings = nullptr;
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* shown = qobject_cast<SettingsWindow*>(w)) settings = shown->view();
            QVERIFY(settings);
            const QString shared = settings->syncFooter()->text();
            QVERIFY(shared.startsWith(QStringLiteral("Your tasks are shared")));
            QVERIFY(bar->text(SyncWaitNotice::key).isEmpty());

            // Renaming the folder makes it disappear the way an unmount would, without deleting
            // what it holds.
            QVERIFY(QDir().rename(folder, unmounted));
            const QString waiting = QStringLiteral("Changes wait for the sync folder ") + folder +
                                    QStringLiteral(": it can't be found.");
            QVERIFY2(
                test::waitUntil([&] { return bar->text(SyncWaitNotice::key) == waiting; }, 15000),
                qPrintable(bar->text(SyncWaitNotice::key)));
            QVERIFY(bar->isVisible());
            QCOMPARE(settings->syncFooter()->text(),
                     SyncWaitNotice::footer(CloudMirror::Obstacle::missing));
            ModelContext& context = app.container().mainContext();
            context.insert(std::make_shared<TodoTask>(QStringLiteral("Made while away")));
            context.save();
            // Once the mirror has stopped trying to send, the folder must still be missing: the
            // mirror must not recreate it at the old path.
            QVERIFY(test::waitUntil([&] { return !mirrorOf(app.container())->isSending(); }));
            QVERIFY(!QFileInfo::exists(folder));

            // Another computer wrote meanwhile.
            auto other =
                makeContainer(dir.filePath(QStringLiteral("other/Fernly.store")), true, unmounted);
            other->mainContext().insert(
                std::make_shared<TodoTask>(QStringLiteral("From the other")));
            other->mainContext().save();
            QVERIFY(test::waitUntil([&] { return !mirrorOf(*other)->isSending(); }));
            other.reset();

            QVERIFY(QDir().rename(unmounted, folder));
            // After the rename back, the notice must clear and the footer must return to its
            // earlier text. Then the other computer's task must arrive in this window.
            QVERIFY(
                test::waitUntil([&] { return bar->text(SyncWaitNotice::key).isEmpty(); }, 15000));
            QCOMPARE(settings->syncFooter()->text(), shared);
            auto titles = [&] {
                QStringList list;
                for (const TaskPtr& task : window->rootView()->shell()->state().tasks)
                    list << task->title();
                return list;
            };
            QVERIFY(test::waitUntil([&] { return titles().contains("From the other"); }, 15000));
            // The other computer's store is reopened against the restored folder path. The change
            // made while away has to reach it through the folder.
            auto later =
                makeContainer(dir.filePath(QStringLiteral("other/Fernly.store")), true, folder);
            QVERIFY(test::waitUntil(
                [&] {
                    for (const TaskPtr& task : later->mainContext().tasks())
                        if (task->title() == QLatin1String("Made while away")) return true;
                    return false;
                },
                15000));
        }
        Settings::shared().remove(SettingsKey::syncFolder);
        Settings::shared().remove(SettingsKey::iCloudSync);
    }

    // Another folder while syncing: saved, re-attached there at once, and the first look takes
    // in what the new folder already held while sending everything of this store into it.
    void choosingAnotherSyncFolderReattachesTheStoreLive() {
        QTemporaryDir dir;
        const QString first = dir.filePath(QStringLiteral("first"));
        const QString second = dir.filePath(QStringLiteral("second"));
        // Both folders exist beforehand because choosing a folder creates it. The other computer's
        // task is already in the second folder before this app starts.
        QVERIFY(QDir().mkpath(first) && QDir().mkpath(second)); // as choosing them does
        // Another computer has been syncing through the second folder.
        auto other =
            makeContainer(dir.filePath(QStringLiteral("other/Fernly.store")), true, second);
        other->mainContext().insert(std::make_shared<TodoTask>(QStringLiteral("From the other")));
        other->mainContext().save();

        Settings::shared().setSyncFolder(first);
        Settings::shared().setICloudSync(true);
        {
            QuilletApp app;
            MainWindow* window = app.showMainWindow();
            RootView* root = window->rootView();
            app.container().mainContext().insert(
                std::make_shared<TodoTask>(QStringLiteral("Not saved yet")));
            QSignalSpy replaced(&app, &QuilletApp::containerReplaced);

            // Choosing the second folder replaces the container exactly once. The unsaved "Not
            // saved yet" has to survive the replacement, merge with "From the other" and then
            // reach the other computer's store.
            Settings::shared().setSyncFolder(second);
            QCOMPARE(replaced.count(), 1);
            QVERIFY(app.container().isMirrored());
            QCOMPARE(&window->context(), &app.container().mainContext());
            auto titles = [&] {
                QStringList list;
                for (const TaskPtr& task : root->shell()->state().tasks)
                    list << task->title();
                list.sort();
                return list;
            };
            const bool merged = test::waitUntil(
                [&] {
                    const QStringList shown = titles();
                    return shown.contains("From the other") && shown.contains("Not saved yet");
                },
                15000);
            QVERIFY2(merged, qPrintable(titles().join(", ")));
            QVERIFY(test::waitUntil(
                [&] {
                    for (const TaskPtr& task : other->mainContext().tasks())
                        if (task->title() == QLatin1String("Not saved yet")) return true;
                    return false;
                },
                15000));

            // With sync off, a new choice waits for sync to be turned on again.
            Settings::shared().setICloudSync(false);
            QCOMPARE(replaced.count(), 2);
            Settings::shared().setSyncFolder(first);
            // With sync off, choosing a folder leaves the replacement count at two and the
            // container unmirrored.
            QCOMPARE(replaced.count(), 2);
            QVERIFY(!app.container().isMirrored());
        }
        Settings::shared().remove(SettingsKey::syncFolder);
        Settings::shared().remove(SettingsKey::iCloudSync);
    }
};

int main(int argc, char** argv) {
    // Child mode is decided from the raw arguments before any QApplication exists, because
    // runChild builds its own. Only argv[2] is checked for --review, while the other flags are
    // looked up anywhere in the argument list.
    if (argc > 1 && qstrcmp(argv[1], "--child") == 0)
        return runChild(argc, argv, argc > 2 && qstrcmp(argv[2], "--review") == 0);
    quillet::test::isolateUserFolders();
    QApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Quillet"));
    QApplication::setApplicationName(QStringLiteral("Quillet"));
    StartupTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_startup.moc"
