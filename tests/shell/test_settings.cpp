// The settings window's form: every control writes its setting and follows it, reminders wait
// for notification permission, and the backup actions with their messages.
#include "look/toggle_switch.h"
#include "model/model_container.h"
#include "model/settings.h"
#include "platform/mirrored_container.h"
#include "platform/notification_permission.h"
#include "services/backup.h"
#include "shell/reminder_row.h"
#include "shell/settings_form.h"
#include "shell/settings_view.h"
#include "test_support.h"
#include <QAccessible>
#include <QClipboard>
#include <QComboBox>
#include <QLabel>
#include <QMimeData>
#include <QSettings>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTimeEdit>
#include <QVBoxLayout>

using namespace quillet;

namespace {

// Holds every question until the test answers it.
class FakePermission : public NotificationPermission {
public:
    // Nothing is answered here: the callback waits with its context until the test calls answer(),
    // so a view sees no reply while a question is open, and each call adds one to asked.
    void request(QObject* context, std::function<void(bool)> answer) override {
        waiting.push_back({context, std::move(answer)});
        ++asked;
    }
    // The waiting list is moved out and emptied before any reply runs, so a reply that asks again
    // adds to a fresh list instead of growing the vector being looped over. Every question held at
    // the time gets the same answer.
    void answer(bool granted) {
        auto questions = std::move(waiting);
        waiting.clear();
        for (auto& [context, reply] : questions)
            if (context) reply(granted);
    }
    // QPointer rather than a raw pointer is what lets answer() tell a closed view from a live one.
    std::vector<std::pair<QPointer<QObject>, std::function<void(bool)>>> waiting;
    // Read by the reminder tests to tell whether a click asked for permission or not.
    int asked = 0;
};

// The keys init() removes before every test, so each test starts from absent values and the form's
// defaults.
const QStringList ownKeys{SettingsKey::resetWeekday,    SettingsKey::dailyEnabled,
                          SettingsKey::iCloudSync,      SettingsKey::morningMinutes,
                          SettingsKey::eveningMinutes,  SettingsKey::soundOn,
                          SettingsKey::checkForUpdates, SettingsKey::syncFolder};

// A reader of its own: the settings file as another part of the program (or another process)
// finds it.
QVariant storedElsewhere(const QString& key) {
    // A separate QSettings object on the INI file reads the file itself, so a match shows the
    // value reached the file and not only the in-memory Settings.
    QSettings file(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
                       QStringLiteral("/Quillet/Quillet.conf"),
                   QSettings::IniFormat);
    // An absent key gives an invalid QVariant, which reads as 0 or false in the comparisons.
    return file.value(key);
}

void writeFile(const QString& path, const QByteArray& content) {
    QFile f(path);
    // QVERIFY returns from this helper only; a failed open is recorded and the caller goes on.
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(content);
}

QByteArray readFile(const QString& path) {
    QFile f(path);
    // A missing or unreadable file gives an empty array, so a comparison fails instead of stopping
    // the run.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Picks `path` in the open file chooser.
void pickInChooser(SettingsView& view, const QString& path) {
    // Polls until the view exposes an open chooser; if it never does, the failure is recorded and
    // nothing is picked.
    QVERIFY(test::waitUntil([&] { return view.fileDialog() != nullptr; }));
    QFileDialog* chooser = view.fileDialog();
    chooser->selectFile(path);
    // QFileDialog declares its accept() override protected; going through the public
    // QDialog::accept() still reaches that override, so the chooser finishes as if its button had
    // been pressed.
    static_cast<QDialog*>(chooser)->accept(); // as pressing its Open or Save button
}

} // namespace

// Each test makes its own view; init() clears the settings keys, the fake permission and the
// backup folder before every one of them.
class SettingsTest : public QObject {
    Q_OBJECT
    std::unique_ptr<ModelContainer> store;
    // One fake shared by every view the tests make; init() replaces it so no question or count
    // carries over.
    FakePermission permission;
    // Holds the chooser targets, sync folders and copies the tests make; the directory goes away
    // with the test object.
    QTemporaryDir scratch;

    // The view is shown, not only built, so isVisible(), geometry and the accessibility tree
    // describe a laid-out window.
    std::unique_ptr<SettingsView> makeView() {
        auto view = std::make_unique<SettingsView>(permission);
        view->resize(480, 560);
        view->show();
        return view;
    }

    // Gives null for any key without a switch; the data rows only ever pass one of the four keys
    // handled here.
    ToggleSwitch* switchFor(SettingsView& view, const QString& key) {
        if (key == SettingsKey::dailyEnabled) return view.dailySwitch();
        if (key == SettingsKey::iCloudSync) return view.syncSwitch();
        if (key == SettingsKey::soundOn) return view.soundSwitch();
        if (key == SettingsKey::checkForUpdates) return view.updatesSwitch();
        return nullptr;
    }

    // Each backup row's title in list order, for comparing with an expected list of names.
    QStringList rowTitles(const SettingsView& view) {
        QStringList titles;
        for (FormButton* row : view.backupRows())
            titles << row->text();
        return titles;
    }

private slots:
    // Made once for the whole run; the tests read and write the stores and backups that follow
    // from it.
    void initTestCase() { store = makeContainer(false); }

    void init() {
        // Removing each own key makes every getter fall back to its default, as on a first start.
        for (const QString& key : ownKeys)
            Settings::shared().remove(key);
        // Assigning a fresh fake drops questions left open by the last test and sets asked back to
        // 0.
        permission = FakePermission();
        // A file and a folder are both removed, since failedBackupShowsItsMessage leaves a plain
        // file where the backup folder belongs.
        QFile::remove(Backup::folder());
        QDir(Backup::folder()).removeRecursively();
        // Clears any restore staged by restoringABackupStagesIt, so the staging checks start with
        // no staged file.
        Backup::removeStaged();
    }

    void weekPickerIsNamedAndRowIconsAreHidden() {
        auto view = makeView();
        QAccessibleInterface* picker = QAccessible::queryAccessibleInterface(view->weekPicker());
        // A combo box is named on Linux by the label that points at it.
        const auto labels = picker->relations(QAccessible::Label);
        QCOMPARE(labels.size(), 1);
        QCOMPARE(labels.front().first->text(QAccessible::Name), QStringLiteral("Week resets on"));
        // The row's label says it in words; its symbol is left out.
        FormLabel* label = nullptr;
        for (FormLabel* l : view->findChildren<FormLabel*>())
            if (l->text() == QStringLiteral("Week resets on")) label = l;
        QVERIFY(label);
        QAccessibleInterface* labelFace = QAccessible::queryAccessibleInterface(label);
        // The label's accessible face has a single child, its text, so the row's symbol never
        // reaches a screen reader.
        QCOMPARE(labelFace->childCount(), 1);
        QCOMPARE(labelFace->child(0)->text(QAccessible::Name), QStringLiteral("Week resets on"));
    }

    void sectionsComeInOrder() {
        auto view = makeView();
        QStringList headers;
        for (FormSection* section : view->sections())
            headers << section->header();
        // The headers must appear exactly in this order, and no other sections may appear.
        QCOMPARE(headers,
                 QStringList({"Week", "Daily", "Sync", "Reminders", "Feel", "Updates", "Backups"}));
    }

    void weekPickerNamesEveryDayFromSunday() {
        auto view = makeView();
        QComboBox* picker = view->weekPicker();
        QCOMPARE(picker->count(), 7);
        const QStringList names{"Sunday",   "Monday", "Tuesday", "Wednesday",
                                "Thursday", "Friday", "Saturday"};
        // Each day stores its number as item data, Sunday as 1 through Saturday as 7, so the
        // picker's index plus one is the stored weekday.
        for (int i = 0; i < 7; ++i) {
            QCOMPARE(picker->itemText(i), names[i]);
            QCOMPARE(picker->itemData(i).toInt(), i + 1);
        }
        QCOMPARE(picker->currentText(), QStringLiteral("Sunday")); // absent reads as 1
    }

    void weekPickerStoresTheWeekday() {
        auto view = makeView();
        QComboBox* picker = view->weekPicker();
        picker->setFocus();
        // With Sunday current, one Down arrow moves to index 1, Monday, whose data is 2.
        QTest::keyClick(picker, Qt::Key_Down); // Sunday → Monday, as a user picks it
        QCOMPARE(picker->currentText(), QStringLiteral("Monday"));
        // The shared Settings and the file on disk must both hold 2 straight after the key press.
        QCOMPARE(Settings::shared().resetWeekday(), 2);
        QCOMPARE(storedElsewhere(SettingsKey::resetWeekday).toInt(), 2);
    }

    // Values 1 through 7 pick their day; 0, 9 and a non-number all show Sunday, the same as an
    // absent value.
    void weekPickerFollowsTheStoredDay_data() {
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<QString>("shown");
        QTest::newRow("Saturday") << QVariant(7) << "Saturday";
        QTest::newRow("Monday") << QVariant(2) << "Monday";
        QTest::newRow("zero") << QVariant(0) << "Sunday";
        QTest::newRow("out of range") << QVariant(9) << "Sunday";
        QTest::newRow("text") << QVariant(QStringLiteral("soon")) << "Sunday";
    }
    void weekPickerFollowsTheStoredDay() {
        QFETCH(QVariant, stored);
        QFETCH(QString, shown);
        auto view = makeView();
        // The value is written after the view exists, so this checks that an open picker follows
        // the stored day.
        Settings::shared().setValue(SettingsKey::resetWeekday, stored);
        QCOMPARE(view->weekPicker()->currentText(), shown);
    }

    // The initially column is each switch's default with its key absent: daily habits and sync
    // off, sounds and updates on.
    void switchWritesItsSettingForEveryReader_data() {
        QTest::addColumn<QString>("key");
        QTest::addColumn<bool>("initially");
        QTest::newRow("daily habits") << QString(SettingsKey::dailyEnabled) << false;
        QTest::newRow("sync") << QString(SettingsKey::iCloudSync) << false;
        QTest::newRow("sounds") << QString(SettingsKey::soundOn) << true;
        QTest::newRow("updates") << QString(SettingsKey::checkForUpdates) << true;
    }
    void switchWritesItsSettingForEveryReader() {
        QFETCH(QString, key);
        QFETCH(bool, initially);
        auto view = makeView();
        ToggleSwitch* toggle = switchFor(*view, key);
        QCOMPARE(toggle->isChecked(), initially);
        // A click flips the switch and must write the opposite value, seen both through Settings
        // and in the file.
        QTest::mouseClick(toggle, Qt::LeftButton);
        QCOMPARE(Settings::shared().boolValue(key), !initially);
        QCOMPARE(storedElsewhere(key).toBool(), !initially);
        QCOMPARE(toggle->isChecked(), !initially);
        toggle->setFocus();
        // Space is the keyboard path; it must flip the setting back and write it to the file too.
        QTest::keyClick(toggle, Qt::Key_Space);
        QCOMPARE(storedElsewhere(key).toBool(), initially);
        QCOMPARE(toggle->isChecked(), initially);
    }

    void switchesFollowChangesMadeElsewhere() {
        auto view = makeView();
        Settings& settings = Settings::shared();
        // Changes made through Settings, not through the form, must show in switches that are
        // already open.
        settings.setDailyEnabled(true);
        settings.setSoundOn(false);
        settings.setCheckForUpdates(false);
        QVERIFY(view->dailySwitch()->isChecked());
        QVERIFY(!view->soundSwitch()->isChecked());
        QVERIFY(!view->updatesSwitch()->isChecked());
        // Only a stored false turns the automatic check off; the switch shows what it does.
        settings.remove(SettingsKey::checkForUpdates);
        settings.setValue(SettingsKey::checkForUpdates, 0);
        QVERIFY(view->updatesSwitch()->isChecked());
    }

    void syncDecidesFootersAndRestore() {
        auto view = makeView();
        // With sync off, restore is allowed and the footers explain local storage and daily
        // copies.
        QVERIFY(view->restoreButton()->isEnabled());
        QCOMPARE(view->syncFooter()->text(),
                 QStringLiteral("Off: your tasks stay only on this computer. Turn on to share "
                                "them through a folder that a sync tool keeps alike on your "
                                "computers."));
        QCOMPARE(view->backupsFooter()->text(),
                 QStringLiteral("A copy of your tasks is saved on this computer each day."));

        // Turning sync on disables restore and changes both footers.
        QTest::mouseClick(view->syncSwitch(), Qt::LeftButton);
        QVERIFY(!view->restoreButton()->isEnabled());
        QCOMPARE(view->syncFooter()->text(),
                 QStringLiteral("Your tasks are shared through this folder with your other "
                                "computers that use it. There's no Quillet account; only those "
                                "who can open the folder can see them."));
        QCOMPARE(view->backupsFooter()->text(),
                 QStringLiteral("Turn off sync to restore from a backup."));
        QTest::mouseClick(view->restoreButton(), Qt::LeftButton);
        // The disabled button ignores the click, so no chooser opens.
        QVERIFY(!view->fileDialog()); // disabled: no chooser

        // The restore button follows the setting itself, so a change from outside the form enables
        // it again.
        Settings::shared().setICloudSync(false); // from anywhere
        QVERIFY(view->restoreButton()->isEnabled());
    }

    void syncFolderIsShownWhileSyncIsOn() {
        auto view = makeView();
        // The folder row is hidden while sync is off and shows as soon as it is turned on.
        QVERIFY(view->syncFolderRow()->isHidden());
        Settings::shared().setICloudSync(true);
        QVERIFY(view->syncFolderRow()->isVisible());
        // The default folder lies outside the home folder, so its path is shown in full.
        QCOMPARE(view->syncFolderLabel()->text(), mirrorFolder()); // outside home: as it is
        QCOMPARE(view->chooseSyncFolderButton()->text(), QStringLiteral("Choose…"));
        QCOMPARE(view->showSyncFolderButton()->text(), QStringLiteral("Show in Files"));

        // A folder in the home folder reads from "~"; a choice made anywhere shows at once.
        Settings::shared().setSyncFolder(QDir::homePath() + QStringLiteral("/Sync/Quillet"));
        // A path under home starts with "~": home plus "/Sync/Quillet" reads "~/Sync/Quillet",
        // while the tooltip keeps the full path.
        QCOMPARE(view->syncFolderLabel()->text(), QStringLiteral("~/Sync/Quillet"));
        QCOMPARE(view->syncFolderLabel()->toolTip(),
                 QDir::homePath() + QStringLiteral("/Sync/Quillet"));

        // Too long for the row: the middle gives way, both ends stay.
        const QString deep = QDir::homePath() + QStringLiteral("/Sync") +
                             QStringLiteral("/a rather long folder name").repeated(8) +
                             QStringLiteral("/Quillet");
        // Eight repeats of a 26-character name make the path far wider than the row, so the shown
        // text must drop its middle for an ellipsis.
        Settings::shared().setSyncFolder(deep);
        const QString shown = view->syncFolderLabel()->shownText();
        QVERIFY2(shown.startsWith(QStringLiteral("~/Sync")) && shown.endsWith("/Quillet") &&
                     shown.contains(QChar(0x2026)),
                 qPrintable(shown));
        // The shortened label must end left of the Choose button rather than run under it.
        QVERIFY(view->syncFolderLabel()->geometry().right() <
                view->chooseSyncFolderButton()->geometry().left());

        Settings::shared().setICloudSync(false);
        QVERIFY(view->syncFolderRow()->isHidden());
    }

    void chosenSyncFolderIsStored() {
        Settings::shared().setICloudSync(true);
        auto view = makeView();
        QTest::mouseClick(view->chooseSyncFolderButton(), Qt::LeftButton);
        QVERIFY(view->fileDialog());
        // The chooser opened by Choose picks folders, not files.
        QCOMPARE(view->fileDialog()->fileMode(), QFileDialog::Directory);
        const QString folder = scratch.filePath(QStringLiteral("Sync"));
        QVERIFY(QDir().mkpath(folder));
        pickInChooser(*view, folder);
        // Polls until the key exists instead of reading it straight after accept.
        QVERIFY(
            test::waitUntil([] { return Settings::shared().contains(SettingsKey::syncFolder); }));
        QCOMPARE(storedElsewhere(SettingsKey::syncFolder).toString(), folder);
        // mirrorFolder() follows the stored choice, so sync now goes through the picked folder.
        QCOMPARE(mirrorFolder(), folder);
        QCOMPARE(view->syncFolderLabel()->text(), folder);
        QVERIFY(!view->messageAlert());
    }

    void choosingTheFolderInUseStoresNothing() {
        // Nobody's sync moves by looking: the default stays the default.
        Settings::shared().setICloudSync(true);
        auto view = makeView();
        // The folder already in use, spelled with a trailing slash, still counts as the same
        // folder, so no key is written.
        view->useSyncFolder(mirrorFolder() + QStringLiteral("/"));
        QVERIFY(!Settings::shared().contains(SettingsKey::syncFolder));
    }

    void folderThatCannotBeWrittenIsRefusedAndTheChoiceStays() {
        Settings::shared().setICloudSync(true);
        const QString before = scratch.filePath(QStringLiteral("Before"));
        Settings::shared().setSyncFolder(before);
        auto view = makeView();
        QSignalSpy changed(&Settings::shared(), &Settings::changed);
        // /proc is not writable, so the folder is refused with a message.
        view->useSyncFolder(QStringLiteral("/proc")); // not even root writes here
        QVERIFY(view->messageAlert());
        QCOMPARE(
            view->messageAlert()->text(),
            QStringLiteral("Couldn't sync through /proc: Quillet can't write to that folder."));
        // On refusal nothing is written: the old folder stays, no changed signal fires and the
        // label keeps the old path.
        QCOMPARE(Settings::shared().syncFolder(), before);
        QCOMPARE(changed.count(), 0);
        QCOMPARE(view->syncFolderLabel()->text(), before);
    }

    void showInFilesOpensTheSyncFolderAndNeverMakesIt() {
        Settings::shared().setICloudSync(true);
        const QString folder = scratch.filePath(QStringLiteral("Drive/Quillet"));
        Settings::shared().setSyncFolder(folder);
        auto view = makeView();
        QList<QUrl> opened;
        // The opener is replaced, so the clicks record URLs instead of opening a file manager.
        view->setUrlOpener([&](const QUrl& url) {
            opened << url;
            return true;
        });
        // Not there (a drive not mounted): said, and nothing made in its place.
        QTest::mouseClick(view->showSyncFolderButton(), Qt::LeftButton);
        // A missing folder is reported; it is neither created nor opened.
        QVERIFY(!QFileInfo::exists(folder));
        QVERIFY(opened.isEmpty());
        QVERIFY(view->messageAlert());
        QCOMPARE(view->messageAlert()->text(),
                 QStringLiteral("The sync folder ") + folder + QStringLiteral(" can't be found."));
        // The alert is closed before the second click, so the next check starts with none open.
        view->messageAlert()->close();

        QVERIFY(QDir().mkpath(folder));
        QTest::mouseClick(view->showSyncFolderButton(), Qt::LeftButton);
        // Once the folder exists, one click opens exactly that folder as a local file URL.
        QCOMPARE(opened, QList<QUrl>({QUrl::fromLocalFile(folder)}));
    }

    // Turning sync on with no folder chosen chooses the default, which is made then; one that
    // was chosen is never made by the switch.
    void turningSyncOnMakesTheDefaultFolderOnly() {
        // Removing the default folder first means its existence afterwards can only come from the
        // switch.
        QDir(mirrorFolder()).removeRecursively(); // as on a new install
        auto view = makeView();
        QTest::mouseClick(view->syncSwitch(), Qt::LeftButton);
        QVERIFY(Settings::shared().iCloudSync());
        QVERIFY(QFileInfo(mirrorFolder()).isDir());
        // Removing it succeeds only if it was a folder, which confirms the switch really made it.
        QVERIFY(QDir(mirrorFolder()).removeRecursively());

        // Off again, then a chosen folder is stored, so the next switch-on uses it instead of the
        // default.
        QTest::mouseClick(view->syncSwitch(), Qt::LeftButton);
        const QString chosen = scratch.filePath(QStringLiteral("Not mounted/Quillet"));
        Settings::shared().setSyncFolder(chosen);
        QTest::mouseClick(view->syncSwitch(), Qt::LeftButton);
        QVERIFY(Settings::shared().iCloudSync());
        // The chosen folder is not created, even though sync is on.
        QVERIFY(!QFileInfo::exists(chosen));
    }

    // The fallback is the time used when a reminder is first turned on: 480 minutes is 8:00, 1260
    // is 21:00.
    void reminderTurnsOnOnlyOnceGranted_data() {
        QTest::addColumn<bool>("morning");
        QTest::addColumn<QString>("key");
        QTest::addColumn<int>("fallback");
        QTest::newRow("morning") << true << QString(SettingsKey::morningMinutes) << 480;
        QTest::newRow("evening") << false << QString(SettingsKey::eveningMinutes) << 1260;
    }
    void reminderTurnsOnOnlyOnceGranted() {
        QFETCH(bool, morning);
        QFETCH(QString, key);
        QFETCH(int, fallback);
        auto view = makeView();
        ReminderRow* row = morning ? view->morningRow() : view->eveningRow();
        QVERIFY(!row->toggle()->isChecked());
        QVERIFY(row->timeRow()->isHidden());

        QTest::mouseClick(row->toggle(), Qt::LeftButton);
        // The first click asks once and gets no answer yet, because the fake holds the question.
        QCOMPARE(permission.asked, 1);
        // While the question waits nothing is written and the switch stays off.
        QCOMPARE(Settings::shared().intValue(key), -1);
        QVERIFY(!row->toggle()->isChecked());
        QVERIFY(row->timeRow()->isHidden());

        // The grant stores the fallback, turns the switch on and shows the time row at fallback /
        // 60 hours, 8 or 21.
        permission.answer(true);
        QCOMPARE(Settings::shared().intValue(key), fallback);
        QCOMPARE(storedElsewhere(key).toInt(), fallback);
        QVERIFY(row->toggle()->isChecked());
        QVERIFY(!row->timeRow()->isHidden());
        QCOMPARE(row->timePicker()->time(), QTime(fallback / 60, 0));

        // Off at once, without asking.
        QTest::mouseClick(row->toggle(), Qt::LeftButton);
        // Turning a reminder off asks nothing: the count stays 1 and the value goes back to -1.
        QCOMPARE(permission.asked, 1);
        QCOMPARE(Settings::shared().intValue(key), -1);
        QVERIFY(row->timeRow()->isHidden());

        // Asked again every time it is turned on.
        QTest::mouseClick(row->toggle(), Qt::LeftButton);
        // A second turn-on asks again, so permission is never remembered from an earlier grant.
        QCOMPARE(permission.asked, 2);
    }

    void refusedPermissionSaysSoAndStaysOff() {
        auto view = makeView();
        ReminderRow* row = view->eveningRow();
        QTest::mouseClick(row->toggle(), Qt::LeftButton);
        // A refusal writes nothing, leaves the switch off and opens one alert with a single Ok
        // button.
        permission.answer(false);
        QCOMPARE(Settings::shared().eveningMinutes(), -1);
        QVERIFY(!row->toggle()->isChecked());
        QMessageBox* alert = row->deniedAlert();
        QVERIFY(alert);
        QCOMPARE(alert->text(), QStringLiteral("Notifications are off"));
        QCOMPARE(alert->informativeText(),
                 QStringLiteral("Turn on notifications for Quillet in your system settings."));
        QCOMPARE(alert->buttons().size(), 1);
        alert->button(QMessageBox::Ok)->click();
        // After Ok the row drops its alert pointer; polling allows for a close that happens after
        // the click returns.
        QVERIFY(test::waitUntil([&] { return row->deniedAlert() == nullptr; }));
    }

    void timePickerStoresMinutesWithoutSeconds() {
        Settings::shared().setMorningMinutes(480);
        auto view = makeView();
        QTimeEdit* picker = view->morningRow()->timePicker();
        // The display format has no seconds field, since minutes are all that is stored.
        QVERIFY(!picker->displayFormat().contains(QLatin1Char('s')));
        // 7:45:30 is stored as 7 × 60 + 45 = 465 minutes; the 30 seconds are dropped.
        picker->setTime(QTime(7, 45, 30));
        QCOMPARE(Settings::shared().morningMinutes(), 465);
        QCOMPARE(storedElsewhere(SettingsKey::morningMinutes).toInt(), 465);
    }

    void timeIsWrittenWithoutSeconds_data() {
        QTest::addColumn<QLocale>("locale");
        QTest::addColumn<QString>("shown");
        QTest::newRow("C") << QLocale::c() << "07:45";
        QTest::newRow("en_US") << QLocale(QLocale::English, QLocale::UnitedStates) << "7:45 AM";
        QTest::newRow("de_DE") << QLocale(QLocale::German, QLocale::Germany) << "07:45";
    }
    void timeIsWrittenWithoutSeconds() {
        QFETCH(QLocale, locale);
        QFETCH(QString, shown);
        // hoursAndMinutesFormat gives each locale's short time with no seconds: 12-hour "7:45 AM"
        // for US English, 24-hour "07:45" for C and German.
        QCOMPARE(locale.toString(QTime(7, 45, 30), hoursAndMinutesFormat(locale)), shown);
    }

    void storedMinutesShowAsTimeOfDay() {
        // 1439 minutes is 23 × 60 + 59, the last minute of the day; 0 is midnight.
        Settings::shared().setEveningMinutes(1439);
        auto view = makeView();
        QTimeEdit* picker = view->eveningRow()->timePicker();
        QCOMPARE(picker->time(), QTime(23, 59));
        // Checks the picker's shown text in 12-hour form, so the layout of the stored time is
        // visible too.
        QCOMPARE(picker->text(), QStringLiteral("11:59 PM"));
        Settings::shared().setEveningMinutes(0);
        QCOMPARE(picker->time(), QTime(0, 0));
    }

    void noBackupsLeavesTheThreeButtons() {
        auto view = makeView();
        QVERIFY(view->backupRows().isEmpty());
        // With no backups the card keeps only its three fixed rows and no backup rows.
        QCOMPARE(view->backupsSection()->card()->rows()->count(), 3);
    }

    void backUpNowListsTheBackupByName() {
        auto view = makeView();
        QTest::mouseClick(view->backUpNowButton(), Qt::LeftButton);
        QCOMPARE(view->backups().size(), 1);
        const QString name = QFileInfo(view->backups()[0]).fileName();
        QVERIFY(name.startsWith(QStringLiteral("quillet-")) &&
                name.endsWith(QStringLiteral(".sqlite")));
        // chopped(7) removes ".sqlite" (seven characters), so the row shows the name without its
        // extension.
        QCOMPARE(rowTitles(*view), QStringList({name.chopped(7)}));
        QVERIFY(!view->messageAlert());
    }

    void backUpNowTwiceInOneSecondListsOneFile() {
        auto view = makeView();
        // Both clicks well inside one second.
        QVERIFY(test::waitUntil([] { return QTime::currentTime().msec() < 300; }, 2000));
        QTest::mouseClick(view->backUpNowButton(), Qt::LeftButton);
        QTest::mouseClick(view->backUpNowButton(), Qt::LeftButton);
        // Two backups in the same second give one file and one row, not two.
        QCOMPARE(view->backups().size(), 1);
        QCOMPARE(view->backupRows().size(), 1);
    }

    void backupsAreListedNewestFirstWhenShown() {
        QDir().mkpath(Backup::folder());
        // Four files, two of them named like backups, all written at the same moment.
        for (const char* name : {"quillet-2025-01-30T080000.sqlite", "notes.sqlite",
                                 "quillet-2025-01-31T083015.sqlite", "notes.db"})
            writeFile(QDir(Backup::folder()).filePath(QLatin1String(name)), "x");
        auto view = makeView();
        // The later stamp comes first, notes last, and notes.db is not listed at all; names show
        // without ".sqlite".
        QCOMPARE(rowTitles(*view),
                 QStringList({"quillet-2025-01-31T083015", "quillet-2025-01-30T080000", "notes"}));
    }

    void failedBackupShowsItsMessage() {
        // A plain file at the backup folder's path makes Back Up Now fail.
        writeFile(Backup::folder(), "a file where the folder belongs");
        auto view = makeView();
        QTest::mouseClick(view->backUpNowButton(), Qt::LeftButton);
        QMessageBox* alert = view->messageAlert();
        QVERIFY(alert);
        QVERIFY(!alert->text().isEmpty());
        QCOMPARE(alert->buttons().size(), 1);
        // A failed backup adds no row; the alert has one button and goes away after Ok.
        QVERIFY(view->backupRows().isEmpty());
        alert->button(QMessageBox::Ok)->click();
        QVERIFY(test::waitUntil([&] { return view->messageAlert() == nullptr; }));
    }

    void restoringAFileThatIsNoBackupSaysSo() {
        const QString notes = scratch.filePath(QStringLiteral("notes.txt"));
        writeFile(notes, "just some text");
        auto view = makeView();
        QTest::mouseClick(view->restoreButton(), Qt::LeftButton);
        pickInChooser(*view, notes);
        QVERIFY(test::waitUntil([&] { return view->messageAlert() != nullptr; }));
        QCOMPARE(view->messageAlert()->text(), QStringLiteral("That file isn't a Quillet backup."));
        // A file that is no backup stages nothing and makes no safety backup.
        QVERIFY(!QFile::exists(Backup::stagingPath(storeURL())));
        QVERIFY(Backup::list().isEmpty()); // no safety backup either
    }

    void restoringABackupStagesIt() {
        // A real backup made first, so restoring it can be staged.
        const QString backup = Backup::make();
        auto view = makeView();
        QTest::mouseClick(view->restoreButton(), Qt::LeftButton);
        pickInChooser(*view, backup);
        QVERIFY(test::waitUntil([&] { return view->messageAlert() != nullptr; }));
        QCOMPARE(view->messageAlert()->text(),
                 QStringLiteral("Restore is ready. Quit Quillet and open it again to finish."));
        // The staged file sits at the path derived from the store's URL, waiting for the next
        // start.
        QVERIFY(QFile::exists(Backup::stagingPath(storeURL())));
    }

    void showBackupsCreatesAndOpensTheFolder() {
        auto view = makeView();
        QList<QUrl> opened;
        view->setUrlOpener([&](const QUrl& url) {
            opened << url;
            return true;
        });
        QTest::mouseClick(view->showBackupsButton(), Qt::LeftButton);
        // Show Backups creates the folder if missing, then opens it once.
        QVERIFY(QFileInfo(Backup::folder()).isDir());
        QCOMPARE(opened, QList<QUrl>({QUrl::fromLocalFile(Backup::folder())}));
        QVERIFY(!view->messageAlert());
    }

    void backupCanBeCopiedAsAFile() {
        const QString backup = Backup::make();
        auto view = makeView();
        // Clicking a backup row opens its share menu with Copy first and Save a Copy second.
        QTest::mouseClick(view->backupRows()[0], Qt::LeftButton);
        QVERIFY(view->shareMenu());
        const QList<QAction*> actions = view->shareMenu()->actions();
        QCOMPARE(actions.size(), 2);
        QCOMPARE(actions[0]->text(), QStringLiteral("Copy"));
        QCOMPARE(actions[1]->text(), QStringLiteral("Save a Copy…"));
        actions[0]->trigger();
        // Copy places the backup's file URL on the clipboard, not its bytes.
        const QMimeData* copied = QGuiApplication::clipboard()->mimeData();
        QVERIFY(copied && copied->hasUrls());
        QCOMPARE(copied->urls(), QList<QUrl>({QUrl::fromLocalFile(backup)}));
    }

    void backupCanBeSavedElsewhere() {
        const QString backup = Backup::make();
        auto view = makeView();
        QTest::mouseClick(view->backupRows()[0], Qt::LeftButton);
        view->shareMenu()->actions()[1]->trigger();
        const QString target = scratch.filePath(QStringLiteral("kept.sqlite"));
        // Saving through the chooser writes a byte-for-byte copy of the backup.
        pickInChooser(*view, target);
        QCOMPARE(readFile(target), readFile(backup));

        // Saving over an existing copy replaces it; a failed save keeps it and says so.
        writeFile(target, "older");
        // An existing file at the target is replaced by the backup's bytes.
        view->saveBackupCopyTo(backup, target);
        QCOMPARE(readFile(target), readFile(backup));
        writeFile(target, "older");
        // A target whose folder is missing fails with a message naming the backup, and the earlier
        // file stays as "older".
        view->saveBackupCopyTo(backup, scratch.filePath(QStringLiteral("missing/kept.sqlite")));
        QVERIFY(view->messageAlert());
        QCOMPARE(view->messageAlert()->text(),
                 QStringLiteral("Couldn't save a copy of ") + QFileInfo(backup).fileName() + ".");
        QCOMPARE(readFile(target), QByteArray("older"));
    }
};

QUILLET_TEST_MAIN(SettingsTest)
#include "test_settings.moc"
