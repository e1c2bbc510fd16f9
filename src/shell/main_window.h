#pragma once
#include <QDateTime>
#include <QMainWindow>
#include <QPointer>

namespace quillet {

class AlertSheet;
class MenuCommands;
class ModelContext;
class RootView;
class SaveFailureNotice;

// The main window: default 1180 × 780, at least 900 × 600, holding the root view and the menu.
// Closing it (its close button, "Quit", Ctrl+Q) saves first; changes that can't be saved make
// it ask whether to stay open or to quit and lose them.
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

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void askBeforeLosingChanges(const QString& reason);

    ModelContext* context_;
    RootView* root_;
    MenuCommands* commands_;
    SaveFailureNotice* saveNotice_;
    QPointer<AlertSheet> askingToQuit_;
    bool loseUnsaved_ = false; // the user chose to quit without them
};

} // namespace quillet
