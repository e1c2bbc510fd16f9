// Every alert shows its whole message, however long: a line too long for the alert wraps, and the
// alert grows to hold it. The program's two kinds: real dialogs (the start-up failure, the
// settings window's messages, the update alerts) and alerts on the window's sheet host.
#include "look/alert_sheet.h"
#include "look/sheet_host.h"
#include "shell/alert.h"
#include "shell/quillet_app.h"
#include "test_support.h"
#include <QLabel>
#include <QScreen>
#include <memory>

using namespace quillet;

namespace {

// The first label of `alert` that doesn't show all of its text inside its own rectangle and
// that rectangle inside the alert, or null when every one does.
const QLabel* cutOffLabel(const QWidget* alert) {
    for (const QLabel* label : alert->findChildren<QLabel*>()) {
        if (!label->isVisible() || label->text().isEmpty()) continue;
        // What the label needs at its width, laid out as it draws itself: wrapped, its longest
        // word and the height of its lines; else its one line.
        const bool fits = label->wordWrap()
                              ? label->minimumSizeHint().width() <= label->width() &&
                                    label->heightForWidth(label->width()) <= label->height()
                              : label->sizeHint().width() <= label->width() &&
                                    label->sizeHint().height() <= label->height();
        const QRect shown(label->mapTo(alert, QPoint(0, 0)), label->size());
        if (!fits || !alert->rect().contains(shown)) return label;
    }
    return nullptr;
}

QString describe(const QLabel* label) {
    return label ? QStringLiteral("cut off: \"%1\" in %2 × %3")
                       .arg(label->text())
                       .arg(label->width())
                       .arg(label->height())
                 : QString();
}

const QString longPath = QStringLiteral(
    "/home/someone/.local/share/Quillet/Quillet/a folder with a rather long name/Fernly.store");

} // namespace

class AlertsTest : public QObject {
    Q_OBJECT

    static void messages() {
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("detail");
        QTest::newRow("short") << QStringLiteral("Backup failed.") << QString();
        QTest::newRow("not a database")
            << QStringLiteral("Couldn't open the Quillet store: file is not a database")
            << QString();
        QTest::newRow("a folder in the store's place")
            << QStringLiteral("Couldn't open the Quillet store: ") + longPath +
                   QStringLiteral(" is a folder, not a store file.")
            << QString();
        QTest::newRow("restore is ready")
            << QStringLiteral("Restore is ready. Quit Quillet and open it again to finish.")
            << QString();
        QTest::newRow("a path wider than the usual alert")
            << QStringLiteral("Couldn't open ") + QString(longPath).remove(QLatin1Char(' ')) +
                   QStringLiteral(".restore.")
            << QString();
        QTest::newRow("short with a detail")
            << QStringLiteral("Notifications are off")
            << QStringLiteral("Turn on notifications for Quillet in the Settings app.");
        QTest::newRow("long with a long detail")
            << QStringLiteral("Couldn't sync through ~/Documents/Shared with every computer I "
                              "own/Quillet: Quillet can't write to that folder.")
            << QStringLiteral("Nothing was lost: what it held was written again from this "
                              "computer's tasks, and the folder stays as it was until it can be "
                              "written again.");
    }

private slots:
    void dialogShowsItsWholeMessage_data() { messages(); }
    void dialogShowsItsWholeMessage() {
        QFETCH(QString, message);
        QFETCH(QString, detail);
        QWidget window;
        window.resize(900, 600);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QMessageBox* alert = makeAlert(&window, message, detail);
        alert->open();
        QVERIFY(QTest::qWaitForWindowExposed(alert));
        QVERIFY2(!cutOffLabel(alert), qPrintable(describe(cutOffLabel(alert))));
        QVERIFY(alert->screen()->availableGeometry().contains(alert->frameGeometry()));
        alert->close();
    }

    // At start-up this alert is all a user started from a launcher sees.
    void startUpFailureShowsItsWholeMessage_data() { messages(); }
    void startUpFailureShowsItsWholeMessage() {
        QFETCH(QString, message);
        std::unique_ptr<QMessageBox> alert(QuilletApp::openFailureAlert(message));
        alert->setAttribute(Qt::WA_DeleteOnClose, false);
        alert->show();
        QVERIFY(QTest::qWaitForWindowExposed(alert.get()));
        QVERIFY2(!cutOffLabel(alert.get()), qPrintable(describe(cutOffLabel(alert.get()))));
        QVERIFY(alert->screen()->availableGeometry().contains(alert->frameGeometry()));
    }

    void sheetShowsItsWholeMessage_data() { messages(); }
    void sheetShowsItsWholeMessage() {
        QFETCH(QString, message);
        QFETCH(QString, detail);
        QWidget window;
        window.resize(900, 600);
        new SheetHost(&window);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        auto* alert = new AlertSheet(message, detail);
        alert->addButton(QStringLiteral("OK"), true);
        QVERIFY(alert->present(&window));
        QVERIFY(test::waitUntil([&] { return alert->isVisible(); }));
        QVERIFY2(!cutOffLabel(alert), qPrintable(describe(cutOffLabel(alert))));
    }
};

QUILLET_TEST_MAIN(AlertsTest)
#include "test_alerts.moc"
