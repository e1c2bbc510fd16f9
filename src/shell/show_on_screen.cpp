#include "shell/show_on_screen.h"
#include <QLoggingCategory>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <QWindow>

Q_LOGGING_CATEGORY(lcShowOnScreen, "quillet.window")

namespace quillet {

namespace {

constexpr int firstWaitMs = 1000;
constexpr int maxRequests = 8;

void checkLater(QPointer<QWidget> window, int waitMs, int requestsLeft) {
    QTimer::singleShot(waitMs, window, [window, waitMs, requestsLeft] {
        // Hidden on purpose meanwhile (closed, minimised): nothing to see through.
        if (!window || !window->isVisible() || window->isMinimized()) return;
        QWindow* handle = window->windowHandle();
        if (!handle || handle->isExposed()) return;
        qCInfo(lcShowOnScreen) << "The window is not on screen" << waitMs
                               << "ms after it was shown; asking again";
        // The native window is taken down and shown again, which asks the window manager anew.
        handle->setVisible(false);
        handle->setVisible(true);
        if (requestsLeft > 1) checkLater(window, 2 * waitMs, requestsLeft - 1);
    });
}

} // namespace

void showOnScreen(QWidget* window) {
    window->show();
    checkLater(window, firstWaitMs, maxRequests);
}

void bringForward(QWidget* window) {
    // Showing a window leaves it minimised; only dropping that state maps it again.
    if (window->isMinimized()) window->setWindowState(window->windowState() & ~Qt::WindowMinimized);
    showOnScreen(window);
    window->raise();
    window->activateWindow();
}

} // namespace quillet
