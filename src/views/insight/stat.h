#pragma once
#include <QWidget>

class QLabel;

namespace quillet {

class RollingLabel;

// One number of the statistics grid over its caption.
class Stat : public QWidget {
    Q_OBJECT
public:
    explicit Stat(QWidget* parent = nullptr);

    void set(const QString& value, const QString& label);
    QString value() const;
    QString label() const;

private:
    RollingLabel* value_;
    QLabel* label_;
};

} // namespace quillet
