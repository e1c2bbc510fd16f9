#include "model/local_zone.h"
#include "services/updates.h"
#include "shell/desktop_appearance.h"
#include "shell/quillet_app.h"
#include "shell/quit_on_signals.h"
#include <QApplication>
#include <QFontDatabase>
#include <QIcon>
#include <thread>

int main(int argc, char** argv) {
    quillet::readLocalZoneOnce();
    Q_INIT_RESOURCE(resources);
    QApplication app(argc, argv);
    // Reading the system's font list is a good part of a start; it runs on a thread of its own
    // while the store opens, and the window's first text finds it read.
    std::thread fontList([] { QFontDatabase::families(); });
    QApplication::setOrganizationName(QStringLiteral("Quillet"));
    QApplication::setApplicationName(QStringLiteral("Quillet"));
    QApplication::setDesktopFileName(QStringLiteral("quillet"));
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/icons/quillet.svg")));
    quillet::quitOnSignals();
    const auto appearance = quillet::followDesktopAppearance();

    quillet::QuilletApp quillet; // ends the process when the store can't be opened
    quillet.showMainWindow();
    fontList.join();                // long done: the window has laid out its text
    quillet.updates().checkIfDue(); // at most once a day; quiet unless a newer build exists
    return app.exec();
}
