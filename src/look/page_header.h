#pragma once
#include <QWidget>

class QLabel;

namespace quillet {

class RollingLabel;

// The page header of every tab: a large title, a subtitle and optional controls at the right.
class PageHeader : public QWidget {
    Q_OBJECT
public:
    PageHeader(const QString& title, const QString& subtitle, QWidget* trailing = nullptr,
               QWidget* parent = nullptr);

    void setTitle(const QString& title);
    void setSubtitle(const QString& subtitle);
    QString title() const;
    QString subtitle() const;

private:
    QLabel* title_;
    RollingLabel* subtitle_;
};

} // namespace quillet
