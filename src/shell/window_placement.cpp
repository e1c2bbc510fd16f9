#include "shell/window_placement.h"
#include <QScreen>
#include <QWidget>
#include <algorithm>

namespace quillet {

QPoint centredWithin(const QRect& over, const QSize& size, const QRect& screen) {
    const QPoint centred(over.left() + (over.width() - size.width()) / 2,
                         over.top() + (over.height() - size.height()) / 2);
    const int x = std::max(screen.left(), std::min(centred.x(), screen.right() + 1 - size.width()));
    const int y =
        std::max(screen.top(), std::min(centred.y(), screen.bottom() + 1 - size.height()));
    return QPoint(x, y);
}

void placeCentredOver(QWidget* window, const QWidget* over) {
    const QScreen* screen = over->screen();
    if (!screen) return;
    // Until it is shown the window's own frame is unknown; the one around `over` is a close guess.
    const QSize decoration = over->frameGeometry().size() - over->size();
    const QSize frame = window->size() + decoration;
    window->move(centredWithin(over->frameGeometry(), frame, screen->availableGeometry()));
}

} // namespace quillet
