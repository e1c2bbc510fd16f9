// The shared task controls: the task menu's items and actions, the priority tint, the check
// circle's hit area, the badge and the priority slider.
#include "look/command_menu.h"
#include "look/palette.h"
#include "look/priority_tint.h"
#include "look/spring_motion.h"
#include "look/spring_value.h"
#include "model/calendar.h"
#include "store_fixture.h"
#include "test_support.h"
#include "views/plan/check_circle.h"
#include "views/plan/priority_badge.h"
#include "views/plan/priority_picker.h"
#include "views/plan/task_menu.h"
#include <QMenu>
#include <QSignalSpy>
#include <QSlider>

using namespace quillet;

namespace {

// Local midnight at the start of an ISO date, the same kind of day value the menu and calendar
// code compare against.
QDateTime day(const char* date) {
    return QDate::fromString(date, Qt::ISODate).startOfDay();
}

// The menu as lines: "—" for a divider, "Title > a | b | …" for a submenu.
QStringList lines(const std::vector<TaskMenuItem>& items) {
    // Flattens the menu for comparison; the destructive marker is only added to top-level items,
    // so submenu entries show plain titles, e.g. "Priority > 10 | 9 | … | 1".
    QStringList result;
    for (const auto& item : items) {
        if (item.isDivider()) {
            result << QStringLiteral("—");
        } else if (item.isSubmenu()) {
            QStringList inner;
            for (const auto& sub : item.submenu)
                inner << (sub.isDivider() ? "—" : sub.title);
            result << item.title + " > " + inner.join(" | ");
        } else {
            result << item.title + (item.destructive ? " (destructive)" : "");
        }
    }
    return result;
}

// Returns the submenu of the first item with this title; qFatal stops the whole test run if no
// item matches.
std::vector<TaskMenuItem> submenu(const std::vector<TaskMenuItem>& items, const QString& title) {
    for (const auto& item : items)
        if (item.title == title) return item.submenu;
    qFatal("no submenu");
}

} // namespace

class TaskControlsTest : public QObject {
    Q_OBJECT
    test::StoreFixture store;
    ModelContext& context() { return store.context(); }

    // Each task is inserted into the store, so menu commands change tasks the context holds;
    // without a day the task is unplanned.
    TaskPtr add(const QString& title, qint64 priority = 5,
                std::optional<QDateTime> on = std::nullopt) {
        auto task = std::make_shared<TodoTask>(title, priority, on);
        context().insert(task);
        return task;
    }

private slots:
    // Every test opens a fresh store and closes it again, so tasks never leak between tests.
    void init() { store.open(); }
    void cleanup() { store.close(); }

    void menuItemsFollowTheSelection() {
        // A Wednesday in a week that starts on Sunday: today, then the rest of the week.
        const QDateTime wednesday = day("2024-03-13");
        const QString priorities = "Priority > 10 | 9 | 8 | 7 | 6 | 5 | 4 | 3 | 2 | 1";
        const QString moveTo = "Move to > Today | Thursday | Friday | Saturday | — | Unplanned";
        auto open = std::make_shared<TodoTask>("open", 5, wednesday);
        auto done = std::make_shared<TodoTask>("done", 5, wednesday);
        done->setCompletedAt(wednesday.addSecs(3600));

        // A single open task gets Edit, Mark Done and Done for Now; Wednesday is listed as "Today"
        // followed by Thursday to Saturday, then a divider and "Unplanned".
        QCOMPARE(lines(taskMenuItems({open}, wednesday, 1)),
                 QStringList({"Edit…", "Mark Done", "Done for Now…", "—", priorities, moveTo, "—",
                              "Delete (destructive)"}));
        // A done task offers Mark Not Done and loses Done for Now.
        QCOMPARE(lines(taskMenuItems({done}, wednesday, 1)),
                 QStringList({"Edit…", "Mark Not Done", "—", priorities, moveTo, "—",
                              "Delete (destructive)"}));
        // A mixed or empty selection keeps only the commands that apply to many tasks at once.
        QCOMPARE(lines(taskMenuItems({open, done}, wednesday, 1)),
                 QStringList({priorities, moveTo, "—", "Delete (destructive)"}));
        QCOMPARE(lines(taskMenuItems({}, wednesday, 1)),
                 QStringList({priorities, moveTo, "—", "Delete (destructive)"}));
    }

    void moveToListsTheRemainingWorkDays_data() {
        QTest::addColumn<QDateTime>("today");
        QTest::addColumn<int>("weekStart");
        QTest::addColumn<QStringList>("days");
        // March 10, 2024 is a Sunday; with week start 1 it is the planning day, so all six days
        // Monday to Saturday are offered and none is called Today.
        QTest::newRow("planning day")
            << day("2024-03-10") << 1
            << QStringList{"Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};
        // March 16 is a Saturday, the last work day with week start 1, so only "Today" remains;
        // with week start 2 the week runs on to Sunday.
        QTest::newRow("last work day") << day("2024-03-16") << 1 << QStringList{"Today"};
        QTest::newRow("week from Monday")
            << day("2024-03-16") << 2 << QStringList{"Today", "Sunday"};
    }
    void moveToListsTheRemainingWorkDays() {
        QFETCH(QDateTime, today);
        QFETCH(int, weekStart);
        QFETCH(QStringList, days);
        QStringList titles;
        // Only moveTo items are kept, so the divider and "Unplanned" do not appear in the expected
        // lists.
        for (const auto& item : submenu(taskMenuItems({}, today, weekStart), "Move to"))
            if (item.command == TaskMenuCommand::moveTo) titles << item.title;
        QCOMPARE(titles, days);
    }

    void menuActionsChangeTheTasks() {
        const QDateTime today = startOfDay(QDateTime::currentDateTime());
        TaskPtr a = add("a", 2), b = add("b", 7), c = add("c", 9, today);
        int edited = 0, followed = 0;
        // Builds a callback that bumps the given counter by reference; the counters outlive every
        // menu made in this test.
        auto count = [](int& n) { return [&n](const TaskPtr&) { ++n; }; };

        // Priority 4 for a selection of three.
        TaskMenu three({a, b, c}, today, 1, count(edited), count(followed), context());
        TaskMenuItem four;
        // Picks the "4" entry out of the Priority submenu by its title.
        for (const auto& item : submenu(three.items(), "Priority"))
            if (item.title == "4") four = item;
        three.perform(four);
        QCOMPARE(a->priority(), 4);
        QCOMPARE(b->priority(), 4);
        QCOMPARE(c->priority(), 4);

        // "Mark Done" on an unplanned task plans it on today too.
        TaskMenu one({a}, today, 1, count(edited), count(followed), context());
        // Index 1 is Mark Done, following the layout checked in the first test for one open task.
        one.perform(one.items().at(1));
        QVERIFY(a->isDone());
        QCOMPARE(a->day(), std::optional<QDateTime>(today));
        // Edit and Done for Now only hand the task over.
        TaskMenu single({b}, today, 1, count(edited), count(followed), context());
        // Index 0 is Edit and index 2 is Done for Now; each only calls its callback once, so both
        // counters end at 1.
        single.perform(single.items().at(0));
        single.perform(single.items().at(2));
        QCOMPARE(edited, 1);
        QCOMPARE(followed, 1);

        // "Unplanned" returns a planned task to the list as its newest entry.
        const QDateTime before = QDateTime::currentDateTime();
        TaskMenu planned({c}, today, 1, {}, {}, context());
        // The last entry of Move to is "Unplanned".
        planned.perform(submenu(planned.items(), "Move to").back());
        QVERIFY(!c->day());
        QVERIFY(c->listedAt() >= before);

        // "Delete" removes every task at once, without a question.
        TaskMenu both({a, c}, today, 1, {}, {}, context());
        // The last item is Delete; a and c go together, leaving only b.
        both.perform(both.items().back());
        QCOMPARE(context().tasks(), TaskList({b}));
    }

    void menuWidgetRunsTheChosenItem() {
        const QDateTime today = startOfDay(QDateTime::currentDateTime());
        TaskPtr task = add("t", 5);
        // The TaskMenu value is a temporary that dies at the end of this statement; the QPointer
        // lets the test see when the menu itself is deleted.
        QPointer<QMenu> menu = TaskMenu({task}, today, 1, {}, {}, context()).makeMenu();
        const auto actions = menu->actions();
        QCOMPARE(actions.at(0)->text(), QStringLiteral("Edit…"));
        // Edit, Mark Done and Done for Now come first, so the divider is at index 3 and Priority
        // at index 4.
        QVERIFY(actions.at(3)->isSeparator());
        QMenu* priority = actions.at(4)->menu();
        QVERIFY(priority);
        QCOMPARE(priority->title(), QStringLiteral("Priority"));
        // Ten entries from 10 down to 1, so the first one sets priority 10.
        QCOMPARE(priority->actions().size(), 10);
        // "Delete" is drawn as the destructive command, in a menu that draws it so.
        QVERIFY(qobject_cast<CommandMenu*>(menu.data()));
        QCOMPARE(actions.last()->text(), QStringLiteral("Delete"));
        QVERIFY(CommandMenu::isDestructive(actions.last()));
        QVERIFY(!CommandMenu::isDestructive(actions.at(0)));
        // The menu outlives the value it was made from.
        priority->actions().at(0)->trigger();
        QCOMPARE(task->priority(), 10);
        // After it closes, the menu must delete itself; the test waits until the QPointer goes
        // null.
        menu->popup(QPoint(0, 0));
        menu->close();
        QVERIFY(test::waitUntil([&] { return menu.isNull(); }));
    }

    void priorityTintRunsFromSecondaryInkToAccent_data() {
        QTest::addColumn<bool>("dark");
        QTest::addColumn<QColor>("five");
        // Four ninths of the way in OKLab, worked out independently of this code.
        QTest::newRow("light") << false << QColor(93, 104, 163);
        QTest::newRow("dark") << true << QColor(146, 153, 205);
    }
    void priorityTintRunsFromSecondaryInkToAccent() {
        QFETCH(bool, dark);
        QFETCH(QColor, five);
        // Switches the global palette; it is set back to light at the end so later tests draw in
        // light colours.
        Palette::setDark(dark);
        QCOMPARE(priorityTint(1).rgb(), Palette::inkSecondary().rgb());
        QCOMPARE(priorityTint(10).rgb(), Palette::accent().rgb());
        const QColor mid = priorityTint(5);
        QVERIFY2(std::abs(mid.red() - five.red()) <= 1 &&
                     std::abs(mid.green() - five.green()) <= 1 &&
                     std::abs(mid.blue() - five.blue()) <= 1,
                 qPrintable(mid.name()));
        // Even steps in the perceptual space: lightness moves by the same amount each step.
        const double l1 = toOkLab(priorityTint(1)).L, l10 = toOkLab(priorityTint(10)).L;
        // Priority 4 is (4−1)/9 = 1/3 of the way along, so its lightness must sit within 0.005 of
        // a third of the span.
        QVERIFY(std::abs(toOkLab(priorityTint(4)).L - (l1 + (l10 - l1) / 3)) < 0.005);
        Palette::setDark(false);
    }

    void okLabMatchesReferenceValues() {
        const OkLab red = toOkLab(QColor(255, 0, 0));
        QVERIFY(std::abs(red.L - 0.62796) < 2e-4);
        QVERIFY(std::abs(red.a - 0.22486) < 2e-4);
        QVERIFY(std::abs(red.b - 0.12585) < 2e-4);
        const OkLab white = toOkLab(Qt::white);
        QVERIFY(std::abs(white.L - 1) < 1e-4 && std::abs(white.a) < 1e-4 &&
                std::abs(white.b) < 2e-4);
        // Converting this colour to OKLab and back must reproduce it exactly.
        QCOMPARE(fromOkLab(toOkLab(QColor(12, 200, 99))).rgb(), QColor(12, 200, 99).rgb());
    }

    void checkCircleCountsOnlyClicksInsideTheCircle() {
        int clicks = 0;
        // An 18-pixel square whose callback counts the clicks that reach it.
        CheckCircle circle(false, 18, [&] { ++clicks; });
        circle.show();
        QVERIFY(QTest::qWaitForWindowExposed(&circle));
        QCOMPARE(circle.size(), QSize(18, 18));
        QCOMPARE(circle.accessibleName(), QStringLiteral("Mark done"));
        // (1,1) lies about 11.3 pixels from the centre (9,9), outside the radius of 9; (9,1) lies
        // 8 away, inside.
        QTest::mouseClick(&circle, Qt::LeftButton, {}, QPoint(1, 1)); // corner of the square
        QCOMPARE(clicks, 0);
        QTest::mouseClick(&circle, Qt::LeftButton, {}, QPoint(9, 9));
        QCOMPARE(clicks, 1);
        QTest::mouseClick(&circle, Qt::LeftButton, {}, QPoint(9, 1)); // top edge, inside
        QCOMPARE(clicks, 2);
        circle.setDone(true);
        QCOMPARE(circle.accessibleName(), QStringLiteral("Mark not done"));
    }

    void checkCircleHoverFollowsThePointerInsideTheCircle() {
        CheckCircle circle(false, 18, [] {});
        circle.show();
        QVERIFY(QTest::qWaitForWindowExposed(&circle));
        QTest::mouseMove(&circle, QPoint(9, 9));
        QVERIFY(test::waitUntil([&] { return circle.isHovering(); }));
        // (0,17) lies about 12 pixels from the centre, outside the circle, so the hover has to end
        // even though the point is inside the widget.
        QTest::mouseMove(&circle, QPoint(0, 17));
        QVERIFY(test::waitUntil([&] { return !circle.isHovering(); }));
    }

    void badgeKeepsItsMinimumSize() {
        PriorityBadge one(1), ten(10);
        // One digit or two, the badge keeps the same 28 by 24 size.
        QCOMPARE(one.sizeHint(), QSize(28, 24));
        QCOMPARE(ten.sizeHint(), QSize(28, 24));
        QCOMPARE(ten.accessibleName(), QStringLiteral("Priority 10"));
    }

    void pickerWritesEveryValueTheSliderTakes() {
        PriorityPicker picker(3);
        QSignalSpy changes(&picker, &PriorityPicker::priorityChanged);
        // Each of the five values from 4 to 8 emits once, giving 5 signals.
        for (int v = 4; v <= 8; ++v)
            picker.slider()->setValue(v);
        QCOMPARE(changes.size(), 5);
        QCOMPARE(changes.last().at(0).toInt(), 8);
        QCOMPARE(picker.numberText(), QStringLiteral("8"));
        // A write from outside moves the slider and reports once.
        picker.setPriority(2);
        QCOMPARE(picker.slider()->value(), 2);
        QCOMPARE(changes.size(), 6);
        // Halves round up: 4.5 gives 5, while 4.49 gives 4.
        QCOMPARE(PriorityPicker::priorityFromSlider(4.5), 5);
        QCOMPARE(PriorityPicker::priorityFromSlider(4.49), 4);
    }

    void pickerTintShiftsToTheNewPriorityAndEndsOnItsOwn() {
        PriorityPicker picker(2);
        picker.show();
        QVERIFY(QTest::qWaitForWindowExposed(&picker));
        // Before any change the tint equals the exact colour for priority 2.
        QCOMPARE(picker.numberTint(), priorityTint(2));
        SpringValue* tint = picker.tintMotion();
        picker.setPriority(9);
        QVERIFY(tint->isMoving());
        // The animation clock is stepped by hand in 16 ms frames up to 80 ms instead of waiting
        // for real time.
        for (int t = 16; t <= 80; t += 16)
            tint->motion()->setCurrentTime(t);
        const double between = tint->value();
        QVERIFY2(between > 2 && between < 9, qPrintable(QString::number(between)));
        // The shown colour follows the fractional value of the motion, not just whole priorities.
        QCOMPARE(picker.numberTint(), priorityTintAt(between));
        QVERIFY(picker.numberTint() != priorityTint(2) && picker.numberTint() != priorityTint(9));

        // Another value mid-way shifts on from the colour shown.
        picker.setPriority(4);
        QVERIFY(tint->isMoving());
        // One millisecond after the new target is set, the value must still be within 0.1 of where
        // it was, so the motion carries on from the colour shown.
        tint->motion()->setCurrentTime(tint->motion()->currentTime() + 1);
        QVERIFY(std::abs(tint->value() - between) < 0.1);
        // Steps the clock in 16 ms frames until the motion reports it has stopped.
        for (int t = tint->motion()->currentTime(); tint->isMoving(); t += 16)
            tint->motion()->setCurrentTime(t);

        // It ends on the colour a picker shows that never moved.
        PriorityPicker still(2);
        still.setPriority(4);
        // The still picker is never shown, so setPriority jumps straight to the new colour.
        QVERIFY(!still.tintMotion()->isMoving()); // off screen nothing moves
        QCOMPARE(picker.numberTint(), still.numberTint());
        QCOMPARE(picker.numberTint(), priorityTint(4));
    }
};

QUILLET_TEST_MAIN(TaskControlsTest)
#include "test_task_controls.moc"
