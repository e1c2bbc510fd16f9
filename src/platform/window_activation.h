#pragma once
#include <QObject>
#include <QVariantMap>
#include <functional>

namespace quillet {

// The running program answers "come forward" on the session bus (org.freedesktop.Application's
// Activate, under the name app.quillet.Quillet), so that a reminder clicked while it runs
// brings its window forward instead of starting a second program.
class WindowActivation : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Application")
public:
    static const QString serviceName;
    static const QString objectPath;

    explicit WindowActivation(std::function<void()> activate, QObject* parent = nullptr);

    // Takes the name on the session bus; false (logged) without a bus or when another running
    // program holds it.
    bool publish();

public slots:
    void Activate(const QVariantMap& platformData);

private:
    std::function<void()> activate_;
};

// Brings the running program's window forward, or starts `program` when none runs.
void openProgram(const QString& program);

} // namespace quillet
