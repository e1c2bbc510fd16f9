// A second yardstick for start_bench (--baseline): the bare window with what any window of
// text shows, a menu bar and two labels, one of them a large bold title. Set beside the bare
// window, it shows what fonts and a menu bar alone add to a start.
#include <QApplication>
#include <QLabel>
#include <QMainWindow>
#include <QMenuBar>
#include <QVBoxLayout>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Text window"));
    for (const char* menu : {"&File", "&Go", "&Plan", "&Help"})
        window.menuBar()->addMenu(QString::fromLatin1(menu));
    auto* content = new QWidget;
    auto* layout = new QVBoxLayout(content);
    auto* title = new QLabel(QStringLiteral("Today"));
    QFont large = title->font();
    large.setPixelSize(32);
    large.setBold(true);
    title->setFont(large);
    layout->addWidget(title);
    layout->addWidget(new QLabel(QStringLiteral("Nothing planned for today")));
    layout->addStretch();
    window.setCentralWidget(content);
    window.resize(1180, 780);
    window.show();
    return app.exec();
}
