// Start-up with a desktop portal that owns its name but never answers.
#include "look/palette.h"
#include "platform/portal_fixture.h"
#include "shell/desktop_appearance.h"
#include "shell/main_window.h"
#include "shell/quillet_app.h"
#include "test_support.h"
#include <QElapsedTimer>

using namespace quillet;

class DesktopAppearanceTest : public QObject {
    Q_OBJECT

private slots:
    // The fake portal holds its reply to the colour-scheme read. The window must still appear
    // within a second on the platform's dark palette. Only after the held reply is released does
    // the light scheme (2) reach the application palette and then the window.
    void windowShowsAtOnceWhileThePortalStalls() {
        test::PrivateBus bus;
        if (!bus.start()) QSKIP("dbus-daemon is not available");
        test::FakePortal portal;
        portal.stalled = true;
        portal.scheme = 2; // light, once it answers
        QVERIFY(portal.serve(bus.connect(QStringLiteral("portal"))));
        QPalette given = qApp->palette();
        // Starting from a dark Window colour makes the later switch to light observable both in
        // Palette::isDark and in the window's own palette.
        given.setColor(QPalette::Window, QColor(30, 30, 30)); // the platform starts dark
        qApp->setPalette(given);

        QElapsedTimer clock;
        clock.start();
        // The returned object is kept in a local so it lives until the end of the test, while the
        // held reply is answered.
        const auto appearance = followDesktopAppearance(bus.connect(QStringLiteral("program")));
        QuilletApp app;
        MainWindow* window = app.showMainWindow();
        const qint64 shownAfter = clock.elapsed();
        QVERIFY(window->isVisible());
        QVERIFY2(shownAfter < 1000,
                 qPrintable(QStringLiteral("shown after %1 ms").arg(shownAfter)));
        QVERIFY(Palette::isDark()); // the application palette's appearance meanwhile

        // Releases the held reply only after the program's single read has reached the portal, so
        // the answer has a pending call to complete.
        QVERIFY(test::waitUntil([&] { return portal.reads == 1; }));
        portal.answerHeld();
        QVERIFY(test::waitUntil([] { return !Palette::isDark(); }));
        QVERIFY(test::waitUntil(
            [&] { return window->palette().color(QPalette::Window) == QColor(Qt::white); }));
        // Both named connections are dropped before the private bus goes out of scope at the end
        // of the test.
        QDBusConnection::disconnectFromBus(QStringLiteral("program"));
        QDBusConnection::disconnectFromBus(QStringLiteral("portal"));
    }
};

QUILLET_TEST_MAIN(DesktopAppearanceTest)
#include "test_desktop_appearance.moc"
