#include "shell/update_alerts.h"
#include "shell/alert.h"
#include <QDesktopServices>
#include <QMessageBox>
#include <QPushButton>
#include <memory>

namespace quillet {

bool UpdateAlerts::present(const UpdateAlert& alert) {
    // Plain text: the version comes from the network. Application-modal: it may come from an
    // automatic check while no window waits for it.
    std::unique_ptr<QMessageBox> box(makeAlert(window_, alert.message, alert.informative));
    box->setAttribute(Qt::WA_DeleteOnClose, false); // the answer is read after it closes
    box->setWindowModality(Qt::ApplicationModal);
    QPushButton* download = nullptr;
    if (alert.kind == UpdateAlert::Kind::available) {
        box->setStandardButtons(QMessageBox::NoButton);
        download = box->addButton(QStringLiteral("Download"), QMessageBox::AcceptRole);
        box->addButton(QStringLiteral("Later"), QMessageBox::RejectRole);
        box->setDefaultButton(download);
    }
    box->exec();
    return download && box->clickedButton() == download;
}

void UpdateAlerts::openUrl(const QUrl& url) {
    QDesktopServices::openUrl(url);
}

} // namespace quillet
