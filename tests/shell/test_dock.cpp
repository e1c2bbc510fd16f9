/*
 * Tests the dock, first through its pure geometry helpers and then as a widget. The helpers are
 * magnification, label visibility, label offset and tile centres, each checked against worked
 * numbers. The widget tests cover tile order and shortcuts, clicks and the signals they emit,
 * badge and selection painting read back from grabbed pixels, the accessibility tree and the hover
 * spring. Shown puts a dock in a sized, visible page so real mouse events and exposure waits work,
 * and init returns the palette to light before every test so the pixel probes compare against
 * light colours.
 */
#include "look/palette.h"
#include "shell/dock.h"
#include "test_support.h"
#include <QAccessible>
#include <QHelpEvent>
#include <QSignalSpy>
#include <QToolTip>
#include <cmath>

using namespace quillet;

namespace {

using OptionalX = std::optional<double>;

// Absolute-difference comparison; the default 0.005 suits expected values written to two decimals,
// such as 1.21 for a scale of 1.2099.
bool near(double a, double b, double tolerance = 0.005) {
    return std::abs(a - b) <= tolerance;
}

// Compares only the red, green and blue channels, each within the tolerance, so alpha is ignored
// and pixels read from a grab may be off by a few levels.
bool sameColour(QColor a, QColor b, int tolerance = 3) {
    return std::abs(a.red() - b.red()) <= tolerance &&
           std::abs(a.green() - b.green()) <= tolerance &&
           std::abs(a.blue() - b.blue()) <= tolerance;
}

// A page with the dock placed in it, on screen.
struct Shown {
    // A fixed 800×420 page gives the dock, which places itself in its parent, a known size to sit
    // in.
    QWidget page;
    Dock* dock;
    explicit Shown(bool dailyOn = false) {
        page.resize(800, 420);
        // The dock is a child of the page, so the page deletes it and the raw pointer stays valid
        // for as long as this Shown lives.
        dock = new Dock(&page);
        dock->setTabs(shownTabs(dailyOn));
        page.show();
    }
    // The tile frame is fractional; toPoint rounds its centre to the whole pixel that QTest mouse
    // events need.
    QPoint tileCenter(int index) const { return dock->tileFrame(index).center().toPoint(); }
    // A point on the dock's own row at x in dock coordinates.
    QPoint dockPoint(double x) const {
        const QRect r = dock->dockRect();
        // x counts from the dock rect's left edge and is rounded with lround; for example,
        // dockPoint(7) lands 7 pixels right of the dock's left edge, halfway up the dock.
        return QPoint(int(std::lround(r.left() + x)), r.center().y());
    }
};

} // namespace

// Registers std::optional<double> so QTest data columns can carry it, with an empty optional
// standing for a pointer outside the dock.
Q_DECLARE_METATYPE(OptionalX)

class DockTest : public QObject {
    Q_OBJECT

private slots:
    // Every test starts light, because the fill and badge checks compare against the light card
    // and badge colours.
    void init() { Palette::setDark(false); }

    // The rows fit 1 + 0.38·(1 + cos(π·d/120))/2 for a distance d under 120. At d = 56, cos ≈
    // 0.1045, which gives 1.2099; at d = 28 it gives 1.3312; at d = 112 it gives 1.0042; from 120
    // on the scale is flat at 1.
    void scaleFallsOffAlongACosine_data() {
        QTest::addColumn<OptionalX>("pointer");
        QTest::addColumn<double>("scale");
        // The tile's centre is at 100.
        QTest::newRow("no pointer") << OptionalX() << 1.0;
        QTest::newRow("on the centre") << OptionalX(100) << 1.38;
        QTest::newRow("neighbour, 56 right") << OptionalX(156) << 1.2099;
        QTest::newRow("neighbour, 56 left") << OptionalX(44) << 1.2099;
        QTest::newRow("halfway, 28") << OptionalX(128) << 1.3312;
        QTest::newRow("two tiles away") << OptionalX(212) << 1.0042;
        QTest::newRow("at reach") << OptionalX(220) << 1.0;
        QTest::newRow("far away") << OptionalX(-400) << 1.0;
    }
    void scaleFallsOffAlongACosine() {
        QFETCH(OptionalX, pointer);
        QFETCH(double, scale);
        // The tight 0.0005 tolerance pins the curve to four decimals, and on failure the actual
        // scale is printed.
        QVERIFY2(near(dockScale(pointer, 100), scale, 0.0005),
                 qPrintable(QString::number(dockScale(pointer, 100))));
    }

    // The label rule is strict on both sides: 27.9 points from the centre shows it, but exactly 28
    // does not, so two neighbours 56 apart never both show at their midpoint.
    void labelShowsOnlyStrictlyWithin28Points_data() {
        QTest::addColumn<OptionalX>("pointer");
        QTest::addColumn<bool>("shown");
        QTest::newRow("no pointer") << OptionalX() << false;
        QTest::newRow("on the centre") << OptionalX(100) << true;
        QTest::newRow("27.9 right") << OptionalX(127.9) << true;
        QTest::newRow("27.9 left") << OptionalX(72.1) << true;
        QTest::newRow("exactly 28 right") << OptionalX(128) << false;
        QTest::newRow("exactly 28 left") << OptionalX(72) << false;
        QTest::newRow("next tile") << OptionalX(156) << false;
    }
    void labelShowsOnlyStrictlyWithin28Points() {
        QFETCH(OptionalX, pointer);
        QFETCH(bool, shown);
        QCOMPARE(dockShowsLabel(pointer, 100), shown);
    }

    void labelFloatsTheSameDistanceAboveTheGrownTile() {
        // The tiles are 42 points tall, so the offset grows by 42·(scale − 1) beyond −34. At 1.38
        // that is −34 − 15.96 = −49.96, keeping the gap above the grown tile's top unchanged.
        QCOMPARE(dockLabelOffset(1), -34.0);
        QVERIFY(near(dockLabelOffset(1.38), -49.96));
    }

    void tilesSit56PointsApartWithTheDividerBeforeAdd() {
        // Tab tiles step by 56 from 35. The divider before the add tile widens the step to 71 (147
        // → 218), and settings follows 56 later.
        QCOMPARE(Dock::tileCenters(3), (std::vector<double>{35, 91, 147, 218, 274}));
        QCOMPARE(Dock::tileCenters(4), (std::vector<double>{35, 91, 147, 203, 274, 330}));
        Dock dock;
        dock.setTabs(shownTabs(false));
        // Width runs to the last centre plus 35 (half of a 42-point tile plus 14 of padding): 274
        // + 35 = 309, and 330 + 35 = 365 with dailies on.
        QCOMPARE(dock.dockRect().size(), QSize(309, 67));
        dock.setTabs(shownTabs(true));
        QCOMPARE(dock.dockRect().size(), QSize(365, 67));
    }

    void tilesNumberTheTabsInOrder_data() {
        QTest::addColumn<bool>("dailyOn");
        QTest::addColumn<QStringList>("titles");
        QTest::addColumn<QStringList>("shortcuts");
        QTest::newRow("dailies off")
            << false << QStringList{"Today", "Week", "Overview", "New Task", "Settings"}
            << QStringList{"Ctrl+1", "Ctrl+2", "Ctrl+3", "Ctrl+N", "Ctrl+,"};
        // Turning dailies on puts Daily first and shifts every tab to the next number key, while
        // the add and settings tiles keep Ctrl+N and Ctrl+,.
        QTest::newRow("dailies on")
            << true << QStringList{"Daily", "Today", "Week", "Overview", "New Task", "Settings"}
            << QStringList{"Ctrl+1", "Ctrl+2", "Ctrl+3", "Ctrl+4", "Ctrl+N", "Ctrl+,"};
    }
    void tilesNumberTheTabsInOrder() {
        QFETCH(bool, dailyOn);
        QFETCH(QStringList, titles);
        QFETCH(QStringList, shortcuts);
        Dock dock;
        dock.setTabs(shownTabs(dailyOn));
        QStringList gotTitles, gotShortcuts;
        for (const Dock::Tile& tile : dock.tiles()) {
            gotTitles << tile.title;
            gotShortcuts << tile.shortcut;
        }
        QCOMPARE(gotTitles, titles);
        QCOMPARE(gotShortcuts, shortcuts);
        // The help text is the tile's title followed by its shortcut in parentheses.
        QCOMPARE(Dock::helpTextFor(dock.tiles().front()),
                 dailyOn ? QStringLiteral("Daily (Ctrl+1)") : QStringLiteral("Today (Ctrl+1)"));
    }

    void addTileFollowsItsTitle() {
        Dock dock;
        dock.setTabs(shownTabs(true));
        dock.setTab(Tab::daily);
        dock.setAddTitle(QStringLiteral("New Daily"));
        // With dailies on, the add tile sits at index 4, after the four tab tiles, and its help
        // text follows the new title.
        QCOMPARE(dock.tiles()[4].kind, Dock::TileKind::add);
        QCOMPARE(dock.tiles()[4].title, QStringLiteral("New Daily"));
        QCOMPARE(Dock::helpTextFor(dock.tiles()[4]), QStringLiteral("New Daily (Ctrl+N)"));
    }

    void clickingTilesActsOnThem() {
        // With dailies off the tile indices are 0 Today, 1 Week, 2 Overview, 3 add and 4 settings.
        Shown shown;
        QSignalSpy tabs(shown.dock, &Dock::tabSelected);
        QSignalSpy adds(shown.dock, &Dock::addRequested);
        QSignalSpy settings(shown.dock, &Dock::settingsRequested);

        QTest::mouseClick(shown.dock, Qt::LeftButton, {}, shown.tileCenter(1));
        QCOMPARE(tabs.count(), 1);
        // takeFirst removes the recorded emission, so the later check that no tab signal fired
        // starts from zero.
        QCOMPARE(tabs.takeFirst().at(0).value<Tab>(), Tab::week);
        QCOMPARE(shown.dock->tab(), Tab::week);
        QVERIFY(shown.dock->tiles()[1].active);
        QVERIFY(!shown.dock->tiles()[0].active);

        // The indicator dot under the tile is part of the button.
        QTest::mouseClick(shown.dock, Qt::LeftButton, {},
                          shown.dock->dotRect(2).center().toPoint());
        QCOMPARE(tabs.takeFirst().at(0).value<Tab>(), Tab::overview);

        QTest::mouseClick(shown.dock, Qt::LeftButton, {}, shown.tileCenter(3));
        QCOMPARE(adds.count(), 1);
        QTest::mouseClick(shown.dock, Qt::LeftButton, {}, shown.tileCenter(4));
        QCOMPARE(settings.count(), 1);

        // The divider, the padding and a press dragged off its tile do nothing.
        QTest::mouseClick(shown.dock, Qt::LeftButton, {},
                          shown.dock->dividerRect().center().toPoint());
        // The first tile's left edge is at 35 − 21 = 14, so x = 7 falls in the middle of the
        // padding before it.
        QTest::mouseClick(shown.dock, Qt::LeftButton, {},
                          shown.dockPoint((Dock::tileCenters(3)[0] - 21) / 2));
        // Pressing on one tile and releasing on another completes no click, so none of the counts
        // change.
        QTest::mousePress(shown.dock, Qt::LeftButton, {}, shown.tileCenter(0));
        QTest::mouseRelease(shown.dock, Qt::LeftButton, {}, shown.tileCenter(1));
        QCOMPARE(tabs.count(), 0);
        QCOMPARE(adds.count(), 1);
        QCOMPARE(settings.count(), 1);
    }

    // One row per badge state: none, where the accessible value is empty and no colour applies;
    // all done, in green; and three left, in red.
    void badgeShowsOnlyOnTheDailyTile_data() {
        QTest::addColumn<bool>("hasBadge");
        QTest::addColumn<DockBadge>("badge");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QColor>("colour");
        QTest::newRow("nothing due") << false << DockBadge{} << QString() << QColor();
        QTest::newRow("all done") << true << DockBadge::allDoneToday()
                                  << QStringLiteral("All done today") << QColor(40, 200, 64);
        QTest::newRow("three left") << true << DockBadge::leftToday(3)
                                    << QStringLiteral("3 left today") << QColor(255, 59, 48);
    }
    void badgeShowsOnlyOnTheDailyTile() {
        QFETCH(bool, hasBadge);
        QFETCH(DockBadge, badge);
        QFETCH(QString, value);
        QFETCH(QColor, colour);
        Dock dock;
        dock.setTabs(shownTabs(true));
        // The "nothing due" row passes an empty optional rather than a default badge.
        dock.setDailyBadge(hasBadge ? std::optional<DockBadge>(badge) : std::nullopt);
        const std::vector<Dock::Tile> tiles = dock.tiles();
        QCOMPARE(tiles[0].tab, std::optional<Tab>(Tab::daily));
        QCOMPARE(tiles[0].badge.has_value(), hasBadge);
        for (size_t i = 1; i < tiles.size(); ++i)
            QVERIFY(!tiles[i].badge);

        QAccessibleInterface* bar = QAccessible::queryAccessibleInterface(&dock);
        QVERIFY(bar);
        // Only the Daily tile at child 0 reports the badge text as its accessible value; the Today
        // tile next to it reports nothing.
        QCOMPARE(bar->child(0)->text(QAccessible::Value), value);
        QCOMPARE(bar->child(1)->text(QAccessible::Value), QString());

        // Drawn at the Daily tile's top-right corner, 6 points out: a red capsule or a green
        // circle, nothing when no daily is due.
        const QImage image = dock.grab().toImage();
        const QRectF frame = dock.tileFrame(0);
        const QRectF badgeArea = dock.badgeRect();
        QCOMPARE(badgeArea.isEmpty(), !hasBadge);
        if (hasBadge) {
            // The badge's top-right corner sits 6 points right of and 6 points above the frame's
            // corner. It is 18 high and at least 18 wide, so a capsule can widen to fit its text.
            QCOMPARE(badgeArea.topRight(), frame.topRight() + QPointF(6, -6));
            QCOMPARE(badgeArea.height(), 18.0);
            QVERIFY(badgeArea.width() >= 18);
        }
        // Inside the shape, clear of its glyph and its ring (where a badge would be, without one).
        const QRectF shape =
            hasBadge ? badgeArea : dockBadgeRect(frame, DockBadge::allDoneToday(), dock.font());
        const QPointF probe(shape.right() - 4, shape.center().y());
        const QColor pixel = image.pixelColor(probe.toPoint());
        if (hasBadge)
            QVERIFY2(sameColour(pixel, colour), qPrintable(pixel.name()));
        else
            QVERIFY2(!sameColour(pixel, QColor(40, 200, 64), 40) &&
                         !sameColour(pixel, QColor(255, 59, 48), 40),
                     qPrintable(pixel.name()));
    }

    void selectedTileIsAccentFilledWithADot() {
        Dock dock;
        dock.setTabs(shownTabs(false));
        dock.setTab(Tab::week);
        const QImage image = dock.grab().toImage();
        auto fillAt = [&](int i) {
            const QRectF f = dock.tileFrame(i);
            // Sampled 6 points in from the tile's left edge, halfway up, to stay on the fill and
            // off the icon.
            return image.pixelColor(QPointF(f.left() + 6, f.center().y()).toPoint());
        };
        auto dotAt = [&](int i) { return image.pixelColor(dock.dotRect(i).center().toPoint()); };
        const QColor active = fillAt(1), inactive = fillAt(0);
        // The accent fill must be blue-dominant by more than 60 levels. The inactive tile matches
        // the card within 6, the active tile's dot is darker than 170 lightness, and the inactive
        // dot is lighter than 230.
        QVERIFY2(active.blue() > active.red() + 60, qPrintable(active.name()));
        QVERIFY2(sameColour(inactive, Palette::card(), 6), qPrintable(inactive.name()));
        QVERIFY2(dotAt(1).lightness() < 170, qPrintable(dotAt(1).name()));
        QVERIFY2(dotAt(0).lightness() > 230, qPrintable(dotAt(0).name()));
    }

    void accessibleTilesAreNamedButtons() {
        Dock dock;
        dock.setTabs(shownTabs(false));
        QSignalSpy adds(&dock, &Dock::addRequested);
        QAccessibleInterface* bar = QAccessible::queryAccessibleInterface(&dock);
        QVERIFY(bar);
        QCOMPARE(bar->childCount(), 5);
        QStringList names;
        for (int i = 0; i < bar->childCount(); ++i) {
            QAccessibleInterface* tile = bar->child(i);
            QCOMPARE(tile->role(), QAccessible::Button);
            // indexOfChild must give back the same index, so walking the children and locating
            // them agree.
            QCOMPARE(bar->indexOfChild(tile), i);
            names << tile->text(QAccessible::Name);
        }
        QCOMPARE(names, (QStringList{"Today", "Week", "Overview", "New Task", "Settings"}));
        // Child 3 with dailies off is New Task, so its press action emits addRequested just as a
        // click does.
        bar->child(3)->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        QCOMPARE(adds.count(), 1);
        // Turning dailies on adds a child in front.
        dock.setTabs(shownTabs(true));
        // The interface queried before setTabs reflects the new count, so there is no need to
        // query it again.
        QCOMPARE(bar->childCount(), 6);
        QCOMPARE(bar->child(0)->text(QAccessible::Name), QStringLiteral("Daily"));
    }

    void tileDescriptionCarriesBadgeAndShortcut() {
        // The accessibility bus reads a tile's description and its press action's key binding,
        // not a text value or help: the badge and the shortcut are said there.
        Dock dock;
        dock.setTabs(shownTabs(true));
        dock.setDailyBadge(DockBadge::leftToday(3));
        QAccessibleInterface* bar = QAccessible::queryAccessibleInterface(&dock);
        QAccessibleInterface* daily = bar->child(0);
        // NativeText spells the key sequence the way the platform shows it, matching what the dock
        // builds.
        const QString ctrl1 = QKeySequence(Qt::CTRL | Qt::Key_1).toString(QKeySequence::NativeText);
        // The description puts the badge text first, then a comma, then the same text as the help.
        QCOMPARE(daily->text(QAccessible::Description),
                 QStringLiteral("3 left today, Daily (%1)").arg(ctrl1));
        QCOMPARE(daily->text(QAccessible::Help), QStringLiteral("Daily (%1)").arg(ctrl1));
        QCOMPARE(bar->child(1)->text(QAccessible::Description),
                 QStringLiteral("Today (%1)")
                     .arg(QKeySequence(Qt::CTRL | Qt::Key_2).toString(QKeySequence::NativeText)));
        QAccessibleActionInterface* press = daily->actionInterface();
        QCOMPARE(press->keyBindingsForAction(QAccessibleActionInterface::pressAction()),
                 QStringList{ctrl1});
        // Index 5 with dailies on is the settings tile. Its non-empty shortcut must also be the
        // accessible accelerator.
        QVERIFY(!dock.tiles()[5].shortcut.isEmpty());
        QCOMPARE(bar->child(5)->text(QAccessible::Accelerator), dock.tiles()[5].shortcut);
    }

    void tabTilesAreCheckedWhileTheirTabIsSelected() {
        Dock dock;
        dock.setTabs(shownTabs(true));
        dock.setTab(Tab::today);
        QAccessibleInterface* bar = QAccessible::queryAccessibleInterface(&dock);
        QVERIFY(bar->child(1)->state().checkable);
        QVERIFY(bar->child(1)->state().checked);
        QVERIFY(!bar->child(0)->state().checked);
        // Index 4 with dailies on is the add tile, which is not checkable because it has no tab.
        QVERIFY(!bar->child(4)->state().checkable); // the add tile is no tab

        dock.setTab(Tab::week);
        QVERIFY(bar->child(2)->state().checked);
        QVERIFY(!bar->child(1)->state().checked);
    }

    void hoveringMagnifiesTheNearestTiles() {
        Shown shown;
        QVERIFY(QTest::qWaitForWindowExposed(&shown.page));
        Dock* dock = shown.dock;
        for (int i = 0; i < 5; ++i)
            QCOMPARE(dock->tileScale(i), 1.0);

        QTest::mouseMove(dock, shown.tileCenter(1));
        QVERIFY(dock->pointer());
        // The spring overshoots a little, then settles on the exact values.
        const double center = Dock::tileCenters(3)[1];
        // Waiting for an exact match with the scale at distance 0 (1.38) lets the spring's
        // overshoot pass first.
        QVERIFY(test::waitUntil([&] { return dock->tileScale(1) == dockScale(center, center); }));
        QVERIFY(near(dock->tileScale(1), 1.38));
        QVERIFY(near(dock->tileScale(0), 1.21));
        QVERIFY(near(dock->tileScale(2), 1.21));
        // The add tile's centre at 218 is beyond the 120-point reach from 91, so its scale stays
        // at 1.
        QVERIFY(near(dock->tileScale(3), 1.0)); // across the divider, 127 points away
        QVERIFY(dock->labelShown(1));
        QCOMPARE(dock->labelOpacity(1), 1.0);
        QVERIFY(!dock->labelShown(0) && !dock->labelShown(2));
        // The magnified tile takes clicks where it has grown over the dock's edge.
        const QRectF frame = dock->tileFrame(1);
        // Ten points above the grown frame's top still hits tile 1, because the hit area follows
        // the magnified frame.
        QCOMPARE(dock->tileAt(QPointF(frame.center().x(), frame.top() - 10)), 1);

        // Halfway between two tab tiles neither shows its label.
        QTest::mouseMove(dock, shown.dockPoint((Dock::tileCenters(3)[0] + center) / 2));
        QVERIFY(test::waitUntil([&] { return dock->labelOpacity(1) == 0.0; }));
        for (int i = 0; i < 5; ++i)
            QVERIFY(!dock->labelShown(i));
        QVERIFY(near(dock->tileScale(0), dock->tileScale(1)));

        // Leaving the dock brings every tile back to its size.
        QTest::mouseMove(&shown.page, QPoint(10, 10));
        QVERIFY(test::waitUntil([&] { return !dock->pointer(); }));
        QVERIFY(test::waitUntil([&] {
            for (int i = 0; i < 5; ++i)
                if (dock->tileScale(i) != 1.0 || dock->labelOpacity(i) != 0.0) return false;
            return true;
        }));
    }

    void hoverShowsOnlyTheLabelNoTooltip() {
        Shown shown;
        QVERIFY(QTest::qWaitForWindowExposed(&shown.page));
        const QPoint at = shown.tileCenter(1);
        QHelpEvent help(QEvent::ToolTip, at, shown.dock->mapToGlobal(at));
        // A tooltip help event is sent straight to the dock; the dock must neither show a tooltip
        // nor hold tooltip text.
        QApplication::sendEvent(shown.dock, &help);
        QVERIFY(!QToolTip::isVisible());
        QVERIFY(shown.dock->toolTip().isEmpty());
    }

    void placesItselfAtTheBottomCentreOfItsParent() {
        QWidget page;
        page.resize(900, 600);
        auto* dock = new Dock(&page);
        auto dockInPage = [&] { return dock->dockRect().translated(dock->pos()); };
        // QRect::bottom() is inclusive, hence the +1 to reach the dock's lower edge. The one-pixel
        // slack on the centre allows for integer rounding.
        QCOMPARE(dockInPage().bottom() + 1, 600 - Dock::bottomGap);
        QVERIFY(std::abs(dockInPage().center().x() - 450) <= 1);
        page.resize(1000, 700);
        // After both a larger page and a wider tab set, the dock must again sit bottomGap above
        // the bottom and centred.
        dock->setTabs(shownTabs(true));
        QCOMPARE(dockInPage().bottom() + 1, 700 - Dock::bottomGap);
        QVERIFY(std::abs(dockInPage().center().x() - 500) <= 1);
    }
};

QUILLET_TEST_MAIN(DockTest)
#include "test_dock.moc"
