/*
 * Builds the settings page as a scrolling column of form sections in which each control shows a
 * value read from the shared settings and writes the user's changes back. The constructor creates
 * the sections in page order through addSection and addSwitch, connects Settings::changed to
 * refresh, and calls refresh once so every control starts from the stored values. The backup rows
 * are rebuilt by loadBackups each time the view is shown and after "Back up now", and they sit
 * between that button and the two fixed buttons under it. Choosers, the share menu and alerts are
 * opened with open() and tracked by guarded pointers, so a second chooser is refused while one is
 * up and a new alert or menu closes the one before it.
 */
#include "shell/settings_view.h"
#include "look/palette.h"
#include "look/toggle_switch.h"
#include "model/calendar.h"
#include "model/settings.h"
#include "platform/mirrored_container.h"
#include "platform/sync_folder.h"
#include "services/backup.h"
#include "services/chime.h"
#include "services/updates.h"
#include "shell/alert.h"
#include "shell/reminder_row.h"
#include "shell/settings_form.h"
#include <QClipboard>
#include <QComboBox>
#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QVBoxLayout>

namespace quillet {

namespace {

// Minutes written when a reminder is switched on: 08:00 and 21:00.
constexpr int morningFallback = 8 * 60;
constexpr int eveningFallback = 21 * 60;

// Measures of the page, in points.
constexpr int pageMarginSide = 20;
constexpr int pageMarginTop = 18;
constexpr int sectionSpacing = 22;

// The waiting text replaces the sharing description only while sync is on; with sync off it is
// ignored, so (false, "waiting") still gives the "Off" text.
QString syncFooterText(bool sync, const QString& waiting) {
    if (sync && !waiting.isEmpty()) return waiting;
    return sync ? QStringLiteral("Your tasks are shared through this folder with your other "
                                 "computers that use it. There's no Quillet account; only those "
                                 "who can open the folder can see them.")
                : QStringLiteral("Off: your tasks stay only on this computer. Turn on to share "
                                 "them through a folder that a sync tool keeps alike on your "
                                 "computers.");
}

// While sync is on, refresh also disables the restore button, and this footer gives the reason.
QString backupsFooterText(bool sync) {
    return sync ? QStringLiteral("Turn off sync to restore from a backup.")
                : QStringLiteral("A copy of your tasks is saved on this computer each day.");
}

// What a switch shows for its key: the same reading its effect uses.
bool switchValue(const QString& key) {
    // These two keys are read through their services rather than as raw stored booleans, so the
    // switch shows whatever those services treat as the current state.
    if (key == SettingsKey::checkForUpdates) return Updates::automaticChecksOn();
    if (key == SettingsKey::soundOn) return Chime::soundOn();
    return Settings::shared().boolValue(key);
}

} // namespace

// openUrl_ defaults to the desktop's URL handler; setUrlOpener replaces it, and both "Show in
// Files" actions go through it.
SettingsView::SettingsView(NotificationPermission& permission, QWidget* parent)
    : QScrollArea(parent), permission_(permission),
      openUrl_([](const QUrl& url) { return QDesktopServices::openUrl(url); }) {
    setWindowTitle(QStringLiteral("Settings"));
    setFrameShape(QFrame::NoFrame);
    // A resizable widget follows the viewport's width; with no horizontal scroll bar, rows get
    // narrower instead of scrolling, which is when the folder path gets elided.
    setWidgetResizable(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* page = new QWidget;
    // Without auto-fill, the Window colour that Palette::follow sets on the page below would not
    // be painted.
    page->setAutoFillBackground(true);
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(pageMarginSide, pageMarginTop, pageMarginSide, pageMarginSide);
    layout->setSpacing(sectionSpacing);
    setWidget(page);

    // Week: the day the week starts on, by its full name.
    FormSection* week = addSection(QStringLiteral("Week"));
    weekPicker_ = new QComboBox;
    // Each item keeps its weekday number 1–7 as data, so the item index is always weekday − 1,
    // which refresh relies on when it selects the stored day.
    for (int weekday = 1; weekday <= 7; ++weekday)
        weekPicker_->addItem(locale().dayName(qtDayOfWeek(weekday), QLocale::LongFormat), weekday);
    weekPicker_->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    // activated fires only for a user's choice, so refresh's setCurrentIndex does not write the
    // setting back.
    connect(weekPicker_, &QComboBox::activated, this, [this](int index) {
        Settings::shared().setResetWeekday(weekPicker_->itemData(index).toInt());
    });
    week->addRow(formRow(
        new FormLabel(QStringLiteral("Week resets on"), QStringLiteral("calendar")), weekPicker_));
    week->setFooter(QStringLiteral("Plan your week on this day; the other six are work days. "
                                   "Anything unfinished comes back for review."));

    FormSection* daily = addSection(QStringLiteral("Daily"));
    dailySwitch_ = addSwitch(daily, QStringLiteral("Daily habits"), QStringLiteral("repeat"),
                             SettingsKey::dailyEnabled);
    daily->setFooter(QStringLiteral(
        "Adds a Daily tab for things you repeat, like a walk or reading. They stay separate from "
        "your weekly plan. Turning this off hides the tab and keeps your dailies."));

    // Sync: the switch, and while it is on the folder it goes through.
    syncSection_ = addSection(QStringLiteral("Sync"));
    syncSwitch_ = addSwitch(syncSection_, QStringLiteral("Sync through a folder"),
                            QStringLiteral("icloud"), SettingsKey::iCloudSync);
    folderRow_ = new QWidget;
    folderRow_->setMinimumHeight(form::rowHeight);
    auto* folderLayout = new QHBoxLayout(folderRow_);
    folderLayout->setContentsMargins(form::rowPadding, 0, form::rowPadding - 8, 0);
    folderLayout->setSpacing(0);
    folderLabel_ = new FormPathLabel(QStringLiteral("folder"));
    folderLabel_->setAccessibleName(QStringLiteral("Sync folder"));
    chooseFolder_ = new FormButton(QStringLiteral("Choose…"), QString());
    chooseFolder_->setAccessibleName(QStringLiteral("Choose a sync folder"));
    showFolder_ = new FormButton(QStringLiteral("Show in Files"), QString());
    showFolder_->setAccessibleName(QStringLiteral("Show the sync folder in Files"));
    // The stretch factor gives the path label all the width that is left, so a long path is
    // shortened rather than pushing the two buttons out of the row.
    folderLayout->addWidget(folderLabel_, 1);
    folderLayout->addSpacing(6);
    folderLayout->addWidget(chooseFolder_);
    folderLayout->addWidget(showFolder_);
    syncSection_->addRow(folderRow_);
    connect(chooseFolder_, &QAbstractButton::clicked, this, &SettingsView::chooseSyncFolder);
    connect(showFolder_, &QAbstractButton::clicked, this, &SettingsView::showSyncFolderInFiles);

    FormSection* reminders = addSection(QStringLiteral("Reminders"));
    // The fallbacks are passed as minutes after midnight: 8 × 60 = 480 for 08:00 and 21 × 60 =
    // 1260 for 21:00.
    morning_ = new ReminderRow(QStringLiteral("Morning planning"), QStringLiteral("sunrise"),
                               SettingsKey::morningMinutes, morningFallback, permission_);
    evening_ = new ReminderRow(QStringLiteral("Evening check-in"), QStringLiteral("moon.stars"),
                               SettingsKey::eveningMinutes, eveningFallback, permission_);
    reminders->addRow(morning_);
    reminders->addRow(evening_);

    FormSection* feel = addSection(QStringLiteral("Feel"));
    soundSwitch_ =
        addSwitch(feel, QStringLiteral("Sounds"), QStringLiteral("bell"), SettingsKey::soundOn);

    FormSection* updates = addSection(QStringLiteral("Updates"));
    updatesSwitch_ = addSwitch(updates, QStringLiteral("Check for updates automatically"),
                               QStringLiteral("arrow.down.circle"), SettingsKey::checkForUpdates);
    updates->setFooter(QStringLiteral("Once a day, Quillet asks its website whether a newer "
                                      "version exists. Nothing about you or your tasks is sent."));

    // Backups: "Back up now", one row per backup (inserted by loadBackups), the folder, restore.
    backupsSection_ = addSection(QStringLiteral("Backups"));
    backUpNow_ =
        new FormButton(QStringLiteral("Back up now"), QStringLiteral("externaldrive.badge.plus"));
    showBackups_ =
        new FormButton(QStringLiteral("Show backups in Files"), QStringLiteral("folder"));
    restore_ = new FormButton(QStringLiteral("Restore from a backup…"),
                              QStringLiteral("arrow.counterclockwise"));
    backupsSection_->addRow(backUpNow_);
    backupsSection_->addRow(showBackups_);
    backupsSection_->addRow(restore_);
    connect(backUpNow_, &QAbstractButton::clicked, this, &SettingsView::backUpNow);
    connect(showBackups_, &QAbstractButton::clicked, this, &SettingsView::showBackupsInFiles);
    connect(restore_, &QAbstractButton::clicked, this, &SettingsView::chooseBackup);

    // The trailing stretch takes any extra height, so the sections stay packed at the top of a
    // page taller than its content.
    layout->addStretch(1);

    // Connected only after every control exists, because refresh touches all of them.
    connect(&Settings::shared(), &Settings::changed, this, &SettingsView::refresh);
    Palette::follow(this, [page] {
        QPalette p = page->palette();
        p.setColor(QPalette::Window, Palette::fill());
        page->setPalette(p);
    });
    refresh();
}

FormSection* SettingsView::addSection(const QString& header) {
    auto* section = new FormSection(header);
    // widget() is the page and its layout is the QVBoxLayout made in the constructor, so sections
    // appear in the order this is called.
    widget()->layout()->addWidget(section);
    sections_.append(section);
    return section;
}

ToggleSwitch* SettingsView::addSwitch(FormSection* section, const QString& title,
                                      const QString& symbol, const QString& key) {
    auto* toggle = new ToggleSwitch;
    // The key is captured by value; the request is written to the settings, and refresh then sets
    // each switch from the stored value.
    connect(toggle, &ToggleSwitch::toggleRequested, this, [key](bool on) {
        // Turning sync on with no folder chosen chooses the default: it is made first, so the
        // store that opens next finds it.
        if (on && key == SettingsKey::iCloudSync) makeDefaultSyncFolder();
        Settings::shared().setValue(key, on);
    });
    section->addRow(formRow(new FormLabel(title, symbol), toggle));
    return toggle;
}

QLabel* SettingsView::syncFooter() const {
    return syncSection_->footer();
}

QLabel* SettingsView::backupsFooter() const {
    return backupsSection_->footer();
}

void SettingsView::refresh() {
    // Turns the stored weekday 1–7 into the picker's index 0–6; for example, a stored 3 selects
    // the third item.
    weekPicker_->setCurrentIndex(Settings::shared().resetWeekday() - 1);
    dailySwitch_->setChecked(switchValue(SettingsKey::dailyEnabled));
    syncSwitch_->setChecked(switchValue(SettingsKey::iCloudSync));
    soundSwitch_->setChecked(switchValue(SettingsKey::soundOn));
    updatesSwitch_->setChecked(switchValue(SettingsKey::checkForUpdates));
    // Read once here and used for the folder row's visibility, both footers and the restore
    // button, so they all agree.
    const bool sync = switchValue(SettingsKey::iCloudSync);
    folderRow_->setVisible(sync);
    // The label shows the path shortened by homeShortened, and the tooltip shows it in full.
    folderLabel_->setText(homeShortened(mirrorFolder()));
    folderLabel_->setToolTip(mirrorFolder());
    syncSection_->setFooter(syncFooterText(sync, syncWaiting_));
    backupsSection_->setFooter(backupsFooterText(sync));
    restore_->setEnabled(!sync);
}

void SettingsView::showEvent(QShowEvent* event) {
    // The base handler runs first; then the list is re-read, so each time the view is shown it
    // lists the backups present at that moment.
    QScrollArea::showEvent(event);
    loadBackups();
}

void SettingsView::loadBackups() {
    // The old rows are deleted before the new ones are built; deleting a widget also takes it out
    // of the card's layout.
    backups_ = Backup::list();
    qDeleteAll(backupRows_);
    backupRows_.clear();
    FormCard* card = backupsSection_->card();
    for (qsizetype i = 0; i < backups_.size(); ++i) {
        const QString path = backups_[i];
        auto* row = new FormButton(QFileInfo(path).completeBaseName(),
                                   QStringLiteral("square.and.arrow.up"), true);
        row->setToolTip(QFileInfo(path).fileName());
        connect(row, &QAbstractButton::clicked, this,
                [this, path, row] { offerBackup(path, row); });
        // Index 0 is "Back up now", so backup i goes to index 1 + i; with two backups the card
        // reads: Back up now, first, second, Show backups, Restore.
        card->insertRow(row, int(1 + i)); // under "Back up now"
        backupRows_.append(row);
    }
    // Tab visits the rows in the order they are shown.
    QWidget* previous = backUpNow_;
    // The tab chain runs from "Back up now" through each row to "Show backups"; with no backups it
    // goes straight from one to the other.
    for (FormButton* row : std::as_const(backupRows_)) {
        setTabOrder(previous, row);
        previous = row;
    }
    setTabOrder(previous, showBackups_);
}

void SettingsView::backUpNow() {
    try {
        // On failure the message is shown and the list is left as it was.
        Backup::make();
    } catch (const Backup::Error& error) {
        showMessage(error.errorDescription());
        return;
    }
    loadBackups();
}

void SettingsView::showBackupsInFiles() {
    // Nothing is reported: a folder that can't be made or opened simply doesn't open.
    QDir().mkpath(Backup::folder());
    openUrl_(QUrl::fromLocalFile(Backup::folder()));
}

void SettingsView::chooseSyncFolder() {
    // fileDialog_ is a QPointer, so it goes back to null once the dialog deletes itself on close,
    // and a new chooser can then open.
    if (fileDialog_) return;
    const QString current = mirrorFolder();
    // Starts in the current sync folder when it exists as a directory, and in the home folder
    // otherwise.
    const QString start = QFileInfo(current).isDir() ? current : QDir::homePath();
    // What getExistingDirectory shows (through the desktop's portal where there is one), kept
    // at hand so the window stays responsive while it is open.
    auto* dialog = new QFileDialog(window(), QStringLiteral("Choose a Sync Folder"), start);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    dialog->setFileMode(QFileDialog::Directory);
    dialog->setOption(QFileDialog::ShowDirsOnly);
    // fileSelected is emitted only when the user accepts, so cancelling changes nothing.
    connect(dialog, &QFileDialog::fileSelected, this, &SettingsView::useSyncFolder);
    fileDialog_ = dialog;
    dialog->open();
}

void SettingsView::useSyncFolder(const QString& path) {
    // Both sides are cleaned, so a path to the current folder given with a trailing slash or a
    // ".." part still counts as the same folder and returns without writing anything.
    const QString folder = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    if (folder == QDir::cleanPath(mirrorFolder())) return;
    // Refused before anything changes: the store keeps syncing where it did.
    if (const QString problem = syncFolderProblem(folder); !problem.isEmpty()) {
        showMessage(problem);
        return;
    }
    Settings::shared().setSyncFolder(folder);
}

void SettingsView::setSyncWaiting(const QString& why) {
    // Returns early on unchanged text, which saves a full refresh of every control.
    if (why == syncWaiting_) return;
    syncWaiting_ = why;
    refresh();
}

void SettingsView::showSyncFolderInFiles() {
    // A folder that isn't there is not made here: in its place an empty one would take the
    // files meant for a drive that isn't mounted.
    const QString folder = mirrorFolder();
    // isDir is false both when nothing is at the path and when what is there is not a directory.
    if (!QFileInfo(folder).isDir()) {
        showMessage(
            QStringLiteral("The sync folder %1 can't be found.").arg(homeShortened(folder)));
        return;
    }
    openUrl_(QUrl::fromLocalFile(folder));
}

void SettingsView::chooseBackup() {
    if (fileDialog_) return;
    // Opens in the backups folder when it exists, and in the home folder otherwise.
    const QString start = QFileInfo(Backup::folder()).isDir() ? Backup::folder() : QDir::homePath();
    auto* dialog = new QFileDialog(window(), QStringLiteral("Restore from a Backup"), start);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    dialog->setFileMode(QFileDialog::ExistingFile);
    connect(dialog, &QFileDialog::fileSelected, this, &SettingsView::importBackup);
    fileDialog_ = dialog;
    dialog->open();
}

void SettingsView::importBackup(const QString& path) {
    try {
        Backup::stageRestore(path);
    } catch (const Backup::Error& error) {
        showMessage(error.errorDescription());
        return;
    }
    showMessage(QStringLiteral("Restore is ready. Quit Quillet and open it again to finish."));
}

void SettingsView::offerBackup(const QString& path, FormButton* row) {
    // At most one share menu is open: the one before is closed first, deleted through
    // WA_DeleteOnClose, and its guarded pointer goes back to null.
    if (shareMenu_) shareMenu_->close();
    auto* menu = new QMenu(this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->addAction(QStringLiteral("Copy"), this, [this, path] { copyBackup(path); });
    menu->addAction(QStringLiteral("Save a Copy…"), this, [this, path] { saveBackupCopy(path); });
    shareMenu_ = menu;
    // Pops up just under the row's bottom edge, inset by the row padding, with the row's local
    // point mapped to screen coordinates.
    menu->popup(row->mapToGlobal(QPoint(form::rowPadding, row->height())));
}

void SettingsView::copyBackup(const QString& path) {
    // As a file: file managers paste the list of addresses; the GNOME one wants its own form.
    const QUrl url = QUrl::fromLocalFile(path);
    // The clipboard takes ownership of this QMimeData, so it is not deleted here.
    auto* data = new QMimeData;
    data->setUrls({url});
    // The second format is the word "copy" on a line of its own, followed by the encoded file URL.
    data->setData(QStringLiteral("x-special/gnome-copied-files"), "copy\n" + url.toEncoded());
    QGuiApplication::clipboard()->setMimeData(data);
}

void SettingsView::saveBackupCopy(const QString& path) {
    if (fileDialog_) return;
    const QString name = QFileInfo(path).fileName();
    // Proposes the backup's own file name in the home folder.
    auto* dialog =
        new QFileDialog(window(), QStringLiteral("Save a Copy"), QDir::home().filePath(name));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setFileMode(QFileDialog::AnyFile);
    dialog->selectFile(QDir::home().filePath(name));
    connect(dialog, &QFileDialog::fileSelected, this,
            [this, path](const QString& target) { saveBackupCopyTo(path, target); });
    fileDialog_ = dialog;
    dialog->open();
}

void SettingsView::saveBackupCopyTo(const QString& path, const QString& target) {
    const QFileInfo source(path);
    // canonicalFilePath resolves links and "..", so a target that is the backup file itself,
    // however it is spelled, returns without copying.
    if (QFileInfo(target).canonicalFilePath() == source.canonicalFilePath()) return;
    // Copied beside the target first, so a failed copy leaves a file already there untouched.
    const QString partial = target + QStringLiteral(".part");
    // A ".part" file left from an earlier attempt is removed first, because QFile::copy does not
    // overwrite an existing file.
    QFile::remove(partial);
    const bool copied = QFile::copy(path, partial);
    // QFile::rename does not overwrite either, so an existing target is removed only after the
    // copy has succeeded.
    if (copied) QFile::remove(target); // the chooser has asked whether to replace it
    if (!copied || !QFile::rename(partial, target)) {
        QFile::remove(partial);
        showMessage(QStringLiteral("Couldn't save a copy of ") + source.fileName() +
                    QLatin1Char('.'));
    }
}

void SettingsView::showMessage(const QString& text) {
    // Only one alert is shown at a time: the one before is closed before the new one opens.
    if (message_) message_->close();
    message_ = makeAlert(window(), text);
    message_->open();
}

} // namespace quillet
