#pragma once
#include <QWidget>
#include <memory>

namespace quillet {

class NotificationPermission;
class SettingsView;

// The settings window: a fixed 480 × 560 frame around the settings form; it never opens the
// store.
class SettingsWindow : public QWidget {
    Q_OBJECT
public:
    explicit SettingsWindow(QWidget* parent = nullptr);
    ~SettingsWindow() override;

    SettingsView* view() const { return view_; }

private:
    std::unique_ptr<NotificationPermission> permission_;
    SettingsView* view_;
};

} // namespace quillet
