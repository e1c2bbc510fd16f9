/*
 * Shows and removes sheets through the window's SheetHost, creating one on the window if none is
 * found. The caller's closed callback runs a single time, whether the host dismisses the sheet or
 * the sheet is destroyed.
 */
#include "views/insight/sheet_presenter.h"
#include "look/sheet_host.h"
#include <QPointer>
#include <QWidget>

namespace quillet {

void presentSheet(QWidget* from, QWidget* sheet, QSize size, std::function<void()> closed) {
    SheetHost* host = SheetHost::of(from);
    if (!host) host = new SheetHost(from->window());
    // Both connections hold copies of once that share this flag, so whichever fires first runs
    // closed and the other returns.
    auto done = std::make_shared<bool>(false);
    auto once = [done, closed = std::move(closed)] {
        if (std::exchange(*done, true)) return;
        if (closed) closed();
    };
    QObject::connect(host, &SheetHost::dismissed, sheet, [sheet, once](QWidget* gone) {
        if (gone == sheet) once();
    });
    // A sheet deleted without a dismissal (its window closing) is closed too.
    QObject::connect(sheet, &QObject::destroyed, host, [once] { once(); });
    host->present(sheet, size, true);
}

void dismissSheet(QWidget* sheet) {
    if (!sheet) return;
    if (SheetHost* host = SheetHost::of(sheet))
        host->dismiss(sheet);
    else
        sheet->deleteLater();
}

} // namespace quillet
