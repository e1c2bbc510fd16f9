#include "shell/update_alerts.h"
#include <QApplication>
#include <QDesktopServices>
#include <QMessageBox>
#include <QPushButton>

namespace quillet {

namespace {
constexpr int iconSize = 64;
} // namespace

bool UpdateAlerts::present(const UpdateAlert& alert) {
    QMessageBox box(window_);
    box.setWindowTitle(QStringLiteral("Quillet"));
    box.setTextFormat(Qt::PlainText); // the version text comes from the network
    box.setText(alert.message);
    box.setInformativeText(alert.informative);
    if (!QApplication::windowIcon().isNull())
        box.setIconPixmap(QApplication::windowIcon().pixmap(iconSize));
    QPushButton* download = nullptr;
    if (alert.kind == UpdateAlert::Kind::available) {
        download = box.addButton(QStringLiteral("Download"), QMessageBox::AcceptRole);
        box.addButton(QStringLiteral("Later"), QMessageBox::RejectRole);
        box.setDefaultButton(download);
    } else {
        box.setStandardButtons(QMessageBox::Ok);
    }
    box.exec();
    return download && box.clickedButton() == download;
}

void UpdateAlerts::openUrl(const QUrl& url) {
    QDesktopServices::openUrl(url);
}

} // namespace quillet
