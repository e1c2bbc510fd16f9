#pragma once
#include <QObject>
#include <QSettings>
#include <QVariant>

namespace quillet {

// The user defaults: one QSettings (INI) file. Every write goes through here so readers can
// follow changes at once; each key reads with its documented default when absent.
class Settings : public QObject {
    Q_OBJECT
public:
    static Settings& shared();

    // The raw stored value, or the key's default when absent (an invalid QVariant when the key
    // has no default).
    QVariant value(const QString& key) const;
    bool contains(const QString& key) const;
    // Stored Booleans are text in the INI file: "true"/"false" (also 1/0) are read as such;
    // an absent key or any other text reads as the key's default.
    bool boolValue(const QString& key) const;
    // Integers; an absent key or a text that is not a number reads as the key's default (or 0).
    qint64 intValue(const QString& key) const;
    // "resetWeekday" as the week rules use it: 1 … 7, where absent, 0 and anything outside
    // 1 … 7 read as 1 (Sunday).
    int resetWeekday() const;

    void setValue(const QString& key, const QVariant& value);
    void remove(const QString& key);
    void sync();

    static QVariant defaultValue(const QString& key);

signals:
    void changed(const QString& key);

private:
    Settings();
    mutable QSettings store_;
};

} // namespace quillet
