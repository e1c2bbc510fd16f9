#pragma once
#include <QPointer>
#include <QWidget>
#include <vector>

namespace quillet {

class SheetLayer;

// The sheets of a window, drawn inside it the way current desktops present dialogs inside their
// parent window: an overlay over the window's content that shows each sheet as a centred card
// over a scrim. Sheets stack (a newer one over an older one); only the top one takes input: the
// content and the sheets below take no clicks, keys or shortcuts, and Tab goes round the top
// sheet's own widgets. Escape closes the top sheet when it is closable, Return presses its
// focused or default button. The host draws the card (shadow and rounded background), so a
// sheet leaves its own background unpainted.
class SheetHost : public QWidget {
    Q_OBJECT
public:
    // Covers `over` (the window's content) and follows its resizes; hidden while no sheet is up.
    explicit SheetHost(QWidget* over);
    ~SheetHost() override;

    // Shows `sheet` as a centred card of `size` (shrunk in a window too small for it, never
    // outside it) above any sheet already up, and gives it the keyboard focus; takes ownership.
    // closable = false: Escape and clicks on the scrim do nothing.
    void present(QWidget* sheet, QSize size, bool closable = true);
    // Takes `sheet` down at once (input goes back below), fades it out, then deletes it.
    // Nothing happens for a sheet that is not up.
    void dismiss(QWidget* sheet);

    // The topmost sheet, or null.
    QWidget* top() const;
    bool isEmpty() const { return layers_.empty(); }
    // The sheets up, bottom first.
    std::vector<QWidget*> sheets() const;

    // The host of the window `widget` is in, or null.
    static SheetHost* of(const QWidget* widget);

signals:
    // The user closed `sheet` (Escape, a click on the scrim) or dismiss() ran. The pointer only
    // names the sheet: it is deleted soon after.
    void dismissed(QWidget* sheet);
    // A sheet came up or went down.
    void stackChanged();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void setContentEnabled(bool enabled);
    void forget(SheetLayer* layer);
    void updatePresence();
    static void focusInto(SheetLayer* layer);

    QWidget* over_;
    std::vector<SheetLayer*> layers_;                // the live sheets, bottom first
    std::vector<QPointer<QWidget>> disabledContent_; // what the host switched off below
    int leaving_ = 0;                                // layers still fading out
};

} // namespace quillet
