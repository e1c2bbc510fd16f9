// The shared look: palette values per appearance, the appearance to start in, the sizes of the
// page header and the key hint, and clamped text.
#include "look/clamped_text.h"
#include "look/command_menu.h"
#include "look/hint.h"
#include "look/page_header.h"
#include "look/palette.h"
#include "look/tabular_digits.h"
#include "look/veil.h"
#include "test_support.h"
#include <QFontDatabase>
#include <QLabel>
#include <QLayout>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QVariantAnimation>

using namespace quillet;

// Each *_data slot supplies rows that QTest runs, one at a time, through the slot of the same name
// without the suffix. Palette keeps its appearance in shared static state, so every test that
// depends on it sets the appearance first instead of relying on the order the tests run in.
class LookTest : public QObject {
    Q_OBJECT
private slots:
    // There is one row per appearance. The expected colours are exact values, and QColor equality
    // compares all of them, so any drift in a single channel fails the row.
    void paletteValuesFollowAppearance_data() {
        QTest::addColumn<bool>("dark");
        QTest::addColumn<QColor>("accent");
        QTest::addColumn<QColor>("background");
        QTest::addColumn<QColor>("hairline");
        QTest::newRow("light") << false << QColor(75, 87, 214) << QColor(255, 255, 255)
                               << QColor(235, 235, 238);
        QTest::newRow("dark") << true << QColor(138, 148, 255) << QColor(14, 15, 18)
                              << QColor(42, 43, 49);
    }
    void paletteValuesFollowAppearance() {
        QFETCH(bool, dark);
        QFETCH(QColor, accent);
        QFETCH(QColor, background);
        QFETCH(QColor, hairline);
        // setDark also rewrites the application palette, as the last compare shows, so later tests
        // inherit whichever appearance the last row left.
        Palette::setDark(dark);
        QCOMPARE(Palette::accent(), accent);
        QCOMPARE(Palette::background(), background);
        QCOMPARE(Palette::hairline(), hairline);
        // The accent must stay fully opaque in both appearances.
        QCOMPARE(Palette::accent().alpha(), 255);
        // QPalette::Window of the whole application is set from Palette::background(), so plain
        // widgets filled with Window follow the appearance too.
        QCOMPARE(qApp->palette().color(QPalette::Window), background);
    }

    // Each row pairs an application Window colour with the appearance Palette must infer from it:
    // the grey (30, 30, 30) must read as dark and (239, 239, 239) as light.
    void startsInTheApplicationPalettesAppearance_data() {
        QTest::addColumn<QColor>("window");
        QTest::addColumn<bool>("dark");
        QTest::newRow("dark window") << QColor(30, 30, 30) << true;
        QTest::newRow("light window") << QColor(239, 239, 239) << false;
    }
    void startsInTheApplicationPalettesAppearance() {
        QFETCH(QColor, window);
        QFETCH(bool, dark);
        // Starting from the opposite appearance means a pass can only come from
        // startFromApplicationPalette(), not from state an earlier test left behind.
        Palette::setDark(!dark);
        QPalette given = qApp->palette();
        given.setColor(QPalette::Window, window);
        qApp->setPalette(given);
        Palette::startFromApplicationPalette();
        QCOMPARE(Palette::isDark(), dark);
        // Once the appearance is decided, the application's Window colour is replaced by Palette's
        // own background, so the grey given here is not kept.
        QCOMPARE(qApp->palette().color(QPalette::Window), Palette::background());
    }

    void destructiveCommandsAreDrawnInTheDestructiveColour_data() {
        QTest::addColumn<bool>("dark");
        QTest::newRow("light") << false;
        QTest::newRow("dark") << true;
    }
    // The menu is actually popped up and grabbed, and pixels near destructiveColor() are counted
    // per row. The row marked destructive must have some and the other row none, in both
    // appearances.
    void destructiveCommandsAreDrawnInTheDestructiveColour() {
        QFETCH(bool, dark);
        Palette::setDark(dark);
        CommandMenu menu;
        QAction* edit = menu.addAction(QStringLiteral("Edit…"));
        QAction* remove = menu.addAction(QStringLiteral("Delete"));
        CommandMenu::markDestructive(remove);
        menu.popup(QPoint(0, 0));
        // grab() only shows painted items once the popup is exposed, so the test waits for that
        // first.
        QVERIFY(QTest::qWaitForWindowExposed(&menu));
        const QImage image = menu.grab().toImage();
        const QColor red = destructiveColor();
        // How many pixels of an item's row are close to the destructive colour.
        auto reddish = [&](QAction* action) {
            // Intersecting the row with the image's rect keeps every pixelColor() call inside the
            // grabbed picture.
            const QRect row = menu.actionGeometry(action) & image.rect();
            int count = 0;
            for (int y = row.top(); y <= row.bottom(); ++y)
                for (int x = row.left(); x <= row.right(); ++x) {
                    const QColor c = image.pixelColor(x, y);
                    // A pixel counts when each channel is within 39 of the destructive colour.
                    // Antialiased text is rarely that colour exactly, so an exact match would
                    // undercount. For example, 200 against 230 counts (a difference of 30), while
                    // 180 against 230 does not (50).
                    if (std::abs(c.red() - red.red()) < 40 &&
                        std::abs(c.green() - red.green()) < 40 &&
                        std::abs(c.blue() - red.blue()) < 40)
                        ++count;
                }
            return count;
        };
        // More than 10 close pixels is taken to mean the label is drawn in that colour. The
        // ordinary row must have none at all, so the colour cannot leak into the menu's background
        // or into other rows.
        QVERIFY(reddish(remove) > 10);
        QCOMPARE(reddish(edit), 0);
        menu.close();
    }

    // There is one row per font family installed on the machine running the tests, so the check
    // covers whatever fonts are present.
    void tabularDigitsKeepSizeAndWeight_data() {
        QTest::addColumn<QString>("family");
        for (const QString& family : QFontDatabase::families())
            QTest::newRow(qPrintable(family)) << family;
    }
    void tabularDigitsKeepSizeAndWeight() {
        QFETCH(QString, family);
        QFont font(family);
        font.setPixelSize(13);
        font.setWeight(QFont::DemiBold);
        // withTabularDigits may change the family. Whatever it picks, the result must report
        // tabular digits and keep the 13 px size and the DemiBold weight.
        const QFont tabular = withTabularDigits(font);
        QVERIFY(hasTabularDigits(tabular));
        QCOMPARE(tabular.pixelSize(), 13);
        QCOMPARE(tabular.weight(), QFont::DemiBold);
        // The family only has to stay the same when the given font already had tabular digits;
        // otherwise another family is allowed.
        if (hasTabularDigits(font)) QCOMPARE(tabular.family(), font.family());
    }

    // Even a one-glyph key gets a cap of at least 18 by 17, and a longer key text must widen the
    // cap.
    void keyCapHasMinimumSizeAndGrowsWithLongerKeys() {
        Hint narrow(QStringLiteral("⏎"), QStringLiteral("add"));
        // The widget is resized to its size hint first, so keyCapRect() is measured in the layout
        // the hint describes.
        narrow.resize(narrow.sizeHint());
        QVERIFY(narrow.keyCapRect().width() >= 18);
        QVERIFY(narrow.keyCapRect().height() >= 17);
        Hint wide(QStringLiteral("⇧space"), QStringLiteral("toggle"));
        wide.resize(wide.sizeHint());
        QVERIFY(wide.keyCapRect().width() > narrow.keyCapRect().width());
        // The whole hint must be more than 5 wider than its cap, leaving room for the label text
        // beside the cap.
        QVERIFY(wide.sizeHint().width() > wide.keyCapRect().width() + 5);
    }

    void headerKeepsEmptySubtitleLineAndPlainText() {
        // The title carries markup tags and the subtitle is empty.
        PageHeader header(QStringLiteral("<b>Today</b>"), QString());
        header.resize(600, 200);
        header.show();
        auto labels = header.findChildren<QLabel*>();
        // The test expects exactly two labels, the title first and the subtitle second, in the
        // order findChildren returns them.
        QCOMPARE(labels.size(), 2);
        // Plain text makes the <b> tags show as literal characters rather than bold.
        QCOMPARE(labels[0]->textFormat(), Qt::PlainText);
        // An empty subtitle still keeps a positive minimum height, so a header without a subtitle
        // is as tall as one with it.
        QVERIFY(labels[1]->minimumHeight() > 0);
        QCOMPARE(labels[0]->font().pixelSize(), 30);
        QCOMPARE(labels[1]->font().pixelSize(), 13);
        // The header's top and bottom margins are pinned to exactly 46 and 20.
        QCOMPARE(header.layout()->contentsMargins().top(), 46);
        QCOMPARE(header.layout()->contentsMargins().bottom(), 20);
    }

    // The columns are the text, the line cap, the number of lines drawn at width 120, and whether
    // the last line was cut. words is 60 copies of "word" joined by single spaces, far more than
    // three lines of width 120 can hold.
    void clampedTextWrapsThenElidesItsLastLine_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("maxLines");
        QTest::addColumn<int>("lines");
        QTest::addColumn<bool>("elided");
        const QString words = QStringLiteral("word ").repeated(60).trimmed();
        QTest::newRow("short") << "Tea" << 3 << 1 << false;
        // Empty text draws no lines, yet the height check at the end still expects one line's
        // height.
        QTest::newRow("empty") << "" << 3 << 0 << false;
        QTest::newRow("line break") << "one\ntwo" << 2 << 2 << false;
        // Three lines do not fit into two, so the break that cannot be kept is folded into the
        // last line, and the row counts as elided.
        QTest::newRow("more breaks than lines") << "a\nb\nc" << 2 << 2 << true;
        QTest::newRow("long, three lines") << words << 3 << 3 << true;
        QTest::newRow("long, two lines") << words << 2 << 2 << true;
        QTest::newRow("long, one line") << words << 1 << 1 << true;
        // A 300-character word with no spaces must still be broken into three lines and cut, not
        // drawn past the width.
        QTest::newRow("one long word") << QString(300, QLatin1Char('x')) << 3 << 3 << true;
    }
    void clampedTextWrapsThenElidesItsLastLine() {
        QFETCH(QString, text);
        QFETCH(int, maxLines);
        QFETCH(int, lines);
        QFETCH(bool, elided);
        ClampedText clamped(maxLines);
        clamped.setText(text);
        constexpr int width = 120;
        // The widget is sized to heightForWidth() before lines() is read, just as a layout would
        // size it.
        clamped.resize(width, clamped.heightForWidth(width));
        const QStringList drawn = clamped.lines(width);
        QCOMPARE(drawn.size(), lines);
        QCOMPARE(clamped.isElided(), elided);
        // A line break the last line can't keep becomes a blank (below); otherwise text that
        // goes on ends in an ellipsis.
        if (elided && !text.contains(QLatin1Char('\n')))
            QVERIFY(drawn.back().endsWith(QChar(0x2026)));
        // Every drawn line, ellipsis included, must fit in 120 pixels in the widget's own font.
        const QFontMetrics fm(clamped.font());
        for (const QString& line : drawn)
            QVERIFY(fm.horizontalAdvance(line) <= width);
        // Tall enough for what it draws, and one line tall when there is nothing to draw.
        QCOMPARE(clamped.heightForWidth(width),
                 std::max(1, lines) * fm.lineSpacing() - fm.leading());
    }

    void clampedTextJoinsWhatItCannotShowOntoItsLastLine() {
        // With a cap of 2 and three lines, "b" and "c" are joined onto the last line with a space.
        // At width 400 nothing needs cutting, so the last line is exactly "b c".
        ClampedText clamped(2);
        clamped.setText(QStringLiteral("a\nb\nc"));
        QCOMPARE(clamped.lines(400), QStringList({"a", "b c"}));
        // It takes no clicks: they belong to the row or card beneath.
        QVERIFY(clamped.testAttribute(Qt::WA_TransparentForMouseEvents));
    }

    // A text of megabytes (a title no editor would take, or one of many lines) is laid out
    // only as far as its lines can show, and drawn elided like any long text.
    void clampedTextLaysOutOnlyWhatItsLinesCanShow_data() {
        // The rows are built as follows. 5 << 20 gives 5,242,880 characters with no break. 1 << 20
        // gives 1,048,576 repetitions of a word or a line. The last row repeats a character stored
        // as a UTF-16 surrogate pair, so a cut could land between its halves.
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("maxLines");
        QTest::newRow("one word") << QString(5 << 20, QLatin1Char('x')) << 3;
        QTest::newRow("words") << QStringLiteral("word ").repeated(1 << 20) << 2;
        QTest::newRow("lines") << QStringLiteral("line\n").repeated(1 << 20) << 3;
        QTest::newRow("pairs") << QStringLiteral("\U0001F600").repeated(1 << 20) << 1;
    }
    void clampedTextLaysOutOnlyWhatItsLinesCanShow() {
        QFETCH(QString, text);
        QFETCH(int, maxLines);
        ClampedText clamped(maxLines);
        clamped.setText(text);
        constexpr int width = 240;
        clamped.resize(width, clamped.heightForWidth(width));
        // laidOutText() is the part of the text actually passed to layout. It must be a prefix of
        // the text and stay small however long the text is.
        const QString laidOut = clamped.laidOutText(width);
        QVERIFY(text.startsWith(laidOut));
        // The bound is maxLines × (width + 2) UTF-16 units. For three lines at width 240 that is
        // 726, against millions of characters in the text.
        QVERIFY(laidOut.size() <= qsizetype(maxLines) * (width + 2));
        // The prefix must not end on a high surrogate, so the last row's pairs are never split.
        QVERIFY(!laidOut.back().isHighSurrogate());
        const QStringList drawn = clamped.lines(width);
        // Every one of these texts fills all of its lines and ends with an ellipsis.
        QCOMPARE(drawn.size(), maxLines);
        QVERIFY(clamped.isElided());
        QVERIFY(drawn.back().endsWith(QChar(0x2026)));
        const QFontMetrics fm(clamped.font());
        for (const QString& line : drawn)
            QVERIFY(fm.horizontalAdvance(line) <= width);
        // A text it can show whole is laid out whole.
        clamped.setText(QStringLiteral("Tea"));
        // A short text is laid out whole, so the limit only clips text that cannot show anyway.
        QCOMPARE(clamped.laidOutText(width), QStringLiteral("Tea"));
        QCOMPARE(clamped.lines(width), QStringList{QStringLiteral("Tea")});
    }

    // This checks that the layout cached for one text and font is dropped when either changes.
    // Otherwise the line count and the height would stay as they were.
    void clampedTextLaysOutAnewWhenItsTextOrFontChanges() {
        ClampedText clamped(3);
        clamped.setText(QStringLiteral("word word word"));
        QFont small = clamped.font();
        small.setPixelSize(10);
        clamped.setFont(small);
        constexpr int width = 200;
        // At 10 px the three words fit on one line of width 200.
        QCOMPARE(clamped.lines(width).size(), 1);
        const int oneLine = clamped.heightForWidth(width);

        QFont large = small;
        large.setPixelSize(60);
        clamped.setFont(large);
        // At 60 px the same words need more than one line, and heightForWidth() must grow with
        // them.
        QVERIFY(clamped.lines(width).size() > 1);
        QVERIFY(clamped.heightForWidth(width) > oneLine);

        clamped.setText(QStringLiteral("Tea"));
        // Setting a new text lays out again under the current 60 px font; a short word fits on one
        // line.
        QCOMPARE(clamped.lines(width), QStringList({"Tea"}));
    }

    // A page fading in takes clicks at once, shows the background first, then itself growing
    // into place, and its own pixels once the cover has gone.
    void unveiledWidgetTakesClicksGrowsInAndComesThrough() {
        // A red page fills the window, with a button on it. A blue sibling is created after the
        // page, so Qt stacks it above the page.
        QWidget window;
        window.resize(200, 100);
        auto* page = new QWidget(&window);
        page->setGeometry(window.rect());
        page->setAutoFillBackground(true);
        QPalette p = page->palette();
        p.setColor(QPalette::Window, Qt::red);
        page->setPalette(p);
        auto* button = new QPushButton(QStringLiteral("Go"), page);
        button->setGeometry(10, 10, 80, 30);
        auto* above = new QWidget(&window); // stays above the cover
        above->setGeometry(150, 0, 50, 20);
        above->setAutoFillBackground(true);
        QPalette b = above->palette();
        b.setColor(QPalette::Window, Qt::blue);
        above->setPalette(b);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // The window's picture before any cover, compared pixel for pixel at the end.
        const QImage plain = window.grab().toImage();

        // The cover is white and lasts 600. Halfway through, the test expects a scale strictly
        // between the 0.5 given here and 1.
        Veil* veil = unveil(page, Qt::white, 600, 0.5);
        QVERIFY(veil);
        // Straight after unveil(), the page's area shows the cover colour, while the blue sibling
        // still shows at (160, 10).
        QCOMPARE(window.grab().toImage().pixelColor(150, 80), QColor(Qt::white));
        QCOMPARE(window.grab().toImage().pixelColor(160, 10), QColor(Qt::blue));
        QSignalSpy clicked(button, &QPushButton::clicked);
        // A click on the button still reaches it while the cover is up.
        QTest::mouseClick(button, Qt::LeftButton);
        QCOMPARE(clicked.size(), 1);

        // Half way the page is drawn smaller about its centre: its corner shows the colour, its
        // middle a mix of red and white.
        veil->animation()->setCurrentTime(veil->animation()->duration() / 2);
        QVERIFY(veil->progress() > 0 && veil->progress() < 1);
        QVERIFY(veil->scale() > 0.5 && veil->scale() < 1);
        const QImage between = window.grab().toImage();
        // (1, 98) lies near the bottom-left corner. A page drawn smaller about its centre does not
        // reach that point, so it shows the cover colour.
        QCOMPARE(between.pixelColor(1, 98), QColor(Qt::white));
        const QColor middle = between.pixelColor(100, 80);
        // A blend of red and white keeps red at 255 and puts green strictly between 0 and 255,
        // which shows both the page and the cover in the mix.
        QVERIFY(middle.red() == 255 && middle.green() > 0 && middle.green() < 255);

        // The cover follows the page's size while it lasts.
        window.resize(300, 150);
        // The page grows with the window, and the veil's geometry must match the page's new
        // geometry.
        page->setGeometry(window.rect());
        QCOMPARE(veil->geometry(), page->geometry());
        // Jumping to the end brings progress to exactly 1. The Veil then removes itself, and
        // waitUntil polls until no Veil child is left.
        veil->animation()->setCurrentTime(veil->animation()->duration());
        QCOMPARE(veil->progress(), 1.0);
        QVERIFY(test::waitUntil([&] { return !window.findChild<Veil*>(); }));
        window.resize(200, 100);
        page->setGeometry(window.rect());
        // Back at the original size, the window must match the earlier picture exactly, so nothing
        // of the cover remains.
        QCOMPARE(window.grab().toImage(), plain);
    }

    void nothingIsUnveiledOffScreenAndACoverGoesWithItsWidget() {
        QWidget window;
        auto* page = new QWidget(&window);
        // The window has not been shown, so its child page is not on screen and nothing is
        // unveiled.
        QCOMPARE(unveil(page, Qt::white, 600), nullptr); // not on screen
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // A top-level window has no siblings for a cover to be stacked among, so it gets none
        // either.
        QCOMPARE(unveil(&window, Qt::white, 600), nullptr); // nothing to stack beside
        // A QPointer turns to null when the Veil is deleted, so the waits below can test for
        // deletion without touching a dangling pointer.
        QPointer<Veil> veil = unveil(page, Qt::white, 600);
        QVERIFY(veil);
        page->hide(); // replaced: the cover goes at once, its animation with it
        // Right after the hide, the veil may already be deleted or merely invisible; either
        // passes. The deletion itself may come later, hence the wait.
        QVERIFY(!veil || !veil->isVisible());
        QVERIFY(test::waitUntil([&] { return veil.isNull(); }));

        page->show();
        // With a fresh cover up, minimising the window must at least hide it.
        veil = unveil(page, Qt::white, 600);
        window.showMinimized();
        QVERIFY(!veil || !veil->isVisible());
    }
};

QUILLET_TEST_MAIN(LookTest)
#include "test_look.moc"
