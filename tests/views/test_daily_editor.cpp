// The weekday chips, the daily editor and the All Dailies sheet, on a real store.
#include "daily_fixture.h"
#include "look/sheet_host.h"
#include "store_fixture.h"
#include "test_support.h"
#include "views/insight/all_dailies.h"
#include "views/insight/daily_editor.h"
#include "views/insight/row_list.h"
#include "views/insight/weekday_chips.h"
#include <QAbstractButton>
#include <QClipboard>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>

using namespace quillet;
using test::dailyToday;
using test::insertCheck;
using test::insertDaily;

namespace {

// Collects the chip texts in the order chips() returns them, which is the order they stand on
// screen, so a whole row of labels can be compared at once.
QStringList chipLabels(const WeekdayChips& chips) {
    QStringList labels;
    for (QAbstractButton* chip : chips.chips())
        labels << chip->text();
    return labels;
}

// Maps dailies to their titles so that an expected order reads as plain strings.
QStringList titles(const DailyList& dailies) {
    QStringList out;
    for (const DailyPtr& d : dailies)
        out << d->title();
    return out;
}

} // namespace

// Each test gets a fresh store from init() and drops it in cleanup(), so context() is usable only
// inside a test.
class DailyEditorTest : public QObject {
    Q_OBJECT
    test::StoreFixture store;
    ModelContext& context() { return store.context(); }

private slots:
    void init() { store.open(); }
    void cleanup() { store.close(); }

    // The weekdays column gives the weekday number (1 Sunday … 7 Saturday) expected at each chip
    // position, and labels gives each chip's expected text. The US week starts on Sunday; the
    // German week starts on Monday, so Sunday (1) comes last.
    void chipsRunInTheLocaleWeekOrderAndKeepTheirOwnBits_data() {
        QTest::addColumn<QLocale>("locale");
        QTest::addColumn<QList<int>>("weekdays");
        QTest::addColumn<QStringList>("labels");
        QTest::newRow("week from Sunday")
            << QLocale(QLocale::English, QLocale::UnitedStates) << QList<int>{1, 2, 3, 4, 5, 6, 7}
            << QStringList{"S", "M", "T", "W", "T", "F", "S"};
        QTest::newRow("week from Monday")
            << QLocale(QLocale::German, QLocale::Germany) << QList<int>{2, 3, 4, 5, 6, 7, 1}
            << QStringList{"M", "D", "M", "D", "F", "S", "S"};
    }
    void chipsRunInTheLocaleWeekOrderAndKeepTheirOwnBits() {
        QFETCH(QLocale, locale);
        QFETCH(QList<int>, weekdays);
        QFETCH(QStringList, labels);
        // The scope restores the previous default locale when the test returns, so the next data
        // row and later tests are unaffected.
        test::LocaleScope scope(locale);
        WeekdayChips chips;
        // 127 turns on all seven weekday bits, which the editor footer reads as "Every day", so
        // every chip starts checked.
        chips.setWeekdays(127);
        QCOMPARE(chipLabels(chips), labels);
        QSignalSpy changed(&chips, &WeekdayChips::weekdaysChanged);
        // Each chip, clicked where it stands, switches off the bit of its own weekday.
        for (int i = 0; i < 7; ++i) {
            // chips() is indexed by screen position. weekdays[i] says which day should sit there,
            // so the accessible name check proves the position-to-day mapping.
            QAbstractButton* chip = chips.chips()[size_t(i)];
            QCOMPARE(chip->accessibleName(),
                     locale.dayName(qtDayOfWeek(weekdays[i]), QLocale::LongFormat));
            QVERIFY(chip->isChecked());
            const qint64 before = chips.weekdays();
            if (i == 6) break; // the last day left stays on, tested below
            QTest::mouseClick(chip, Qt::LeftButton);
            // Only the clicked chip's own bit goes. For example, the first German chip is Monday
            // (2), so the mask becomes 127 & ~weekdayBit(2), and the chips after it are unchanged.
            QCOMPARE(chips.weekdays(), before & ~weekdayBit(weekdays[i]));
            QVERIFY(!chip->isChecked());
        }
        // Six clicks, one signal each; the seventh chip is only inspected, never clicked.
        QCOMPARE(changed.count(), 6);
    }

    void lastDayLeftCannotBeTurnedOff() {
        WeekdayChips chips;
        chips.setWeekdays(weekdayBit(2)); // Monday only
        QSignalSpy changed(&chips, &WeekdayChips::weekdaysChanged);
        // Clicking the only checked chip is refused. The mask stays Monday only, the chip is shown
        // checked again, and no change signal goes out.
        QTest::mouseClick(chips.chip(2), Qt::LeftButton);
        QCOMPARE(chips.weekdays(), weekdayBit(2));
        QVERIFY(chips.chip(2)->isChecked());
        QCOMPARE(changed.count(), 0);
        // Space on a focused chip is a click too.
        chips.chip(2)->setFocus();
        QTest::keyClick(chips.chip(2), Qt::Key_Space);
        QCOMPARE(chips.weekdays(), weekdayBit(2));
        // Adding a day is always allowed: Wednesday (4) joins Monday. This is the first and only
        // signal of the test.
        QTest::mouseClick(chips.chip(4), Qt::LeftButton);
        QCOMPARE(chips.weekdays(), weekdayBit(2) | weekdayBit(4));
        QCOMPARE(changed.count(), 1);
        QCOMPARE(toggledWeekdays(0, 3), weekdayBit(3)); // an empty set gains the day
    }

    // The editor writes into the daily object straight away, with no save step; hasChanges shows
    // the edit is pending in the context.
    void editorWritesChipsIntoTheDailyAndTheFooterFollows() {
        DailyPtr daily = insertDaily(context(), "Walk", 0);
        DailyEditor editor(daily, context());
        QCOMPARE(editor.footer(), QStringLiteral("Every day"));
        QTest::mouseClick(editor.chips()->chip(2), Qt::LeftButton); // Monday off
        QCOMPARE(daily->weekdays(), 127 & ~weekdayBit(2));
        // With Monday switched off, the footer lists the six remaining days by short name and puts
        // "and" before the last one.
        QCOMPARE(editor.footer(), QStringLiteral("Sun, Tue, Wed, Thu, Fri, and Sat"));
        QVERIFY(context().hasChanges());
    }

    // The editor is shown in a sheet host inside an active window, so that focus and typed keys
    // reach its title field.
    void editorWritesTheTitleAsTypedAndKeepsAnEmptyOne() {
        DailyPtr daily = insertDaily(context(), "Walk", 0);
        QWidget window;
        window.resize(800, 600);
        auto* host = new SheetHost(&window);
        window.show();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        auto* editor = new DailyEditor(daily, context());
        host->present(editor, DailyEditor::sheetSize);
        QVERIFY(editor->titleField()->hasFocus()); // the title takes the focus first
        editor->titleField()->moveCursor(QTextCursor::End);
        // Each keystroke goes into the daily at once; no commit is needed before the check.
        QTest::keyClicks(editor->titleField(), " fast");
        QCOMPARE(daily->title(), QStringLiteral("Walk fast"));
        editor->titleField()->selectAll();
        QTest::keyClick(editor->titleField(), Qt::Key_Backspace);
        QCOMPARE(daily->title(), QString()); // nothing is rejected
        daily->setTitle(QStringLiteral("Walk"));
        // refresh() reloads the field from the daily, so a change made to the model directly shows
        // in the editor.
        editor->refresh();
        QCOMPARE(editor->titleField()->toPlainText(), QStringLiteral("Walk"));
        // Return is the sheet's key: it presses "Done" instead of breaking the line.
        QSignalSpy dismiss(editor, &DailyEditor::dismissRequested);
        QTest::keyClick(editor->titleField(), Qt::Key_Return);
        // The dismissal is polled for rather than checked at once, and the unchanged text
        // afterwards shows Return added no line break.
        QVERIFY(test::waitUntil([&] { return dismiss.count() == 1; }));
        QCOMPARE(editor->titleField()->toPlainText(), QStringLiteral("Walk"));
    }

    // The title is capped at 1000 characters, both when pasting and when typing.
    void titleTakesAtMostAThousandCharacters() {
        DailyPtr daily = insertDaily(context(), "Walk ", 0);
        QWidget window;
        window.resize(800, 600);
        auto* host = new SheetHost(&window);
        window.show();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        auto* editor = new DailyEditor(daily, context());
        host->present(editor, DailyEditor::sheetSize);
        editor->titleField()->moveCursor(QTextCursor::End);
        // The paste offers 1 << 20 = 1,048,576 characters. The existing "Walk " is 5 characters,
        // so 995 of them fit, for 1000 in all.
        QApplication::clipboard()->setText(QString(1 << 20, QLatin1Char('x')));
        QTest::keyClick(editor->titleField(), Qt::Key_V, Qt::ControlModifier);
        const QString capped = QStringLiteral("Walk ") + QString(995, QLatin1Char('x'));
        QCOMPARE(daily->title(), capped);
        // At the cap, typed characters are dropped and the title stays the same.
        QTest::keyClicks(editor->titleField(), "more");
        QCOMPARE(daily->title(), capped);
        // Shortening works as ever, and what was taken off can be typed again.
        QTest::keyClick(editor->titleField(), Qt::Key_Backspace);
        QTest::keyClicks(editor->titleField(), "yz");
        // Backspace takes the title down to 999 characters. Then "y" fits, bringing it back to
        // 1000, and "z" is dropped.
        QCOMPARE(daily->title(), capped.left(999) + QStringLiteral("y"));
    }

    // Deleting from the editor removes the daily and its two checks. The other daily's check
    // stays, and the editor asks to be dismissed.
    void deleteDailyRemovesItsChecksAndCloses() {
        DailyPtr daily = insertDaily(context(), "Walk", 0);
        DailyPtr other = insertDaily(context(), "Read", 1);
        insertCheck(context(), daily, dailyToday);
        insertCheck(context(), daily, test::daysBefore(dailyToday, 3));
        insertCheck(context(), other, dailyToday);
        DailyEditor editor(daily, context());
        QSignalSpy dismiss(&editor, &DailyEditor::dismissRequested);
        QTest::mouseClick(editor.deleteButton(), Qt::LeftButton);
        QCOMPARE(dismiss.count(), 1);
        QVERIFY(!test::holds(context(), daily));
        QCOMPARE(test::checksOf(context(), daily), 0);
        QCOMPARE(test::checksOf(context(), other), 1);
        // After a save the store still holds exactly one daily, so the deletion lasts beyond the
        // in-memory context.
        context().save();
        QCOMPARE(context().dailies().size(), size_t(1));
    }

    // The sheet must be shown because isVisible() is false for any widget whose window is hidden.
    // The empty label hides once a daily is listed.
    void allDailiesWithoutDailiesSaysSo() {
        AllDailies sheet(context());
        sheet.setDailies({});
        sheet.show();
        QVERIFY(sheet.emptyLabel()->isVisible());
        QCOMPARE(sheet.emptyLabel()->text(), QStringLiteral("No dailies yet."));
        QCOMPARE(sheet.list()->count(), 0);
        insertDaily(context(), "Walk", 0);
        sheet.setDailies(context().dailies());
        QVERIFY(!sheet.emptyLabel()->isVisible());
        QCOMPARE(sheet.list()->count(), 1);
    }

    // Sorting is by order, then by creation time. First and Second share order 0, and First was
    // created earlier (5 days ago against 2). Late has order 1, so it comes last even though it is
    // the newest.
    void allDailiesListsByOrderThenCreation() {
        insertDaily(context(), "Late", 1, 127, test::daysBefore(dailyToday, 1));
        insertDaily(context(), "Second", 0, 127, test::daysBefore(dailyToday, 2));
        insertDaily(context(), "First", 0, 127, test::daysBefore(dailyToday, 5));
        AllDailies sheet(context());
        sheet.setDailies(context().dailies());
        QCOMPARE(titles(sheet.listed()), (QStringList{"First", "Second", "Late"}));
        // Row 0 carries the id of the first listed daily, so the rows follow listed().
        QCOMPARE(sheet.list()->id(0), sheet.listed()[0]->id());
    }

    // The sheet lists every daily, due today or not, so B is row 1 here. A drop renumbers all of
    // them to 0, 1, 2 in the new order. Starting orders 0, 3, 7 become C=0, A=1, B=2, closing the
    // gaps.
    void draggingARowRenumbersEveryDaily() {
        DailyPtr a = insertDaily(context(), "A", 0);
        DailyPtr b = insertDaily(context(), "B", 3, weekdayBit(2)); // not due on Wednesdays
        DailyPtr c = insertDaily(context(), "C", 7);
        AllDailies sheet(context());
        sheet.resize(AllDailies::sheetSize);
        sheet.setDailies(context().dailies());
        sheet.show();
        // The sheet must be exposed for rowRect() to give real geometry to press and move on.
        QVERIFY(QTest::qWaitForWindowExposed(&sheet));
        RowList* list = sheet.list();
        // C dragged above A.
        QTest::mousePress(list, Qt::LeftButton, {}, list->rowRect(2).center());
        QTest::mouseMove(list, list->rowRect(1).center());
        QTest::mouseMove(list, list->rowRect(0).topLeft() + QPoint(20, 3));
        QCOMPARE(list->dropGap(), 0);
        QTest::mouseRelease(list, Qt::LeftButton, {}, list->rowRect(0).topLeft() + QPoint(20, 3));
        QCOMPARE(c->order(), 0);
        QCOMPARE(a->order(), 1);
        QCOMPARE(b->order(), 2);
        // Nothing re-feeds the sheet in this test, so it is handed the store's dailies again to
        // see the new order.
        sheet.setDailies(context().dailies());
        QCOMPARE(titles(sheet.listed()), (QStringList{"C", "A", "B"}));
        // A drop where the row already is changes nothing.
        a->setOrder(5);
        QTest::mousePress(list, Qt::LeftButton, {}, list->rowRect(0).center());
        QTest::mouseMove(list, list->rowRect(0).center() + QPoint(0, 8));
        QTest::mouseRelease(list, Qt::LeftButton, {}, list->rowRect(0).center() + QPoint(0, 8));
        QCOMPARE(a->order(), 5);
    }

    void deleteKeyAndMenuDeleteWithChecks() {
        DailyPtr a = insertDaily(context(), "A", 0);
        DailyPtr b = insertDaily(context(), "B", 1);
        insertCheck(context(), a, dailyToday);
        insertCheck(context(), b, dailyToday);
        insertCheck(context(), b, test::daysBefore(dailyToday, 1));
        AllDailies sheet(context());
        sheet.setDailies(context().dailies());
        sheet.show();
        sheet.list()->setFocus();
        // Down from no selection selects the first row, A, so the next Delete removes A and its
        // check.
        QTest::keyClick(sheet.list(), Qt::Key_Delete); // nothing selected: nothing goes
        QCOMPARE(context().dailies().size(), size_t(2));
        QTest::keyClick(sheet.list(), Qt::Key_Down);
        QCOMPARE(sheet.list()->selectedIds(), (std::vector<QUuid>{a->id()}));
        QTest::keyClick(sheet.list(), Qt::Key_Delete);
        QVERIFY(!test::holds(context(), a));
        QCOMPARE(test::checksOf(context(), a), 0);
        // Re-feeds the sheet so that the menu for B is built from the current list.
        sheet.setDailies(context().dailies());

        // The test owns the returned menu and reads its actions without showing it.
        std::unique_ptr<QMenu> menu(sheet.contextMenu(b->id()));
        QStringList items;
        for (QAction* action : menu->actions())
            items << action->text();
        QCOMPARE(items, (QStringList{"Edit…", "Delete"}));
        // Index 1 is "Delete" according to the comparison just above.
        menu->actions().at(1)->trigger();
        QVERIFY(!test::holds(context(), b));
        QCOMPARE(test::checksOf(context(), b), 0);
    }

    void clickingARowOpensItsEditorOverTheList() {
        DailyPtr a = insertDaily(context(), "A", 0);
        QWidget window;
        window.resize(800, 700);
        auto* host = new SheetHost(&window);
        window.show();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        auto* sheet = new AllDailies(context());
        sheet->setDailies(context().dailies());
        host->present(sheet, AllDailies::sheetSize);
        // Once presented, the sheet gives focus to its list, and a single click on a row opens
        // that row's editor as a second sheet.
        QVERIFY(sheet->list()->hasFocus());
        QTest::mouseClick(sheet->list(), Qt::LeftButton, {}, sheet->list()->rowRect(0).center());
        QVERIFY(sheet->editor());
        QCOMPARE(sheet->editor()->daily(), a);
        QCOMPARE(host->top(), sheet->editor()); // stacked over the list
        QCOMPARE(host->sheets().size(), size_t(2));
        // The editor works on the record: the row follows what is typed.
        QTest::keyClicks(sheet->editor()->titleField(), "!");
        QCOMPARE(a->title(), QStringLiteral("A!"));
        // Deleting from the editor closes it.
        QTest::mouseClick(sheet->editor()->deleteButton(), Qt::LeftButton);
        // The editor closes after deleting its daily, and the list sheet becomes the top sheet
        // again.
        QVERIFY(!sheet->editor());
        QVERIFY(!test::holds(context(), a));
        QCOMPARE(host->top(), sheet);
        // Escape closes the editor only; the list stays.
        sheet->setDailies(context().dailies());
        DailyPtr b = insertDaily(context(), "B", 1);
        sheet->setDailies(context().dailies());
        // edit() opens the editor without a click. Escape in its title field closes only the
        // editor and leaves the daily in the store.
        sheet->edit(b);
        QTest::keyClick(sheet->editor()->titleField(), Qt::Key_Escape);
        QVERIFY(!sheet->editor());
        QCOMPARE(host->top(), sheet);
        QVERIFY(test::holds(context(), b));
    }
};

QUILLET_TEST_MAIN(DailyEditorTest)
#include "test_daily_editor.moc"
