// The quick-add panel: parsing a typed title, its keys, chips, day menu and counter.
#include "look/spring_motion.h"
#include "look/spring_value.h"
#include "model/calendar.h"
#include "model/model_container.h"
#include "model/settings.h"
#include "presentation/planner.h"
#include "shell/quick_add.h"
#include "shell/window_shell.h"
#include "test_support.h"
#include <QAbstractItemView>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QVariantAnimation>

using namespace quillet;

// Drives QuickAdd through its two callbacks: the add callback records each task in added and the
// close callback counts in closed, so every test checks the panel only by what it reported.
class QuickAddTest : public QObject {
    Q_OBJECT
    struct Added {
        // One call of the add callback, in order: the title and priority the panel parsed or
        // chose, and the day exactly as passed.
        QString title;
        qint64 priority;
        std::optional<QDateTime> day;
    };
    // Emptied by panel(), so it holds only what was reported since the latest panel was built.
    std::vector<Added> added;
    int closed = 0;
    // Wednesday 3 April 2024, in a week that starts on Sunday.
    const QDateTime wednesday = QDate(2024, 4, 3).startOfDay();
    // With Wednesday 3 April and a week from Sunday, the days left in the week are Today,
    // Thursday, Friday and Saturday, the list dayMenuListsRemainingDays expects.
    const int weekStart = 1; // Sunday

    // Builds a shown panel and resets both recorders first; a second call in one test therefore
    // drops what the first panel reported, which is why added[0] near the end of
    // dayMenuListsRemainingDays is the planning-day panel's task.
    std::unique_ptr<QuickAdd> panel(bool defaultsToWeek, const QDateTime& today) {
        added.clear();
        closed = 0;
        auto p = std::make_unique<QuickAdd>(
            today, weekStart, defaultsToWeek,
            [this](const QString& t, qint64 pr, const std::optional<QDateTime>& d) {
                added.push_back({t, pr, d});
            },
            [this] { ++closed; });
        // The scrim test clicks at (5, 690), which lies inside this 1000 by 700 area, and expects
        // that click to close the panel.
        p->resize(1000, 700);
        // Shown so the panel can be exposed and activated; the chip test later hides it to compare
        // with a selection made while nothing is on screen.
        p->show();
        return p;
    }

private slots:
    // Runs before every test function, so none starts with a resetWeekday value stored by an
    // earlier test or run.
    void init() { Settings::shared().remove(SettingsKey::resetWeekday); }

    // Each row gives the typed text and the title and priority expected back, with 4 passed as the
    // priority to use when no mark is found.
    void parsesTrailingPriority_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("title");
        QTest::addColumn<int>("priority");
        QTest::newRow("plain") << "Buy milk !8"
                               << "Buy milk" << 8;
        QTest::newRow("no space") << "Buy milk!10"
                                  << "Buy milk" << 10;
        // Only the last mark counts; the earlier "!2" stays part of the title.
        QTest::newRow("two marks") << "a !2 !5"
                                   << "a !2" << 5;
        QTest::newRow("mark only") << "!7"
                                   << "" << 7;
        // Only 1 to 10 are marks: "!11" cannot end as "!1" because a 1 would follow, so the whole
        // text is kept with the default 4.
        QTest::newRow("eleven") << "Buy milk !11"
                                << "Buy milk !11" << 4;
        QTest::newRow("space after mark") << "Buy milk ! 8"
                                          << "Buy milk ! 8" << 4;
        QTest::newRow("zero") << "Buy milk !0"
                              << "Buy milk !0" << 4;
        QTest::newRow("inside") << "Call !3 back"
                                << "Call !3 back" << 4;
        QTest::newRow("blanks and tabs trimmed") << " \tPay rent !9\t "
                                                 << "Pay rent" << 9;
        // Trimming removes spaces and tabs but not line breaks, so the trailing break keeps "!9"
        // from ending the text and nothing is parsed.
        QTest::newRow("trailing line break kept") << "Pay rent !9\n"
                                                  << "Pay rent !9\n"
                                                  << 4;
        QTest::newRow("leading line break kept") << "\nPay"
                                                 << "\nPay" << 4;
        // A no-break space counts as a blank before the mark and is dropped with it.
        QTest::newRow("no-break space before mark")
            << QString("Pay rent\u00a0!3") << "Pay rent" << 3;
        QTest::newRow("no-break space trimmed") << QString("\u00a0Pay\u2003") << "Pay" << 4;
        QTest::newRow("empty") << ""
                               << "" << 4;
    }
    void parsesTrailingPriority() {
        QFETCH(QString, typed);
        QFETCH(QString, title);
        QFETCH(int, priority);
        // The extra parentheses keep the comma inside the braces from splitting the macro's
        // arguments.
        QCOMPARE(parseQuickAdd(typed, 4), (ParsedTitle{title, priority}));
    }

    // Every text of up to five characters from a small alphabet parses as the defining pattern
    // reads it (with its "." stopping at line breaks and its Unicode \s).
    void parsesAsThePatternOnEveryShortText() {
        // The reference reading: an anchored match of a shortest title, any blanks, then a mark of
        // 10 or 1 to 9; the Unicode option makes \s also match the no-break space and the line
        // separator in the alphabet.
        const QRegularExpression pattern(
            QRegularExpression::anchoredPattern(QStringLiteral("(.*?)\\s*!(10|[1-9])")),
            QRegularExpression::UseUnicodePropertiesOption);
        // Ten characters, chosen to mix title letters, the mark's digits and every kind of blank
        // the parser treats differently.
        const QString alphabet = QStringLiteral("a!109 \n\t\u00a0\u2028");
        QList<QString> texts{QString()};
        // Grows the list a length at a time: from..to are the texts of the previous length, each
        // extended by every character, giving 1 + 10 + 100 + 1000 + 10000 + 100000 = 111111 texts.
        for (qsizetype from = 0, length = 1; length <= 5; ++length) {
            const qsizetype to = texts.size();
            for (qsizetype i = from; i < to; ++i)
                for (QChar c : alphabet)
                    texts.append(texts[i] + c);
            from = to;
        }
        for (const QString& text : texts) {
            // The reference trims first, as the parser does, and expects the trimmed text with the
            // default 4 when the pattern does not match.
            const QString trimmed = trimSpacesAndTabs(text);
            const QRegularExpressionMatch match = pattern.match(trimmed);
            const ParsedTitle expected =
                match.hasMatch() ? ParsedTitle{match.captured(1), match.captured(2).toLongLong()}
                                 : ParsedTitle{trimmed, 4};
            // Stops at the first text the parser reads differently and reports it in quotes.
            if (parseQuickAdd(text, 4) != expected)
                QFAIL(qPrintable(QStringLiteral("\"%1\"").arg(text.toHtmlEscaped())));
        }
    }

    // Texts of 256 KiB; the rows whose run of blanks ends in something that is not a mark ("!"
    // alone, "!0") must come back whole with the default 4.
    void parsesVeryLongTexts_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("title");
        QTest::addColumn<int>("priority");
        const qsizetype long_ = 256 * 1024;
        const QString blanks(long_, QLatin1Char(' '));
        QTest::newRow("blanks before a bare mark") << "a" + blanks + "!"
                                                   << "a" + blanks + "!" << 4;
        QTest::newRow("blanks before !0") << "a" + blanks + "!0"
                                          << "a" + blanks + "!0" << 4;
        // The line breaks sit before the mark, where \s covers them, so all 131072 "\n " pairs go
        // and only "a" is left.
        QTest::newRow("line breaks and blanks before a mark")
            << QStringLiteral("a") + QStringLiteral("\n ").repeated(long_ / 2) + "!3"
            << "a" << 3;
        // The pattern's "." does not cross the line break, so no title can reach the mark and the
        // whole text is kept.
        const QString broken = QString(long_, QLatin1Char('x')) + "\ny" + blanks + "!3";
        QTest::newRow("line break inside the title") << broken << broken << 4;
        QTest::newRow("long title") << QString(long_, QLatin1Char('x')) + blanks + "!7"
                                    << QString(long_, QLatin1Char('x')) << 7;
    }
    void parsesVeryLongTexts() {
        QFETCH(QString, typed);
        QFETCH(QString, title);
        QFETCH(int, priority);
        QCOMPARE(parseQuickAdd(typed, 4), (ParsedTitle{title, priority}));
    }

    // The field keeps only 1000 of the 5003 characters, so the " !8" is cut off and the added
    // title is 1000 x's.
    void fieldTakesAtMostAThousandCharacters() {
        auto p = panel(false, wednesday);
        p->titleField()->insert(QString(5000, QLatin1Char('x')) + QStringLiteral(" !8"));
        QCOMPARE(p->titleField()->text().size(), 1000);
        QTest::keyClick(p->titleField(), Qt::Key_Return);
        QCOMPARE(added.size(), size_t(1));
        QCOMPARE(added[0].title, QString(1000, QLatin1Char('x')));
    }

    // With defaultsToWeek false the day is today; after an add the field empties, the priority
    // goes back to 5 and the counter, hidden until then, counts the adds.
    void returnAddsAndKeepsPanelOpen() {
        auto p = panel(false, wednesday);
        QTest::keyClicks(p->titleField(), QStringLiteral("Pay rent !9"));
        // The chips follow the mark while it is typed, before Return.
        QVERIFY(p->chip(9)->isSelected() && !p->chip(5)->isSelected());
        QVERIFY(p->counter()->isHidden());
        QTest::keyClick(p->titleField(), Qt::Key_Return);
        QCOMPARE(added.size(), size_t(1));
        QCOMPARE(added[0].title, QStringLiteral("Pay rent"));
        QCOMPARE(added[0].priority, 9);
        QVERIFY(added[0].day && sameInstant(*added[0].day, wednesday));
        QCOMPARE(p->titleField()->text(), QString());
        QCOMPARE(p->parsed().priority, 5);
        QCOMPARE(p->counter()->text(), QStringLiteral("Added 1"));
        // "!12" is no mark, so the title stays whole and the priority is the panel's current 5,
        // not the 4 used in the parse tests.
        QTest::keyClicks(p->titleField(), QStringLiteral("Pay rent !12"));
        QTest::keyClick(p->titleField(), Qt::Key_Return);
        QCOMPARE(added[1].title, QStringLiteral("Pay rent !12"));
        QCOMPARE(added[1].priority, 5);
        QCOMPARE(p->counter()->text(), QStringLiteral("Added 2"));
        QCOMPARE(closed, 0);
    }

    // Each of these leaves an empty title, so Return closes instead of adding.
    void returnWithNothingToAddCloses_data() {
        QTest::addColumn<QString>("typed");
        QTest::newRow("empty") << "";
        QTest::newRow("blanks") << "   ";
        QTest::newRow("mark only") << "!6";
    }
    void returnWithNothingToAddCloses() {
        QFETCH(QString, typed);
        auto p = panel(false, wednesday);
        QTest::keyClicks(p->titleField(), typed);
        QTest::keyClick(p->titleField(), Qt::Key_Return);
        QCOMPARE(closed, 1);
        QVERIFY(added.empty());
    }

    // Up drops the mark and steps from its 4 to 5; priorities clamp at both ends, and clicking a
    // chip also drops a typed mark.
    void arrowsAndChipsSetPriorityAndDropTheMark() {
        auto p = panel(false, wednesday);
        QTest::keyClicks(p->titleField(), QStringLiteral("Pay rent !4"));
        QTest::keyClick(p->titleField(), Qt::Key_Up);
        QCOMPARE(p->titleField()->text(), QStringLiteral("Pay rent"));
        QCOMPARE(p->parsed().priority, 5);
        // 5 + 7 would be 12, held at 10.
        for (int i = 0; i < 7; ++i)
            QTest::keyClick(p->titleField(), Qt::Key_Up);
        QCOMPARE(p->parsed().priority, 10);
        // 10 − 12 would be −2, held at 1.
        for (int i = 0; i < 12; ++i)
            QTest::keyClick(p->titleField(), Qt::Key_Down);
        QCOMPARE(p->parsed().priority, 1);
        QTest::keyClicks(p->titleField(), QStringLiteral(" !8"));
        QTest::mouseClick(p->chip(3), Qt::LeftButton);
        QCOMPARE(p->titleField()->text(), QStringLiteral("Pay rent"));
        QCOMPARE(p->parsed().priority, 3);
        QTest::keyClick(p->titleField(), Qt::Key_Escape);
        QCOMPARE(closed, 1);
    }

    // A chip's selection() runs from 0 to 1 under a spring motion; the test steps that motion by
    // hand, so the results do not depend on timing.
    void chipsMoveTheirSelectionAndEndAsIfStill() {
        auto p = panel(false, wednesday);
        QVERIFY(QTest::qWaitForWindowExposed(p.get()));
        PriorityChip* nine = p->chip(9);
        PriorityChip* five = p->chip(5);
        QCOMPARE(five->selection(), 1.0); // the panel opens on 5 without motion
        QCOMPARE(nine->selection(), 0.0);
        const QImage nineStill = nine->grab().toImage();

        QTest::keyClicks(p->titleField(), QStringLiteral("Pay rent !9"));
        QVERIFY(nine->isSelected() && !five->isSelected());
        // Steps a chip's motion on to `ms` since it started, a frame at a time.
        const auto advance = [](PriorityChip* chip, int ms) {
            SpringMotion* motion = chip->selectionMotion()->motion();
            for (int t = motion->currentTime() + 8; motion->isMoving() && t <= ms; t += 8)
                motion->setCurrentTime(t);
        };
        // 30 ms in, both chips are part-way, and chip 9 looks different from its still picture.
        advance(nine, 30);
        advance(five, 30);
        const double nineAt = nine->selection();
        QVERIFY2(nineAt > 0 && nineAt < 1, qPrintable(QString::number(nineAt)));
        QVERIFY(five->selection() > 0 && five->selection() < 1);
        const QImage between = nine->grab().toImage();
        QVERIFY(between != nineStill);

        // The mark taken away mid-way: chip 9 goes back from where it is.
        QTest::keyClick(p->titleField(), Qt::Key_Backspace);
        // Backspace leaves "Pay rent !", which has no mark, so 5 is selected again.
        QVERIFY(!nine->isSelected() && five->isSelected());
        // One frame after the reversal chip 9 is still within 0.2 of where it was, so it turns
        // back from there instead of jumping.
        advance(nine, nine->selectionMotion()->motion()->currentTime() + 8);
        QVERIFY(std::abs(nine->selection() - nineAt) < 0.2);
        QTest::keyClicks(p->titleField(), QStringLiteral("9"));
        for (PriorityChip* chip : {nine, five})
            advance(chip, 2000);
        // After 2000 ms both motions have stopped exactly on 1 and 0.
        QVERIFY(!nine->selectionMotion()->isMoving() && !five->selectionMotion()->isMoving());
        QCOMPARE(nine->selection(), 1.0);
        QCOMPARE(five->selection(), 0.0);
        const QImage moved = nine->grab().toImage();
        QVERIFY(moved != between);

        // The same as a chip selected while the panel is hidden, where nothing moves.
        p->hide();
        // Selected while hidden, the chip takes no motion; its picture must match the one after
        // the motion ended.
        nine->setSelected(false);
        nine->setSelected(true);
        QVERIFY(!nine->selectionMotion()->isMoving());
        QCOMPARE(nine->grab().toImage(), moved);
    }

    // defaultsToWeek true opens the menu on Unplanned; Tab moves the focus without touching the
    // typed mark.
    void tabGoesRoundThePanelAndReturnAddsFromAnywhereInIt() {
        auto p = panel(true, wednesday);
        QVERIFY(QTest::qWaitForWindowActive(p.get()));
        p->titleField()->setFocus();
        QTest::keyClicks(p->titleField(), QStringLiteral("Pay rent !7"));
        QTest::keyClick(p->titleField(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), p->dayMenu());
        QCOMPARE(p->titleField()->text(), QStringLiteral("Pay rent !7"));
        // The Day menu's arrows pick a day (past the divider), and the title has the focus again;
        // Return adds from the menu as well.
        QTest::keyClick(p->dayMenu(), Qt::Key_Down);
        // Down from Unplanned at index 0 skips the empty divider at index 1 and lands on Today at
        // index 2.
        QCOMPARE(p->dayMenu()->currentText(), QStringLiteral("Today"));
        QCOMPARE(QApplication::focusWidget(), p->titleField());
        QTest::keyClick(p->dayMenu(), Qt::Key_Return);
        QCOMPARE(added.size(), size_t(1));
        QCOMPARE(added[0].title, QStringLiteral("Pay rent"));
        QCOMPARE(added[0].priority, 7);
        QVERIFY(added[0].day && sameInstant(*added[0].day, wednesday));
        QCOMPARE(closed, 0);
        // The next title goes straight into the field again.
        QCOMPARE(QApplication::focusWidget(), p->titleField());

        // Tab and Shift+Tab each move between the field and the menu, in both directions.
        QTest::keyClick(p->titleField(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), p->dayMenu());
        QTest::keyClick(p->dayMenu(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), p->titleField());
        QTest::keyClick(p->titleField(), Qt::Key_Backtab, Qt::ShiftModifier);
        QCOMPARE(QApplication::focusWidget(), p->dayMenu());
        QTest::keyClick(p->dayMenu(), Qt::Key_Backtab, Qt::ShiftModifier);
        QCOMPARE(QApplication::focusWidget(), p->titleField());
        // Escape from the Day menu closes, as from the field.
        QTest::keyClick(p->titleField(), Qt::Key_Tab);
        QTest::keyClick(p->dayMenu(), Qt::Key_Escape);
        QCOMPARE(closed, 1);
    }

    // Picking from the popup or clicking a chip must both leave the focus in the title, so typing
    // carries on there.
    void pickingADayOrAChipGivesTheTitleTheFocusBack() {
        auto p = panel(false, wednesday);
        QVERIFY(QTest::qWaitForWindowActive(p.get()));
        // A day picked from the menu's list: typing goes on in the title. (The panel's own focus
        // widget is checked: closing the popup may leave no window active here.)
        p->dayMenu()->setFocus(Qt::MouseFocusReason);
        p->dayMenu()->showPopup();
        QAbstractItemView* list = p->dayMenu()->view();
        QVERIFY(test::waitUntil([&] { return list->isVisible(); }));
        // Index 3 is Thursday here, which is why the added day is 4 April.
        list->setCurrentIndex(list->model()->index(3, 0)); // Thursday
        QTest::keyClick(list, Qt::Key_Return);
        QVERIFY(test::waitUntil([&] { return !list->isVisible(); }));
        QVERIFY(test::waitUntil([&] { return p->focusWidget() == p->titleField(); }));
        // Checks that the focus stays in the title after the popup has closed.
        QTest::qWait(20); // nothing takes the focus back a moment later
        QCOMPARE(p->focusWidget(), p->titleField());
        QTest::keyClicks(p->focusWidget(), QStringLiteral("Pay rent"));
        QTest::keyClick(p->focusWidget(), Qt::Key_Return);
        QCOMPARE(added.size(), size_t(1));
        QCOMPARE(added[0].title, QStringLiteral("Pay rent"));
        QVERIFY(added[0].day && sameInstant(*added[0].day, QDate(2024, 4, 4).startOfDay()));
        QCOMPARE(closed, 0);

        // A chip clicked while the menu has the focus: the same.
        p->dayMenu()->setFocus(Qt::TabFocusReason);
        QTest::mouseClick(p->chip(3), Qt::LeftButton);
        QVERIFY(test::waitUntil([&] { return p->focusWidget() == p->titleField(); }));
        QTest::keyClicks(p->focusWidget(), QStringLiteral("Water"));
        QTest::keyClick(p->focusWidget(), Qt::Key_Return);
        QCOMPARE(added.size(), size_t(2));
        QCOMPARE(added[1].priority, 3);
    }

    // A click on the card's centre keeps the panel; a click near the bottom-left corner, outside
    // the card, closes it.
    void scrimClickClosesCardClickDoesNot() {
        auto p = panel(false, wednesday);
        QTest::mouseClick(p.get(), Qt::LeftButton, {}, p->card()->geometry().center());
        QCOMPARE(closed, 0);
        QTest::mouseClick(p.get(), Qt::LeftButton, {}, QPoint(5, 690));
        QCOMPARE(closed, 1);
    }

    void dayMenuListsRemainingDays() {
        // Opened on the Week tab: starts at Unplanned.
        auto week = panel(true, wednesday);
        QCOMPARE(week->dayMenu()->currentText(), QStringLiteral("Unplanned"));
        QStringList labels;
        for (int i = 0; i < week->dayMenu()->count(); ++i)
            labels << week->dayMenu()->itemText(i);
        QCOMPARE(labels, (QStringList{"Unplanned", "", "Today", "Thursday", "Friday", "Saturday"}));
        // The chosen day stays for the next task.
        week->dayMenu()->setCurrentIndex(3);
        emit week->dayMenu()->activated(3);
        QTest::keyClicks(week->titleField(), QStringLiteral("a"));
        QTest::keyClick(week->titleField(), Qt::Key_Return);
        QTest::keyClicks(week->titleField(), QStringLiteral("b"));
        QTest::keyClick(week->titleField(), Qt::Key_Return);
        QCOMPARE(added.size(), size_t(2));
        // The second add still uses Thursday, so a picked day is kept between adds.
        QVERIFY(added[1].day && sameInstant(*added[1].day, QDate(2024, 4, 4).startOfDay()));

        // On the planning day there is no "Today" entry, yet the day stays today.
        const QDateTime sunday = QDate(2024, 3, 31).startOfDay();
        // Sunday is the week's first day: the menu holds Unplanned, the divider and Monday to
        // Saturday, 2 + 6 items, and the day added is still Sunday.
        auto planningDay = panel(false, sunday);
        QCOMPARE(planningDay->dayMenu()->count(), 2 + 6);
        QCOMPARE(planningDay->dayMenu()->itemText(2), QStringLiteral("Monday"));
        QTest::keyClicks(planningDay->titleField(), QStringLiteral("c"));
        QTest::keyClick(planningDay->titleField(), Qt::Key_Return);
        QVERIFY(added[0].day && sameInstant(*added[0].day, sunday));
    }

    // Runs the real shell over a store in a temporary directory and checks that the task reaches
    // the store's main context.
    void shellAddsTheTaskToTheStore() {
        QTemporaryDir dir;
        auto container = std::make_unique<ModelContainer>(dir.filePath("Fernly.store"));
        Planner planner(container->mainContext(), wednesday);
        WindowShell shell(planner);
        shell.resize(1180, 780);
        shell.show();
        shell.newItem();
        auto* quick = qobject_cast<QuickAdd*>(shell.quickAddPanel());
        QVERIFY(quick);
        QTest::keyClicks(quick->titleField(), QStringLiteral("Buy milk !8"));
        QTest::keyClick(quick->titleField(), Qt::Key_Return);
        const auto& tasks = container->mainContext().tasks();
        QCOMPARE(tasks.size(), size_t(1));
        QCOMPARE(tasks[0]->title(), QStringLiteral("Buy milk"));
        QCOMPARE(tasks[0]->priority(), 8);
        QVERIFY(tasks[0]->day() && sameInstant(*tasks[0]->day(), wednesday));
        // Adding goes on after a task is added, until the panel closes.
        QVERIFY(shell.isAdding());
        // Closing ends the adding at once; the panel fades out without taking input.
        QPointer<QWidget> leaving = quick;
        QTest::keyClick(quick->titleField(), Qt::Key_Escape);
        QVERIFY(!shell.isAdding());
        // The shell lets go of the panel at once, while the old panel still fades and ignores the
        // mouse.
        QCOMPARE(shell.quickAddPanel(), nullptr);
        QVERIFY(leaving && leaving->testAttribute(Qt::WA_TransparentForMouseEvents));
        QVERIFY(test::waitUntil([&] { return leaving.isNull(); }));
        // A fresh panel that takes input (the old one is gone: its address may come again).
        shell.newItem();
        // Checked by its attribute rather than by comparing addresses, since a new panel may be
        // given the old one's address.
        QVERIFY(shell.quickAddPanel());
        QVERIFY(!shell.quickAddPanel()->testAttribute(Qt::WA_TransparentForMouseEvents));
    }
};

QUILLET_TEST_MAIN(QuickAddTest)
#include "test_quick_add.moc"
