/*
 * Holds the one appearance flag in a process-wide Palette object, and resolves each colour from a
 * light or a dark RGB value at the moment it is read. setDark stores the flag, pushes the colours
 * into the application palette when an application exists, and emits appearanceChanged. follow
 * runs a widget's colour code at once and again on each emission.
 */
#include "look/palette.h"
#include <QApplication>
#include <QPalette>
#include <QWidget>

namespace quillet {

namespace {

// An application palette whose window colour is darker than this is a dark appearance.
constexpr double darkBelowLightness = 0.5;

// The flag is read on every call, so no colour outlives an appearance switch.
QColor pick(QRgb light, QRgb dark) {
    return QColor::fromRgb(Palette::isDark() ? dark : light);
}

// Keeps the standard widgets (menus, dialogs, scroll bars) in the same colours.
void applyToApplication() {
    // With no QApplication there is no palette to set, and setDark then leaves applied_ false.
    if (!qApp) return;
    QPalette p = qApp->palette();
    p.setColor(QPalette::Window, Palette::background());
    p.setColor(QPalette::WindowText, Palette::ink());
    p.setColor(QPalette::Base, Palette::card());
    p.setColor(QPalette::AlternateBase, Palette::fill());
    p.setColor(QPalette::Text, Palette::ink());
    p.setColor(QPalette::PlaceholderText, Palette::inkSecondary());
    p.setColor(QPalette::Button, Palette::card());
    p.setColor(QPalette::ButtonText, Palette::ink());
    p.setColor(QPalette::Highlight, Palette::accent());
    p.setColor(QPalette::HighlightedText, QColor(Qt::white));
    p.setColor(QPalette::ToolTipBase, Palette::card());
    p.setColor(QPalette::ToolTipText, Palette::ink());
    p.setColor(QPalette::Mid, Palette::hairline());
    p.setColor(QPalette::Disabled, QPalette::Text, Palette::inkSecondary());
    p.setColor(QPalette::Disabled, QPalette::ButtonText, Palette::inkSecondary());
    p.setColor(QPalette::Disabled, QPalette::WindowText, Palette::inkSecondary());
    qApp->setPalette(p);
}

} // namespace

Palette& Palette::shared() {
    // Allocated and never deleted, so the object outlives every widget connected to it, whatever
    // order statics are destroyed in.
    static Palette* instance = new Palette;
    return *instance;
}

bool Palette::isDark() {
    return shared().dark_;
}

void Palette::setDark(bool dark) {
    Palette& p = shared();
    // The same value returns early only after the colours have reached the application palette, so
    // the first call always goes through, and so does a repeat made before the application
    // existed.
    if (p.dark_ == dark && p.applied_) return;
    p.dark_ = dark;
    if (qApp) {
        applyToApplication();
        p.applied_ = true;
    }
    // Emitted even when no application exists yet.
    emit p.appearanceChanged(dark);
}

void Palette::startFromApplicationPalette() {
    const QColor window = QApplication::palette().color(QPalette::Window);
    // A window colour of (30,30,30) has a lightness of about 0.12, below 0.5, and so starts the
    // dark appearance.
    setDark(window.lightnessF() < darkBelowLightness);
}

void Palette::follow(QWidget* owner, const std::function<void()>& apply) {
    apply();
    // The connection is bound to owner and ends when owner is destroyed; apply is copied into the
    // slot.
    QObject::connect(&shared(), &Palette::appearanceChanged, owner, [apply] { apply(); });
}

QColor Palette::accent() {
    return pick(qRgb(75, 87, 214), qRgb(138, 148, 255));
}
QColor Palette::ink() {
    return pick(qRgb(29, 29, 34), qRgb(242, 242, 244));
}
QColor Palette::inkSecondary() {
    return pick(qRgb(110, 110, 120), qRgb(154, 154, 164));
}
QColor Palette::background() {
    return pick(qRgb(255, 255, 255), qRgb(14, 15, 18));
}
QColor Palette::fill() {
    return pick(qRgb(247, 247, 248), qRgb(24, 25, 29));
}
QColor Palette::card() {
    return pick(qRgb(255, 255, 255), qRgb(28, 29, 34));
}
QColor Palette::hairline() {
    return pick(qRgb(235, 235, 238), qRgb(42, 43, 49));
}

} // namespace quillet
