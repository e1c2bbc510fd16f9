#pragma once
#include <QString>
#include <QWidget>
#include <vector>

class QLabel;
class QToolButton;

namespace quillet {

// Quiet notices along the bottom of a window, one line each: what the user should know without
// having to act on it at once (changes that aren't being saved, sync that mended itself). Each
// notice has a key; posting under a key that is up replaces its text in place. A lasting notice
// stays until the program clears it; a closable one also has a close button and stays until
// the user closes it. The bar takes no room while no notice is up.
class NoticeBar : public QWidget {
    Q_OBJECT
public:
    enum class Kind { lasting, closable };

    explicit NoticeBar(QWidget* parent = nullptr);

    void post(const QString& key, const QString& text, Kind kind = Kind::lasting);
    // Takes the notice down; nothing happens when none is up under `key`.
    void clear(const QString& key);
    // The text up under `key`, or an empty one.
    QString text(const QString& key) const;
    bool isEmpty() const { return notices_.empty(); }

    // The bar of the window `widget` is in, or null.
    static NoticeBar* of(const QWidget* widget);

signals:
    // The user closed the notice of `key`.
    void closed(const QString& key);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    struct Notice {
        QString key;
        QWidget* row;
        QLabel* label;
    };
    QWidget* makeRow(const QString& key, QLabel* label, Kind kind);
    void applyColours();

    std::vector<Notice> notices_;
};

} // namespace quillet
