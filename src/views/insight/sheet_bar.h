#pragma once
#include <QWidget>

class QLabel;
class QPushButton;

namespace quillet {

// The top bar of a daily sheet: its title on the left and the "Done" button on the right.
class SheetBar : public QWidget {
    Q_OBJECT
public:
    explicit SheetBar(const QString& title, QWidget* parent = nullptr);

    QString title() const;
    QPushButton* doneButton() const { return done_; }

signals:
    void doneClicked();

private:
    QLabel* title_;
    QPushButton* done_;
};

} // namespace quillet
