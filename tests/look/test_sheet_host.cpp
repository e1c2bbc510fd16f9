// Sheets inside the window: where the card goes, stacking, window modality, the sheet keys and
// following the window's size.
#include "look/sheet_host.h"
#include "look/sheet_layer.h"
#include "test_support.h"
#include <QLineEdit>
#include <QPushButton>
#include <QShortcut>
#include <QSignalSpy>
#include <QVBoxLayout>

using namespace quillet;

namespace {

// A sheet with two fields and a default button.
struct Form {
    // Form never deletes the sheet; the two fields and the button are its children, so whoever
    // deletes the sheet deletes them too.
    QWidget* sheet = new QWidget;
    QLineEdit* first = new QLineEdit(sheet);
    QLineEdit* second = new QLineEdit(sheet);
    QPushButton* done = new QPushButton(QStringLiteral("Done"), sheet);
    Form() {
        auto* layout = new QVBoxLayout(sheet);
        layout->addWidget(first);
        layout->addWidget(second);
        layout->addWidget(done);
        // Making Done the default button is what lets Return, pressed in either field, click it in
        // the tab test below.
        done->setDefault(true);
    }
};

// Clicks through the window, so the click lands on whatever is on top at that point.
void clickThroughWindow(QWidget* target) {
    QWidget* window = target->window();
    // The centre is mapped into window coordinates because the click goes to the window's handle,
    // not to the target.
    const QPoint at = target->mapTo(window, target->rect().center());
    // Sent to the window, the click is routed to the topmost widget under that point, so with a
    // sheet up it hits the sheet layer rather than the target.
    QTest::mouseClick(window->windowHandle(), Qt::LeftButton, {}, at);
}

} // namespace

// Each test gets a fresh 900 by 700 window from init and loses it in cleanup, so no sheet or focus
// state carries over between tests.
class SheetHostTest : public QObject {
    Q_OBJECT

    // The window's content: a button, a field and a window shortcut, all below the sheets.
    std::unique_ptr<QWidget> window;
    // Raw pointers into the window's tree; they dangle once cleanup resets the window and are
    // reassigned by the next init.
    QPushButton* pageButton = nullptr;
    QLineEdit* pageField = nullptr;
    SheetHost* host = nullptr;

private slots:
    void init() {
        window = std::make_unique<QWidget>();
        window->resize(900, 700);
        auto* layout = new QVBoxLayout(window.get());
        pageButton = new QPushButton(QStringLiteral("Page"));
        pageField = new QLineEdit;
        layout->addWidget(pageButton);
        layout->addWidget(pageField);
        host = new SheetHost(window.get());
        window->show();
        // Key clicks and focus checks need an active window, so each test waits for that first.
        QVERIFY(QTest::qWaitForWindowActive(window.get()));
        // pageField holds focus before any sheet appears; several tests expect focus to come back
        // to it once the stack empties.
        pageField->setFocus();
    }
    void cleanup() { window.reset(); }

    void cardIsCentredAndShrinksToTheWindow_data() {
        QTest::addColumn<QRect>("area");
        QTest::addColumn<QSize>("wanted");
        QTest::addColumn<QRect>("card");
        // Fits: the card keeps its size and is centred, (1000-480)/2 = 260 and (800-640)/2 = 80.
        QTest::newRow("fits") << QRect(0, 0, 1000, 800) << QSize(480, 640)
                              << QRect(260, 80, 480, 640);
        // Too short: the height is capped at 600 minus a 16-pixel margin on each side, 568, and y
        // becomes 16.
        QTest::newRow("short window")
            << QRect(0, 0, 1000, 600) << QSize(480, 640) << QRect(260, 16, 480, 568);
        // Too narrow: width 400 - 32 = 368 at x = 16, while the height still fits at y = 80.
        QTest::newRow("narrow window")
            << QRect(0, 0, 400, 800) << QSize(480, 640) << QRect(16, 80, 368, 640);
        // The area's offset is added: x = 10 + (500-100)/2 = 210, y = 20 + (500-50)/2 = 245.
        QTest::newRow("offset area")
            << QRect(10, 20, 500, 500) << QSize(100, 50) << QRect(210, 245, 100, 50);
        // With less room than the margins, the size clamps to zero and the empty card sits at the
        // area's centre.
        QTest::newRow("no room") << QRect(0, 0, 20, 20) << QSize(480, 640) << QRect(10, 10, 0, 0);
    }
    void cardIsCentredAndShrinksToTheWindow() {
        QFETCH(QRect, area);
        QFETCH(QSize, wanted);
        QFETCH(QRect, card);
        QCOMPARE(sheetCardRect(area, wanted), card);
    }

    void contentBelowTakesNoClicksKeysOrShortcuts() {
        QSignalSpy clicked(pageButton, &QPushButton::clicked);
        int shortcutRuns = 0;
        // A window-wide shortcut attached to a page widget, to check that shortcuts below a sheet
        // stop firing too.
        auto* shortcut = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_K), pageButton);
        connect(shortcut, &QShortcut::activated, this, [&] { ++shortcutRuns; });
        // Reachable before any sheet is up.
        clickThroughWindow(pageButton);
        QCOMPARE(clicked.count(), 1);
        QTest::keyClick(window.get(), Qt::Key_K, Qt::ControlModifier);
        QCOMPARE(shortcutRuns, 1);
        // The click above moved focus to the button; putting it back makes pageField the focus the
        // host should restore.
        pageField->setFocus();

        Form form;
        host->present(form.sheet, QSize(400, 300));
        QCOMPARE(host->top(), form.sheet);
        // Presenting moves focus to the sheet's first focusable child.
        QCOMPARE(QApplication::focusWidget(), form.first);
        clickThroughWindow(pageButton);
        // Keys go to whatever holds focus, now the sheet's field, so Ctrl+K must not reach the
        // page shortcut and the typed text must land in the sheet.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_K, Qt::ControlModifier);
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("typed"));
        QCOMPARE(clicked.count(), 1);
        QCOMPARE(shortcutRuns, 1);
        QCOMPARE(pageField->text(), QString());
        QCOMPARE(form.first->text(), QStringLiteral("typed"));

        // Once it is down, the page takes input again and has its focus back.
        host->dismiss(form.sheet);
        QVERIFY(host->isEmpty());
        QCOMPARE(QApplication::focusWidget(), pageField);
        clickThroughWindow(pageButton);
        QCOMPARE(clicked.count(), 2);
    }

    void escapeClosesOnlyTheTopSheetAndNeverAnUnclosableOne() {
        QSignalSpy dismissed(host, &SheetHost::dismissed);
        Form editor, followUp, review;
        // QPointers turn null when the sheets are deleted, which the waits below rely on.
        QPointer<QWidget> editorSheet = editor.sheet, followUpSheet = followUp.sheet;
        // The false argument makes this bottom sheet one the user cannot close, as the checks at
        // the end show.
        host->present(review.sheet, QSize(480, 640), false);
        host->present(editor.sheet, QSize(400, 300));
        host->present(followUp.sheet, QSize(300, 200));
        // sheets() lists bottom to top, in the order presented.
        QCOMPARE(host->sheets(),
                 (std::vector<QWidget*>{review.sheet, editor.sheet, followUp.sheet}));
        // The covered sheets are disabled, so only the top one takes input.
        QVERIFY(!editor.sheet->isEnabled() && !review.sheet->isEnabled());

        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        QCOMPARE(host->top(), editor.sheet);
        QCOMPARE(dismissed.count(), 1);
        QCOMPARE(dismissed.at(0).at(0).value<QWidget*>(), followUpSheet.data());
        QVERIFY(editor.sheet->isEnabled());
        QCOMPARE(QApplication::focusWidget(), editor.first);
        // The dismissed sheet is deleted later, not at once, so the test waits for its pointer to
        // clear.
        QVERIFY(test::waitUntil([&] { return followUpSheet.isNull(); }));

        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        QCOMPARE(host->top(), review.sheet);
        QVERIFY(test::waitUntil([&] { return editorSheet.isNull(); }));
        // The review can't be closed by hand: Escape and a click on the scrim leave it up.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        // (5, 5) lies outside the review card, which sits at (210, 30) in this window, so this
        // click hits the scrim.
        QTest::mouseClick(window->windowHandle(), Qt::LeftButton, {}, QPoint(5, 5));
        QCOMPARE(host->top(), review.sheet);
        // Still two: neither Escape nor the scrim click dismissed the unclosable review.
        QCOMPARE(dismissed.count(), 2);
    }

    void scrimClickClosesAClosableSheetButAClickOnTheCardDoesNot() {
        Form form;
        host->present(form.sheet, QSize(400, 300));
        // A point two pixels inside the card's corner hits the card, not the scrim, so the sheet
        // stays.
        const QRect card = form.sheet->geometry();
        QTest::mouseClick(window->windowHandle(), Qt::LeftButton, {},
                          card.topLeft() + QPoint(2, 2));
        QCOMPARE(host->top(), form.sheet);
        QTest::mouseClick(window->windowHandle(), Qt::LeftButton, {}, QPoint(5, 5));
        QVERIFY(host->isEmpty());
    }

    void tabGoesRoundTheSheetAndReturnPressesTheDefaultButton() {
        Form form;
        QSignalSpy done(form.done, &QPushButton::clicked);
        host->present(form.sheet, QSize(400, 300));
        QCOMPARE(QApplication::focusWidget(), form.first);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), form.second);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), form.done);
        // Tab cycles through the sheet's three focusable widgets and wraps from Done back to the
        // first field, without passing through the page.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), form.first);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
        QCOMPARE(QApplication::focusWidget(), form.done);

        // Return in a field still clicks the default Done; the click may arrive later, hence the
        // wait.
        QTest::keyClick(form.second, Qt::Key_Return);
        QVERIFY(test::waitUntil([&] { return done.count() == 1; }));
    }

    void sheetWithoutFocusableWidgetsStillTakesEscape() {
        auto* sheet = new QWidget;
        host->present(sheet, QSize(200, 100));
        // A sheet with nothing focusable still takes focus off the page, so the Escape below goes
        // to it and not to pageField.
        QVERIFY(QApplication::focusWidget() != pageField);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        QVERIFY(host->isEmpty());
    }

    void sheetFollowsTheWindowSize() {
        Form form;
        host->present(form.sheet, QSize(480, 640));
        // Centred in 900 by 700: (900-480)/2 = 210, (700-640)/2 = 30.
        QCOMPARE(form.sheet->geometry(), QRect(210, 30, 480, 640));
        window->resize(600, 500);
        // The host takes the window's new size only after the resize is processed, hence the wait.
        QVERIFY(test::waitUntil([&] { return host->size() == QSize(600, 500); }));
        // In 600 by 500 the width fits at (600-480)/2 = 60, while the height is capped at 500 - 32
        // = 468 with y = 16.
        QCOMPARE(form.sheet->geometry(), QRect(60, 16, 480, 468));
    }

    void sheetDeletedByItsOwnerLeavesTheStack() {
        Form form;
        host->present(form.sheet, QSize(400, 300));
        // Deleting the sheet directly, without dismiss, must still take it off the stack and give
        // the page back its focus.
        delete form.sheet;
        QVERIFY(host->isEmpty());
        QVERIFY(pageButton->isEnabled());
        QCOMPARE(QApplication::focusWidget(), pageField);
    }

    void hostIsFoundFromAnyWidgetOfItsWindow() {
        Form form;
        host->present(form.sheet, QSize(400, 300));
        // of() finds the host from any widget in its window, on the page or inside a sheet.
        QCOMPARE(SheetHost::of(pageButton), host);
        QCOMPARE(SheetHost::of(form.second), host);
        QWidget elsewhere;
        // A widget in another top-level window has no host.
        QCOMPARE(SheetHost::of(&elsewhere), nullptr);
    }
};

QUILLET_TEST_MAIN(SheetHostTest)
#include "test_sheet_host.moc"
