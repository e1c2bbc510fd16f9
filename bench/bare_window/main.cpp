// The yardstick for start_bench: a bare Qt window of the main window's size, with nothing in it.
#include <QApplication>
#include <QWidget>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QWidget window;
    window.setWindowTitle(QStringLiteral("Bare window"));
    window.resize(1180, 780);
    window.show();
    return app.exec();
}
