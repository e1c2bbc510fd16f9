#include "shell/main_window.h"
#include "look/sheet_host.h"
#include "services/updates.h"
#include "shell/menu_commands.h"
#include "shell/root_view.h"
#include "shell/window_shell.h"
#include <QMenuBar>

namespace quillet {

MainWindow::MainWindow(ModelContext& context, const QDateTime& today, QWidget* parent)
    : QMainWindow(parent), context_(&context), root_(new RootView(context, today)) {
    setWindowTitle(QStringLiteral("Quillet"));
    resize(1180, 780);
    setMinimumSize(900, 600);
    setCentralWidget(root_);
    // While a sheet is up the window's own commands (New, Go, Plan) are off, as the content
    // below the sheet takes no input.
    SheetHost* sheets = SheetHost::of(root_);
    // A build without an update address has "Check for Updates…" off.
    std::function<void()> checkForUpdates;
    if (Updates::isConfigured()) checkForUpdates = [this] { emit checkForUpdatesRequested(); };
    commands_ = new MenuCommands(
        menuBar(),
        [this, sheets] {
            return sheets && !sheets->isEmpty() ? FocusedValues() : root_->shell()->focusedValues();
        },
        checkForUpdates, [this] { emit settingsRequested(); }, this);
    connect(root_->shell(), &WindowShell::focusedValuesChanged, commands_, &MenuCommands::refresh);
    if (sheets) connect(sheets, &SheetHost::stackChanged, commands_, &MenuCommands::refresh);
    connect(root_->shell(), &WindowShell::settingsRequested, this, &MainWindow::settingsRequested);
}

void MainWindow::setContext(ModelContext& context) {
    context_ = &context;
    root_->setContext(context);
}

} // namespace quillet
