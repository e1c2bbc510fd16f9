#pragma once
#include <QColor>
#include <QWidget>

namespace quillet {

// One group of a sheet's form: its rows on a rounded, subtly filled background.
class FormSection : public QWidget {
    Q_OBJECT
public:
    explicit FormSection(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent*) override;
};

// The colour of destructive commands ("Delete Daily"), in the current appearance.
QColor destructiveColor();

} // namespace quillet
