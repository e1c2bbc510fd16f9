/*
 * A fixed table maps symbol names to SVG resource files. Each drawing is tinted by replacing its
 * black with a colour's hex text and is wrapped in a QSvgRenderer. SymbolPainter keeps one
 * renderer per name and colour for painting by hand. symbolIcon() wraps a renderer in an icon
 * engine that draws it at any requested size.
 */
#include "look/symbol.h"
#include <QFile>
#include <QIconEngine>
#include <QPainter>
#include <QPixmap>
#include <QSvgRenderer>

// The drawings live in the look library's resources; a static library needs them pulled in.
static void loadSymbolDrawings() {
    // Q_INIT_RESOURCE cannot be used inside a namespace, which is why this function stands outside
    // quillet.
    Q_INIT_RESOURCE(symbols);
}

namespace quillet {

namespace {

constexpr double disabledOpacity = 0.4;

QString drawingFile(const QString& symbol) {
    static const QHash<QString, QString> files{
        {QStringLiteral("sun.max.fill"), QStringLiteral(":/icons/dock-sun.svg")},
        {QStringLiteral("calendar"), QStringLiteral(":/icons/dock-calendar.svg")},
        {QStringLiteral("chart.bar.fill"), QStringLiteral(":/icons/dock-chart.svg")},
        {QStringLiteral("repeat"), QStringLiteral(":/icons/dock-repeat.svg")},
        {QStringLiteral("plus"), QStringLiteral(":/icons/dock-plus.svg")},
        {QStringLiteral("gearshape.fill"), QStringLiteral(":/icons/dock-gear.svg")},
        {QStringLiteral("checkmark"), QStringLiteral(":/icons/dock-check.svg")},
        {QStringLiteral("icloud"), QStringLiteral(":/icons/symbol-cloud.svg")},
        {QStringLiteral("sunrise"), QStringLiteral(":/icons/symbol-sunrise.svg")},
        {QStringLiteral("moon.stars"), QStringLiteral(":/icons/symbol-moon-stars.svg")},
        {QStringLiteral("bell"), QStringLiteral(":/icons/symbol-bell.svg")},
        {QStringLiteral("arrow.down.circle"),
         QStringLiteral(":/icons/symbol-arrow-down-circle.svg")},
        {QStringLiteral("externaldrive.badge.plus"),
         QStringLiteral(":/icons/symbol-drive-plus.svg")},
        {QStringLiteral("square.and.arrow.up"), QStringLiteral(":/icons/symbol-share.svg")},
        {QStringLiteral("folder"), QStringLiteral(":/icons/symbol-folder.svg")},
        {QStringLiteral("arrow.counterclockwise"),
         QStringLiteral(":/icons/symbol-arrow-counterclockwise.svg")},
        {QStringLiteral("arrow.triangle.2.circlepath"),
         QStringLiteral(":/icons/symbol-arrows-circle.svg")},
        {QStringLiteral("square.stack.3d.down.right"), QStringLiteral(":/icons/symbol-stack.svg")},
    };
    // A function-local static is initialised once, so the resources are loaded on the first
    // lookup, before any file is opened.
    static const bool loaded = (loadSymbolDrawings(), true);
    Q_UNUSED(loaded);
    // An unknown symbol gives an empty path.
    return files.value(symbol);
}

// The drawing of `symbol` with its black in `colour`, or an invalid one without a drawing.
std::shared_ptr<QSvgRenderer> tintedDrawing(const QString& symbol, const QColor& colour) {
    QByteArray svg;
    // An unknown symbol or a file that fails to open leaves svg empty, and the renderer built from
    // it is then invalid.
    if (const QString path = drawingFile(symbol); !path.isEmpty()) {
        QFile file(path);
        if (file.open(QIODevice::ReadOnly)) svg = file.readAll();
    }
    // Only the exact text "#000000" is replaced; black written any other way in the SVG stays
    // black.
    svg.replace("#000000", colour.name(QColor::HexRgb).toLatin1());
    return std::make_shared<QSvgRenderer>(svg);
}

// An icon that draws its symbol at whatever size is asked for.
class SymbolEngine : public QIconEngine {
public:
    explicit SymbolEngine(std::shared_ptr<QSvgRenderer> drawing) : drawing_(std::move(drawing)) {}

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State) override {
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        // Multiplied in, so a disabled icon also keeps any opacity the painter already has.
        if (mode == QIcon::Disabled) painter->setOpacity(painter->opacity() * disabledOpacity);
        drawing_->render(painter, QRectF(rect));
        painter->restore();
    }
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
        return scaledPixmap(size, mode, state, 1);
    }
    QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State state, qreal) override {
        QPixmap pixmap(size);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        paint(&painter, QRect(QPoint(), size), mode, state);
        return pixmap;
    }
    // A vector drawing fits any size, so the requested size is returned as it is.
    QSize actualSize(const QSize& size, QIcon::Mode, QIcon::State) override { return size; }
    // The clone shares the same renderer through the shared_ptr rather than re-reading the file.
    QIconEngine* clone() const override { return new SymbolEngine(drawing_); }
    QString key() const override { return QStringLiteral("quillet.symbol"); }

private:
    std::shared_ptr<QSvgRenderer> drawing_;
};

} // namespace

bool hasSymbol(const QString& symbol) {
    return !drawingFile(symbol).isEmpty();
}

SymbolPainter::SymbolPainter() = default;
SymbolPainter::~SymbolPainter() = default;

void SymbolPainter::draw(QPainter& p, const QString& symbol, const QRectF& box,
                         const QColor& colour) {
    // HexRgb leaves out alpha, so colours that differ only in alpha share one entry, and the SVG
    // is tinted without alpha either way.
    const QString key = symbol + QLatin1Char('|') + colour.name(QColor::HexRgb);
    auto it = drawings_.find(key);
    // Invalid drawings are cached too, so a missing symbol is not looked up again on every paint.
    // The validity check below then skips it.
    if (it == drawings_.end()) it = drawings_.insert(key, tintedDrawing(symbol, colour));
    if ((*it)->isValid()) (*it)->render(&p, box);
}

QIcon symbolIcon(const QString& symbol, const QColor& colour) {
    // Unknown names return a null icon without building a renderer.
    if (!hasSymbol(symbol)) return QIcon();
    auto drawing = tintedDrawing(symbol, colour);
    if (!drawing->isValid()) return QIcon();
    return QIcon(new SymbolEngine(std::move(drawing)));
}

} // namespace quillet
