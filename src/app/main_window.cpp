/*
 * Builds the main window around a root view on the given store and a menu-command object that
 * pulls the shell's focused values whenever it asks. Shell signals refresh those commands and
 * forward settings requests, and setContext hands a replaced store to the root view.
 */
#include "app/main_window.h"
#include "app/mac_commands.h"
#include "app/mac_shell.h"
#include "app/root_view.h"
#include <QMenuBar>

namespace quillet {

MainWindow::MainWindow(ModelContext& context, const QDateTime& today, QWidget* parent)
    : QMainWindow(parent), context_(&context), root_(new RootView(context, today)) {
    setWindowTitle(QStringLiteral("Quillet"));
    resize(1180, 780);
    setMinimumSize(900, 600);
    setCentralWidget(root_);
    commands_ = new MacCommands(
        menuBar(), [this] { return root_->shell()->focusedValues(); },
        [this] { emit checkForUpdatesRequested(); }, [this] { emit settingsRequested(); }, this);
    connect(root_->shell(), &MacShell::focusedValuesChanged, commands_, &MacCommands::refresh);
    connect(root_->shell(), &MacShell::settingsRequested, this, &MainWindow::settingsRequested);
}

void MainWindow::setContext(ModelContext& context) {
    context_ = &context;
    root_->setContext(context);
}

} // namespace quillet
