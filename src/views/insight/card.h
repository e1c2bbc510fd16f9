#pragma once
#include <QWidget>

namespace quillet {

class SoftShadow;

// The panel that holds one section of a page: its content padded 20 on every side and aligned
// to the leading edge, over the card colour in a rounded rectangle with a hairline border. A
// widget cannot draw outside itself, so the soft shadow under a card is drawn by the widget
// that holds it, with paintShadows() in its own paint event.
class Card : public QWidget {
    Q_OBJECT
public:
    explicit Card(QWidget* content, QWidget* parent = nullptr);

    QWidget* content() const { return content_; }
    // Draws the shadows of every visible card inside `host` onto `host`, with the host's own
    // shadow cache.
    static void paintShadows(QWidget* host, SoftShadow& shadow);

    static constexpr int padding = 20;
    static constexpr qreal cornerRadius = 20;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QWidget* content_;
};

} // namespace quillet
