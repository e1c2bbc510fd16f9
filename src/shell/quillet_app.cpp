#include "shell/quillet_app.h"
#include "look/alert_sheet.h"
#include "model/settings.h"
#include "model/store_error.h"
#include "platform/cloud_mirror.h"
#include "platform/day_watcher.h"
#include "platform/desktop_notification_center.h"
#include "platform/mirror_folder.h"
#include "platform/reminder_autostart.h"
#include "platform/window_activation.h"
#include "presentation/day_jobs.h"
#include "services/backup.h"
#include "services/updates.h"
#include "shell/alert.h"
#include "shell/first_frame.h"
#include "shell/main_window.h"
#include "shell/root_view.h"
#include "shell/settings_window.h"
#include "shell/show_on_screen.h"
#include "shell/sync_wait_notice.h"
#include "shell/update_alerts.h"
#include "shell/window_phases.h"
#include "shell/window_placement.h"
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QMessageBox>
#include <cstdio>
#include <cstdlib>
#include <utility>

namespace quillet {

namespace {

// The message of a store that can't be opened, said on stderr at once.
std::string openFailureMessage(const QString& reason) {
    const std::string message = "Couldn't open the Quillet store: " + reason.toStdString();
    std::fprintf(stderr, "%s\n", message.c_str());
    std::fflush(stderr);
    return message;
}

} // namespace

std::unique_ptr<ModelContainer> QuilletApp::openContainer(bool sync, StorePreload* preload) {
    try {
        return makeContainer(sync, preload);
    } catch (const StoreError& error) {
        throw OpenFailure(openFailureMessage(error.message()));
    }
}

QMessageBox* QuilletApp::openFailureAlert(const QString& message, QWidget* parent) {
    QMessageBox* alert = makeAlert(parent, message);
    alert->setIcon(QMessageBox::Critical);
    alert->setWindowModality(Qt::ApplicationModal);
    return alert;
}

QuilletApp::QuilletApp(StorePreload* preload)
    : updateAlerts_(std::make_unique<UpdateAlerts>()),
      updates_(new Updates(*updateAlerts_, Updates::defaultBaseUrl(),
                           Updates::defaultDownloadPath(), this)),
      notifications_(
          std::make_unique<DesktopNotificationCenter>(DesktopNotificationCenter::defaultFile())),
      dayWatcher_(new DayWatcher({}, true, this)),
      reminderHelper_(new ReminderAutostart(ReminderAutostart::helperBesideProgram(), this)),
      syncNotice_(new SyncWaitNotice(this)) {
    Settings& settings = Settings::shared();
    sync_ = settings.iCloudSync();
    container_ = openContainer(sync_, preload);
    watchMirror();
    watchStore();
    restoreRefusal_ = Backup::finishPendingRestore(container_->mainContext());
    // The restore read the history already, and found it unreadable: refused before any window.
    if (!container_->mainContext().historyFailure().isEmpty())
        throw OpenFailure(openFailureMessage(container_->mainContext().historyFailure()));

    connect(&settings, &Settings::iCloudSyncChanged, this, [this](bool sync) {
        if (sync != sync_ && mainWindow_) syncChanged(sync);
        // With no main window open nothing reacts; the next launch reads the new value.
    });
    connect(&settings, &Settings::syncFolderChanged, this, [this] {
        // Another folder while syncing: the store goes on through it at once.
        if (sync_ && mainWindow_) replaceContainer();
    });
    // Going away saves what is pending (also on SIGTERM, which quits through the event loop).
    connect(qApp, &QCoreApplication::aboutToQuit, this, [this] {
        try {
            container_->mainContext().save();
        } catch (const StoreError& error) {
            // The last chance: said where whoever ended the program can see it, and in the
            // exit status.
            finalSaveFailed_ = true;
            std::fprintf(stderr, "Couldn't save the Quillet store: %s\n", error.what());
            std::fflush(stderr);
            keepUnsaved();
        }
    });
}

void QuilletApp::keepUnsaved() {
    try {
        const QString kept = Backup::makeFromRecords(container_->mainContext());
        std::fprintf(stderr,
                     "Every task, the unsaved changes included, is kept in the backup %s; "
                     "restore it from Settings once the store can be written again.\n",
                     qPrintable(QDir::toNativeSeparators(kept)));
    } catch (const Backup::Error& error) {
        std::fprintf(stderr, "The unsaved changes couldn't be kept in a backup either: %s\n",
                     qPrintable(error.errorDescription()));
    }
    std::fflush(stderr);
}

void QuilletApp::watchStore() {
    ModelContext& context = container_->mainContext();
    connect(&context, &ModelContext::historyUnreadable, this, [this](const QString& reason) {
        // Before the window, the constructor refuses the store; with it up, it ends the same
        // way once the user has read why.
        if (mainWindow_) tellStoreUnreadable(reason);
    });
}

void QuilletApp::tellStoreUnreadable(const QString& reason) {
    storeRefused_ = true;
    const QString message = QString::fromStdString(openFailureMessage(reason));
    QMessageBox* alert = openFailureAlert(message, mainWindow_);
    connect(alert, &QMessageBox::finished, qApp, [] { QCoreApplication::exit(EXIT_FAILURE); });
    alert->open();
}

QuilletApp::~QuilletApp() {
    delete mainWindow_;
    delete settingsWindow_;
    delete updates_; // before the alerts it shows through
}

MainWindow* QuilletApp::showMainWindow() {
    if (!mainWindow_) {
        mainWindow_ = new MainWindow(container_->mainContext());
        syncNotice_->setBar(mainWindow_->rootView()->notices());
        // One main window: closing it ends the program (which saves on the way out).
        mainWindow_->setAttribute(Qt::WA_DeleteOnClose);
        connect(mainWindow_, &QObject::destroyed, qApp, &QCoreApplication::quit);
        connect(mainWindow_, &MainWindow::settingsRequested, this, &QuilletApp::showSettings);
        connect(mainWindow_, &MainWindow::checkForUpdatesRequested, updates_,
                [this] { updates_->check(false); });
        updateAlerts_->setParentWindow(mainWindow_);
        connect(this, &QuilletApp::containerReplaced, mainWindow_, &MainWindow::setContext);
        startDayJobs();
        // The first frame shows the recent records; right after it, the history the store is
        // still reading joins them, before anything else is handled.
        afterFirstFrame(mainWindow_, [this] {
            container_->mainContext().finishLoading();
            // The reminder helper shows the reminders; a clicked one brings this window forward.
            reminderHelper_->update();
            if (!activation_) {
                activation_ = new WindowActivation([this] { showMainWindow(); }, this);
                activation_->publish();
            }
        });
    }
    bringForward(mainWindow_);
    if (syncRecoveries_ > 0) QMetaObject::invokeMethod(this, [this] { tellSyncRecovered(); });
    if (!skippedFiles_.isEmpty()) QMetaObject::invokeMethod(this, [this] { tellSkippedFiles(); });
    tellRestoreRefusal();
    return mainWindow_;
}

void QuilletApp::tellRestoreRefusal() {
    if (restoreRefusal_.isEmpty() || restoreRefusalTold_) return;
    restoreRefusalTold_ = true;
    // Over the first frame, above the review should it come up too.
    afterFirstFrame(mainWindow_, [this] {
        auto* alert = new AlertSheet(
            QStringLiteral("The backup was not restored."),
            restoreRefusal_ + QStringLiteral(" Your tasks are as they were before the restore."));
        alert->addButton(QStringLiteral("OK"), true);
        alert->present(mainWindow_);
    });
}

void QuilletApp::watchMirror() {
    CloudMirror* mirror = mirrorOf(*container_);
    syncNotice_->setMirror(mirror);
    if (!mirror) return;
    connect(mirror, &CloudMirror::recoveredFromDamage, this, [this] {
        ++syncRecoveries_;
        tellSyncRecovered();
    });
    connect(mirror, &CloudMirror::damagedFileSkipped, this,
            [this](const QString& path, const QString& problem) {
                // The file and the start of the other computer's id: the whole path is long.
                const QFileInfo file(path);
                const QString computer =
                    mirror_folder::deviceOfFolder(file.dir().dirName()).value_or(QString());
                skippedFiles_
                    << tr("%1 of computer %2…: %3").arg(file.fileName(), computer.left(8), problem);
                // Files refused together are told together.
                QMetaObject::invokeMethod(
                    this, [this] { tellSkippedFiles(); }, Qt::QueuedConnection);
            });
}

void QuilletApp::tellSkippedFiles() {
    // Once for each file; those found before the window wait for it.
    if (!mainWindow_ || !mainWindow_->isVisible() || skippedFiles_.isEmpty()) return;
    const QStringList files = std::exchange(skippedFiles_, {});
    QMessageBox* alert =
        makeAlert(mainWindow_,
                  files.size() == 1 ? tr("Sync skipped a damaged file from another computer.")
                                    : tr("Sync skipped %n damaged files from other computers.",
                                         nullptr, int(files.size())),
                  (files.size() == 1
                       ? tr("Nothing on this computer was changed by it; the rest syncs as before.")
                       : tr("Nothing on this computer was changed by them; the rest syncs as "
                            "before.")) +
                      QStringLiteral("\n\n") + files.join(QLatin1Char('\n')));
    alert->setObjectName(QStringLiteral("syncSkippedAlert"));
    alert->open();
}

void QuilletApp::tellSyncRecovered() {
    // Said once in the window for each recovery; one that came before the window waits for it.
    if (!mainWindow_ || !mainWindow_->isVisible() || syncRecoveries_ == 0) return;
    syncRecoveries_ = 0;
    QMessageBox* alert = makeAlert(mainWindow_, tr("Sync recovered from a damaged file."),
                                   tr("Nothing was lost: what it held was written again from "
                                      "this computer's tasks."));
    alert->setObjectName(QStringLiteral("syncRecoveredAlert"));
    alert->open();
}

void QuilletApp::startDayJobs() {
    Planner* planner = mainWindow_->rootView()->planner();
    DayJobs::Services services;
    services.backup = [] { Backup::make(); };
    services.checkForUpdates = [this] {
        if (automaticUpdateChecks_) updates_->checkIfDue();
    };
    dayJobs_ = new DayJobs(container_->mainContext(), *notifications_, services, {}, mainWindow_);
    connect(planner, &Planner::stateChanged, dayJobs_, &DayJobs::stateChanged);
    connect(dayJobs_, &DayJobs::todayChanged, planner, &Planner::setToday);
    connect(dayWatcher_, &DayWatcher::dayChanged, dayJobs_, &DayJobs::refreshDay);
    connect(dayWatcher_, &DayWatcher::woke, dayJobs_, &DayJobs::refreshDay);
    connect(new WindowPhases(mainWindow_), &WindowPhases::phaseChanged, dayJobs_,
            &DayJobs::phaseChanged);
    connect(this, &QuilletApp::containerReplaced, dayJobs_, &DayJobs::setContext);
    // The launch check and the first reminders once the window shows: a due update check
    // loads the network code, which the first frame need not wait for.
    afterFirstFrame(mainWindow_, [this, planner] { dayJobs_->start(planner->state()); });
}

void QuilletApp::showSettings() {
    if (!settingsWindow_) {
        settingsWindow_ = new SettingsWindow;
        syncNotice_->setSettings(settingsWindow_->view());
    }
    // It opens over the main window; once open, it stays where the user put it.
    if (!settingsWindow_->isVisible() && mainWindow_)
        placeCentredOver(settingsWindow_, mainWindow_);
    bringForward(settingsWindow_);
}

void QuilletApp::syncChanged(bool sync) {
    sync_ = sync;
    replaceContainer();
}

void QuilletApp::replaceContainer() {
    try {
        container_->mainContext().save();
    } catch (const StoreError&) {
        // Reported by the context; the switch goes on, and the old container tries once more
        // as it closes.
    }
    std::unique_ptr<ModelContainer> next;
    try {
        next = openContainer(sync_);
    } catch (const OpenFailure& failure) {
        // The program ends once the user has read why; the store it had stays open until then
        // and saves as the program ends.
        QMessageBox* alert = openFailureAlert(failure.message(), mainWindow_);
        connect(alert, &QMessageBox::finished, qApp, [] { QCoreApplication::exit(EXIT_FAILURE); });
        alert->open();
        return;
    }
    next->mainContext().finishLoading(); // the window is up: it gets every record at once
    if (!next->mainContext().historyFailure().isEmpty()) {
        tellStoreUnreadable(next->mainContext().historyFailure()); // the old store stays on
        return;
    }
    std::swap(container_, next);
    watchMirror();
    watchStore();
    emit containerReplaced(container_->mainContext());
    // `next` (the old container) is released here, after the window has the new context.
}

} // namespace quillet
