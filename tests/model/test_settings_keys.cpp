// The user defaults: typed accessors and their defaults, the names the file keeps, and the
// change signals.
#include "model/settings.h"
#include "test_support.h"
#include <QFile>
#include <QSettings>
#include <QSignalSpy>
#include <QStandardPaths>

using namespace quillet;

namespace {

// The keys init() removes before each test; a key left out here would carry its value from one
// test into the next, since every test shares one Settings instance.
const QLatin1String allKeys[] = {
    SettingsKey::iCloudSync,      SettingsKey::dailyEnabled, SettingsKey::morningMinutes,
    SettingsKey::eveningMinutes,  SettingsKey::soundOn,      SettingsKey::resetWeekday,
    SettingsKey::checkForUpdates, SettingsKey::tab,          SettingsKey::plannedWeek,
    SettingsKey::lastUpdateCheck, SettingsKey::syncFolder};

// The settings file's lines as text ("key=value"), as another program reads them.
QStringList storedLines() {
    // The path is the generic config location plus a fixed subfolder and file name; if the file
    // cannot be opened the list is empty, so every containment check in the caller fails rather
    // than passing.
    QFile file(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
               QStringLiteral("/Quillet/Quillet.conf"));
    if (!file.open(QIODevice::ReadOnly)) return {};
    // Splitting on newlines keeps each "key=value" line whole for exact matching; a trailing
    // newline leaves one empty string at the end, which no check looks for.
    return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
}

} // namespace

class SettingsTest : public QObject {
    Q_OBJECT
    Settings& settings = Settings::shared();

private slots:
    // QtTest calls init() before every test function and before every data row, so each row starts
    // with all listed keys absent.
    void init() {
        for (QLatin1String key : allKeys)
            settings.remove(key);
    }

    void absentKeysReadTheirDefaults() {
        QVERIFY(!settings.iCloudSync());
        QVERIFY(!settings.dailyEnabled());
        QCOMPARE(settings.morningMinutes(), -1);
        QCOMPARE(settings.eveningMinutes(), -1);
        QVERIFY(settings.soundOn());
        // Absent, the weekday reads 1 through both accessors: the normalised int and the raw
        // stored number as a double.
        QCOMPARE(settings.resetWeekday(), 1);
        QCOMPARE(settings.storedResetWeekday(), 1.0);
        QVERIFY(settings.checkForUpdates());
        QCOMPARE(settings.tab(), 0);
        QCOMPARE(settings.plannedWeek(), 0.0);
        QCOMPARE(settings.lastUpdateCheck(), 0.0);
        QVERIFY(settings.syncFolder().isEmpty()); // the folder sync has always used
    }

    void settersWriteTheFileUnderItsNames() {
        // setTab is expected to write the line macTab=2, so the name kept in the file differs from
        // the accessor's name.
        settings.setTab(2);
        settings.setDailyEnabled(true);
        settings.setResetWeekday(3);
        settings.setPlannedWeek(1711839600);
        settings.setMorningMinutes(480);
        const QStringList lines = storedLines();
        // Lines are matched whole, so a bool must be written as the word true and numbers without
        // quotes or a type wrapper; any other encoding of the same value fails here.
        for (const char* line : {"macTab=2", "dailyEnabled=true", "resetWeekday=3",
                                 "plannedWeek=1711839600", "morningMinutes=480"})
            QVERIFY2(lines.contains(QLatin1String(line)), line);
    }

    // The file's own syntax (lists, quotes, escapes) must not bend a path on its way back.
    void syncFolderComesBackAsWritten_data() {
        QTest::addColumn<QString>("path");
        QTest::newRow("plain") << "/home/ana/Sync/Quillet";
        QTest::newRow("comma and spaces") << "/home/ana/My Sync, shared/Quillet ";
        QTest::newRow("quotes and backslash") << "/mnt/\"a\"\\b;c=d";
        QTest::newRow("at sign first") << "@Variant(x)";
        QTest::newRow("non-ASCII") << QStringLiteral("/home/zoë/Synchronisé/クイレット");
    }
    void syncFolderComesBackAsWritten() {
        QFETCH(QString, path);
        // The spy is attached before the write, so it counts exactly the one emission the setter
        // causes.
        QSignalSpy typed(&settings, &Settings::syncFolderChanged);
        settings.setSyncFolder(path);
        QCOMPARE(settings.syncFolder(), path);
        QCOMPARE(typed.count(), 1);
        QCOMPARE(typed.at(0).at(0).toString(), path);
        // A separate QSettings reading the file in IniFormat checks how another reader decodes it,
        // not the cached value Settings returns.
        QSettings file(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
                           QStringLiteral("/Quillet/Quillet.conf"),
                       QSettings::IniFormat);
        QCOMPARE(file.value(QStringLiteral("syncFolder")).toString(), path);
    }

    void planningDayReadsNormalisedAndStoredAsItIs_data() {
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<int>("weekday");
        QTest::addColumn<double>("asStored");
        // Trace of the rows: 3 reads back as 3 both ways; 0 and 8 read as weekday 1 while the raw
        // value stays 0 or 8; text reads as weekday 1 and as 0.0 raw.
        QTest::newRow("0") << QVariant(0) << 1 << 0.0;
        QTest::newRow("Tuesday") << QVariant(3) << 3 << 3.0;
        QTest::newRow("8") << QVariant(8) << 1 << 8.0;
        QTest::newRow("text") << QVariant(QStringLiteral("x")) << 1 << 0.0;
    }
    void planningDayReadsNormalisedAndStoredAsItIs() {
        QFETCH(QVariant, stored);
        QFETCH(int, weekday);
        QFETCH(double, asStored);
        // setValue writes the raw variant past the typed setter, so values the setter itself would
        // not store can reach the key.
        settings.setValue(SettingsKey::resetWeekday, stored);
        QCOMPARE(settings.resetWeekday(), weekday);
        QCOMPARE(settings.storedResetWeekday(), asStored);
    }

    void changesAreSignalledByKeyAndTyped() {
        QSignalSpy any(&settings, &Settings::changed);
        QSignalSpy weekday(&settings, &Settings::resetWeekdayChanged);
        QSignalSpy daily(&settings, &Settings::dailyEnabledChanged);
        // Writing 0 must emit changed once with the key's name and resetWeekdayChanged with the
        // normalised value, while the signal of an unrelated key stays silent.
        settings.setResetWeekday(0);
        QCOMPARE(any.count(), 1);
        QCOMPARE(any.at(0).at(0).toString(), QString(SettingsKey::resetWeekday));
        QCOMPARE(weekday.count(), 1);
        QCOMPARE(weekday.at(0).at(0).toInt(), 1); // as the accessor reads it
        QCOMPARE(daily.count(), 0);
        settings.setResetWeekday(0); // unchanged: nothing
        QCOMPARE(any.count(), 1);
        settings.setDailyEnabled(true);
        QCOMPARE(daily.count(), 1);
        QCOMPARE(daily.at(0).at(0).toBool(), true);
        // Removing a key counts as a change: its typed signal fires again, carrying the value the
        // accessor now reads.
        settings.remove(SettingsKey::dailyEnabled);
        QCOMPARE(daily.count(), 2);
        QCOMPARE(daily.at(1).at(0).toBool(), false); // back to the default
    }
};

QUILLET_CORE_TEST_MAIN(SettingsTest)
#include "test_settings_keys.moc"
