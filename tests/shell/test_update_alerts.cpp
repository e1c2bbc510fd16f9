// The update check's alerts as the user meets them: texts in plain, the buttons offered, and
// which answer asks for the download.
#include "shell/update_alerts.h"
#include "test_support.h"
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

using namespace quillet;

namespace {

// Once the alert is up, reads it and presses the button titled `press`.
struct Answer {
    // Title of the button to press, with any '&' mnemonic markers stripped, as the comparison in
    // answerWhenShown does.
    QString press;
    QString text;
    QStringList buttons;
    Qt::TextFormat format = Qt::AutoText;
};

void answerWhenShown(Answer& answer) {
    // A zero-delay timer fires only once present() has entered the message box's modal loop. That
    // is why answer is captured by reference: present() is still blocking when the timer fires.
    // All the buttons are recorded before any is clicked, so the list is complete.
    QTimer::singleShot(0, [&answer] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        QVERIFY(box);
        answer.text = box->text();
        answer.format = box->textFormat();
        for (QAbstractButton* button : box->buttons())
            answer.buttons << button->text().remove(QLatin1Char('&'));
        for (QAbstractButton* button : box->buttons())
            if (button->text().remove(QLatin1Char('&')) == answer.press) button->click();
    });
}

} // namespace

class UpdateAlertsTest : public QObject {
    Q_OBJECT
    const UpdateAlert newer{UpdateAlert::Kind::available,
                            QStringLiteral("Quillet <b>1.3</b> (43) is available"),
                            QStringLiteral("You have 1.2 (42).")};

private slots:
    void downloadIsChosenOnlyByItsButton_data() {
        QTest::addColumn<QString>("press");
        QTest::addColumn<bool>("download");
        QTest::newRow("Download") << "Download" << true;
        QTest::newRow("Later") << "Later" << false;
    }
    void downloadIsChosenOnlyByItsButton() {
        QFETCH(QString, press);
        QFETCH(bool, download);
        UpdateAlerts alerts;
        Answer answer;
        answer.press = press;
        answerWhenShown(answer);
        // present() returns true only when the pressed button is Download. Pressing Later returns
        // false.
        QCOMPARE(alerts.present(newer), download);
        QCOMPARE(answer.buttons.size(), 2);
        QVERIFY(answer.buttons.contains(QStringLiteral("Download")));
        QVERIFY(answer.buttons.contains(QStringLiteral("Later")));
        QCOMPARE(answer.text, newer.message); // shown as it came, never as markup
        QCOMPARE(answer.format, Qt::PlainText);
    }

    void otherAlertsHaveOneButtonAndNeverDownload() {
        UpdateAlerts alerts;
        Answer answer;
        answer.press = QStringLiteral("OK");
        answerWhenShown(answer);
        // An up-to-date alert offers only OK, and pressing it returns false.
        QVERIFY(!alerts.present(
            {UpdateAlert::Kind::upToDate, QStringLiteral("Quillet is up to date"), QString()}));
        QCOMPARE(answer.buttons, QStringList({"OK"}));
    }
};

QUILLET_TEST_MAIN(UpdateAlertsTest)
#include "test_update_alerts.moc"
