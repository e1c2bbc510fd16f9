#pragma once
#include <QDBusConnection>
#include <QObject>

class QDBusPendingCallWatcher;
class QDBusVariant;

namespace quillet {

// The desktop's light or dark preference, as the desktop portal's settings hold it
// ("org.freedesktop.appearance" "color-scheme": 1 dark, 2 light, 0 no preference, which reads
// as light). Never waits for the portal: a portal that is slow, stalled or absent costs nothing
// but the answer.
class AppearancePortal : public QObject {
    Q_OBJECT
public:
    explicit AppearancePortal(const QDBusConnection& bus, QObject* parent = nullptr);

    // Asks the portal for the preference and starts following its changes; returns at once.
    // The answer, when one comes, and every later change arrive as schemeChanged().
    void start();

signals:
    // The desktop prefers dark (true), or light or nothing in particular (false).
    void schemeChanged(bool dark);

private slots:
    void settingChanged(const QString& nameSpace, const QString& key, const QDBusVariant& value);

private:
    void readAnswered(QDBusPendingCallWatcher* call);

    QDBusConnection bus_;
    bool changeSeen_ = false; // a change that arrives first is newer than the answer
};

} // namespace quillet
