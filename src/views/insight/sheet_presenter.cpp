#include "views/insight/sheet_presenter.h"
#include <QWidget>

namespace quillet {

void presentSheet(QWidget* from, QWidget* sheet, QSize size) {
    QWidget* window = from->window();
    sheet->setParent(window);
    sheet->setAutoFillBackground(true);
    sheet->setGeometry(
        QRect(QPoint((window->width() - size.width()) / 2, (window->height() - size.height()) / 2),
              size));
    sheet->show();
    sheet->raise();
}

void dismissSheet(QWidget* sheet) {
    sheet->hide();
    sheet->deleteLater();
}

} // namespace quillet
