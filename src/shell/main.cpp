#include "model/local_zone.h"
#include "services/updates.h"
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
    quillet.showMainWindow();
    quillet.updates().checkIfDue(); // at most once a day; quiet unless a newer build exists
    return app.exec();
}
