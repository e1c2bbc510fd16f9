#pragma once
#include <QLabel>

class QVariantAnimation;

namespace quillet {

// A one-line plain-text label whose changed characters roll when its text changes, counting
// up: what differs from the text before slides up and fades out while its successor rises
// from below, and the characters both texts share stay put ("1 of 5 done" → "2 of 5 done"
// rolls only the first digit). The text itself changes at once — text(), layout and
// accessibility see the new one — only the drawing catches up. Nothing rolls while the label
// is not on screen, and once a roll ends the label draws exactly as a plain QLabel.
class RollingLabel : public QLabel {
    Q_OBJECT
public:
    explicit RollingLabel(const QString& text = QString(), QWidget* parent = nullptr);

    // Shows `text`, rolling from the text shown before; a change during a roll rolls on from
    // the text that was arriving.
    void setText(const QString& text);
    // Rolls over `ms` (the smooth spring's settling time unless set).
    void setRollDuration(int ms);

    bool isRolling() const;
    // How far the roll under way has come, 0 … 1; 1 while none runs.
    qreal rollProgress() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    bool onScreen() const;

    QString from_; // the text rolling out
    QVariantAnimation* roll_;
};

// The parts of a change from `from` to `to`: the characters both share at the start and at
// the end, and what differs between them.
struct RollingParts {
    QString prefix;
    QString outgoing;
    QString incoming;
    QString suffix;
};
RollingParts rollingParts(const QString& from, const QString& to);

} // namespace quillet
