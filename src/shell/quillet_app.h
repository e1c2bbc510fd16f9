#pragma once
#include "platform/mirrored_container.h"
#include "presentation/day_jobs.h"
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <memory>
#include <stdexcept>

class QMessageBox;
class QWidget;

namespace quillet {

class DayWatcher;
class DesktopNotificationCenter;
class MainWindow;
class ReminderAutostart;
class SettingsWindow;
class SyncWaitNotice;
class UpdateAlerts;
class Updates;
class WindowActivation;

// The program: opens the store (mirrored when "iCloudSync" is on), applies a staged restore,
// then shows the main window; replaces the store live when "iCloudSync" changes, and while
// syncing, when "syncFolder" does.
class QuilletApp : public QObject {
    Q_OBJECT
public:
    // The store can't be opened; what() is the message for the user ("Couldn't open the
    // Quillet store: …"), already written on stderr.
    class OpenFailure : public std::runtime_error {
    public:
        using std::runtime_error::runtime_error;
        QString message() const { return QString::fromStdString(what()); }
    };

    // `preload`, when given, has been reading the store's recent rows meanwhile. Throws
    // OpenFailure when the store can't be opened: the program ends then, once main() has shown
    // the message (openFailureAlert) and stopped its threads.
    explicit QuilletApp(StorePreload* preload = nullptr);
    ~QuilletApp() override;

    // Opens the store (starting from what `preload` read, when given); on failure writes the
    // message on stderr and throws OpenFailure.
    static std::unique_ptr<ModelContainer> openContainer(bool sync,
                                                         StorePreload* preload = nullptr);
    // The message window of a store that can't be opened, application-modal and deleted when
    // closed; shown by the caller.
    static QMessageBox* openFailureAlert(const QString& message, QWidget* parent = nullptr);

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
    // Why a restore staged in the previous run was refused at this launch; empty when none was
    // or it went well. Told in the main window once it shows.
    QString restoreRefusal() const { return restoreRefusal_; }
    // Whether the save as the program ended failed, so changes were lost.
    bool finalSaveFailed() const { return finalSaveFailed_; }
    // Whether the store turned out unreadable after the window showed (its history can't be
    // read): the program ends with a failure status, as for a store that can't be opened.
    bool storeRefused() const { return storeRefused_; }

signals:
    void containerReplaced(quillet::ModelContext& context);

private:
    // The main window's jobs that follow the clock, the system and its own phases.
    void startDayJobs();
    // Tells the window when the store's mirror recovered from a damaged file, and while its
    // folder can't be used.
    void watchMirror();
    void tellSyncRecovered();
    void tellSkippedFiles();
    // Saves, then opens the store afresh as `sync_` and the sync folder say and hands it to the
    // window.
    void replaceContainer();
    // Says in the main window that the staged restore was refused, and why.
    void tellRestoreRefusal();
    // Follows the store's context: a history that can't be read ends the program as a store
    // that can't be opened does.
    void watchStore();
    // Says why the store can't be read whole, over the window, and ends the program with a
    // failure status once the user has read it.
    void tellStoreUnreadable(const QString& reason);
    // After a final save that failed: keeps every record, the unsaved changes included, in a
    // new backup, and says where (or why not) on stderr.
    void keepUnsaved();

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
    SyncWaitNotice* syncNotice_;
    WindowActivation* activation_ = nullptr;
    QPointer<DayJobs> dayJobs_;
    int syncRecoveries_ = 0; // not yet told in the window
    // Files of other computers the mirror would not read, and why, not yet told in the window.
    QStringList skippedFiles_;
    QString restoreRefusal_;
    bool restoreRefusalTold_ = false;
    bool finalSaveFailed_ = false;
    bool storeRefused_ = false;
};

} // namespace quillet
