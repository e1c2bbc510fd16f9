#pragma once
#include "platform/mirrored_container.h"
#include "presentation/day_jobs.h"
#include <QObject>
#include <QPointer>
#include <memory>

namespace quillet {

class DayWatcher;
class DesktopNotificationCenter;
class MainWindow;
class ReminderAutostart;
class SettingsWindow;
class UpdateAlerts;
class Updates;
class WindowActivation;

// The program: opens the store (mirrored when "iCloudSync" is on), applies a staged restore,
// then shows the main window; replaces the store live when "iCloudSync" changes, and while
// syncing, when "syncFolder" does.
class QuilletApp : public QObject {
    Q_OBJECT
public:
    // `preload`, when given, has been reading the store's recent rows meanwhile.
    explicit QuilletApp(StorePreload* preload = nullptr);
    ~QuilletApp() override;

    // Opens the store (starting from what `preload` read, when given); on failure prints the
    // message and ends the process with a failure status.
    static std::unique_ptr<ModelContainer> openContainer(bool sync,
                                                         StorePreload* preload = nullptr);

    ModelContainer& container() { return *container_; }
    MainWindow* showMainWindow();
    void showSettings();
    void syncChanged(bool sync);
    // The update check: "Check for Updates…" asks it, the launch and the day refresh let it
    // check when due.
    Updates& updates() { return *updates_; }
    // Lets the launch and the day refresh look for updates when due (off for in-process tests).
    void enableAutomaticUpdateChecks() { automaticUpdateChecks_ = true; }
    // The reminders waiting to be shown on the desktop.
    DesktopNotificationCenter& notifications() { return *notifications_; }
    // The jobs of the main window that follow the clock; null while there is no main window.
    DayJobs* dayJobs() const { return dayJobs_; }
    DayWatcher& dayWatcher() { return *dayWatcher_; }

signals:
    void containerReplaced(quillet::ModelContext& context);

private:
    // The main window's jobs that follow the clock, the system and its own phases.
    void startDayJobs();
    // Tells the window when the store's mirror recovered from a damaged file.
    void watchMirror();
    void tellSyncRecovered();
    // Saves, then opens the store afresh as `sync_` and the sync folder say and hands it to the
    // window.
    void replaceContainer();

    std::unique_ptr<ModelContainer> container_;
    bool sync_ = false;
    QPointer<MainWindow> mainWindow_;
    QPointer<SettingsWindow> settingsWindow_;
    std::unique_ptr<UpdateAlerts> updateAlerts_;
    Updates* updates_;
    bool automaticUpdateChecks_ = false;
    std::unique_ptr<DesktopNotificationCenter> notifications_;
    DayWatcher* dayWatcher_;
    ReminderAutostart* reminderHelper_;
    WindowActivation* activation_ = nullptr;
    QPointer<DayJobs> dayJobs_;
    int syncRecoveries_ = 0; // not yet told in the window
};

} // namespace quillet
