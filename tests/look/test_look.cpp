// The shared look: palette values per appearance, following the desktop portal, and the sizes
// of the page header and the key hint.
#include "look/hint.h"
#include "look/page_header.h"
#include "look/palette.h"
#include "look/tabular_digits.h"
#include "test_support.h"
#include <QDBusAbstractAdaptor>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QFontDatabase>
#include <QLabel>
#include <QLayout>
#include <QProcess>
#include <QSignalSpy>
#include <QThread>

using namespace quillet;

// A stand-in for the desktop portal's Settings interface.
class FakePortal : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.Settings")
public:
    uint scheme = 1;
public slots:
    QDBusVariant Read(const QString& ns, const QString& key) {
        if (ns == QLatin1String("org.freedesktop.appearance") &&
            key == QLatin1String("color-scheme"))
            return QDBusVariant(QVariant::fromValue(QDBusVariant(scheme)));
        return QDBusVariant(QVariant());
    }
};

class LookTest : public QObject {
    Q_OBJECT
    QProcess bus;
    FakePortal portal;
    QThread portalThread; // serves the portal while the main thread waits on its call

private slots:
    void paletteValuesFollowAppearance_data() {
        QTest::addColumn<bool>("dark");
        QTest::addColumn<QColor>("accent");
        QTest::addColumn<QColor>("background");
        QTest::addColumn<QColor>("hairline");
        QTest::newRow("light") << false << QColor(75, 87, 214) << QColor(255, 255, 255)
                               << QColor(235, 235, 238);
        QTest::newRow("dark") << true << QColor(138, 148, 255) << QColor(14, 15, 18)
                              << QColor(42, 43, 49);
    }
    void paletteValuesFollowAppearance() {
        QFETCH(bool, dark);
        QFETCH(QColor, accent);
        QFETCH(QColor, background);
        QFETCH(QColor, hairline);
        Palette::setDark(dark);
        QCOMPARE(Palette::accent(), accent);
        QCOMPARE(Palette::background(), background);
        QCOMPARE(Palette::hairline(), hairline);
        QCOMPARE(Palette::accent().alpha(), 255);
        QCOMPARE(qApp->palette().color(QPalette::Window), background);
    }

    void followsTheDesktopPortal() {
        // A private session bus with a portal that prefers dark.
        bus.start(QStringLiteral("dbus-daemon"),
                  {QStringLiteral("--session"), QStringLiteral("--print-address"),
                   QStringLiteral("--nofork")});
        if (!bus.waitForReadyRead(5000)) QSKIP("dbus-daemon is not available");
        const QString address = QString::fromUtf8(bus.readLine().trimmed());
        QDBusConnection connection = QDBusConnection::connectToBus(address, "portal-test");
        QVERIFY(connection.isConnected());
        portal.moveToThread(&portalThread);
        portalThread.start();
        QVERIFY(connection.registerService(QStringLiteral("org.freedesktop.portal.Desktop")));
        QVERIFY(connection.registerObject(QStringLiteral("/org/freedesktop/portal/desktop"),
                                          &portal, QDBusConnection::ExportAllSlots));
        qputenv("DBUS_SESSION_BUS_ADDRESS", address.toUtf8());

        Palette::setDark(false);
        QSignalSpy spy(&Palette::shared(), &Palette::appearanceChanged);
        Palette::watchDesktop();
        QVERIFY(Palette::isDark());

        QDBusMessage changed = QDBusMessage::createSignal(
            QStringLiteral("/org/freedesktop/portal/desktop"),
            QStringLiteral("org.freedesktop.portal.Settings"), QStringLiteral("SettingChanged"));
        changed << QStringLiteral("org.freedesktop.appearance") << QStringLiteral("color-scheme")
                << QVariant::fromValue(QDBusVariant(uint(2)));
        QVERIFY(connection.send(changed));
        QVERIFY(test::waitUntil([] { return !Palette::isDark(); }, 3000));
        QVERIFY(spy.count() >= 2);
        portalThread.quit();
        portalThread.wait();
        bus.kill();
        bus.waitForFinished();
    }

    void tabularDigitsKeepSizeAndWeight_data() {
        QTest::addColumn<QString>("family");
        for (const QString& family : QFontDatabase::families())
            QTest::newRow(qPrintable(family)) << family;
    }
    void tabularDigitsKeepSizeAndWeight() {
        QFETCH(QString, family);
        QFont font(family);
        font.setPixelSize(13);
        font.setWeight(QFont::DemiBold);
        const QFont tabular = withTabularDigits(font);
        QVERIFY(hasTabularDigits(tabular));
        QCOMPARE(tabular.pixelSize(), 13);
        QCOMPARE(tabular.weight(), QFont::DemiBold);
        if (hasTabularDigits(font)) QCOMPARE(tabular.family(), font.family());
    }

    void keyCapHasMinimumSizeAndGrowsWithLongerKeys() {
        Hint narrow(QStringLiteral("⏎"), QStringLiteral("add"));
        narrow.resize(narrow.sizeHint());
        QVERIFY(narrow.keyCapRect().width() >= 18);
        QVERIFY(narrow.keyCapRect().height() >= 17);
        Hint wide(QStringLiteral("⇧space"), QStringLiteral("toggle"));
        wide.resize(wide.sizeHint());
        QVERIFY(wide.keyCapRect().width() > narrow.keyCapRect().width());
        QVERIFY(wide.sizeHint().width() > wide.keyCapRect().width() + 5);
    }

    void headerKeepsEmptySubtitleLineAndPlainText() {
        PageHeader header(QStringLiteral("<b>Today</b>"), QString());
        header.resize(600, 200);
        header.show();
        auto labels = header.findChildren<QLabel*>();
        QCOMPARE(labels.size(), 2);
        QCOMPARE(labels[0]->textFormat(), Qt::PlainText);
        QVERIFY(labels[1]->minimumHeight() > 0);
        QCOMPARE(labels[0]->font().pixelSize(), 30);
        QCOMPARE(labels[1]->font().pixelSize(), 13);
        QCOMPARE(header.layout()->contentsMargins().top(), 46);
        QCOMPARE(header.layout()->contentsMargins().bottom(), 20);
    }
};

QUILLET_TEST_MAIN(LookTest)
#include "test_look.moc"
