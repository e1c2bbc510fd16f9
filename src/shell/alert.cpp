#include "shell/alert.h"
#include <QApplication>
#include <QLabel>

namespace quillet {

namespace {
constexpr int iconSize = 64;
// Narrower alerts wrap even short sentences into a column of words.
constexpr int minimumTextWidth = 280;
} // namespace

QMessageBox* makeAlert(QWidget* parent, const QString& text, const QString& informative) {
    auto* alert = new QMessageBox(parent);
    alert->setAttribute(Qt::WA_DeleteOnClose);
    alert->setWindowModality(Qt::WindowModal);
    alert->setWindowTitle(QStringLiteral("Quillet"));
    alert->setTextFormat(Qt::PlainText);
    alert->setText(text);
    alert->setInformativeText(informative);
    alert->setStandardButtons(QMessageBox::Ok);
    if (QApplication::windowIcon().isNull())
        alert->setIcon(QMessageBox::Information);
    else
        alert->setIconPixmap(QApplication::windowIcon().pixmap(iconSize));
    if (auto* label = alert->findChild<QLabel*>(QStringLiteral("qt_msgbox_label")))
        label->setMinimumWidth(minimumTextWidth);
    return alert;
}

} // namespace quillet
