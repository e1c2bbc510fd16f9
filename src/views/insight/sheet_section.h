#pragma once
#include <QColor>
#include <QWidget>

namespace quillet {

// One group of a daily sheet: its rows on a rounded background inside a hairline.
class SheetSection : public QWidget {
    Q_OBJECT
public:
    explicit SheetSection(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent*) override;
};

} // namespace quillet
