#pragma once
#include <QDateTime>
#include <QMainWindow>

namespace quillet {

class MenuCommands;
class ModelContext;
class RootView;

// The main window: default 1180 × 780, at least 900 × 600, holding the root view and the menu.
class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    explicit MainWindow(ModelContext& context, const QDateTime& today = QDateTime(),
                        QWidget* parent = nullptr);

    ModelContext& context() const { return *context_; }
    RootView* rootView() const { return root_; }
    MenuCommands* commands() const { return commands_; }

public slots:
    void setContext(quillet::ModelContext& context);

signals:
    void settingsRequested();
    void checkForUpdatesRequested();

private:
    ModelContext* context_;
    RootView* root_;
    MenuCommands* commands_;
};

} // namespace quillet
