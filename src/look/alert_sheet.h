#pragma once
#include <QWidget>

class QHBoxLayout;
class QLabel;
class QPushButton;

namespace quillet {

// An alert inside the window, shown on its sheet host: a bold message, a line of detail under it
// and a row of buttons at the bottom right. Any of its buttons takes the sheet down; Escape and a
// click on the scrim do too, as the host's "cancel" (`cancelled`).
class AlertSheet : public QWidget {
    Q_OBJECT
public:
    AlertSheet(const QString& message, const QString& detail, QWidget* parent = nullptr);

    // Adds a button to the right of those added before; the default one answers Return.
    QPushButton* addButton(const QString& label, bool isDefault = false);
    // Shows the alert over the window of `inWindow`, on top of any sheet up there; the sheet
    // host takes ownership. Returns false (and deletes the alert) when that window has no host.
    bool present(QWidget* inWindow);

    QString message() const;
    QString detail() const;

signals:
    // Escape or a click on the scrim took the alert down rather than one of its buttons.
    void cancelled();
    // The alert left the window, whatever took it down (it fades out and goes soon after).
    void closed();

private:
    QLabel* message_;
    QLabel* detail_;
    QHBoxLayout* buttons_;
    bool answered_ = false;
};

} // namespace quillet
