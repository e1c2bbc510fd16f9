#pragma once
#include "platform/mirrored_container.h"
#include <QObject>
#include <QPointer>
#include <memory>

namespace quillet {

class MainWindow;
class SettingsWindow;
class UpdateAlerts;
class Updates;

// The program: opens the store (mirrored when "iCloudSync" is on), applies a staged restore,
// then shows the main window; replaces the store live when "iCloudSync" changes.
class QuilletApp : public QObject {
    Q_OBJECT
public:
    QuilletApp();
    ~QuilletApp() override;

    // Opens the store; on failure prints the message and ends the process with a failure status.
    static std::unique_ptr<ModelContainer> openContainer(bool sync);

    ModelContainer& container() { return *container_; }
    MainWindow* showMainWindow();
    void showSettings();
    void syncChanged(bool sync);
    // The update check: "Check for Updates…" asks it, the launch and the day refresh let it
    // check when due.
    Updates& updates() { return *updates_; }

signals:
    void containerReplaced(quillet::ModelContext& context);

private:
    std::unique_ptr<ModelContainer> container_;
    bool sync_ = false;
    QPointer<MainWindow> mainWindow_;
    QPointer<SettingsWindow> settingsWindow_;
    std::unique_ptr<UpdateAlerts> updateAlerts_;
    Updates* updates_;
};

} // namespace quillet
