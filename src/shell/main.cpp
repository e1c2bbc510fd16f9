#include "model/local_zone.h"
#include "model/store_preload.h"
#include "presentation/locale_text.h"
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
    QApplication::setOrganizationName(QStringLiteral("Quillet"));
    QApplication::setApplicationName(QStringLiteral("Quillet"));
    // The store's recent rows are read on a thread while the application connects to the
    // display; the store opens from them.
    quillet::StorePreload preload(quillet::storeURL());
    // The locale's date formats take some milliseconds to make and the first page's header
    // needs them; they are made on a thread while the application starts.
    std::thread localeTexts(quillet::prepareLocaleTexts, quillet::icuLocaleId(QLocale()));
    QApplication app(argc, argv);
    // Reading the system's font list is a good part of a start; it runs on a thread of its own
    // while the store opens, and the window's first text finds it read.
    std::thread fontList([] { QFontDatabase::families(); });
    QApplication::setDesktopFileName(QStringLiteral("quillet"));
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/icons/quillet.svg")));
    quillet::quitOnSignals();
    const auto appearance = quillet::followDesktopAppearance();

    quillet::QuilletApp quillet(&preload); // ends the process when the store can't be opened
    // The launch and each day refresh check for updates when due, quietly unless one exists.
    quillet.enableAutomaticUpdateChecks();
    quillet.showMainWindow();
    fontList.join(); // long done: the window has laid out its text
    localeTexts.join();
    return app.exec();
}
