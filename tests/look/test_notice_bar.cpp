// Quiet notices at the bottom of a window: posting, replacing, closing and clearing them.
#include "look/notice_bar.h"
#include "look/sheet_host.h"
#include "test_support.h"
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QToolButton>
#include <QVBoxLayout>

using namespace quillet;

namespace {

// Returns the texts of the visible labels, in the order findChildren gives them, and nothing at
// all while the bar is hidden. Labels of removed notices that are only hidden therefore never
// count.
QStringList shownTexts(const NoticeBar* bar) {
    QStringList texts;
    if (!bar->isVisible()) return texts;
    for (const QLabel* label : bar->findChildren<QLabel*>())
        if (label->isVisible()) texts << label->text();
    return texts;
}

// The first visible tool button is taken as a notice's close control; the function returns nullptr
// when no button is visible.
QToolButton* closeButton(const NoticeBar* bar) {
    for (QToolButton* button : bar->findChildren<QToolButton*>())
        if (button->isVisible()) return button;
    return nullptr;
}

} // namespace

// init builds a fresh 600×400 window before every test. It is a zero-margin column with an
// expanding button above the bar, so the button's height shows whether the bar takes up room.
class NoticeBarTest : public QObject {
    Q_OBJECT

    std::unique_ptr<QWidget> window;
    QPushButton* content = nullptr;
    NoticeBar* bar = nullptr;

private slots:
    void init() {
        // Assigning to the unique_ptr deletes the previous test's window, together with its button
        // and bar.
        window = std::make_unique<QWidget>();
        window->resize(600, 400);
        auto* layout = new QVBoxLayout(window.get());
        layout->setContentsMargins(0, 0, 0, 0);
        content = new QPushButton(QStringLiteral("Content"));
        content->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        layout->addWidget(content);
        bar = new NoticeBar;
        layout->addWidget(bar);
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    }

    void takesNoRoomWhileNothingIsPosted() {
        QVERIFY(!bar->isVisible());
        QCOMPARE(content->height(), window->height());
        // of() finds the bar starting from another widget in the same window.
        QCOMPARE(NoticeBar::of(content), bar);
    }

    void lastingNoticeStaysUntilCleared() {
        bar->post(QStringLiteral("save"), QStringLiteral("Changes aren't being saved."));
        // The bar may take time to appear and make room, hence the polling wait rather than a
        // direct check.
        QVERIFY(test::waitUntil(
            [&] { return bar->isVisible() && content->height() < window->height(); }));
        QCOMPARE(shownTexts(bar), QStringList{QStringLiteral("Changes aren't being saved.")});
        QCOMPARE(closeButton(bar), nullptr); // nothing the user could dismiss it with

        bar->clear(QStringLiteral("save"));
        // Clearing hides the bar at once, but the content only gets its full height back later.
        QVERIFY(!bar->isVisible());
        QVERIFY(bar->isEmpty());
        QVERIFY(test::waitUntil([&] { return content->height() == window->height(); }));
        bar->clear(QStringLiteral("save")); // twice is harmless
    }

    void postingUnderTheSameKeyReplacesTheText() {
        bar->post(QStringLiteral("save"), QStringLiteral("first"));
        bar->post(QStringLiteral("save"), QStringLiteral("second"));
        bar->post(QStringLiteral("sync"), QStringLiteral("other"), NoticeBar::Kind::closable);
        // Shown texts keep the order of posting, and the repost under "save" takes the place of
        // its first text.
        QCOMPARE(shownTexts(bar), (QStringList{QStringLiteral("second"), QStringLiteral("other")}));
        QCOMPARE(bar->text(QStringLiteral("save")), QStringLiteral("second"));
        QCOMPARE(bar->text(QStringLiteral("none")), QString());
    }

    void closableNoticeGoesWhenTheUserClosesIt() {
        // closed carries the key of the notice the user dismissed.
        QSignalSpy closed(bar, &NoticeBar::closed);
        bar->post(QStringLiteral("save"), QStringLiteral("lasting"));
        bar->post(QStringLiteral("sync"), QStringLiteral("Sync recovered."),
                  NoticeBar::Kind::closable);
        QToolButton* close = closeButton(bar);
        QVERIFY(close);
        // Only the closable notice has a close button, so this click targets "sync".
        QTest::mouseClick(close, Qt::LeftButton);
        QCOMPARE(closed.count(), 1);
        QCOMPARE(closed.at(0).at(0).toString(), QStringLiteral("sync"));
        QVERIFY(test::waitUntil(
            [&] { return shownTexts(bar) == QStringList{QStringLiteral("lasting")}; }));
    }

    void staysReadableUnderASheet() {
        // The sheet host is parented to the window, so presenting a sheet covers the bar's
        // content.
        auto* host = new SheetHost(window.get());
        bar->post(QStringLiteral("save"), QStringLiteral("Changes aren't being saved."));
        host->present(new QWidget, QSize(200, 100));
        QVERIFY(!bar->isEnabled()); // the content below a sheet takes no input
        // The disabled text colour must equal the active one, so the notice does not grey out
        // while input is blocked.
        QCOMPARE(bar->palette().color(QPalette::Disabled, QPalette::WindowText),
                 bar->palette().color(QPalette::Active, QPalette::WindowText));
        QVERIFY(bar->isVisible());
    }
};

QUILLET_TEST_MAIN(NoticeBarTest)
#include "test_notice_bar.moc"
