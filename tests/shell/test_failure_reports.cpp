// What goes wrong is said in the window: a refused restore, saves that fail (and quitting while
// they do), and a store that can't be opened.
#include "look/alert_sheet.h"
#include "look/notice_bar.h"
#include "look/sheet_host.h"
#include "model/model_container.h"
#include "model/settings.h"
#include "model/sqlite_handle.h"
#include "model/store_error.h"
#include "services/backup.h"
#include "shell/main_window.h"
#include "shell/quillet_app.h"
#include "shell/root_view.h"
#include "test_support.h"
#include <QLabel>
#include <QMenuBar>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <csignal>
#include <sys/stat.h>

using namespace quillet;
using test::environmentWith;

namespace {

// The texts of the notices the window shows.
QStringList noticesShown(const QWidget* window) {
    // Returns an empty list when the window has no notice bar or the bar is hidden, and only
    // visible labels are counted.
    QStringList texts;
    const NoticeBar* bar = NoticeBar::of(window);
    if (!bar || !bar->isVisible()) return texts;
    for (const QLabel* label : bar->findChildren<QLabel*>())
        if (label->isVisible()) texts << label->text();
    return texts;
}

// The alert on top of the window's sheets, or null.
AlertSheet* alertUp(const QWidget* window) {
    SheetHost* host = SheetHost::of(window);
    // The top sheet may be something other than an alert, in which case qobject_cast gives null.
    return host ? qobject_cast<AlertSheet*>(host->top()) : nullptr;
}

QPushButton* button(const QWidget* in, const QString& text) {
    // Returns the first push button whose text matches exactly, or null when there is none.
    for (QPushButton* b : in->findChildren<QPushButton*>())
        if (b->text() == text) return b;
    return nullptr;
}

// Every row of the three record tables as stored.
QStringList rawRows(const QString& path) {
    // quote() renders each column as an SQL literal, so a text value where an integer was stored
    // shows up as a difference. Ordering by Z_PK makes two reads of unchanged tables compare
    // equal.
    Database db(path, Database::Mode::ReadOnly);
    QStringList out;
    for (const char* sql :
         {"SELECT quote(Z_PK) || quote(ZID) || quote(ZTITLE) || quote(ZPRIORITY) || quote(ZDAY) "
          "|| quote(ZFIRSTDAY) || quote(ZLISTEDAT) || quote(ZCOMPLETEDAT) || quote(ZDROPPEDAT) "
          "FROM ZTODOTASK ORDER BY Z_PK",
          "SELECT quote(Z_PK) || quote(ZID) || quote(ZTITLE) || quote(ZORDER) || "
          "quote(ZWEEKDAYS) || quote(ZCREATEDAT) FROM ZDAILYTASK ORDER BY Z_PK",
          "SELECT quote(Z_PK) || quote(ZDAILYID) || quote(ZDAY) FROM ZDAILYCHECK ORDER BY Z_PK"}) {
        Statement rows(db, sql);
        while (rows.step())
            out << rows.text(0);
    }
    return out;
}

void removeStore() {
    // Also removes the write-ahead log and shared-memory files, so no earlier state leaks into the
    // next open.
    for (const char* suffix : {"", "-wal", "-shm"})
        QFile::remove(storeURL() + QLatin1String(suffix));
}

// Lets the store's file grow no further through `context`'s connection, as a full disk would.
void fillTheDisk(ModelContext& context, bool full) {
    Database& db = context.database();
    if (!full) {
        db.exec("PRAGMA max_page_count = 1073741823");
        return;
    }
    // Capping the page count at its current value makes any write that needs a new page fail on
    // this connection alone. Passing false raises the cap to a large limit again.
    Statement pages(db, "PRAGMA page_count");
    QVERIFY(pages.step());
    db.exec(
        QByteArray("PRAGMA max_page_count = " + QByteArray::number(pages.integer(0))).constData());
}

// Enough new text that the store must grow to hold it.
void addLargeTasks(ModelContext& context, int count) {
    // With 900 characters of filler in each title, 25 tasks hold more than 22,000 characters,
    // enough to need new pages.
    for (int i = 0; i < count; ++i)
        context.insert(std::make_shared<TodoTask>(QStringLiteral("Task %1 ").arg(i) +
                                                  QString(900, QLatin1Char('x'))));
}

} // namespace

class FailureReportsTest : public QObject {
    Q_OBJECT

    QTemporaryDir dir;
    // A fresh container on a store inside the temporary directory is made for each test by init,
    // and dropped by cleanup.
    std::unique_ptr<ModelContainer> container;
    ModelContext& context() { return container->mainContext(); }

private slots:
    void init() {
        container = std::make_unique<ModelContainer>(dir.filePath(QStringLiteral("Fernly.store")));
        context().setAutosaveDelay(0); // saves happen where a test makes them
    }
    void cleanup() {
        // The container is dropped before its files are removed, so its connection is closed
        // first.
        container.reset();
        for (const char* suffix : {"", "-wal", "-shm"})
            QFile::remove(dir.filePath(QStringLiteral("Fernly.store")) + QLatin1String(suffix));
    }

    // Saves three tasks, snapshots their raw rows, and stages a copy whose task columns hold text.
    // On start-up the app must refuse the restore, report it once in an alert, and leave both the
    // tasks and the stored rows unchanged, with the staged file gone.
    void refusedRestoreIsToldInTheWindowOnceItShows() {
        Settings::shared().remove(SettingsKey::iCloudSync);
        removeStore();
        {
            ModelContainer store(storeURL());
            for (const char* title : {"One", "Two", "Three"})
                store.mainContext().insert(std::make_shared<TodoTask>(QString::fromLatin1(title)));
            store.mainContext().save();
        }
        const QStringList before = rawRows(storeURL());
        {
            // A backup whose task rows hold text where the store keeps an id, a day and a
            // priority.
            QFile::copy(storeURL(), Backup::stagingPath(storeURL()));
            Database(Backup::stagingPath(storeURL()), Database::Mode::ReadWrite)
                .exec("UPDATE ZTODOTASK SET ZID = 'short', ZDAY = 'not a date', "
                      "ZPRIORITY = 'high'");
        }
        // The refusal is also logged as a warning; declaring it expected stops it failing the
        // test.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("restore was not applied"));
        {
            QuilletApp app;
            MainWindow* window = app.showMainWindow();
            QVERIFY(test::waitUntil([&] { return alertUp(window) != nullptr; }));
            AlertSheet* alert = alertUp(window);
            QCOMPARE(alert->message(), QStringLiteral("The backup was not restored."));
            QCOMPARE(alert->detail(), QStringLiteral("That file isn't a Quillet backup. Your "
                                                     "tasks are as they were before the restore."));
            QVERIFY(alert->isVisible());
            QTest::mouseClick(button(alert, QStringLiteral("OK")), Qt::LeftButton);
            QVERIFY(test::waitUntil([&] { return alertUp(window) == nullptr; }));
            QCOMPARE(app.container().mainContext().tasks().size(), size_t(3));
        }
        QCOMPARE(rawRows(storeURL()), before);
        QVERIFY(!QFileInfo::exists(Backup::stagingPath(storeURL())));

        // The next launch has nothing to tell.
        QuilletApp app;
        MainWindow* window = app.showMainWindow();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        // The short wait gives an alert that is shown late a chance to appear before checking that
        // none did.
        QTest::qWait(50);
        QCOMPARE(alertUp(window), nullptr);
        delete window;
        removeStore();
    }

    void stagedRestoreThatIsNoFileIsToldOnceAndSetAside_data() {
        QTest::addColumn<QString>("kind");
        QTest::newRow("folder") << "folder";
        QTest::newRow("link") << "link";
        QTest::newRow("FIFO") << "fifo";
    }
    // Stages something that is not a regular file: a folder, a dangling link or a FIFO. It must be
    // renamed aside with a refused- suffix, named in the alert's detail, and not mentioned again
    // on the next start.
    void stagedRestoreThatIsNoFileIsToldOnceAndSetAside() {
        QFETCH(QString, kind);
        Settings::shared().remove(SettingsKey::iCloudSync);
        removeStore();
        const QString staged = Backup::stagingPath(storeURL());
        const QString folder = QFileInfo(storeURL()).absolutePath();
        QVERIFY(QDir().mkpath(folder));
        if (kind == "folder")
            QVERIFY(QDir().mkpath(staged));
        else if (kind == "link")
            QVERIFY(QFile::link(dir.filePath(QStringLiteral("elsewhere")), staged));
        else
            QCOMPARE(::mkfifo(QFile::encodeName(staged).constData(), 0600), 0);
        auto setAside = [&] {
            // QDir::System is needed so entries that are not regular files, such as the FIFO, are
            // listed too.
            return QDir(folder).entryList({QStringLiteral("Fernly.store.restore.refused-*")},
                                          QDir::AllEntries | QDir::System);
        };
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("restore was not applied"));
        {
            QuilletApp app;
            MainWindow* window = app.showMainWindow();
            QVERIFY(test::waitUntil([&] { return alertUp(window) != nullptr; }));
            QCOMPARE(alertUp(window)->message(), QStringLiteral("The backup was not restored."));
            QCOMPARE(setAside().size(), 1);
            QCOMPARE(alertUp(window)->detail(),
                     QStringLiteral("Fernly.store.restore is not a backup file; it was moved "
                                    "aside as %1. Your tasks are as they were before the restore.")
                         .arg(setAside()[0]));
        }
        // exists() follows links and is false for a dangling one, so the link itself is checked
        // separately.
        QVERIFY(!QFileInfo(staged).exists() && !QFileInfo(staged).isSymLink());
        const QFileInfo aside(folder + QLatin1Char('/') + setAside()[0]);
        // The entry set aside keeps its kind: a folder stays a folder and a link stays a link.
        QCOMPARE(aside.isDir(), kind == "folder");
        QCOMPARE(aside.isSymLink(), kind == "link");

        // The next start has nothing to tell.
        {
            QuilletApp app;
            QCOMPARE(app.restoreRefusal(), QString());
            MainWindow* window = app.showMainWindow();
            QVERIFY(QTest::qWaitForWindowExposed(window));
            QTest::qWait(50);
            QCOMPARE(alertUp(window), nullptr);
            delete window;
        }
        QFile::remove(aside.filePath());
        // One of these two calls removes the entry, whatever its kind; the other does nothing.
        QDir(aside.filePath()).removeRecursively();
        removeStore();
    }

    // A save that fails because the store cannot grow raises a notice. The notice stays through
    // later failures and clears after the next save that succeeds; reopening the store then finds
    // all 25 tasks.
    void failingSavesKeepANoticeUpUntilTheNextGoodSave() {
        MainWindow window(context());
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QCOMPARE(noticesShown(&window), QStringList());

        fillTheDisk(context(), true);
        addLargeTasks(context(), 25);
        // A save that cannot grow the store throws StoreError to the caller, as well as raising
        // the notice.
        QVERIFY_THROWS_EXCEPTION(StoreError, context().save());
        const QStringList notice{QStringLiteral("Changes aren't being saved: database or disk is "
                                                "full. Quillet keeps trying.")};
        QVERIFY(test::waitUntil([&] { return noticesShown(&window) == notice; }));
        // It stays while saves go on failing.
        QVERIFY_THROWS_EXCEPTION(StoreError, context().save());
        QCOMPARE(noticesShown(&window), notice);

        fillTheDisk(context(), false);
        context().save(); // as autosave's next try would
        QVERIFY(test::waitUntil([&] { return noticesShown(&window).isEmpty(); }));
        container.reset();
        ModelContainer reopened(dir.filePath(QStringLiteral("Fernly.store")));
        QCOMPARE(reopened.mainContext().tasks().size(), size_t(25));
    }

    void quittingWithChangesThatCantBeSavedAsksFirst_data() {
        QTest::addColumn<QString>("how");
        QTest::newRow("the window's close") << "close";
        QTest::newRow("the Quit command") << "menu";
        QTest::newRow("Ctrl+Q") << "keys";
    }
    void quittingWithChangesThatCantBeSavedAsksFirst() {
        QFETCH(QString, how);
        MainWindow window(context());
        window.show();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        auto quit = [&] {
            if (how == "close") {
                window.close();
            } else if (how == "keys") {
                QTest::keyClick(&window, Qt::Key_Q, Qt::ControlModifier);
            } else {
                // Finds the Quit command in the menu bar by its Ctrl+Q shortcut and triggers it,
                // as choosing it from the menu would.
                for (QAction* action : window.menuBar()->findChildren<QAction*>())
                    if (action->shortcut() == QKeySequence(Qt::CTRL | Qt::Key_Q)) action->trigger();
            }
        };
        fillTheDisk(context(), true);
        addLargeTasks(context(), 25);

        // Quitting while the pending changes cannot be saved must show an alert and leave the
        // window open.
        quit();
        QVERIFY(test::waitUntil([&] { return alertUp(&window) != nullptr; }));
        AlertSheet* alert = alertUp(&window);
        QVERIFY(window.isVisible());
        QCOMPARE(alert->message(), QStringLiteral("Your latest changes can't be saved."));
        QCOMPARE(alert->detail(), QStringLiteral("Database or disk is full. If you quit now, the "
                                                 "changes since the last save are lost."));
        // Asked once however often the user quits meanwhile.
        quit();
        // A second quit while the alert is up stacks no second sheet.
        QCOMPARE(SheetHost::of(&window)->sheets().size(), size_t(1));

        QTest::mouseClick(button(alert, QStringLiteral("Keep Window Open")), Qt::LeftButton);
        QVERIFY(test::waitUntil([&] { return alertUp(&window) == nullptr; }));
        QVERIFY(window.isVisible());
        // Choosing to keep the window open leaves the unsaved changes pending.
        QVERIFY(context().hasChanges());

        quit();
        QVERIFY(test::waitUntil([&] { return alertUp(&window) != nullptr; }));
        QTest::mouseClick(button(alertUp(&window), QStringLiteral("Quit and Lose Changes")),
                          Qt::LeftButton);
        QVERIFY(test::waitUntil([&] { return !window.isVisible(); }));
    }

    // With growth allowed, closing saves at once: no changes remain and no alert is shown.
    void quittingWhenTheSaveWorksClosesAtOnce() {
        MainWindow window(context());
        window.show();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        addLargeTasks(context(), 2);
        window.close();
        QVERIFY(!window.isVisible());
        QVERIFY(!context().hasChanges());
        QCOMPARE(alertUp(&window), nullptr);
    }

    void storeThatCantBeOpenedIsAnError() {
        removeStore();
        // The app's constructor throws OpenFailure when the store path cannot be opened, and its
        // message begins with the fixed prefix.
        QVERIFY(QDir().mkpath(storeURL())); // a folder where the store file goes
        QString message;
        try {
            QuilletApp app;
        } catch (const QuilletApp::OpenFailure& failure) {
            message = failure.message();
        }
        QVERIFY2(message.startsWith(QStringLiteral("Couldn't open the Quillet store: ")),
                 qPrintable(message));
        // The alert is owned by the unique_ptr here and must be application-modal with the failure
        // text.
        std::unique_ptr<QMessageBox> alert(QuilletApp::openFailureAlert(message));
        QCOMPARE(alert->text(), message);
        QCOMPARE(alert->windowModality(), Qt::ApplicationModal);
        QDir(storeURL()).removeRecursively();
    }

    void storeThatCantBeOpenedShowsAWindowThenEndsWithFailure() {
        QTemporaryDir home;
        // The store path is derived from the temporary home and made a folder, so the real binary
        // started with that home fails to open it.
        const QString store = home.path() + QStringLiteral("/data/Quillet/Quillet/Fernly.store");
        QVERIFY(QDir().mkpath(store));
        QProcess quillet;
        quillet.setProcessEnvironment(environmentWith(home.path()));
        quillet.setReadChannel(QProcess::StandardError);
        quillet.start(qEnvironmentVariable("QUILLET_BINARY"), {});
        QString err;
        // Stderr is read in 50 ms slices until a full line arrives, for up to 15 seconds.
        QVERIFY(test::waitUntil(
            [&] {
                quillet.waitForReadyRead(50);
                err += QString::fromUtf8(quillet.readAllStandardError());
                return err.contains(QLatin1Char('\n'));
            },
            15000));
        QVERIFY2(err.startsWith(QStringLiteral("Couldn't open the Quillet store: ")),
                 qPrintable(err));
        // The message window holds the program until it is answered (here: a signal ends it).
        QVERIFY(!quillet.waitForFinished(300));
        ::kill(pid_t(quillet.processId()), SIGTERM);
        // After SIGTERM the process must end normally with EXIT_FAILURE, print no QMutex warning,
        // and leave the folder in place.
        QVERIFY(quillet.waitForFinished(15000));
        QCOMPARE(quillet.exitStatus(), QProcess::NormalExit);
        QCOMPARE(quillet.exitCode(), EXIT_FAILURE);
        const QString rest = QString::fromUtf8(quillet.readAllStandardError());
        QVERIFY2(!rest.contains(QStringLiteral("QMutex")), qPrintable(rest));
        QVERIFY(QFileInfo(store).isDir());
    }
};

QUILLET_TEST_MAIN(FailureReportsTest)
#include "test_failure_reports.moc"
