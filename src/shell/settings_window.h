#pragma once
#include <QWidget>
#include <memory>

namespace quillet {

class NotificationPermission;
class SettingsView;

// The settings window: a fixed 480 × 560 frame around the settings form; it never opens the
// store. Escape and the platform's Close keys (Ctrl+W) close it, as they do any preferences
// window, which matters most where no window manager draws a close button.
class SettingsWindow : public QWidget {
    Q_OBJECT
public:
    explicit SettingsWindow(QWidget* parent = nullptr);
    ~SettingsWindow() override;

    SettingsView* view() const { return view_; }

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    std::unique_ptr<NotificationPermission> permission_;
    SettingsView* view_;
};

} // namespace quillet
