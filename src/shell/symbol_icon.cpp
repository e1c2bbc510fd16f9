/*
 * Turns a symbol name into a one-colour icon. The name is looked up in a fixed table of SVG
 * resource paths, and the drawing is read. Its black is swapped for the requested colour, and the
 * result is rendered once into a square transparent pixmap. The resources are registered lazily,
 * on the first call.
 */
#include "shell/symbol_icon.h"
#include <QFile>
#include <QHash>
#include <QPainter>
#include <QPixmap>
#include <QSvgRenderer>

// The drawings live in the shell library's resources; a static library needs them pulled in.
static void loadSymbolDrawings() {
    // Q_INIT_RESOURCE cannot be used inside a namespace, so it sits in this free function outside
    // quillet.
    Q_INIT_RESOURCE(resources);
}

namespace quillet {

namespace {

// Drawn at this size (in points) and scaled down by the icon engine where needed.
constexpr int drawingSize = 48;

QString drawingFile(const QString& symbol) {
    // The table is built once, on first use. A name missing from it gives an empty string from
    // value(), which symbolIcon reads as having no drawing.
    static const QHash<QString, QString> files{
        {QStringLiteral("calendar"), QStringLiteral(":/icons/dock-calendar.svg")},
        {QStringLiteral("repeat"), QStringLiteral(":/icons/dock-repeat.svg")},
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
    };
    return files.value(symbol);
}

} // namespace

QIcon symbolIcon(const QString& symbol, const QColor& colour) {
    // The comma expression runs the resource registration on the first call only. The bool exists
    // just to carry that static initialisation.
    static const bool loaded = (loadSymbolDrawings(), true);
    Q_UNUSED(loaded);
    const QString path = drawingFile(symbol);
    if (path.isEmpty()) return QIcon();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return QIcon();
    QByteArray svg = file.readAll();
    // Only the exact text "#000000" is recoloured, so parts meant to take the colour must be
    // written that way. For example, pure red gives "#ff0000". Other colours in the file stay as
    // drawn.
    svg.replace("#000000", colour.name(QColor::HexRgb).toLatin1());
    QSvgRenderer renderer(svg);
    if (!renderer.isValid()) return QIcon();
    QPixmap pixmap(drawingSize, drawingSize);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    renderer.render(&painter);
    // The painter is ended before the pixmap is handed to QIcon, so painting on it is finished.
    painter.end();
    return QIcon(pixmap);
}

} // namespace quillet
