// The folder sync goes through: where it is, which folders can carry it, how it is shown, and
// two computers that reach one shared folder by different paths.
#include "build_settings.h"
#include "model/daily_check.h"
#include "model/daily_task.h"
#include "model/model_container.h"
#include "model/settings.h"
#include "model/todo_task.h"
#include "platform/mirrored_container.h"
#include "platform/sync_folder.h"
#include "test_support.h"
#include <QStandardPaths>

using namespace quillet;

// These tests use the real shared Settings and the real GenericDataLocation, not a temporary copy,
// which is why the default-folder test deletes what it made at its end.
class SyncFolderTest : public QObject {
    Q_OBJECT

private slots:
    // With the chosen folder removed, each test starts from the default-folder rules unless it
    // sets a folder itself.
    void init() { Settings::shared().remove(SettingsKey::syncFolder); }

    // A new install syncs through a folder whose name says what it is; where the folder
    // earlier builds used by default holds sync going on, it stays, so nobody's sync moves.
    void defaultFolderIsTheEarlierOneOnlyWhereThatIsInUse_data() {
        QTest::addColumn<QString>("earlierHolds"); // "", a folder, a file, or "link"
        QTest::addColumn<bool>("kept");
        QTest::newRow("new install") << "" << false;
        // "." makes the earlier folder itself and leaves it empty: a folder that exists but holds
        // nothing does not keep it.
        QTest::newRow("made but never used") << "." << false;
        // A folder that holds only the sync tool's marker directory still counts as unused.
        QTest::newRow("sync tool's own files only") << ".stfolder/" << false;
        // A device folder inside the earlier folder marks it as in use, so it is kept.
        QTest::newRow("a device folder") << "quillet-3f0c5e27-a1b2-4b4c-9d0e-8f7a6b5c4d3e/" << true;
        QTest::newRow("an earlier build's shared file") << "mirror.sqlite" << true;
        // A symbolic link whose target is missing still counts as in use and keeps the earlier
        // path.
        QTest::newRow("a link to a drive not mounted") << "link" << true;
    }
    void defaultFolderIsTheEarlierOneOnlyWhereThatIsInUse() {
        QFETCH(QString, earlierHolds);
        QFETCH(bool, kept);
        const QString data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
        // The earlier default is named by build::cloudContainerId directly under the data
        // location; the new default is Quillet/Sync in the same place.
        const QString earlier = data + QLatin1Char('/') + QLatin1String(build::cloudContainerId);
        const QString fresh = data + QStringLiteral("/Quillet/Sync");
        if (earlierHolds == QLatin1String("link")) {
            QVERIFY(QDir().mkpath(data));
            // The link target is never created, so the link dangles.
            QVERIFY(QFile::link(QStringLiteral("/media/nobody/Drive/Quillet"), earlier));
        } else if (!earlierHolds.isEmpty()) {
            const QString path = QDir(earlier).filePath(earlierHolds);
            // A trailing slash or "." means a directory to make; any other value is a file created
            // inside the earlier folder, which is made first.
            if (earlierHolds.endsWith(QLatin1Char('/')) || earlierHolds == QLatin1String("."))
                QVERIFY(QDir().mkpath(path));
            else
                QVERIFY(QDir().mkpath(earlier) && QFile(path).open(QIODevice::WriteOnly));
        }
        QCOMPARE(defaultSyncFolder(), kept ? earlier : fresh);
        // With no folder chosen, mirrorFolder gives the same path as defaultSyncFolder.
        QCOMPARE(mirrorFolder(), kept ? earlier : fresh);
        // Turning sync on makes a new default, never the earlier one in its place.
        makeDefaultSyncFolder();
        // makeDefaultSyncFolder creates the new folder only when the earlier one is not kept;
        // where it is kept, the new path stays absent.
        QCOMPARE(QFileInfo(fresh).isDir(), !kept);
        // Making the default does not move the folder in use.
        QCOMPARE(mirrorFolder(), kept ? earlier : fresh);
        // A folder chosen is the folder.
        Settings::shared().setSyncFolder(QStringLiteral("/srv/sync/Quillet"));
        QCOMPARE(mirrorFolder(), QStringLiteral("/srv/sync/Quillet"));
        makeDefaultSyncFolder(); // chooses nothing then
        // The chosen folder is not created by makeDefaultSyncFolder either.
        QVERIFY(!QFileInfo::exists(QStringLiteral("/srv/sync/Quillet")));

        // The earlier path may be a file, a link or a folder, so it is removed both ways; these
        // real paths would otherwise carry over into the next data row.
        QFile::remove(earlier);
        QDir(earlier).removeRecursively();
        QDir(data + QStringLiteral("/Quillet")).removeRecursively();
    }

    void folderThatCanCarrySync_data() {
        QTest::addColumn<QString>("relative");
        QTest::newRow("existing") << "";
        // The parents, one of them with a space in its name, are made along the way.
        QTest::newRow("made with its parents") << "a/b c/Quillet";
    }
    void folderThatCanCarrySync() {
        QFETCH(QString, relative);
        QTemporaryDir dir;
        const QString folder = dir.filePath(relative);
        // An empty string means no problem, and the check leaves the folder in place as a
        // directory.
        QCOMPARE(syncFolderProblem(folder), QString());
        QVERIFY(QFileInfo(folder).isDir());
        // Nothing of the check is left behind in the user's folder.
        QCOMPARE(QDir(folder).entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::Hidden),
                 QStringList());
    }

    // Root may write almost anywhere, so the folders refused here refuse everyone.
    void folderThatCannotCarrySyncIsNamedWithTheReason_data() {
        QTest::addColumn<QString>("relative");
        QTest::addColumn<QString>("absolute");
        QTest::addColumn<QString>("reason");
        // Each reason ends a message that begins "Couldn't sync through <folder>: ".
        const QString created = QStringLiteral("the folder can't be created.");
        const QString written = QStringLiteral("Quillet can't write to that folder.");
        // A regular file where the folder should be, or a folder beneath that file, cannot be
        // created.
        QTest::newRow("a file") << "file"
                                << "" << created;
        QTest::newRow("under a file") << "file/Quillet"
                                      << "" << created;
        // /proc exists but cannot be written to, while a new folder under it cannot even be made,
        // so it gives the other reason.
        QTest::newRow("read-only system folder") << ""
                                                 << "/proc" << written;
        QTest::newRow("under a read-only system folder") << ""
                                                         << "/proc/quillet-sync" << created;
    }
    void folderThatCannotCarrySyncIsNamedWithTheReason() {
        QFETCH(QString, relative);
        QFETCH(QString, absolute);
        QFETCH(QString, reason);
        QTemporaryDir dir;
        // Each row's temporary folder holds an empty file named "file" that the relative rows
        // point at or through.
        QFile file(dir.filePath(QStringLiteral("file")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        // A row uses its absolute path when one is given; otherwise it uses the relative path
        // inside the temporary folder.
        const QString folder = absolute.isEmpty() ? dir.filePath(relative) : absolute;
        QCOMPARE(syncFolderProblem(folder),
                 QStringLiteral("Couldn't sync through ") + folder + QStringLiteral(": ") + reason);
    }

    void homeIsShortenedToTilde_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("shown");
        const QString home = QDir::homePath();
        QTest::newRow("home") << home << "~";
        QTest::newRow("inside") << home + "/Sync/Quillet"
                                << "~/Sync/Quillet";
        // "./", the double slash and the trailing slash are tidied away before home is replaced by
        // "~".
        QTest::newRow("untidy") << home + "/./Sync//Quillet/"
                                << "~/Sync/Quillet";
        // A path that only begins with the same characters as home, such as home plus "x", is left
        // whole, because home must end at a folder boundary.
        QTest::newRow("same beginning, other folder") << home + "x/Sync" << home + "x/Sync";
        QTest::newRow("elsewhere") << "/mnt/usb/Quillet"
                                   << "/mnt/usb/Quillet";
    }
    void homeIsShortenedToTilde() {
        QFETCH(QString, path);
        QFETCH(QString, shown);
        QCOMPARE(homeShortened(path), shown);
    }

    // One synced folder, linked in at another place on the second computer: each computer
    // chooses it by its own path, and what either writes reaches the other.
    void twoComputersReachingOneFolderByDifferentPathsSyncAsOne() {
        QTemporaryDir dir;
        const QString shared = dir.filePath(QStringLiteral("Nextcloud/Quillet"));
        QVERIFY(QDir().mkpath(shared));
        QVERIFY(QFile::link(dir.filePath(QStringLiteral("Nextcloud")),
                            dir.filePath(QStringLiteral("mnt"))));
        // mnt is a link to Nextcloud, so "mnt/Quillet" and "Nextcloud/Quillet" name one folder by
        // two paths.
        const QString linked = dir.filePath(QStringLiteral("mnt/Quillet"));

        // The setting changes between the two containers, so a is made while the shared path is
        // chosen and b while the linked path is chosen.
        Settings::shared().setSyncFolder(shared);
        auto a = makeContainer(dir.filePath(QStringLiteral("a/Fernly.store")), true);
        Settings::shared().setSyncFolder(linked);
        auto b = makeContainer(dir.filePath(QStringLiteral("b/Fernly.store")), true);
        ModelContext& here = a->mainContext();
        ModelContext& there = b->mainContext();

        const QDateTime today = QDate(2025, 3, 4).startOfDay();
        auto walk = std::make_shared<DailyTask>(QStringLiteral("Walk"), 0, today);
        here.insert(std::make_shared<TodoTask>(QStringLiteral("From a"), 5));
        here.insert(walk);
        // The check refers to the daily by walk's id, so after syncing, b's check must point at
        // that same id.
        here.insert(std::make_shared<DailyCheck>(walk->id(), today));
        here.save();
        there.insert(std::make_shared<TodoTask>(QStringLiteral("From b"), 3));
        there.save();

        auto titles = [](ModelContext& context) {
            QStringList list;
            for (const TaskPtr& task : context.tasks())
                list << task->title();
            list.sort();
            return list;
        };
        const QStringList both{QStringLiteral("From a"), QStringLiteral("From b")};
        // Both sides must show both titles, and b must hold a's one daily and one check, before
        // the 15000 limit given to waitUntil runs out.
        QVERIFY(test::waitUntil(
            [&] {
                return titles(here) == both && titles(there) == both &&
                       there.dailies().size() == 1 && there.checks().size() == 1;
            },
            15000));
        QCOMPARE(there.dailies()[0]->id(), walk->id());
        QCOMPARE(there.checks()[0]->dailyID(), walk->id());
        // a still holds exactly one daily and one check, so the round trip did not copy them back
        // twice.
        QCOMPARE(here.dailies().size(), size_t(1));
        QCOMPARE(here.checks().size(), size_t(1));

        // And back: an edit on the second computer reaches the first.
        for (const TaskPtr& task : there.tasks())
            if (task->title() == QLatin1String("From a")) task->setPriority(9);
        // The priority is changed on b's copy of a's task and saved; the wait below looks for the
        // change on a.
        there.save();
        QVERIFY(test::waitUntil(
            [&] {
                for (const TaskPtr& task : here.tasks())
                    if (task->title() == QLatin1String("From a")) return task->priority() == 9;
                return false;
            },
            15000));
    }
};

QUILLET_TEST_MAIN(SyncFolderTest)
#include "test_sync_folder.moc"
