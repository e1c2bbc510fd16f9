#include "shell/settings_window.h"
#include "look/palette.h"
#include <QVBoxLayout>

namespace quillet {

SettingsWindow::SettingsWindow(QWidget* parent) : QWidget(parent, Qt::Window) {
    setWindowTitle(QStringLiteral("Settings"));
    setFixedSize(480, 560);
    setAutoFillBackground(true);
    new QVBoxLayout(this);
    Palette::follow(this, [this] {
        QPalette p = palette();
        p.setColor(QPalette::Window, Palette::background());
        setPalette(p);
    });
}

} // namespace quillet
