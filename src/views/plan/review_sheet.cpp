/*
 * Keeps one sheet on the window's sheet host in step with the list of leftovers. present takes the
 * sheet down when the list is empty, rebuilds its content in place through updateContent while it
 * is up, and otherwise builds a new sheet around makeContent's widget.
 */
#include "views/plan/review_sheet.h"
#include "look/sheet_host.h"
#include <QLabel>
#include <QVBoxLayout>

namespace quillet {

namespace {
// The default list ignores the date. It adds one plain-text label per title, and the stretch keeps
// them at the top.
QWidget* titlesList(const TaskList& leftovers, const QDateTime&, QWidget* parent) {
    auto* box = new QWidget(parent);
    auto* layout = new QVBoxLayout(box);
    for (const auto& task : leftovers) {
        auto* label = new QLabel(task->title(), box);
        label->setTextFormat(Qt::PlainText);
        layout->addWidget(label);
    }
    layout->addStretch(1);
    return box;
}
} // namespace

ReviewSheet::ReviewSheet(QWidget* window) : QObject(window), window_(window) {
    makeContent = titlesList;
    updateContent = [this](QWidget* current, const TaskList& leftovers, const QDateTime& today) {
        QWidget* next = makeContent(leftovers, today, sheet_);
        // replaceWidget puts the new content at the old one's place in the layout. The old widget
        // is deleted later, once pending events are done with it.
        sheet_->layout()->replaceWidget(current, next);
        current->deleteLater();
        content_ = next;
    };
}

void ReviewSheet::present(const TaskList& leftovers, const QDateTime& today) {
    SheetHost* host = SheetHost::of(window_);
    if (!host) return;
    if (leftovers.empty()) {
        // The host deletes the sheet once it has faded out.
        if (sheet_) host->dismiss(sheet_);
        // The host deletes the sheet only after its fade, so the pointers are cleared here to make
        // isShown false at once.
        sheet_ = nullptr;
        content_ = nullptr;
        return;
    }
    if (sheet_) {
        updateContent(content_, leftovers, today);
        return;
    }
    auto* sheet = new QWidget;
    auto* layout = new QVBoxLayout(sheet);
    layout->setContentsMargins(0, 0, 0, 0);
    content_ = makeContent(leftovers, today, sheet);
    layout->addWidget(content_);
    sheet_ = sheet;
    host->present(sheet, size, false);
}

} // namespace quillet
