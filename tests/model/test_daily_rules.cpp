/*
 * Checks the rules for dailies and their marks: which dailies are due on a day and in what order,
 * weekday bits and their localised summary, carrying a reorder of the shown subset onto the whole
 * list, marks keyed by daily and instant, the badge, and which duplicates to drop. Rules that
 * write, such as toggling, adding and deleting, go through a model context on a store file that
 * init deletes and reopens before each test, so every test starts empty. cleanup closes the store
 * and restores the US English default locale that the summary test changes.
 */
#include "model/daily_rules.h"
#include "model/model_container.h"
#include "rules_fixture.h"
#include "test_support.h"

using namespace quillet;
using test::at;
using test::day;

Q_DECLARE_METATYPE(std::optional<quillet::DailyBadge>)

class DailyRulesTest : public QObject {
    Q_OBJECT
    QTemporaryDir dir;
    std::unique_ptr<ModelContainer> container;

    ModelContext& context() { return container->mainContext(); }
    // 127 sets all seven weekday bits, so a daily built here is due every day unless the test
    // passes a mask.
    static DailyPtr daily(const QString& title, qint64 order, const QDateTime& created,
                          qint64 weekdays = 127) {
        auto d = std::make_shared<DailyTask>(title, order, created);
        d->setWeekdays(weekdays);
        return d;
    }
    // The fixture's titles() takes a TaskList; this does the same for dailies.
    static QStringList titles(const DailyList& dailies) {
        QStringList list;
        for (const DailyPtr& d : dailies)
            list << d->title();
        return list;
    }

private slots:
    void init() {
        // Deleting any file left by an earlier test makes the new container open an empty store.
        QFile::remove(dir.filePath("Fernly.store"));
        container = std::make_unique<ModelContainer>(dir.filePath("Fernly.store"));
        context().setAutosaveDelay(0);
        context().setWatching(false);
    }
    void cleanup() {
        container.reset();
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    }

    void weekdayBitOfACalendarWeekday_data() {
        QTest::addColumn<qint64>("weekday");
        QTest::addColumn<qint64>("bit");
        // Weekday 1 (Sunday) to 7 (Saturday) maps to 1 << (weekday - 1); 0, negative numbers and
        // 65 give no bit.
        QTest::newRow("0") << qint64(0) << qint64(0);
        QTest::newRow("65") << qint64(65) << qint64(0);
        QTest::newRow("-3") << qint64(-3) << qint64(0);
        QTest::newRow("Sunday") << qint64(1) << qint64(1);
        QTest::newRow("Monday") << qint64(2) << qint64(2);
        QTest::newRow("Saturday") << qint64(7) << qint64(64);
        // 64 still shifts by 63, landing on the sign bit, which as a qint64 is the minimum value.
        QTest::newRow("64") << qint64(64) << std::numeric_limits<qint64>::min();
    }
    void weekdayBitOfACalendarWeekday() {
        QFETCH(qint64, weekday);
        QFETCH(qint64, bit);
        QCOMPARE(weekdayBit(weekday), bit);
    }

    void repeatSummaryNamesTheWeekdays_data() {
        QTest::addColumn<QLocale>("locale");
        QTest::addColumn<qint64>("weekdays");
        QTest::addColumn<QString>("expected");
        const QLocale us(QLocale::English, QLocale::UnitedStates);
        const QLocale gb(QLocale::English, QLocale::UnitedKingdom);
        const QLocale de(QLocale::German, QLocale::Germany);
        for (const QLocale& l : {us, de}) {
            const QString n = l.name();
            // The three whole-week phrases come out in English for German too: 127 is every day,
            // 65 is Sunday 1 plus Saturday 64, 62 is Monday to Friday.
            QTest::addRow("%s every day", qPrintable(n)) << l << qint64(127) << "Every day";
            QTest::addRow("%s weekends", qPrintable(n)) << l << qint64(65) << "Weekends";
            QTest::addRow("%s weekdays", qPrintable(n)) << l << qint64(62) << "Weekdays";
        }
        // 63 is Sunday to Friday; the US week starts on Sunday and its list puts a comma before
        // and.
        QTest::newRow("Sunday first") << us << qint64(63) << "Sun, Mon, Tue, Wed, Thu, and Fri";
        // The same mask under GB starts from Monday, moves Sunday to the end and has no comma
        // before and.
        QTest::newRow("Monday first") << gb << qint64(63) << "Mon, Tue, Wed, Thu, Fri and Sun";
        // 0b1000010 is Monday 2 plus Saturday 64.
        QTest::newRow("two days") << us << qint64(0b1000010) << "Mon and Sat";
        QTest::newRow("one day") << us << qint64(0b0001000) << "Wed";
        QTest::newRow("none") << us << qint64(0) << "";
        // 255 adds bit 7, ignored for the names but enough to keep the mask from equalling 127, so
        // the seven days are listed instead of Every day.
        QTest::newRow("high bit set")
            << us << qint64(255) << "Sun, Mon, Tue, Wed, Thu, Fri, and Sat";
        // Bits above Saturday name no day, giving the empty summary.
        QTest::newRow("only high bits") << us << qint64(128 + 256) << "";
    }
    void repeatSummaryNamesTheWeekdays() {
        QFETCH(QLocale, locale);
        QFETCH(qint64, weekdays);
        QFETCH(QString, expected);
        QLocale::setDefault(locale);
        DailyTask d(QStringLiteral("x"), 0, at(2024, 1, 1, 9));
        d.setWeekdays(weekdays);
        QCOMPARE(d.repeatSummary(), expected);
    }

    void dueDailiesFollowWeekdaysAndCreationDay() {
        // Sunday 27 October 2024, the day the clocks go back.
        const QDateTime sunday = day(2024, 10, 27);
        // Created late on the day itself, it is already due that day.
        auto lateToday = daily("created late today", 3, at(2024, 10, 27, 23, 30));
        // Created five minutes after Sunday ends, it is due from Monday only.
        auto tomorrow = daily("created tomorrow", 0, at(2024, 10, 28, 0, 5));
        auto weekdaysOnly = daily("weekdays only", 0, at(2024, 1, 1, 9), 62);
        auto weekends = daily("weekends", 3, at(2024, 1, 1, 9), 65);
        auto first = daily("first", 1, at(2024, 5, 1, 9));
        auto sameKeys = daily("same keys", 1, at(2024, 5, 1, 9));
        // Due on Sunday, sorted by order then creation: same keys and first tie on both and keep
        // their input order, and weekends, made in January, comes before created late today though
        // both have order 3.
        QCOMPARE(titles(dueDailies(sunday,
                                   {lateToday, tomorrow, weekdaysOnly, weekends, sameKeys, first})),
                 (QStringList{"same keys", "first", "weekends", "created late today"}));
        // On Monday weekends drops out and the two order-0 dailies sort by creation, January
        // before 28 October.
        QCOMPARE(titles(dueDailies(day(2024, 10, 28), {tomorrow, weekdaysOnly, weekends})),
                 (QStringList{"weekdays only", "created tomorrow"}));
        // On Saturday neither has been created yet, so nothing is due.
        QVERIFY(dueDailies(day(2024, 10, 26), {lateToday, tomorrow}).empty());
    }

    void reorderCarriesAPartialMoveOverToAllDailies() {
        auto a = daily("A", 0, at(2024, 1, 1, 9));
        auto b = daily("B", 1, at(2024, 1, 1, 9));
        auto c = daily("C", 2, at(2024, 1, 1, 9));
        auto d = daily("D", 3, at(2024, 1, 1, 9));
        // B is not shown today; D dragged to the top.
        reorderDailies({a, c, d}, {c, a, d, b}, {2}, 0);
        // Hidden B keeps its slot, second in the full order A B C D, while the shown dailies
        // refill the other slots in their new order D A C, giving D B A C; all is passed unsorted,
        // so slots come from the current orders, not from its sequence.
        QCOMPARE((QList<qint64>{d->order(), b->order(), a->order(), c->order()}),
                 (QList<qint64>{0, 1, 2, 3}));
    }

    void reorderTheFullListRenumbersIt_data() {
        QTest::addColumn<QList<int>>("from");
        QTest::addColumn<int>("to");
        QTest::addColumn<QString>("expected");
        // from holds shown indexes and to is the index the block is inserted before, 4 being the
        // end: A moves behind D.
        QTest::newRow("first to end") << QList<int>{0} << 4 << "BCDA";
        QTest::newRow("last to top") << QList<int>{3} << 0 << "DABC";
        QTest::newRow("down one") << QList<int>{1} << 3 << "ACBD";
        // Moved items keep their relative order: A and C go to the end as A then C.
        QTest::newRow("block") << QList<int>{0, 2} << 4 << "BDAC";
        // Inserting before C gives B, then the block A D, then C.
        QTest::newRow("block to middle") << QList<int>{0, 3} << 2 << "BADC";
        QTest::newRow("onto itself") << QList<int>{2} << 2 << "ABCD";
    }
    void reorderTheFullListRenumbersIt() {
        QFETCH(QList<int>, from);
        QFETCH(int, to);
        QFETCH(QString, expected);
        DailyList all;
        for (int i = 0; i < 4; ++i)
            all.push_back(daily(QString(QChar('A' + i)), i * 10 + 7, at(2024, 1, 1, 9)));
        reorderDailies(all, all, std::set<int>(from.begin(), from.end()), to);
        DailyList sorted = all;
        std::stable_sort(sorted.begin(), sorted.end(), dailyOrder);
        QCOMPARE(titles(sorted).join(QString()), expected);
        for (size_t p = 0; p < sorted.size(); ++p)
            QCOMPARE(sorted[p]->order(), qint64(p));
    }

    void reorderWithASharedIdKeepsTheHiddenTwinInPlace() {
        auto a = daily("A", 0, at(2024, 1, 1, 9));
        auto twin = daily("A twin", 1, at(2024, 1, 1, 9), 0); // never shown
        twin->setId(a->id());
        auto c = daily("C", 2, at(2024, 1, 1, 9));
        auto d = daily("D", 3, at(2024, 1, 1, 9));
        // The twin shares A's id but has no weekdays and is not among the shown; it keeps its
        // second slot, as B did in the partial move above.
        reorderDailies({a, c, d}, {a, twin, c, d}, {2}, 0);
        QCOMPARE((QList<qint64>{d->order(), twin->order(), a->order(), c->order()}),
                 (QList<qint64>{0, 1, 2, 3}));
    }

    void reorderIgnoresAShownDailyNoLongerAmongAll() {
        auto a = daily("A", 0, at(2024, 1, 1, 9));
        auto b = daily("B", 1, at(2024, 1, 1, 9));
        auto gone = daily("gone", 2, at(2024, 1, 1, 9));
        // gone is shown but missing from all: B still moves to the top, gone takes no slot,
        // leaving B at 0 and A at 1.
        reorderDailies({gone, a, b}, {a, b}, {2}, 0);
        QCOMPARE((QList<qint64>{b->order(), a->order()}), (QList<qint64>{0, 1}));
    }

    void doneKeysAndIsDailyDoneMatchExactDays() {
        auto walk = daily("walk", 0, at(2024, 1, 1, 9));
        const QDateTime sunday = day(2024, 10, 27);
        const CheckList checks{std::make_shared<DailyCheck>(walk->id(), sunday),
                               std::make_shared<DailyCheck>(walk->id(), sunday),
                               std::make_shared<DailyCheck>(walk->id(), day(2024, 10, 28)),
                               std::make_shared<DailyCheck>(QUuid::createUuid(), sunday)};
        // The two identical walk marks for Sunday collapse into one key, leaving three.
        const DailyKeySet keys = doneKeys(checks);
        QCOMPARE(keys.size(), size_t(3));
        QVERIFY(keys.contains({walk->id(), sunday}));
        // Keys compare instants, so the same moment written in UTC matches.
        QVERIFY(keys.contains({walk->id(), sunday.toUTC()})); // the same instant
        // 1 a.m. on the same calendar day is a different instant and does not match.
        QVERIFY(!keys.contains({walk->id(), at(2024, 10, 27, 1)}));
        QVERIFY(isDailyDone(*walk, sunday, checks));
        QVERIFY(!isDailyDone(*walk, day(2024, 10, 29), checks));
        QVERIFY(!isDailyDone(*walk, at(2024, 10, 28, 12), checks));
    }

    void toggleDeletesEveryMarkOfTheDayOrAddsOne() {
        auto walk = daily("walk", 0, at(2024, 1, 1, 9));
        const QDateTime today = day(2024, 10, 27);
        auto one = std::make_shared<DailyCheck>(walk->id(), today);
        auto two = std::make_shared<DailyCheck>(walk->id(), today);
        auto yesterday = std::make_shared<DailyCheck>(walk->id(), day(2024, 10, 26));
        auto other = std::make_shared<DailyCheck>(QUuid::createUuid(), today);
        for (const auto& c : {one, two, yesterday, other})
            context().insert(c);

        // First toggle: walk has marks for today, so both go; yesterday's and the other daily's
        // marks stay.
        toggleDaily(*walk, today, context().checks(), context());
        QCOMPARE(context().checks(), (CheckList{yesterday, other}));
        // Second toggle: no mark is left for today, so one new mark is added at the end.
        toggleDaily(*walk, today, context().checks(), context());
        QCOMPARE(context().checks().size(), size_t(3));
        const CheckPtr added = context().checks().back();
        QCOMPARE(added->dailyID(), walk->id());
        QCOMPARE(added->day(), today);
    }

    void addDailyGoesToTheEnd() {
        // With no dailies given the first gets order 0; the title is stored untrimmed, with all
        // seven weekday bits and the passed creation time.
        addDaily(QStringLiteral("  first "), {}, context(), at(2024, 10, 27, 9));
        QCOMPARE(context().dailies().size(), size_t(1));
        QCOMPARE(context().dailies()[0]->order(), 0);
        QCOMPARE(context().dailies()[0]->title(), QStringLiteral("  first "));
        QCOMPARE(context().dailies()[0]->weekdays(), 127);
        QCOMPARE(context().dailies()[0]->createdAt(), at(2024, 10, 27, 9));
        addDaily(QStringLiteral("next"),
                 {daily("a", 0, at(2024, 1, 1, 9)), daily("b", 5, at(2024, 1, 1, 9)),
                  daily("c", 2, at(2024, 1, 1, 9))},
                 context());
        // Order is one past the highest in the passed list, 5 + 1 = 6, not the count of three;
        // those dailies are not in the context, so the new one is its second.
        QCOMPARE(context().dailies()[1]->order(), 6);
    }

    void deleteDailyRemovesItsChecksOfEveryDay() {
        auto walk = daily("walk", 0, at(2024, 1, 1, 9));
        auto read = daily("read", 1, at(2024, 1, 1, 9));
        context().insert(walk);
        context().insert(read);
        auto keep = std::make_shared<DailyCheck>(read->id(), day(2024, 10, 27));
        for (const auto& c : {std::make_shared<DailyCheck>(walk->id(), day(2024, 10, 27)), keep,
                              std::make_shared<DailyCheck>(walk->id(), day(2023, 3, 1))})
            context().insert(c);
        // Every mark of walk goes, whatever its day; read's mark stays.
        deleteDaily(walk, context().checks(), context());
        QCOMPARE(context().dailies(), DailyList{read});
        QCOMPARE(context().checks(), CheckList{keep});
        // Saving and reopening checks that the deletions reach the file, not just the context.
        context().save();
        auto reopened = std::make_unique<ModelContainer>(dir.filePath("Fernly.store"));
        QCOMPARE(reopened->mainContext().dailies().size(), size_t(1));
        QCOMPARE(reopened->mainContext().checks().size(), size_t(1));
    }

    void badgeCountsDueDailiesLeft() {
        const QDateTime monday = day(2024, 10, 28);
        auto a = daily("a", 0, at(2024, 1, 1, 9));
        auto b = daily("b", 1, at(2024, 1, 1, 9));
        auto c = daily("c", 2, at(2024, 1, 1, 9), 62);
        auto weekend = daily("weekend", 3, at(2024, 1, 1, 9), 65);
        const auto check = [](const DailyPtr& d, const QDateTime& on) {
            return std::make_shared<DailyCheck>(d->id(), on);
        };
        // A daily not due on Monday, or no daily at all, gives no badge.
        QCOMPARE(dailyBadge({weekend}, {}, monday), std::nullopt);
        QCOMPARE(dailyBadge({}, {}, monday), std::nullopt);
        const CheckList oneDone{check(b, monday), check(a, day(2024, 10, 27)),
                                check(weekend, monday)};
        // Due Monday are a, b and c, the weekday one; b is done, a's mark is for Sunday and
        // weekend's does not count, so two are left.
        QCOMPARE(dailyBadge({a, b, c, weekend}, oneDone, monday),
                 std::optional(DailyBadge::left(2)));
        const CheckList allDone{check(c, monday), check(b, monday), check(a, monday),
                                check(a, monday)};
        // Every due daily marked, a twice, gives the all-done badge rather than a count.
        QCOMPARE(dailyBadge({a, b, c, weekend}, allDone, monday),
                 std::optional(DailyBadge::allDone()));
        QVERIFY(DailyBadge::left(1) != DailyBadge::left(2));
        // A count of zero is a different badge from all done.
        QVERIFY(DailyBadge::left(0) != DailyBadge::allDone());
    }

    // Copies of one daily: the earliest created stays; among copies made at once the shared
    // name decides (named before unnamed, then the smaller), so every device keeps the same.
    void duplicateDailiesKeepTheEarliestCreated_data() {
        QTest::addColumn<QStringList>("names");    // per copy, in input order
        QTest::addColumn<QList<int>>("createdOn"); // March day per copy
        QTest::addColumn<int>("kept");
        // Created on 3, 2 and 1 March: the last, index 2, is earliest and stays.
        QTest::newRow("earliest, listed last")
            << QStringList{"", "", ""} << QList<int>{3, 2, 1} << 2;
        // Same moment and no names: the first in input order stays.
        QTest::newRow("same time, no names: input order")
            << QStringList{"", ""} << QList<int>{1, 1} << 0;
        QTest::newRow("same time: smaller name")
            << QStringList{"n2", "n1"} << QList<int>{1, 1} << 1;
        // A name beats no name, even the larger n9.
        QTest::newRow("same time: named before unnamed")
            << QStringList{"", "n9"} << QList<int>{1, 1} << 1;
        // An earlier creation wins before names are looked at.
        QTest::newRow("earlier beats a name") << QStringList{"", "n1"} << QList<int>{1, 2} << 0;
    }
    void duplicateDailiesKeepTheEarliestCreated() {
        QFETCH(QStringList, names);
        QFETCH(QList<int>, createdOn);
        QFETCH(int, kept);
        DailyList copies;
        QHash<const Record*, QString> nameOf;
        const auto other = daily("Other", 1, day(2024, 3, 1));
        for (qsizetype i = 0; i < names.size(); ++i) {
            auto copy = daily(QStringLiteral("copy %1").arg(i), 0, day(2024, 3, createdOn[i]));
            // Each copy takes the first copy's id, which is what makes them duplicates.
            if (!copies.empty()) copy->setId(copies[0]->id());
            nameOf.insert(copy.get(), names[i]);
            copies.push_back(copy);
        }
        DailyList in = copies;
        // A different daily placed among the copies is not dropped.
        in.insert(in.begin() + 1, other);
        const DailyList dropped =
            duplicateDailies(in, [&](const Record& r) { return nameOf.value(&r); });
        DailyList expected;
        for (size_t i = 0; i < copies.size(); ++i)
            if (i != size_t(kept)) expected.push_back(copies[i]);
        // Dropped is every copy but the kept one, in input order.
        QCOMPARE(titles(dropped), titles(expected));
        // Without a name function, the kept copy beside another daily yields no duplicates.
        QVERIFY(duplicateDailies({copies[size_t(kept)], other}).empty());
    }

    // One mark per daily and instant: the same day written in another zone is the same mark,
    // another day or another daily is not.
    void duplicateChecksKeepOneMarkPerDailyAndDay() {
        const QUuid walk = QUuid::createUuid();
        const QUuid read = QUuid::createUuid();
        const QDateTime april2 = day(2024, 4, 2);
        auto mark = [](const QUuid& id, const QDateTime& on) {
            return std::make_shared<DailyCheck>(id, on);
        };
        const CheckList in{mark(walk, april2),          mark(read, april2),
                           mark(walk, day(2024, 4, 1)), mark(walk, april2.toUTC()),
                           mark(walk, april2),          mark(read, day(2024, 4, 1))};
        // in[3] is in[0]'s moment in UTC and in[4] repeats it; with no names the first stays, so
        // those two are dropped.
        QCOMPARE(duplicateChecks(in), CheckList({in[3], in[4]}));
        QVERIFY(duplicateChecks({in[0], in[1], in[2], in[5]}).empty());
        // Among equal marks the shared name decides which stays.
        const CheckList named = duplicateChecks(in, [&](const Record& r) {
            // in[4] alone is named a, the smaller name, so it stays and in[0] and in[3] are
            // dropped instead.
            return &r == in[4].get() ? QStringLiteral("a") : QStringLiteral("b");
        });
        QCOMPARE(named.size(), size_t(2));
        QVERIFY(std::find(named.begin(), named.end(), in[4]) == named.end());
    }
};

QUILLET_TEST_MAIN(DailyRulesTest)
#include "test_daily_rules.moc"
