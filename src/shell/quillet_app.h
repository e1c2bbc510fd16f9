#pragma once
#include "platform/mirrored_container.h"
#include <QObject>
#include <QPointer>
#include <memory>

namespace quillet {

class MainWindow;
class SettingsWindow;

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

signals:
    void containerReplaced(quillet::ModelContext& context);

private:
    std::unique_ptr<ModelContainer> container_;
    bool sync_ = false;
    QPointer<MainWindow> mainWindow_;
    QPointer<SettingsWindow> settingsWindow_;
};

} // namespace quillet
