#include "model/settings.h"
#include <QHash>
#include <QStandardPaths>

namespace quillet {

// $XDG_CONFIG_HOME/Quillet/Quillet.conf
static QString settingsPath() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/Quillet/Quillet.conf");
}

Settings::Settings() : store_(settingsPath(), QSettings::IniFormat) {}

Settings& Settings::shared() {
    static Settings* instance = new Settings; // lives as long as the process
    return *instance;
}

QVariant Settings::defaultValue(const QString& key) {
    static const QHash<QString, QVariant> defaults{
        {QStringLiteral("iCloudSync"), false},     {QStringLiteral("dailyEnabled"), false},
        {QStringLiteral("morningMinutes"), -1},    {QStringLiteral("eveningMinutes"), -1},
        {QStringLiteral("soundOn"), true},         {QStringLiteral("resetWeekday"), 1},
        {QStringLiteral("checkForUpdates"), true}, {QStringLiteral("macTab"), 0},
    };
    return defaults.value(key);
}

bool Settings::contains(const QString& key) const {
    return store_.contains(key);
}

QVariant Settings::value(const QString& key) const {
    return store_.contains(key) ? store_.value(key) : defaultValue(key);
}

bool Settings::boolValue(const QString& key) const {
    const bool fallback = defaultValue(key).toBool();
    if (!store_.contains(key)) return fallback;
    const QVariant stored = store_.value(key);
    if (stored.typeId() == QMetaType::Bool) return stored.toBool();
    const QString text = stored.toString().trimmed().toLower();
    if (text == QLatin1String("true") || text == QLatin1String("1")) return true;
    if (text == QLatin1String("false") || text == QLatin1String("0")) return false;
    return fallback;
}

qint64 Settings::intValue(const QString& key) const {
    const qint64 fallback = defaultValue(key).toLongLong();
    if (!store_.contains(key)) return fallback;
    bool ok = false;
    const qint64 v = store_.value(key).toLongLong(&ok);
    return ok ? v : fallback;
}

int Settings::resetWeekday() const {
    const qint64 v = intValue(QStringLiteral("resetWeekday"));
    return (v >= 1 && v <= 7) ? int(v) : 1;
}

void Settings::setValue(const QString& key, const QVariant& value) {
    if (store_.contains(key) && store_.value(key) == value) return;
    store_.setValue(key, value);
    store_.sync(); // written at once: the process may end before the next event-loop turn
    emit changed(key);
}

void Settings::remove(const QString& key) {
    if (!store_.contains(key)) return;
    store_.remove(key);
    store_.sync();
    emit changed(key);
}

void Settings::sync() {
    store_.sync();
}

} // namespace quillet
