// Dates and numbers in the user's locale: the texts of the pages that show them, written from
// the locale's own data whatever locale the program runs in.
#include "model/week_rules.h"
#include "presentation/locale_text.h"
#include "presentation/overview_figures.h"
#include "presentation/today_rules.h"
#include "test_support.h"

using namespace quillet;

namespace {

// Wednesday 16 December 2026; with weeks starting on Sunday its week runs from the 13th.
const QDateTime wednesday = QDate(2026, 12, 16).startOfDay();
// The second argument, 1, picks the Sunday start, so every row expects the range 13 to 19
// December.
const DateInterval week = weekInterval(wednesday, 1);

// No-break space, as the locale data puts it between a number and its percent sign.
const QString nbsp = QStringLiteral("\u00a0");

// Sets the process-wide default locale for its lifetime and puts back the earlier one on
// destruction, so one data row's locale cannot reach the next row or test.
class DefaultLocale {
public:
    // saved_ is taken before setDefault, because QLocale() reads the default that is current at
    // that moment.
    explicit DefaultLocale(const QLocale& locale) : saved_(QLocale()) {
        QLocale::setDefault(locale);
    }
    ~DefaultLocale() { QLocale::setDefault(saved_); }
    // Copying is refused: each copy would restore the locale again when destroyed.
    DefaultLocale(const DefaultLocale&) = delete;
    DefaultLocale& operator=(const DefaultLocale&) = delete;

private:
    QLocale saved_;
};

} // namespace

class LocaleTextTest : public QObject {
    Q_OBJECT

private slots:
    void pagesWriteDatesAndNumbersInTheUsersLocale_data() {
        QTest::addColumn<QLocale>("locale");
        QTest::addColumn<QString>("weekRange");     // the Week board's header
        QTest::addColumn<QString>("overviewRange"); // the Overview's week switcher
        QTest::addColumn<QString>("weekOf");        // the Overview's title for an earlier week
        QTest::addColumn<QString>("todayTitle");
        QTest::addColumn<QString>("todaySubtitle");
        QTest::addColumn<QString>("shortWeekday"); // the chart's categories, the board's columns
        QTest::addColumn<QString>("dayOfMonth");   // the board's columns
        QTest::addColumn<QString>("percent");      // the Overview's 1 of 2 done
        QTest::addColumn<QString>("average");      // the Overview's average priority

        // "Week of" and "1 of 2 done" stay English in every locale, while the date and number
        // parts around them follow the locale.
        QTest::newRow("en_US") << QLocale(QLocale::English, QLocale::UnitedStates)
                               << "December 13 – December 19"
                               << "Dec 13 – Dec 19"
                               << "Week of Dec 13"
                               << "Wednesday"
                               << "December 16 · 1 of 2 done"
                               << "Wed"
                               << "16"
                               << "50%"
                               << "6.5";
        QTest::newRow("en_GB") << QLocale(QLocale::English, QLocale::UnitedKingdom)
                               << "13 December – 19 December"
                               << "13 Dec – 19 Dec"
                               << "Week of 13 Dec"
                               << "Wednesday"
                               << "16 December · 1 of 2 done"
                               << "Wed"
                               << "16"
                               << "50%"
                               << "6.5";
        // German puts a no-break space before the percent sign and uses a comma as the decimal
        // sign.
        QTest::newRow("de_DE") << QLocale(QLocale::German, QLocale::Germany)
                               << "13. Dezember – 19. Dezember"
                               << "13. Dez. – 19. Dez."
                               << "Week of 13. Dez."
                               << "Mittwoch"
                               << "16. Dezember · 1 of 2 done"
                               << "Mi"
                               << "16"
                               << "50" + nbsp + "%"
                               << "6,5";
        QTest::newRow("fr_FR") << QLocale(QLocale::French, QLocale::France)
                               << "13 décembre – 19 décembre"
                               << "13 déc. – 19 déc."
                               << "Week of 13 déc."
                               << "mercredi"
                               << "16 décembre · 1 of 2 done"
                               << "mer."
                               << "16"
                               << "50" + nbsp + "%"
                               << "6,5";
        // Japanese adds 日 even to the bare day of the month.
        QTest::newRow("ja_JP") << QLocale(QLocale::Japanese, QLocale::Japan)
                               << "12月13日 – 12月19日"
                               << "12月13日 – 12月19日"
                               << "Week of 12月13日"
                               << "水曜日"
                               << "12月16日 · 1 of 2 done"
                               << "水"
                               << "16日"
                               << "50%"
                               << "6.5";
    }
    void pagesWriteDatesAndNumbersInTheUsersLocale() {
        QFETCH(QLocale, locale);
        // pinned must outlive every QTEST below, since they format through the default locale.
        const DefaultLocale pinned(locale);
        WeekStats stats;
        stats.finished = 2;
        // Only finished and avgPriority are set; the average row expects 6.5 written with the
        // locale's decimal sign.
        stats.avgPriority = 6.5;

        QTEST(weekRangeText(week, DateParts::monthDay), "weekRange");
        QTEST(weekRangeText(week), "overviewRange");
        // -3 is passed with the week, and the expected text is the "Week of" form used for an
        // earlier week.
        QTEST(weekTitle(-3, week), "weekOf");
        QTEST(todayTitle(wednesday), "todayTitle");
        // "1 of 2 done" comes from the last two arguments, 1 and 2.
        QTEST(todaySubtitle(wednesday, 1, 2), "todaySubtitle");
        QTEST(dateText(wednesday.date(), DateParts::shortWeekday), "shortWeekday");
        QTEST(dateText(wednesday.date(), DateParts::dayOfMonth), "dayOfMonth");
        // 0.5 gives 50 in each locale, with that locale's own spacing before the percent sign.
        QTEST(percentText(0.5), "percent");
        QTEST(averagePriorityText(stats), "average");
    }

    // The program counts days on the Gregorian calendar and in the locale's script, whatever
    // calendar or script the locale's language would otherwise use.
    void scriptAndCalendarFollowTheLocale_data() {
        QTest::addColumn<QLocale>("locale");
        QTest::addColumn<QString>("text");
        QTest::newRow("Serbian in Cyrillic")
            << QLocale(QLocale::Serbian, QLocale::Serbia) << "13. децембар";
        // Serbian on its own gives Cyrillic; LatinScript asks for the Latin form of the same
        // month.
        QTest::newRow("Serbian in Latin")
            << QLocale(QLocale::Serbian, QLocale::LatinScript, QLocale::Serbia) << "13. decembar";
        QTest::newRow("Persian, Gregorian months")
            << QLocale(QLocale::Persian, QLocale::Iran) << "۱۳ دسامبر";
        // The C locale gives English month names with the month first.
        QTest::newRow("C") << QLocale::c() << "December 13";
    }
    void scriptAndCalendarFollowTheLocale() {
        QFETCH(QLocale, locale);
        // The locale is passed straight to dateText here instead of being set as the default.
        QTEST(dateText(QDate(2026, 12, 13), DateParts::monthDay, locale), "text");
    }

    // The platform's percent format rounds halves to the even neighbour.
    void percentRoundsHalvesToEven_data() {
        QTest::addColumn<double>("fraction");
        QTest::addColumn<QString>("text");
        QTest::newRow("nothing") << 0.0 << "0%";
        // 0.125 is 12.5 percent, which rounds down to the even 12.
        QTest::newRow("one eighth") << 0.125 << "12%";
        // 0.375 is 37.5 percent, which rounds up to the even 38; two thirds, 66.67, is not a half
        // and rounds to 67.
        QTest::newRow("three eighths") << 0.375 << "38%";
        QTest::newRow("two thirds") << 2.0 / 3 << "67%";
        QTest::newRow("all") << 1.0 << "100%";
    }
    void percentRoundsHalvesToEven() {
        QFETCH(double, fraction);
        QTEST(percentText(fraction), "text");
    }

    void anInvalidDateWritesNothing() {
        // A null QDate gives an empty string, not placeholder text.
        QCOMPARE(dateText(QDate(), DateParts::monthDay), QString());
    }
};

QUILLET_CORE_TEST_MAIN(LocaleTextTest)
#include "test_locale_text.moc"
