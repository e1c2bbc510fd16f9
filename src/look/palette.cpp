#include "look/palette.h"
#include <QApplication>
#include <QDBusConnection>
#include <QDBusInterface>
#include <QDBusReply>
#include <QDBusVariant>
#include <QPalette>
#include <QWidget>

namespace quillet {

namespace {

QColor pick(QRgb light, QRgb dark) {
    return QColor::fromRgb(Palette::isDark() ? dark : light);
}

// Keeps the standard widgets (menus, dialogs, scroll bars) in the same colours.
void applyToApplication() {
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

// The desktop portal's colour scheme: 1 dark, 2 light, 0 no preference (reads as light).
class DesktopAppearance : public QObject {
    Q_OBJECT
public:
    DesktopAppearance() {
        QDBusInterface portal(QStringLiteral("org.freedesktop.portal.Desktop"),
                              QStringLiteral("/org/freedesktop/portal/desktop"),
                              QStringLiteral("org.freedesktop.portal.Settings"),
                              QDBusConnection::sessionBus());
        if (portal.isValid()) {
            QDBusReply<QDBusVariant> reply =
                portal.call(QStringLiteral("Read"), QStringLiteral("org.freedesktop.appearance"),
                            QStringLiteral("color-scheme"));
            if (reply.isValid()) {
                usesPortal_ = true;
                Palette::setDark(schemeIsDark(reply.value().variant()));
                QDBusConnection::sessionBus().connect(
                    QStringLiteral("org.freedesktop.portal.Desktop"),
                    QStringLiteral("/org/freedesktop/portal/desktop"),
                    QStringLiteral("org.freedesktop.portal.Settings"),
                    QStringLiteral("SettingChanged"), this,
                    SLOT(settingChanged(QString, QString, QDBusVariant)));
            }
        }
        if (!usesPortal_) {
            const QColor window = QApplication::palette().color(QPalette::Window);
            Palette::setDark(window.lightnessF() < 0.5);
        }
    }

private slots:
    void settingChanged(const QString& ns, const QString& key, const QDBusVariant& value) {
        if (ns == QLatin1String("org.freedesktop.appearance") &&
            key == QLatin1String("color-scheme"))
            Palette::setDark(schemeIsDark(value.variant()));
    }

private:
    static bool schemeIsDark(QVariant v) {
        // Read answers a variant wrapped in a variant.
        while (v.canConvert<QDBusVariant>() && v.typeId() == qMetaTypeId<QDBusVariant>())
            v = v.value<QDBusVariant>().variant();
        return v.toUInt() == 1;
    }
    bool usesPortal_ = false;
};

} // namespace

Palette& Palette::shared() {
    static Palette* instance = new Palette;
    return *instance;
}

bool Palette::isDark() {
    return shared().dark_;
}

void Palette::setDark(bool dark) {
    Palette& p = shared();
    if (p.dark_ == dark && p.applied_) return;
    p.dark_ = dark;
    if (qApp) {
        applyToApplication();
        p.applied_ = true;
    }
    emit p.appearanceChanged(dark);
}

void Palette::watchDesktop() {
    static DesktopAppearance* watcher = new DesktopAppearance;
    Q_UNUSED(watcher);
}

void Palette::follow(QWidget* owner, const std::function<void()>& apply) {
    apply();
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

#include "palette.moc"
