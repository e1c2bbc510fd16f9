/*
 * Wraps one INI QSettings file as the shared Settings object, with typed readers that fall back to
 * per-key defaults and writers that persist at once and announce the change. Every typed setter
 * goes through setValue, which skips unchanged values, syncs the file and calls emitChanged.
 * emitChanged sends the generic changed signal, then the typed one carrying the value as its
 * reader normalises it. Readers go through value, boolValue or intValue, and each uses
 * defaultValue when the key is absent or unreadable.
 */
#include "model/settings.h"
#include <QHash>
#include <QStandardPaths>

namespace quillet {

QString Settings::filePath() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/Quillet/Quillet.conf");
}

// Private, so instances are reached through shared(); the store opens the file at filePath() in
// INI format.
Settings::Settings() : store_(filePath(), QSettings::IniFormat) {}

Settings& Settings::shared() {
    static Settings* instance = new Settings; // lives as long as the process
    return *instance;
}

QVariant Settings::defaultValue(const QString& key) {
    // A key missing from this table yields an invalid QVariant, which the callers read as false, 0
    // or an empty string.
    static const QHash<QString, QVariant> defaults{
        {SettingsKey::iCloudSync, false},
        {SettingsKey::dailyEnabled, false},
        {SettingsKey::morningMinutes, -1},
        {SettingsKey::eveningMinutes, -1},
        {SettingsKey::soundOn, true},
        {SettingsKey::resetWeekday, 1},
        {SettingsKey::checkForUpdates, true},
        {SettingsKey::tab, 0},
        {SettingsKey::plannedWeek, 0.0},
        {SettingsKey::lastUpdateCheck, 0.0},
        {SettingsKey::lastBackupDay, QString()},
        {SettingsKey::syncFolder, QString()},
    };
    return defaults.value(key);
}

bool Settings::iCloudSync() const {
    return boolValue(SettingsKey::iCloudSync);
}
void Settings::setICloudSync(bool on) {
    setValue(SettingsKey::iCloudSync, on);
}
QString Settings::syncFolder() const {
    return value(SettingsKey::syncFolder).toString();
}
void Settings::setSyncFolder(const QString& path) {
    setValue(SettingsKey::syncFolder, path);
}
bool Settings::dailyEnabled() const {
    return boolValue(SettingsKey::dailyEnabled);
}
void Settings::setDailyEnabled(bool on) {
    setValue(SettingsKey::dailyEnabled, on);
}
qint64 Settings::morningMinutes() const {
    return intValue(SettingsKey::morningMinutes);
}
void Settings::setMorningMinutes(qint64 minutes) {
    setValue(SettingsKey::morningMinutes, minutes);
}
qint64 Settings::eveningMinutes() const {
    return intValue(SettingsKey::eveningMinutes);
}
void Settings::setEveningMinutes(qint64 minutes) {
    setValue(SettingsKey::eveningMinutes, minutes);
}
bool Settings::soundOn() const {
    return boolValue(SettingsKey::soundOn);
}
void Settings::setSoundOn(bool on) {
    setValue(SettingsKey::soundOn, on);
}

int Settings::resetWeekday() const {
    const qint64 v = intValue(SettingsKey::resetWeekday);
    // An absent key reads as the default 1; a stored 0 or 9 also reads as 1.
    return (v >= 1 && v <= 7) ? int(v) : 1;
}
double Settings::storedResetWeekday() const {
    // Unlike resetWeekday, there is no range check: a stored 0 stays 0, and text that is not a
    // number gives 0.
    return value(SettingsKey::resetWeekday).toDouble();
}
void Settings::setResetWeekday(int weekday) {
    setValue(SettingsKey::resetWeekday, weekday);
}

bool Settings::checkForUpdates() const {
    // Stricter than boolValue: only a Boolean false, or the text false in any case and with any
    // surrounding spaces, turns updates off. A stored 0 or no therefore reads as on.
    if (!store_.contains(SettingsKey::checkForUpdates)) return true;
    const QVariant stored = store_.value(SettingsKey::checkForUpdates);
    if (stored.typeId() == QMetaType::Bool) return stored.toBool();
    return stored.toString().trimmed().compare(QLatin1String("false"), Qt::CaseInsensitive) != 0;
}
void Settings::setCheckForUpdates(bool on) {
    setValue(SettingsKey::checkForUpdates, on);
}
qint64 Settings::tab() const {
    return intValue(SettingsKey::tab);
}
void Settings::setTab(qint64 raw) {
    setValue(SettingsKey::tab, raw);
}

double Settings::plannedWeek() const {
    bool ok = false;
    const double start = value(SettingsKey::plannedWeek).toDouble(&ok);
    // A stored value that is not a number fails the conversion and reads as 0.
    return ok ? start : 0;
}
void Settings::setPlannedWeek(double weekStart) {
    setValue(SettingsKey::plannedWeek, weekStart);
}
QString Settings::lastBackupDay() const {
    return value(SettingsKey::lastBackupDay).toString();
}
void Settings::setLastBackupDay(const QString& day) {
    setValue(SettingsKey::lastBackupDay, day);
}

double Settings::lastUpdateCheck() const {
    return value(SettingsKey::lastUpdateCheck).toDouble();
}
void Settings::setLastUpdateCheck(double secondsSince1970) {
    setValue(SettingsKey::lastUpdateCheck, secondsSince1970);
}

bool Settings::contains(const QString& key) const {
    return store_.contains(key);
}

QVariant Settings::value(const QString& key) const {
    // An absent key takes the default, but a present one is returned exactly as stored, even when
    // malformed.
    return store_.contains(key) ? store_.value(key) : defaultValue(key);
}

bool Settings::boolValue(const QString& key) const {
    const bool fallback = defaultValue(key).toBool();
    if (!store_.contains(key)) return fallback;
    const QVariant stored = store_.value(key);
    // A QVariant that still holds a bool is taken directly; values read back from the INI file
    // come as text and take the text path below.
    if (stored.typeId() == QMetaType::Bool) return stored.toBool();
    const QString text = stored.toString().trimmed().toLower();
    if (text == QLatin1String("true") || text == QLatin1String("1")) return true;
    if (text == QLatin1String("false") || text == QLatin1String("0")) return false;
    // Any other text, such as yes, keeps the default.
    return fallback;
}

qint64 Settings::intValue(const QString& key) const {
    const qint64 fallback = defaultValue(key).toLongLong();
    if (!store_.contains(key)) return fallback;
    bool ok = false;
    const qint64 v = store_.value(key).toLongLong(&ok);
    // Text such as abc fails the conversion and reads as the default.
    return ok ? v : fallback;
}

void Settings::setValue(const QString& key, const QVariant& value) {
    // Skipping an equal value avoids a file write and change signals for nothing.
    if (store_.contains(key) && store_.value(key) == value) return;
    store_.setValue(key, value);
    store_.sync(); // written at once: the process may end before the next event-loop turn
    emitChanged(key);
}

void Settings::remove(const QString& key) {
    // Removing a key that is absent writes nothing and emits nothing.
    if (!store_.contains(key)) return;
    store_.remove(key);
    store_.sync();
    emitChanged(key);
}

void Settings::sync() {
    store_.sync();
}

void Settings::emitChanged(const QString& key) {
    emit changed(key);
    // Each typed signal reads its value back through the accessor, so it carries the normalised
    // reading; for example, a resetWeekday of 9 is emitted as 1. lastBackupDay has no branch here,
    // so it gets only changed.
    if (key == SettingsKey::iCloudSync)
        emit iCloudSyncChanged(iCloudSync());
    else if (key == SettingsKey::syncFolder)
        emit syncFolderChanged(syncFolder());
    else if (key == SettingsKey::dailyEnabled)
        emit dailyEnabledChanged(dailyEnabled());
    else if (key == SettingsKey::morningMinutes)
        emit morningMinutesChanged(morningMinutes());
    else if (key == SettingsKey::eveningMinutes)
        emit eveningMinutesChanged(eveningMinutes());
    else if (key == SettingsKey::soundOn)
        emit soundOnChanged(soundOn());
    else if (key == SettingsKey::resetWeekday)
        emit resetWeekdayChanged(resetWeekday());
    else if (key == SettingsKey::checkForUpdates)
        emit checkForUpdatesChanged(checkForUpdates());
    else if (key == SettingsKey::tab)
        emit tabChanged(tab());
    else if (key == SettingsKey::plannedWeek)
        emit plannedWeekChanged(plannedWeek());
    else if (key == SettingsKey::lastUpdateCheck)
        emit lastUpdateCheckChanged(lastUpdateCheck());
}

} // namespace quillet
