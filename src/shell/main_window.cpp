/*
 * Sets up the root view, the menu bar's commands and the save-failure notice, and guards closing.
 * The commands get empty focused values while a sheet is up, and refresh when the shell's focused
 * values or the sheet stack change. Closing saves first; if changes remain, the close is refused
 * and an alert asks whether to quit and lose them. Choosing that sets loseUnsaved_ and closes
 * again, and that close goes straight through.
 */
#include "shell/main_window.h"
#include "look/alert_sheet.h"
#include "look/notice_bar.h"
#include "look/sheet_host.h"
#include "model/model_context.h"
#include "model/store_error.h"
#include "services/updates.h"
#include "shell/menu_commands.h"
#include "shell/root_view.h"
#include "shell/save_failure_notice.h"
#include "shell/window_shell.h"
#include <QCloseEvent>
#include <QMenuBar>
#include <QPushButton>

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
    // When not configured, an empty function is passed and the item is built disabled.
    if (Updates::isConfigured()) checkForUpdates = [this] { emit checkForUpdatesRequested(); };
    commands_ = new MenuCommands(
        menuBar(),
        [this, sheets] {
            return sheets && !sheets->isEmpty() ? FocusedValues() : root_->shell()->focusedValues();
        },
        checkForUpdates, [this] { emit settingsRequested(); }, this);
    connect(root_->shell(), &WindowShell::focusedValuesChanged, commands_, &MenuCommands::refresh);
    // Without a sheet host, sheet changes trigger no refresh.
    if (sheets) connect(sheets, &SheetHost::stackChanged, commands_, &MenuCommands::refresh);
    connect(root_->shell(), &WindowShell::settingsRequested, this, &MainWindow::settingsRequested);
    saveNotice_ = new SaveFailureNotice(root_->notices(), context, this);
}

void MainWindow::setContext(ModelContext& context) {
    context_ = &context;
    root_->setContext(context);
    saveNotice_->setContext(context);
}

void MainWindow::closeEvent(QCloseEvent* event) {
    // loseUnsaved_ lets the second close, after the user chose to lose changes, skip saving.
    if (!loseUnsaved_ && context_->hasChanges()) {
        QString reason;
        try {
            context_->save();
        } catch (const StoreError& error) {
            reason = error.message();
        }
        // Checked again rather than relying on the exception, so a save that leaves changes
        // without throwing also stops the close.
        if (context_->hasChanges()) {
            event->ignore();
            askBeforeLosingChanges(reason);
            return;
        }
    }
    QMainWindow::closeEvent(event);
}

void MainWindow::askBeforeLosingChanges(const QString& reason) {
    // The QPointer empties itself when the alert is destroyed, and closed clears it too, so a
    // later close can ask again.
    if (askingToQuit_) return; // already asking
    QString why = reason.trimmed();
    if (!why.isEmpty()) {
        // For example, a reason of "disk full" becomes "Disk full. " before the second sentence.
        why[0] = why[0].toUpper();
        if (!why.endsWith(QLatin1Char('.'))) why += QLatin1Char('.');
        why += QLatin1Char(' ');
    }
    auto* alert = new AlertSheet(
        QStringLiteral("Your latest changes can't be saved."),
        why + QStringLiteral("If you quit now, the changes since the last save are lost."));
    connect(alert->addButton(QStringLiteral("Quit and Lose Changes")), &QPushButton::clicked, this,
            [this] {
                loseUnsaved_ = true;
                close();
            });
    alert->addButton(QStringLiteral("Keep Window Open"), true);
    connect(alert, &AlertSheet::closed, this, [this] { askingToQuit_.clear(); });
    askingToQuit_ = alert;
    alert->present(root_);
}

} // namespace quillet
