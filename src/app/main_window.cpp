#include "app/main_window.h"
#include "app/palette.h"
#include "model/model_context.h"

namespace quillet {

MainWindow::MainWindow(ModelContext& context, QWidget* parent)
    : QMainWindow(parent), context_(&context) {
    setWindowTitle(QStringLiteral("Quillet"));
    resize(1180, 780);
    setMinimumSize(900, 600);
    auto* content = new QWidget;
    content->setAutoFillBackground(true);
    Palette::follow(content, [content] {
        QPalette p = content->palette();
        p.setColor(QPalette::Window, Palette::background());
        content->setPalette(p);
    });
    setCentralWidget(content);
}

void MainWindow::setContext(ModelContext& context) {
    context_ = &context;
    emit contextReplaced(context);
}

} // namespace quillet
