#include "model/local_zone.h"
#include "shell/desktop_appearance.h"
#include "shell/quillet_app.h"
#include "shell/quit_on_signals.h"
#include <QApplication>
#include <QIcon>

int main(int argc, char** argv) {
    quillet::readLocalZoneOnce();
    Q_INIT_RESOURCE(resources);
    QApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Quillet"));
    QApplication::setApplicationName(QStringLiteral("Quillet"));
    QApplication::setDesktopFileName(QStringLiteral("quillet"));
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/icons/quillet.svg")));
    quillet::quitOnSignals();
    const auto appearance = quillet::followDesktopAppearance();

    quillet::QuilletApp quillet; // ends the process when the store can't be opened
    // The launch and each day refresh check for updates when due, quietly unless one exists.
    quillet.enableAutomaticUpdateChecks();
    quillet.showMainWindow();
    return app.exec();
}
