// The task editor and the follow-up sheet, presented by the Today page over a real store: the
// day lists, edits written at once, the empty-title rule on every way out, closing when the
// task goes, and finishing a task for now.
#include "page_fixture.h"
#include "presentation/task_sheet_rules.h"
#include "test_support.h"
#include "views/plan/follow_up_sheet.h"
#include "views/plan/priority_picker.h"
#include "views/plan/task_editor.h"
#include "views/plan/today_view.h"
#include <QClipboard>
#include <QComboBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QSlider>

using namespace quillet;
using test::day;

namespace {
const QDateTime sunday = day("2024-03-10"); // the planning day
const QDateTime wednesday = day("2024-03-13");
const QDateTime friday = day("2024-03-15");
// The six day names that follow "Unplanned" when today is the planning day, as the first two data
// rows expect; any later day shows only the days still ahead.
const QStringList allWorkDays{"Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};
} // namespace

// QtTest calls init before each test and cleanup after it, so every test starts on a freshly
// opened page with Wednesday as today and sees no tasks left by another test.
class TaskEditorTest : public QObject {
    Q_OBJECT
    test::PageFixture<TodayView> fixture;
    TodayView* view() { return fixture.page(); }

    // Returns whatever editor the view holds after edit(), which callers check with QVERIFY before
    // use, so a failure to open shows as a failed check rather than a crash.
    TaskEditor* openEditor(const TaskPtr& task) {
        view()->edit(task);
        return view()->editor();
    }
    FollowUpSheet* openFollowUp(const TaskPtr& task) {
        view()->followUp(task);
        return view()->followUpSheet();
    }
    // Scans every task in the fixture's store for an exact title match; the follow-up tests count
    // its results to see how many follow-ups a confirm created.
    TaskList tasksTitled(const QString& title) {
        TaskList out;
        for (const auto& task : fixture.context().tasks())
            if (task->title() == title) out.push_back(task);
        return out;
    }

private slots:
    void init() { fixture.open(wednesday); }
    void cleanup() { fixture.close(); }

    // Worked rows: on Wednesday a Wednesday task shows Unplanned, Today, then Thursday to
    // Saturday, and Monday and Tuesday are left out as past; a task still on the Monday of that
    // week keeps "Monday" in the list, placed before Today, and it stays chosen; a task from a
    // Tuesday of the week before shows as "Tuesday"; on Saturday, the last work day, only
    // Unplanned and Today remain.
    void dayListPutsTheTasksOwnDayFirst_data() {
        QTest::addColumn<QDateTime>("today");
        QTest::addColumn<std::optional<QDateTime>>("taskDay");
        QTest::addColumn<QStringList>("labels");
        QTest::addColumn<QString>("chosen");
        const std::optional<QDateTime> none;
        QTest::newRow("planning day, unplanned task")
            << sunday << none << QStringList{"Unplanned"} + allWorkDays << "Unplanned";
        QTest::newRow("planning day, task on it")
            << sunday << std::optional(sunday) << QStringList{"Unplanned", "Today"} + allWorkDays
            << "Today";
        QTest::newRow("a later day")
            << wednesday << std::optional(wednesday)
            << QStringList{"Unplanned", "Today", "Thursday", "Friday", "Saturday"} << "Today";
        QTest::newRow("a past day of the week")
            << wednesday << std::optional(day("2024-03-11"))
            << QStringList{"Unplanned", "Monday", "Today", "Thursday", "Friday", "Saturday"}
            << "Monday";
        QTest::newRow("a day of an earlier week")
            << wednesday << std::optional(day("2024-03-05"))
            << QStringList{"Unplanned", "Tuesday", "Today", "Thursday", "Friday", "Saturday"}
            << "Tuesday";
        QTest::newRow("last work day") << day("2024-03-16") << std::optional(day("2024-03-16"))
                                       << QStringList{"Unplanned", "Today"} << "Today";
    }
    void dayListPutsTheTasksOwnDayFirst() {
        QFETCH(QDateTime, today);
        QFETCH(std::optional<QDateTime>, taskDay);
        QFETCH(QStringList, labels);
        QFETCH(QString, chosen);
        // The day is set before the editor opens, so the editor builds its list against this row's
        // today.
        fixture.setToday(today);
        TaskEditor* editor = openEditor(fixture.add("task", 5, taskDay));
        QVERIFY(editor);
        QCOMPARE(editor->dayLabels(), labels);
        QCOMPARE(editor->dayPicker()->currentText(), chosen);
    }

    void choosingADayMovesTheTask() {
        auto task = fixture.add("task", 5, wednesday);
        QVERIFY(fixture.show());
        TaskEditor* editor = openEditor(task);
        QComboBox* picker = editor->dayPicker();
        // Taken before the move so the check below can show that moving the task stamped listedAt
        // at that moment or later.
        const QDateTime before = QDateTime::currentDateTime();
        QTest::keyClick(picker, Qt::Key_Up); // "Unplanned"
        QVERIFY(!task->day());
        QVERIFY(task->listedAt() >= before);
        // From Unplanned, the first Down goes back to Today and the second reaches Thursday; the
        // task moves on each change, with no confirm step.
        QTest::keyClick(picker, Qt::Key_Down);
        QTest::keyClick(picker, Qt::Key_Down); // "Thursday"
        QCOMPARE(task->day(), std::optional(day("2024-03-14")));
        QCOMPARE(picker->currentText(), QStringLiteral("Thursday"));
    }

    void titleAndPriorityAreWrittenAsTheyChange() {
        auto task = fixture.add("Buy", 5, wednesday);
        QVERIFY(fixture.show());
        TaskEditor* editor = openEditor(task);
        // The title field has focus as soon as the editor opens, and typed text lands after "Buy",
        // so the cursor starts at the end of the title.
        QCOMPARE(QApplication::focusWidget(), editor->titleField());
        QTest::keyClicks(editor->titleField(), " milk");
        QCOMPARE(task->title(), QStringLiteral("Buy milk"));
        // Setting the slider directly writes the priority to the task at once, just as the title
        // edits do.
        editor->priorityPicker()->slider()->setValue(9);
        QCOMPARE(task->priority(), 9);
        // Shift+Return starts a new line instead of closing.
        QTest::keyClick(editor->titleField(), Qt::Key_Return, Qt::ShiftModifier);
        QTest::keyClicks(editor->titleField(), "oat");
        QCOMPARE(task->title(), QStringLiteral("Buy milk\noat"));
        // The editor is still the top sheet, so Shift+Return did not close it.
        QCOMPARE(fixture.host()->top(), editor);
        // Changes made elsewhere show in the open editor.
        task->setPriority(2);
        // Polled rather than checked at once, so the refresh of the open editor may arrive after
        // setPriority returns.
        QVERIFY(test::waitUntil([&] { return editor->priorityPicker()->priority() == 2; }));
    }

    // Worked rows for the cap of 1000 UTF-16 units: after "Buy " (4 units) only 996 of the 2000
    // pasted fit; a selected title is replaced, so 1500 pasted are cut to 1000; 998 plus "abc"
    // keeps only "ab"; at 999 the emoji, a pair of two units, would make 1001, so all of it is
    // dropped and none of it kept.
    void titleTakesAtMostAThousandCharacters_data() {
        QTest::addColumn<QString>("title");
        QTest::addColumn<bool>("selectAll");
        QTest::addColumn<QString>("pasted");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("after");
        const QString x1000(1000, QLatin1Char('x'));
        // 1 << 20 is 1,048,576 characters, cut to the first 1000.
        QTest::newRow("a megabyte pasted into an empty title")
            << QString() << false << QString(1 << 20, QLatin1Char('x')) << QString() << x1000;
        QTest::newRow("pasted after a title")
            << QStringLiteral("Buy ") << false << QString(2000, QLatin1Char('x')) << QString()
            << QStringLiteral("Buy ") + x1000.left(996);
        QTest::newRow("pasted over the whole title")
            << QStringLiteral("Buy milk") << true << QString(1500, QLatin1Char('x')) << QString()
            << x1000;
        QTest::newRow("typed at the cap")
            << x1000.left(998) << false << QString() << QStringLiteral("abc")
            << x1000.left(998) + QStringLiteral("ab");
        QTest::newRow("a character pair never split")
            << x1000.left(999) << false << QStringLiteral("😀") << QString() << x1000.left(999);
    }
    void titleTakesAtMostAThousandCharacters() {
        QFETCH(QString, title);
        QFETCH(bool, selectAll);
        QFETCH(QString, pasted);
        QFETCH(QString, typed);
        QFETCH(QString, after);
        auto task = fixture.add(title, 5, wednesday);
        QVERIFY(fixture.show());
        TaskEditor* editor = openEditor(task);
        QTextEdit* field = editor->titleField();
        if (selectAll) field->selectAll();
        if (!pasted.isEmpty()) {
            // The paste goes through the system clipboard and Ctrl+V, so the field's own paste
            // path is tested rather than a direct setText.
            QApplication::clipboard()->setText(pasted);
            QTest::keyClick(field, Qt::Key_V, Qt::ControlModifier);
        }
        if (!typed.isEmpty()) QTest::keyClicks(field, typed);
        // The sizes are compared first, so a failure reports two lengths before it reports the
        // strings, which can be a megabyte long.
        QCOMPARE(task->title().size(), after.size());
        QCOMPARE(task->title(), after);
        // Shift+Return adds no line break past the cap either.
        if (after.size() == 1000) {
            QTest::keyClick(field, Qt::Key_Return, Qt::ShiftModifier);
            QCOMPARE(task->title(), after);
        }
    }

    // Tabs, spaces and a no-break space alone count as blank and become "Untitled"; a title of
    // line breaks only is kept as it is, and text with blanks around it is not trimmed.
    void emptyTitleRule_data() {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("after");
        QTest::newRow("empty") << ""
                               << "Untitled";
        QTest::newRow("spaces") << "   "
                                << "Untitled";
        QTest::newRow("tabs and spaces") << "\t \t"
                                         << "Untitled";
        QTest::newRow("no-break space") << QStringLiteral("\u00a0 ") << "Untitled";
        QTest::newRow("line breaks only") << "\n\n"
                                          << "\n\n";
        QTest::newRow("blanks around text") << "  milk\t"
                                            << "  milk\t";
    }
    void emptyTitleRule() {
        QFETCH(QString, title);
        QFETCH(QString, after);
        TodoTask task(title);
        fillEmptyTitle(task);
        QCOMPARE(task.title(), after);
    }

    void everyWayOutFillsAnEmptyTitle_data() {
        QTest::addColumn<QString>("exit");
        QTest::newRow("Done") << "done";
        QTest::newRow("Return") << "return";
        QTest::newRow("Escape") << "escape";
        QTest::newRow("the window closes") << "window";
        QTest::newRow("a confirmed follow-up") << "follow-up";
    }
    void everyWayOutFillsAnEmptyTitle() {
        QFETCH(QString, exit);
        auto task = fixture.add("milk", 5, wednesday);
        QVERIFY(fixture.show());
        // A QPointer, so the test can see the editor being deleted after each exit without holding
        // a dangling pointer.
        QPointer<TaskEditor> editor = openEditor(task);
        editor->titleField()->selectAll();
        // The title is cleared and two spaces are typed, so it is blank but not empty, and the
        // check below shows the blank title was written to the task before any exit.
        QTest::keyClick(editor->titleField(), Qt::Key_Delete);
        QTest::keyClicks(editor->titleField(), "  ");
        QCOMPARE(task->title(), QStringLiteral("  "));

        if (exit == "done") QTest::mouseClick(editor->doneButtonWidget(), Qt::LeftButton);
        if (exit == "return") QTest::keyClick(editor->titleField(), Qt::Key_Return);
        // Escape goes to the focused widget, which in this editor is the title field.
        if (exit == "escape") QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        // Closing the whole window is checked only for the title; the sheet and editor checks
        // below are skipped for this row.
        if (exit == "window") fixture.closeWindow();
        if (exit == "follow-up") {
            editor->finishForNow();
            QVERIFY(editor->followUpSheet());
            editor->followUpSheet()->confirm();
            // The follow-up took the title as it stood; the rule then fixed the task's own.
            QCOMPARE(tasksTitled(QStringLiteral("Follow up:   ")).size(), size_t(1));
        }
        // Every way out, including a confirmed follow-up, leaves the task titled "Untitled".
        QCOMPARE(task->title(), QStringLiteral("Untitled"));
        if (exit != "window") {
            QVERIFY(!fixture.host()->top());
            // The sheet leaves the host first and the editor object is deleted later, so its
            // deletion is polled.
            QVERIFY(test::waitUntil([&] { return editor.isNull(); }));
            QVERIFY(!view()->editor());
        }
    }

    void editorClosesWhenItsTaskIsDeletedElsewhere() {
        // A blank title, so that any run of the empty-title rule while the editor closed would
        // show up as "Untitled".
        auto task = fixture.add("  ", 5, wednesday);
        QVERIFY(fixture.show());
        QPointer<TaskEditor> editor = openEditor(task);
        fixture.context().remove(task); // the sweep or another program
        // The removal reaches the open editor later than this call, so both the sheet leaving and
        // the deletion are polled.
        QVERIFY(test::waitUntil([&] { return !fixture.host()->top(); }));
        QVERIFY(test::waitUntil([&] { return editor.isNull(); }));
        QCOMPARE(task->title(), QStringLiteral("  ")); // a deleted task is left alone
        QVERIFY(fixture.context().tasks().empty());
    }

    void doneTaskEditorIsShorterWithoutDoneForNow() {
        auto open = fixture.add("open", 5, wednesday);
        auto done = fixture.addDone("done", 5, wednesday);
        TaskEditor* editor = openEditor(open);
        // An open task's editor is 420 by 300 and shows the "Done for now…" button; a done task's
        // editor is 40 pixels shorter and hides it.
        QCOMPARE(editor->sheetSize(), QSize(420, 300));
        QVERIFY(editor->doneForNowButton()->isVisibleTo(editor));
        QCOMPARE(editor->doneForNowButton()->text(), QStringLiteral("Done for now…"));
        editor->done();
        // Waits until the first editor is gone, so the view holds only one editor when the done
        // task's editor opens.
        QVERIFY(test::waitUntil([&] { return !view()->editor(); }));
        editor = openEditor(done);
        QCOMPARE(editor->sheetSize(), QSize(420, 260));
        QVERIFY(!editor->doneForNowButton()->isVisibleTo(editor));
    }

    // Worked rows from Wednesday: priorities 10 and 9 propose later today, 7 the next day
    // (Thursday), 5 two days on (Friday) and 2 Saturday; on Friday priority 5 gets Saturday, the
    // only day left after later today; on the planning day the list holds work days only, with no
    // "Later today", and 9 proposes Monday.
    void followUpProposesADayByPriority_data() {
        QTest::addColumn<QDateTime>("today");
        QTest::addColumn<int>("priority");
        QTest::addColumn<QStringList>("labels");
        QTest::addColumn<QString>("proposed");
        const QStringList fromWednesday{"Later today", "Thursday", "Friday", "Saturday"};
        QTest::newRow("10") << wednesday << 10 << fromWednesday << "Later today";
        QTest::newRow("9") << wednesday << 9 << fromWednesday << "Later today";
        QTest::newRow("7") << wednesday << 7 << fromWednesday << "Thursday";
        QTest::newRow("5") << wednesday << 5 << fromWednesday << "Friday";
        QTest::newRow("2") << wednesday << 2 << fromWednesday << "Saturday";
        QTest::newRow("few days left")
            << friday << 5 << QStringList{"Later today", "Saturday"} << "Saturday";
        QTest::newRow("planning day") << sunday << 9 << allWorkDays << "Monday";
    }
    void followUpProposesADayByPriority() {
        QFETCH(QDateTime, today);
        QFETCH(int, priority);
        QFETCH(QStringList, labels);
        QFETCH(QString, proposed);
        fixture.setToday(today);
        auto task = fixture.add("task", priority, today);
        QVERIFY(fixture.show());
        FollowUpSheet* sheet = openFollowUp(task);
        QVERIFY(sheet);
        QCOMPARE(sheet->dayLabels(), labels);
        QCOMPARE(sheet->dayPicker()->currentText(), proposed);
        // Every proposal, "Later today" included, gives the sheet a day.
        QVERIFY(sheet->day());
    }

    void confirmFinishesTheTaskAndPlansItsFollowUp() {
        auto task = fixture.add("Call Anna", 7, wednesday);
        // The spy is set up before the sheet opens, so any sound played by the confirm is counted.
        QSignalSpy chime(view(), &TabPage::chimeRequested);
        QVERIFY(fixture.show());
        FollowUpSheet* sheet = openFollowUp(task);
        // The footer quotes the follow-up's title, which is "Follow up: " in front of the task's
        // own title.
        QCOMPARE(sheet->footer(), QStringLiteral("Your part counts as done. \"Follow up: Call "
                                                 "Anna\" will be waiting on that day."));
        // Priority 7 proposed Thursday, so one Down picks Friday.
        QTest::keyClick(sheet->dayPicker(), Qt::Key_Down); // Thursday → Friday
        QCOMPARE(sheet->day(), std::optional(friday));
        // Return on the picker confirms the sheet.
        QTest::keyClick(sheet->dayPicker(), Qt::Key_Return);

        QVERIFY(task->isDone());
        const TaskList followUps = tasksTitled("Follow up: Call Anna");
        QCOMPARE(followUps.size(), size_t(1));
        QCOMPARE(followUps[0]->day(), std::optional(friday));
        // The follow-up copies the priority of the finished task and is planned, open, on the
        // chosen day.
        QCOMPARE(followUps[0]->priority(), 7);
        QVERIFY(!followUps[0]->isDone());
        QCOMPARE(chime.count(), 1);
        // A false argument is the plain ding, not the all-done sound.
        QCOMPARE(chime.at(0).at(0).toBool(), false);
        QVERIFY(!fixture.host()->top());
    }

    void followUpOfAFollowUpKeepsItsTitle() {
        auto task = fixture.add("Follow up: Call Anna", 3, wednesday);
        QVERIFY(fixture.show());
        FollowUpSheet* sheet = openFollowUp(task);
        QVERIFY(sheet->footer().contains("\"Follow up: Call Anna\""));
        sheet->confirm();
        // Two tasks with the title: the finished original and its new follow-up, which is not
        // given a second prefix.
        QCOMPARE(tasksTitled("Follow up: Call Anna").size(), size_t(2));
        QVERIFY(tasksTitled("Follow up: Follow up: Call Anna").empty());
    }

    void cancelChangesNothing() {
        auto task = fixture.add("Call Anna", 7, wednesday);
        QSignalSpy chime(view(), &TabPage::chimeRequested);
        QVERIFY(fixture.show());
        FollowUpSheet* sheet = openFollowUp(task);
        // Cancel leaves the task open, adds no task, plays no sound and closes the sheet.
        QTest::mouseClick(sheet->cancelButtonWidget(), Qt::LeftButton);
        QVERIFY(!task->isDone());
        QCOMPARE(fixture.context().tasks().size(), size_t(1));
        QCOMPARE(chime.count(), 0);
        QVERIFY(!fixture.host()->top());
    }

    void followUpFromTheEditorStacksAndCancelReturnsToIt() {
        auto task = fixture.add("Call Anna", 7, wednesday);
        QVERIFY(fixture.show());
        TaskEditor* editor = openEditor(task);
        QTest::mouseClick(editor->doneForNowButton(), Qt::LeftButton);
        FollowUpSheet* sheet = editor->followUpSheet();
        QVERIFY(sheet);
        // The follow-up sheet stacks above the editor on the host, not in its place.
        QCOMPARE(fixture.host()->sheets(), (std::vector<QWidget*>{editor, sheet}));
        // Escape reaches the follow-up sheet, which has focus, and dismisses only that sheet,
        // leaving the editor on top and the task open.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        QCOMPARE(fixture.host()->top(), editor);
        QVERIFY(!task->isDone());

        // Confirmed from the editor: both close, the task is done, the follow-up stands.
        editor->finishForNow();
        editor->followUpSheet()->confirm();
        // The confirm closes both sheets at once, not only the follow-up.
        QVERIFY(!fixture.host()->top());
        QVERIFY(task->isDone());
        QCOMPARE(tasksTitled("Follow up: Call Anna").size(), size_t(1));
    }
};

QUILLET_TEST_MAIN(TaskEditorTest)
#include "test_task_editor.moc"
