#include "shell/alert.h"
#include <QApplication>
#include <QLabel>

namespace quillet {

namespace {
constexpr int iconSize = 64;
// Narrower alerts wrap the line of detail into a column of words.
constexpr int minimumDetailWidth = 280;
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
    // The message sets the alert's width: a whole line up to the platform's wrapping width, and
    // wrapped beyond it, which the alert's own sizing does as long as nothing fixes the
    // message's width. The detail takes the width the message leaves, but no less than a few
    // words' worth.
    if (auto* detail = alert->findChild<QLabel*>(QStringLiteral("qt_msgbox_informativelabel")))
        detail->setMinimumWidth(minimumDetailWidth);
    return alert;
}

} // namespace quillet
