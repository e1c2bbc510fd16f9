/*
 * Keeps a list of keyed notices. Each one is a row widget with a round mark, a selectable
 * plain-text label and, for closable notices, a close button, and the rows are stacked in a
 * vertical layout. post either changes the text of the row already up under a key or builds a new
 * row. clear drops the entry and deletes its row later. The bar shows itself on a new post and
 * hides when the last notice goes. Its text colours are reapplied on every appearance change and
 * after each new row.
 */
#include "look/notice_bar.h"
#include "look/palette.h"
#include "look/text_style.h"
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

namespace quillet {

namespace {
constexpr int sidePadding = 16;
constexpr int rowPadding = 6;
constexpr int markSize = 7;

// A small round mark before each notice, in the accent: enough to catch the eye, no alarm.
class NoticeMark : public QWidget {
public:
    explicit NoticeMark(QWidget* parent = nullptr) : QWidget(parent) {
        setFixedSize(markSize, markSize);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(Palette::accent());
        // The half-pixel inset keeps the antialiased edge of the 7-pixel dot inside the widget's
        // bounds.
        p.drawEllipse(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
    }
};
} // namespace

NoticeBar::NoticeBar(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("notices"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(sidePadding, 1, sidePadding, 0); // 1: the hairline on top
    layout->setSpacing(0);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    hide();
    Palette::follow(this, [this] { applyColours(); });
}

NoticeBar* NoticeBar::of(const QWidget* widget) {
    // Searches every descendant of the top-level window and returns the first bar found, or null
    // when there is none.
    return widget ? widget->window()->findChild<NoticeBar*>() : nullptr;
}

void NoticeBar::post(const QString& key, const QString& text, Kind kind) {
    for (Notice& notice : notices_) {
        // A repeated key only changes the text; the kind passed this time is ignored, so the row
        // keeps its close button or its lack of one.
        if (notice.key != key) continue;
        notice.label->setText(text);
        return;
    }
    auto* label = new QLabel(text);
    label->setTextFormat(Qt::PlainText);
    label->setFont(textFont(TextStyle::subheadline));
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred); // long text never widens
    QWidget* row = makeRow(key, label, kind);
    // The label pointer is kept so that post and text reach a row's text without searching its
    // children.
    notices_.push_back({key, row, label});
    static_cast<QVBoxLayout*>(layout())->addWidget(row);
    row->show(); // at once, not on the layout's next turn
    applyColours();
    show();
}

QWidget* NoticeBar::makeRow(const QString& key, QLabel* label, Kind kind) {
    auto* row = new QWidget(this);
    row->setAccessibleName(QStringLiteral("Notice"));
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, rowPadding, 0, rowPadding);
    line->setSpacing(8);
    line->addWidget(new NoticeMark, 0, Qt::AlignVCenter);
    line->addWidget(label, 1);
    if (kind == Kind::closable) {
        auto* close = new QToolButton;
        close->setText(QStringLiteral("✕"));
        close->setAccessibleName(QStringLiteral("Close Notice"));
        close->setAutoRaise(true);
        close->setFocusPolicy(Qt::TabFocus);
        close->setCursor(Qt::PointingHandCursor);
        close->setFont(textFont(TextStyle::footnote));
        // The key is captured by value, so the slot still names its own notice after other notices
        // have been cleared.
        connect(close, &QToolButton::clicked, this, [this, key] {
            clear(key);
            emit closed(key);
        });
        line->addWidget(close, 0, Qt::AlignVCenter);
    }
    return row;
}

void NoticeBar::clear(const QString& key) {
    auto it = std::find_if(notices_.begin(), notices_.end(),
                           [&](const Notice& notice) { return notice.key == key; });
    if (it == notices_.end()) return;
    QWidget* row = it->row;
    // Erased before the row goes, so post and text stop finding the notice while the row still
    // waits for deletion.
    notices_.erase(it);
    // Hidden at once, because deleteLater leaves the row on screen until the event loop runs.
    row->hide();
    row->deleteLater();
    if (notices_.empty()) hide();
}

QString NoticeBar::text(const QString& key) const {
    for (const Notice& notice : notices_)
        if (notice.key == key) return notice.label->text();
    return {};
}

void NoticeBar::applyColours() {
    // Set for every colour group, so a bar under a sheet (switched off meanwhile) keeps its look.
    QPalette palette = this->palette();
    palette.setColor(QPalette::WindowText, Palette::inkSecondary());
    palette.setColor(QPalette::ButtonText, Palette::inkSecondary());
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        palette.setColor(group, QPalette::WindowText, Palette::inkSecondary());
        palette.setColor(group, QPalette::ButtonText, Palette::inkSecondary());
    }
    setPalette(palette);
    update();
}

void NoticeBar::paintEvent(QPaintEvent*) {
    QPainter p(this);
    // The fill covers the whole bar, then the top pixel row becomes the hairline that the layout's
    // 1-pixel top margin keeps free of rows.
    p.fillRect(rect(), Palette::fill());
    p.fillRect(QRect(0, 0, width(), 1), Palette::hairline());
}

} // namespace quillet
