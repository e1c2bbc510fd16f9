/*
 * SheetHost keeps a stack of SheetLayer children in layers_, bottom first. present pushes a layer,
 * moves the focus into it, switches off what lies beneath (the content, or the layer below) and
 * lets it appear. dismiss takes a layer off the stack at once and lets it fade via leave. The
 * layer is counted in leaving_ until it is destroyed; the layer below is switched back on and the
 * focus returns. forget handles a sheet its owner deletes. updatePresence shows the host over all
 * of over_ while live or leaving layers exist, and the filter on over_ keeps its geometry and
 * stacking.
 */
#include "look/sheet_host.h"
#include "look/sheet_layer.h"
#include <QChildEvent>
#include <QEvent>

namespace quillet {

SheetHost::SheetHost(QWidget* over) : QWidget(over), over_(over) {
    setGeometry(over->rect());
    hide();
    over->installEventFilter(this);
}

// Disconnecting first keeps destroyed signals, sent as the children go, from calling forget or
// updatePresence on the host being torn down.
SheetHost::~SheetHost() {
    // The layers go with the host, quietly; nothing below should stay switched off.
    for (QObject* child : children()) {
        if (auto* layer = qobject_cast<SheetLayer*>(child)) {
            disconnect(layer, nullptr, this, nullptr);
            if (layer->sheet()) disconnect(layer->sheet(), nullptr, this, nullptr);
        }
    }
    layers_.clear();
    setContentEnabled(true);
}

SheetHost* SheetHost::of(const QWidget* widget) {
    return widget ? widget->window()->findChild<SheetHost*>() : nullptr;
}

QWidget* SheetHost::top() const {
    return layers_.empty() ? nullptr : layers_.back()->sheet();
}

std::vector<QWidget*> SheetHost::sheets() const {
    std::vector<QWidget*> out;
    for (SheetLayer* layer : layers_)
        out.push_back(layer->sheet());
    return out;
}

void SheetHost::present(QWidget* sheet, QSize size, bool closable) {
    if (!sheet) return;
    auto* layer = new SheetLayer(sheet, size, closable, this);
    // Taken before the focus moves into the sheet, so it names the widget focused below.
    layer->returnFocus = window()->focusWidget();
    connect(layer, &SheetLayer::closeRequested, this, [this, layer] { dismiss(layer->sheet()); });
    // A sheet deleted by its owner leaves the stack without a fade.
    connect(sheet, &QObject::destroyed, this, [this, layer] { forget(layer); });
    layers_.push_back(layer);
    updatePresence();
    layer->show();
    layer->raise();

    // The focus moves in before anything below is switched off, so it never lands below.
    focusInto(layer);
    // Only the first sheet switches off the content; each later one switches off just the layer
    // beneath.
    if (layers_.size() == 1)
        setContentEnabled(false);
    else
        layers_[layers_.size() - 2]->setEnabled(false);
    layer->appear(isVisible());
    emit stackChanged();
}

void SheetHost::dismiss(QWidget* sheet) {
    auto it = std::find_if(layers_.begin(), layers_.end(),
                           [sheet](SheetLayer* layer) { return layer->sheet() == sheet; });
    if (it == layers_.end()) return;
    SheetLayer* layer = *it;
    const bool wasTop = layer == layers_.back();
    if (!wasTop) {
        // The sheet above gives the focus back to where this one would have.
        SheetLayer* above = *(it + 1);
        // When the sheet above would return focus into this one, or to a widget that is gone, it
        // takes over this sheet's own return target.
        if (!above->returnFocus || sheet->isAncestorOf(above->returnFocus))
            above->returnFocus = layer->returnFocus;
    }
    layers_.erase(it);
    // A fading sheet deleted later must not run forget on a layer already off the stack.
    disconnect(sheet, &QObject::destroyed, this, nullptr);
    // The host stays shown while this layer fades; the count drops when the layer is destroyed.
    ++leaving_;
    connect(layer, &QObject::destroyed, this, [this] {
        --leaving_;
        updatePresence();
    });
    layer->leave(isVisible());

    if (wasTop) {
        if (layers_.empty())
            setContentEnabled(true);
        else
            layers_.back()->setEnabled(true);
        QWidget* back = layer->returnFocus;
        // A return target that is gone, disabled or hidden falls back to the new top sheet.
        if (back && back->isEnabled() && back->isVisible())
            back->setFocus(Qt::OtherFocusReason);
        else if (!layers_.empty())
            focusInto(layers_.back());
    }
    updatePresence();
    emit dismissed(sheet);
    emit stackChanged();
}

void SheetHost::forget(SheetLayer* layer) {
    auto it = std::find(layers_.begin(), layers_.end(), layer);
    if (it == layers_.end()) return;
    const bool wasTop = layer == layers_.back();
    layers_.erase(it);
    // No fade here; the sheet is already gone.
    layer->hide();
    layer->deleteLater();
    if (wasTop) {
        if (layers_.empty())
            setContentEnabled(true);
        else
            layers_.back()->setEnabled(true);
        // Unlike dismiss, there is no fallback focus into the new top sheet.
        if (layer->returnFocus) layer->returnFocus->setFocus(Qt::OtherFocusReason);
    }
    updatePresence();
    emit stackChanged();
}

void SheetHost::focusInto(SheetLayer* layer) {
    if (QWidget* first = layer->firstFocus())
        first->setFocus(Qt::OtherFocusReason);
    else
        layer->setFocus(Qt::OtherFocusReason); // keys still reach the sheet's layer
}

void SheetHost::setContentEnabled(bool enabled) {
    if (enabled) {
        for (const QPointer<QWidget>& widget : disabledContent_)
            if (widget) widget->setEnabled(true);
        disabledContent_.clear();
        return;
    }
    for (QWidget* widget : over_->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        // Widgets already disabled are skipped and not recorded, so re-enabling leaves alone what
        // something else switched off.
        if (widget == this || widget->isWindow() || !widget->isEnabled()) continue;
        widget->setEnabled(false);
        disabledContent_.emplace_back(widget);
    }
}

void SheetHost::updatePresence() {
    // Fading sheets still draw, but only live ones take the pointer.
    setAttribute(Qt::WA_TransparentForMouseEvents, layers_.empty());
    if (layers_.empty() && leaving_ == 0) {
        hide();
    } else {
        setGeometry(over_->rect());
        raise();
        show();
    }
}

void SheetHost::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // Every layer, leaving ones included, covers the whole host.
    for (QObject* child : children())
        if (auto* layer = qobject_cast<SheetLayer*>(child)) layer->setGeometry(rect());
}

bool SheetHost::eventFilter(QObject* watched, QEvent* event) {
    if (watched == over_) {
        if (event->type() == QEvent::Resize) {
            setGeometry(over_->rect());
        } else if (event->type() == QEvent::ChildAdded && isVisible()) {
            // Content added while sheets are up goes below them.
            auto* child = static_cast<QChildEvent*>(event)->child();
            // Raising again keeps the host above the new child.
            if (child != this && child->isWidgetType()) raise();
        }
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace quillet
