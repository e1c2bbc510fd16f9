#pragma once
#include "services/updates.h"
#include <QPointer>
#include <QWidget>

namespace quillet {

// Shows the update check's alerts as modal message boxes over the main window (or on their own
// when it is gone) and opens the download address in the web browser.
class UpdateAlerts : public UpdatePrompter {
public:
    void setParentWindow(QWidget* window) { window_ = window; }
    bool present(const UpdateAlert& alert) override;
    void openUrl(const QUrl& url) override;

private:
    QPointer<QWidget> window_;
};

} // namespace quillet
