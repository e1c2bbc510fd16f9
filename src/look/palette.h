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
    // Sets the appearance (the desktop's preference, handed in by the shell).
    static void setDark(bool dark);
    // Takes the appearance of the application palette the platform started with: dark when its
    // window colour is dark. Called once at start-up, before anything else sets the appearance.
    static void startFromApplicationPalette();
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
