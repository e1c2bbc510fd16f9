/*
 * Drives DayJobs with a recording notification centre, backup and update-check callbacks that
 * count their calls, and a clock that returns the test's now field. A test makes DayJobs through
 * jobs(), calls start with a ShellState built from the store, then moves now and calls refreshDay,
 * phaseChanged or stateChanged. These calls check that today moves at midnight, that one backup is
 * made per day and retried after a failure, that changes are saved on going to the background, and
 * that reminder requests follow today's counts and each reminder setting.
 */
#include "model/calendar.h"
#include "model/model_container.h"
#include "model/notification_fixture.h"
#include "model/settings.h"
#include "model/todo_task.h"
#include "presentation/day_jobs.h"
#include "test_support.h"
#include <QSignalSpy>
#include <stdexcept>

using namespace quillet;

class DayJobsTest : public QObject {
    Q_OBJECT
    std::unique_ptr<QTemporaryDir> dir;
    std::unique_ptr<ModelContainer> container;
    // init resets this to a new recorder, so calls and pending requests start empty in each test.
    RecordingNotificationCenter center;
    // init sets 23:50 on 4 March 2025, ten minutes before midnight.
    QDateTime now;
    int backups = 0;
    // When this is set, the backup service throws before counting, so a failed backup leaves
    // backups unchanged.
    bool backupFails = false;
    int updateChecks = 0;

    std::unique_ptr<DayJobs> jobs() {
        DayJobs::Services services;
        services.backup = [this] {
            if (backupFails) throw std::runtime_error("the folder is not writable");
            ++backups;
        };
        services.checkForUpdates = [this] { ++updateChecks; };
        return std::make_unique<DayJobs>(container->mainContext(), center, services,
                                         [this] { return now; });
    }
    // Only tasks and today are filled; today is the start of now's day.
    ShellState state() const {
        ShellState s;
        s.tasks = container->mainContext().tasks();
        s.today = startOfDay(now);
        return s;
    }
    // Counts only Add calls, so removals of earlier requests do not change the totals.
    qint64 adds() const {
        return std::count_if(center.calls().begin(), center.calls().end(), [](const auto& c) {
            return c.kind == RecordingNotificationCenter::Call::Add;
        });
    }

private slots:
    void init() {
        dir = std::make_unique<QTemporaryDir>();
        container = std::make_unique<ModelContainer>(dir->filePath("Fernly.store"));
        center = {};
        now = QDateTime(QDate(2025, 3, 4), QTime(23, 50));
        backups = 0;
        backupFails = false;
        updateChecks = 0;
        // Clears the shared settings keys the tests read; the evening is then set to 1260 minutes,
        // 21:00, while the morning stays unset.
        for (const char* key : {"lastBackupDay", "morningMinutes", "eveningMinutes"})
            Settings::shared().remove(QLatin1String(key));
        Settings::shared().setValue(QStringLiteral("eveningMinutes"), 1260);
    }

    void acrossMidnightTodayMovesAndOneBackupIsMade() {
        auto j = jobs();
        QSignalSpy today(j.get(), &DayJobs::todayChanged);
        j->start(state());
        // start checks for updates once.
        QCOMPARE(updateChecks, 1);
        QCOMPARE(backups, 0); // the launch makes no backup
        // Thirty seconds past midnight, refreshDay sees a new day, emits todayChanged with the
        // start of 5 March, makes that day's backup and stores the day as lastBackupDay.
        now = QDateTime(QDate(2025, 3, 5), QTime(0, 0, 30));
        j->refreshDay();
        QCOMPARE(today.count(), 1);
        QCOMPARE(today[0][0].toDateTime(), startOfDay(now));
        QCOMPARE(backups, 1);
        QCOMPARE(Settings::shared().value("lastBackupDay").toString(),
                 QStringLiteral("2025-03-05"));
        j->phaseChanged(DayJobs::Phase::background);
        j->phaseChanged(DayJobs::Phase::active);
        // lastBackupDay already holds today, so both phase triggers skip the backup.
        QCOMPARE(backups, 1); // two more triggers on the same day
    }

    void aFailingBackupIsRetriedAtTheNextTrigger() {
        auto j = jobs();
        j->start(state());
        backupFails = true;
        j->phaseChanged(DayJobs::Phase::background);
        // A throwing backup leaves lastBackupDay unset, so the next trigger on the same day tries
        // again.
        QVERIFY(Settings::shared().value("lastBackupDay").toString().isEmpty());
        backupFails = false;
        j->phaseChanged(DayJobs::Phase::active);
        QCOMPARE(backups, 1);
        QCOMPARE(Settings::shared().value("lastBackupDay").toString(),
                 QStringLiteral("2025-03-04"));
    }

    void goingToTheBackgroundSavesPendingChanges() {
        auto j = jobs();
        // A one-minute autosave delay keeps the insert unsaved, so only phaseChanged can have
        // saved it.
        container->mainContext().setAutosaveDelay(60000);
        container->mainContext().insert(std::make_shared<TodoTask>(QStringLiteral("Kept")));
        j->phaseChanged(DayJobs::Phase::background);
        QVERIFY(!container->mainContext().hasChanges());
    }

    void remindersFollowTodaysCountsAndANewDay() {
        auto j = jobs();
        j->start(state());
        const qint64 first = adds();
        QCOMPARE(first, qint64(7)); // evenings only
        QCOMPARE(center.pending()[0].title, QStringLiteral("Evening check-in"));

        j->stateChanged(state()); // nothing changed
        // Today's counts are the same as before, so no request is added again.
        QCOMPARE(adds(), first);

        auto task = std::make_shared<TodoTask>(QStringLiteral("Today"), 5, startOfDay(now));
        container->mainContext().insert(task);
        j->stateChanged(state());
        // A task on today changes today's count, so all seven evening requests are added again.
        QCOMPARE(adds(), 2 * first);
        QCOMPARE(center.pending()[0].title, QStringLiteral("1 left today"));

        task->setPriority(9); // neither count changes
        j->stateChanged(state());
        QCOMPARE(adds(), 2 * first);

        Settings::shared().setValue(QStringLiteral("morningMinutes"), 480);
        j->stateChanged(state());
        QCOMPARE(adds(), 2 * first + 14);

        // The next day with the same counts: today's requests move on a day.
        now = now.addDays(1);
        // now is 23:50 on 5 March; the first task leaves its day and a new one goes on the new
        // day, so the counts match but the requests are rewritten starting from 5 March.
        auto moved = std::make_shared<TodoTask>(QStringLiteral("Tomorrow"), 5, startOfDay(now));
        task->setDay(std::nullopt);
        container->mainContext().insert(moved);
        j->stateChanged(state());
        QCOMPARE(adds(), 2 * first + 28);
        QCOMPARE(center.pending()[0].date, now.date());
    }

    // The settings window writes the reminder settings while the window's state stays as it
    // was: the requests follow each write at once, with no other change needed.
    void remindersFollowEachReminderSettingAtOnce() {
        // At 07:00 on 4 March, any morning time set below is still ahead today.
        now = QDateTime(QDate(2025, 3, 4), QTime(7, 0));
        auto j = jobs();
        j->start(state());
        auto mornings = [this] {
            QStringList times;
            for (const NotificationRequest& r : center.pending())
                if (r.identifier.startsWith(QLatin1String("morning-")))
                    times << QStringLiteral("%1:%2").arg(r.hour).arg(r.minute);
            return times;
        };
        QVERIFY(mornings().isEmpty());

        // stateChanged is not called: the settings write alone reschedules.
        Settings::shared().setMorningMinutes(480);
        QCOMPARE(mornings(), QStringList(7, QStringLiteral("8:0")));
        Settings::shared().setMorningMinutes(465);
        // 465 minutes after midnight is 7:45.
        QCOMPARE(mornings(), QStringList(7, QStringLiteral("7:45")));
        Settings::shared().setMorningMinutes(-1);
        QVERIFY(mornings().isEmpty());
        QCOMPARE(center.pending().size(), size_t(7)); // the evenings stay

        Settings::shared().setEveningMinutes(-1);
        QVERIFY(center.pending().empty());
        Settings::shared().setEveningMinutes(1200);
        // 1200 minutes is 20:00, so the first pending request is at hour 20.
        QCOMPARE(center.pending().size(), size_t(7));
        QCOMPARE(center.pending()[0].hour, 20);
    }

    void aSettingChangeBeforeTheWindowShowsSchedulesNothing() {
        auto j = jobs();
        // Setting changes made before start schedule nothing; start then schedules both times, 7
        // days each, 14 in all.
        Settings::shared().setMorningMinutes(480);
        QVERIFY(center.calls().empty()); // the first run waits for the window
        j->start(state());
        QCOMPARE(center.pending().size(), size_t(14));
    }
};

QUILLET_TEST_MAIN(DayJobsTest)
#include "test_day_jobs.moc"
