#pragma once
#include <QFileDialog>
#include <QMenu>
#include <QMessageBox>
#include <QPointer>
#include <QScrollArea>
#include <QStringList>
#include <QUrl>
#include <functional>

class QComboBox;
class QLabel;

namespace quillet {

class FormButton;
class FormCard;
class FormPathLabel;
class FormSection;
class NotificationPermission;
class ReminderRow;
class ToggleSwitch;

// The content of the settings window: a grouped form of the sections Week, Daily, Sync,
// Reminders, Feel, Updates and Backups. Every control shows its stored setting and writes it
// through the settings, so every reader sees a change at once (and the form follows changes made
// elsewhere). Apart from the backup actions it only writes settings; it never opens the store.
class SettingsView : public QScrollArea {
    Q_OBJECT
public:
    explicit SettingsView(NotificationPermission& permission, QWidget* parent = nullptr);

    // The backups listed, newest first; read when the form is shown and after "Back up now".
    const QStringList& backups() const { return backups_; }
    void loadBackups();
    // Makes a backup now; a failure shows its message.
    void backUpNow();
    // Creates the backups folder if needed and opens it in the file manager.
    void showBackupsInFiles();
    // Opens the folder chooser for the sync folder.
    void chooseSyncFolder();
    // Syncs through `path` from now on, unless it can't be created or written (which shows why
    // and changes nothing).
    void useSyncFolder(const QString& path);
    // Opens the sync folder in the file manager; one that isn't there shows why instead.
    void showSyncFolderInFiles();
    // While sync waits for its folder, what the sync section's footer says in place of
    // claiming that the tasks are being shared; empty once it works.
    void setSyncWaiting(const QString& why);
    // Opens the file chooser for a restore.
    void chooseBackup();
    // Stages `path` as the restore for the next launch and says how that went.
    void importBackup(const QString& path);
    // The two ways to hand a backup on: onto the clipboard as a file, or saved elsewhere.
    void copyBackup(const QString& path);
    void saveBackupCopy(const QString& path);
    void saveBackupCopyTo(const QString& path, const QString& target);

    // How folders are opened; the desktop's file manager unless a test replaces it.
    void setUrlOpener(std::function<bool(const QUrl&)> open) { openUrl_ = std::move(open); }

    // The controls, for tests and screenshots.
    QComboBox* weekPicker() const { return weekPicker_; }
    ToggleSwitch* dailySwitch() const { return dailySwitch_; }
    ToggleSwitch* syncSwitch() const { return syncSwitch_; }
    // The sync folder's row (shown while sync is on), its path and its two buttons.
    QWidget* syncFolderRow() const { return folderRow_; }
    FormPathLabel* syncFolderLabel() const { return folderLabel_; }
    FormButton* chooseSyncFolderButton() const { return chooseFolder_; }
    FormButton* showSyncFolderButton() const { return showFolder_; }
    ToggleSwitch* soundSwitch() const { return soundSwitch_; }
    ToggleSwitch* updatesSwitch() const { return updatesSwitch_; }
    ReminderRow* morningRow() const { return morning_; }
    ReminderRow* eveningRow() const { return evening_; }
    FormButton* backUpNowButton() const { return backUpNow_; }
    FormButton* showBackupsButton() const { return showBackups_; }
    FormButton* restoreButton() const { return restore_; }
    QList<FormButton*> backupRows() const { return backupRows_; }
    QList<FormSection*> sections() const { return sections_; }
    FormSection* backupsSection() const { return backupsSection_; }
    QLabel* syncFooter() const;
    QLabel* backupsFooter() const;
    // The message alert, the file chooser and the share menu while they are shown.
    QMessageBox* messageAlert() const { return message_; }
    QFileDialog* fileDialog() const { return fileDialog_; }
    QMenu* shareMenu() const { return shareMenu_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    FormSection* addSection(const QString& header);
    ToggleSwitch* addSwitch(FormSection* section, const QString& title, const QString& symbol,
                            const QString& key);
    void refresh();
    void showMessage(const QString& text);
    void offerBackup(const QString& path, FormButton* row);

    NotificationPermission& permission_;
    QList<FormSection*> sections_;
    QComboBox* weekPicker_ = nullptr;
    ToggleSwitch* dailySwitch_ = nullptr;
    ToggleSwitch* syncSwitch_ = nullptr;
    ToggleSwitch* soundSwitch_ = nullptr;
    ToggleSwitch* updatesSwitch_ = nullptr;
    ReminderRow* morning_ = nullptr;
    ReminderRow* evening_ = nullptr;
    FormSection* syncSection_ = nullptr;
    QWidget* folderRow_ = nullptr;
    FormPathLabel* folderLabel_ = nullptr;
    FormButton* chooseFolder_ = nullptr;
    FormButton* showFolder_ = nullptr;
    QString syncWaiting_;
    FormSection* backupsSection_ = nullptr;
    FormButton* backUpNow_ = nullptr;
    FormButton* showBackups_ = nullptr;
    FormButton* restore_ = nullptr;
    QList<FormButton*> backupRows_;
    QStringList backups_;
    QPointer<QMessageBox> message_;
    QPointer<QFileDialog> fileDialog_;
    QPointer<QMenu> shareMenu_;
    std::function<bool(const QUrl&)> openUrl_;
};

} // namespace quillet
