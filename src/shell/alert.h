#pragma once
#include <QMessageBox>

namespace quillet {

// A window-modal alert in plain text with the program's icon and one "OK" button, deleted when
// closed; shown by the caller (open() to go on at once, exec() to wait for it).
QMessageBox* makeAlert(QWidget* parent, const QString& text,
                       const QString& informative = QString());

} // namespace quillet
