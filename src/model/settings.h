#pragma once
#include <QObject>
#include <QSettings>
#include <QVariant>

namespace quillet {

// The names of the stored keys, as they stand in the settings file (compile-time constants, so
// they are usable during static initialisation).
struct SettingsKey {
    static constexpr QLatin1String iCloudSync{"iCloudSync"};
    static constexpr QLatin1String dailyEnabled{"dailyEnabled"};
    static constexpr QLatin1String morningMinutes{"morningMinutes"};
    static constexpr QLatin1String eveningMinutes{"eveningMinutes"};
    static constexpr QLatin1String soundOn{"soundOn"};
    static constexpr QLatin1String resetWeekday{"resetWeekday"};
    static constexpr QLatin1String checkForUpdates{"checkForUpdates"};
    static constexpr QLatin1String tab{"macTab"}; // the name it has always had in the file
    static constexpr QLatin1String plannedWeek{"plannedWeek"};
    static constexpr QLatin1String lastUpdateCheck{"lastUpdateCheck"};
    static constexpr QLatin1String lastBackupDay{"lastBackupDay"};
    static constexpr QLatin1String syncFolder{"syncFolder"};
};

// The user defaults: one QSettings (INI) file. Every write goes through here so readers can
// follow changes at once; each key reads with its documented default when absent. Read and
// write through the typed accessors; the raw ones are for the file's own format.
class Settings : public QObject {
    Q_OBJECT
public:
    static Settings& shared();
    // The settings file: $XDG_CONFIG_HOME/Quillet/Quillet.conf.
    static QString filePath();

    // Whether the store is shared through the mirror ("iCloud sync"); default off.
    bool iCloudSync() const;
    void setICloudSync(bool on);
    // The folder chosen for sync, as an absolute path; empty when none was chosen, which means
    // the folder sync has always used (see mirrorFolder()).
    QString syncFolder() const;
    void setSyncFolder(const QString& path);
    // Whether the Daily tab and its badge are shown; default off.
    bool dailyEnabled() const;
    void setDailyEnabled(bool on);
    // Reminder times in minutes of the day; negative (the default, -1) turns the reminder off.
    qint64 morningMinutes() const;
    void setMorningMinutes(qint64 minutes);
    qint64 eveningMinutes() const;
    void setEveningMinutes(qint64 minutes);
    // Whether sounds play: only a stored false turns them off; default on.
    bool soundOn() const;
    void setSoundOn(bool on);
    // The planning day as the week rules use it: 1 (Sunday) … 7 (Saturday), where absent, 0 and
    // anything outside 1 … 7 read as 1.
    int resetWeekday() const;
    // The planning day as stored, unnormalised (0 stays 0; absent reads 1, text 0): a job key.
    double storedResetWeekday() const;
    void setResetWeekday(int weekday);
    // Whether the program looks for updates on its own: only a stored Boolean false (the text
    // "false" in the file) turns it off; absent, a number or other text read as on.
    bool checkForUpdates() const;
    void setCheckForUpdates(bool on);
    // The main window's tab by its raw value, unchecked; default 0.
    qint64 tab() const;
    void setTab(qint64 raw);
    // The start of the last week spread or re-planned, in seconds since 1970; 0 when absent or
    // not a number.
    double plannedWeek() const;
    void setPlannedWeek(double weekStart);
    // When the program last looked for updates on its own, in seconds since 1970; 0 when absent
    // or not a number.
    double lastUpdateCheck() const;
    void setLastUpdateCheck(double secondsSince1970);
    // The local day ("2025-03-04") of the last daily backup that succeeded; empty when none.
    QString lastBackupDay() const;
    void setLastBackupDay(const QString& day);

    // The raw stored value, or the key's default when absent (an invalid QVariant when the key
    // has no default).
    QVariant value(const QString& key) const;
    bool contains(const QString& key) const;
    // Stored Booleans are text in the INI file: "true"/"false" (also 1/0) are read as such;
    // an absent key or any other text reads as the key's default.
    bool boolValue(const QString& key) const;
    // Integers; an absent key or a text that is not a number reads as the key's default (or 0).
    qint64 intValue(const QString& key) const;

    // Writes a raw value; nothing happens (and nothing is emitted) when it is already stored.
    void setValue(const QString& key, const QVariant& value);
    void remove(const QString& key);
    void sync();

    static QVariant defaultValue(const QString& key);

signals:
    // After every write or removal of `key`, then the key's typed signal below.
    void changed(const QString& key);
    // The typed signals carry the value as its accessor reads it after the change.
    void iCloudSyncChanged(bool on);
    void syncFolderChanged(const QString& path);
    void dailyEnabledChanged(bool on);
    void morningMinutesChanged(qint64 minutes);
    void eveningMinutesChanged(qint64 minutes);
    void soundOnChanged(bool on);
    void resetWeekdayChanged(int weekday);
    void checkForUpdatesChanged(bool on);
    void tabChanged(qint64 raw);
    void plannedWeekChanged(double weekStart);
    void lastUpdateCheckChanged(double secondsSince1970);

private:
    Settings();
    void emitChanged(const QString& key);
    mutable QSettings store_;
};

} // namespace quillet
