#include "views/plan/review_sheet.h"
#include "look/palette.h"
#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QVBoxLayout>

namespace quillet {

namespace {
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

ReviewSheet::ReviewSheet(QWidget* parent) : QDialog(parent, Qt::Sheet | Qt::Dialog) {
    setWindowModality(Qt::WindowModal);
    setFixedSize(480, 640);
    setWindowTitle(QStringLiteral("Review"));
    // No close button in the title bar where the window manager honours it.
    setWindowFlag(Qt::WindowCloseButtonHint, false);
    setAutoFillBackground(true);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    makeContent = titlesList;
    updateContent = [this](QWidget* current, const TaskList& leftovers, const QDateTime& today) {
        QWidget* next = makeContent(leftovers, today, this);
        this->layout()->replaceWidget(current, next);
        current->deleteLater();
        content_ = next;
    };
    Palette::follow(this, [this] {
        QPalette p = palette();
        p.setColor(QPalette::Window, Palette::background());
        setPalette(p);
    });
}

void ReviewSheet::present(const TaskList& leftovers, const QDateTime& today) {
    if (leftovers.empty()) {
        if (isVisible()) {
            closingByItself_ = true;
            hide();
            closingByItself_ = false;
        }
        return;
    }
    if (!content_) {
        content_ = makeContent(leftovers, today, this);
        layout()->addWidget(content_);
    } else {
        updateContent(content_, leftovers, today);
    }
    if (!isVisible()) {
        // Centre over the window.
        if (parentWidget())
            move(parentWidget()->geometry().center() - QPoint(width() / 2, height() / 2));
        show();
    }
}

void ReviewSheet::reject() {
    // Escape and every other request to dismiss are ignored while leftovers remain.
}

void ReviewSheet::closeEvent(QCloseEvent* event) {
    if (closingByItself_)
        event->accept();
    else
        event->ignore();
}

void ReviewSheet::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

} // namespace quillet
