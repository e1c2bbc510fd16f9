#pragma once
#include <QWidget>

namespace quillet {

// "1 day" for one day, else the number followed by " days".
QString streakTitle(qint64 days);

// A flame in the accent colour followed by a streak's length in days, with steady digits.
class StreakLabel : public QWidget {
    Q_OBJECT
public:
    explicit StreakLabel(qint64 days, QWidget* parent = nullptr);

    qint64 days() const { return days_; }
    void setDays(qint64 days);
    QString text() const { return streakTitle(days_); }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent*) override;
    void changeEvent(QEvent* event) override;

private:
    QFont textFont() const;
    qint64 days_;
};

} // namespace quillet
