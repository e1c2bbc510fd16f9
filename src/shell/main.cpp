#include "model/local_zone.h"
#include "model/store_preload.h"
#include "presentation/locale_text.h"
#include "shell/desktop_appearance.h"
#include "shell/quillet_app.h"
#include "shell/quit_on_signals.h"
#include <QApplication>
#include <QFontDatabase>
#include <QIcon>
#include <QMessageBox>
#include <cstdlib>
#include <memory>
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

    std::unique_ptr<quillet::QuilletApp> quillet;
    try {
        quillet = std::make_unique<quillet::QuilletApp>(&preload);
    } catch (const quillet::QuilletApp::OpenFailure& failure) {
        // Said on stderr already; started from a launcher, only a window is seen. The program
        // then ends through main's own return, with the font list read and the store's
        // read-ahead over, rather than under threads still at work.
        quillet::QuilletApp::openFailureAlert(failure.message())->exec();
        fontList.join();
        localeTexts.join();
        return EXIT_FAILURE;
    }
    // The launch and each day refresh check for updates when due, quietly unless one exists.
    quillet->enableAutomaticUpdateChecks();
    quillet->showMainWindow();
    fontList.join(); // long done: the window has laid out its text
    localeTexts.join();
    const int status = app.exec();
    // A final save that failed lost changes, or a store turned out unreadable after the window
    // showed: whoever ended the program learns it from the status, however it ended.
    return quillet->finalSaveFailed() || quillet->storeRefused() ? EXIT_FAILURE : status;
}
