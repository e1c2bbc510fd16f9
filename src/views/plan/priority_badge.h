#pragma once
#include <QWidget>

namespace quillet {

// The tinted priority number at the end of a task row.
class PriorityBadge : public QWidget {
    Q_OBJECT
public:
    explicit PriorityBadge(qint64 priority, QWidget* parent = nullptr);

    qint64 priority() const { return priority_; }
    void setPriority(qint64 priority);
    QString text() const { return QString::number(priority_); }
    // The whole badge drawn at this opacity (a done row shows it at half).
    void setOpacity(qreal opacity);
    qreal opacity() const { return opacity_; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QFont numberFont() const;
    qint64 priority_;
    qreal opacity_ = 1;
};

} // namespace quillet
