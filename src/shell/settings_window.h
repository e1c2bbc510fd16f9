#pragma once
#include <QWidget>

namespace quillet {

// The settings window: a fixed 480 × 560 frame; it never opens the store.
class SettingsWindow : public QWidget {
    Q_OBJECT
public:
    explicit SettingsWindow(QWidget* parent = nullptr);
};

} // namespace quillet
