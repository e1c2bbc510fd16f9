#include "shell/settings_window.h"
#include "look/palette.h"
#include "platform/notification_permission.h"
#include "shell/settings_view.h"
#include <QKeyEvent>
#include <QShortcut>
#include <QVBoxLayout>

namespace quillet {

namespace {
constexpr int windowWidth = 480;
constexpr int windowHeight = 560;
} // namespace

SettingsWindow::SettingsWindow(QWidget* parent)
    : QWidget(parent, Qt::Window), permission_(std::make_unique<DesktopNotificationPermission>()) {
    setWindowTitle(QStringLiteral("Settings"));
    setFixedSize(windowWidth, windowHeight);
    setAutoFillBackground(true);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    view_ = new SettingsView(*permission_, this);
    layout->addWidget(view_);
    // The Close keys go before any control, which could take them as typing (the week picker
    // looks up what is typed).
    auto* closeKeys = new QShortcut(QKeySequence::Close, this);
    connect(closeKeys, &QShortcut::activated, this, &QWidget::close);
    Palette::follow(this, [this] {
        QPalette p = palette();
        p.setColor(QPalette::Window, Palette::background());
        setPalette(p);
    });
}

void SettingsWindow::keyPressEvent(QKeyEvent* event) {
    // Only an Escape no control took: an open list or a field that uses Escape keeps it.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

// The view goes first: it may still hold a question to the notification service.
SettingsWindow::~SettingsWindow() {
    delete view_;
}

} // namespace quillet
