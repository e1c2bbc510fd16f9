#pragma once
#include "look/spring.h"
#include "shell/dock_geometry.h"
#include "shell/tab.h"
#include <QElapsedTimer>
#include <QWidget>
#include <memory>
#include <optional>
#include <vector>

class QTimer;
class QVariantAnimation;

namespace quillet {

class DockPainter;

// The main window's tab bar: a floating row of tiles, one per tab, a divider, a tile that adds
// a new item and a tile that opens the settings. Tiles magnify under the pointer and the one
// closest to it shows its title and shortcut. Painted as one widget; placed bottom-centre in its
// parent widget, `bottomGap` above the bottom edge, and keeps itself there.
class Dock : public QWidget {
    Q_OBJECT
public:
    enum class TileKind { tab, add, settings };
    struct Tile {
        TileKind kind = TileKind::tab;
        std::optional<Tab> tab; // for tab tiles
        QString symbol;         // glyph name
        QString title;          // hover label, accessible name
        QString shortcut;       // the key shown next to the title
        bool active = false;    // the selected tab
        std::optional<DockBadge> badge;
    };

    static constexpr int bottomGap = 16;

    explicit Dock(QWidget* parent = nullptr);
    ~Dock() override;

    // The tabs shown, in order (shownTabs(dailyOn)).
    void setTabs(const std::vector<Tab>& tabs);
    // The window's selected tab.
    void setTab(Tab tab);
    // The Daily tile's badge; none when no daily is due today.
    void setDailyBadge(std::optional<DockBadge> badge);
    // Title of the add tile: "New Daily" on the Daily tab, else "New Task".
    void setAddTitle(const QString& title);

    const std::vector<Tab>& tabs() const { return tabs_; }
    Tab tab() const { return tab_; }
    std::optional<DockBadge> dailyBadge() const { return badge_; }
    QString addTitle() const { return addTitle_; }

    // The tiles in order: the tabs, then add, then settings.
    std::vector<Tile> tiles() const;
    // Centres of the tiles in dock coordinates (x from the dock's left edge) for `tabCount` tabs.
    static std::vector<double> tileCenters(int tabCount);
    // Accessible help of a tile: its title and shortcut, "Today (Ctrl+1)".
    static QString helpTextFor(const Tile& tile);
    // Accessibility value of a tile: "", "All done today" or "n left today".
    static QString accessibleValueFor(const std::optional<DockBadge>& badge);

    // The pointer's x in dock coordinates while it is over the dock.
    std::optional<double> pointer() const { return pointer_; }
    // The dock's own rectangle (its rounded background) inside this widget, which also has room
    // above for magnified tiles and labels and around it for the shadow.
    QRect dockRect() const;
    // A tile's 42 × 42 frame as laid out (before magnification), in widget coordinates.
    QRectF tileFrame(int index) const;
    // The divider between the tab tiles and the add tile.
    QRectF dividerRect() const;
    // The indicator dot under a tile (drawn only under the selected one).
    QRectF dotRect(int index) const;
    // The Daily tile's badge at rest (unmagnified), or an empty rectangle without one.
    QRectF badgeRect() const;
    // The magnification and the hover label's visibility (0 … 1) as drawn now.
    double tileScale(int index) const;
    double labelOpacity(int index) const;
    // Whether the label is shown or appearing (not fading out).
    bool labelShown(int index) const;
    // The tile under a point in widget coordinates, or -1.
    int tileAt(const QPointF& pos) const;
    // Acts as a click on the tile.
    void activate(int index);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

signals:
    // A tab tile was chosen (the dock shows it selected at once).
    void tabSelected(quillet::Tab tab);
    void addRequested();
    void settingsRequested();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // A tile's magnification and label visibility, each a spring moving towards its target.
    struct Motion {
        Motion();
        Spring scale;
        Spring label;
    };

    void setPointer(std::optional<double> pointer);
    void retarget(bool animated);
    void tilesChanged();
    void updateMask();
    void place();
    void stepSprings();

    std::vector<Tab> tabs_;
    Tab tab_ = Tab::today;
    std::optional<DockBadge> badge_;
    std::optional<DockBadge> drawnBadge_; // kept while the badge fades out
    QString addTitle_;
    std::optional<double> pointer_;
    std::vector<Motion> motion_;
    QTimer* springTicker_;
    QElapsedTimer springClock_;
    QVariantAnimation* badgeFade_;
    int pressed_ = -1;
    std::unique_ptr<DockPainter> painter_;
};

} // namespace quillet
