#pragma once
#include <QColor>
#include <QObject>
#include <functional>

class QWidget;

namespace quillet {

// The seven colours of the program, each with a light and a dark value, resolved by the current
// appearance every time they are read.
class Palette : public QObject {
    Q_OBJECT
public:
    static QColor accent();
    static QColor ink();
    static QColor inkSecondary();
    static QColor background();
    static QColor fill();
    static QColor card();
    static QColor hairline();

    static bool isDark();
    // Sets the appearance; follows the desktop on its own once watchDesktop() ran.
    static void setDark(bool dark);
    // Starts following the desktop's colour scheme (the portal setting when present, else the
    // application palette).
    static void watchDesktop();
    // Runs `apply` now and again whenever the appearance changes, for as long as `owner` lives.
    static void follow(QWidget* owner, const std::function<void()>& apply);

    static Palette& shared();

signals:
    void appearanceChanged(bool dark);

private:
    Palette() = default;
    bool dark_ = false;
    bool applied_ = false; // the application palette carries our colours
};

} // namespace quillet
