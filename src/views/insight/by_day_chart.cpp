/*
 * Builds the "By day" stacked bar chart from QtCharts parts: a "Done" and an "Open" bar set in one
 * stacked series, a category x axis of weekday names, a value y axis, and a hand-drawn legend row
 * under the chart view. set() stores the records, names the categories, sizes the y axis from the
 * full counts and hands one target per bar to the Tween. The Tween calls draw() with interleaved
 * values as it moves. Colours are reapplied through the callback given to Palette::follow, and
 * accessibility comes from the factory in by_day_chart_accessible.
 */
#include "views/insight/by_day_chart.h"
#include "look/accessible_list.h"
#include "look/palette.h"
#include "look/text_style.h"
#include "presentation/locale_text.h"
#include "views/insight/by_day_chart_accessible.h"
#include "views/insight/tween.h"
#include <QAccessible>
#include <QBarCategoryAxis>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QGraphicsLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QStackedBarSeries>
#include <QVBoxLayout>
#include <QValueAxis>
#include <cmath>

namespace quillet {

namespace {

// The view itself gets chartHeight - legendHeight = 160 px, so the chart and the legend row
// together take 180.
constexpr int chartHeight = 180; // plot, axes and legend
constexpr int legendHeight = 20;
// Passed to QStackedBarSeries::setBarWidth, which takes a fraction of each category's band, so a
// bar fills the middle half of its day.
constexpr qreal barWidth = 0.5; // of each day's band
constexpr int rowSpacing = 16;
constexpr int legendDot = 8;
constexpr int legendSpacing = 14;

// One legend entry: a dot in the series' colour and its name.
class LegendEntry : public QWidget {
public:
    // The colour is a function rather than a value, so each paint asks the palette anew and the
    // repaint queued by Palette::follow shows the current colour.
    LegendEntry(const QString& text, std::function<QColor()> color, QWidget* parent = nullptr)
        : QWidget(parent), text_(text), color_(std::move(color)) {
        setFont(textFont(TextStyle::caption));
        setFixedSize(sizeHint());
        Palette::follow(this, [this] { update(); });
    }
    // Width is the 8 px dot, a 4 px gap and the text's advance; the height is fixed at
    // legendHeight.
    QSize sizeHint() const override {
        const QFontMetrics metrics(font());
        return {legendDot + 4 + metrics.horizontalAdvance(text_), legendHeight};
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(color_());
        // Vertically centred: with a 20 px row and an 8 px dot, the dot's top is at (20 - 8) / 2 =
        // 6.
        painter.drawEllipse(QRectF(0, (height() - legendDot) / 2.0, legendDot, legendDot));
        painter.setPen(Palette::inkSecondary());
        // The text starts after the dot and its gap, 12 px in, centred on the same line as the
        // dot.
        painter.drawText(rect().adjusted(legendDot + 4, 0, 0, 0), Qt::AlignVCenter | Qt::AlignLeft,
                         text_);
    }

private:
    QString text_;
    std::function<QColor()> color_;
};

// Category label for a record: the short weekday of the record's local date.
QString weekdayName(const QDateTime& day) {
    return dateText(localDate(day), DateParts::shortWeekday);
}

} // namespace

ByDayChart::ByDayChart(QWidget* parent)
    : QWidget(parent), chart_(new QChart), view_(new QChartView(chart_)),
      done_(new QBarSet(QStringLiteral("Done"))), open_(new QBarSet(QStringLiteral("Open"))),
      xAxis_(new QBarCategoryAxis), yAxis_(new QValueAxis),
      tween_(new Tween([this](const std::vector<double>& v) { draw(v); }, this)) {
    // Installing the factory comes before renewAccessibleInterface(this), so that call already has
    // the factory.
    installByDayChartAccessibility();
    renewAccessibleInterface(this);
    auto* heading = new QLabel(QStringLiteral("By day"));
    heading->setTextFormat(Qt::PlainText);
    heading->setFont(textFont(TextStyle::headline));

    // Done first, so it sits at the bottom of each stack.
    auto* series = new QStackedBarSeries;
    series->append(done_);
    series->append(open_);
    series->setBarWidth(barWidth);
    chart_->addSeries(series);
    chart_->addAxis(xAxis_, Qt::AlignBottom);
    chart_->addAxis(yAxis_, Qt::AlignLeft);
    series->attachAxis(xAxis_);
    series->attachAxis(yAxis_);
    chart_->legend()->hide(); // drawn below, aligned to the leading edge
    chart_->setAnimationOptions(QChart::NoAnimation);
    chart_->setBackgroundVisible(false);
    chart_->setPlotAreaBackgroundVisible(false);
    chart_->setMargins(QMargins(0, 0, 0, 0));
    chart_->setBackgroundRoundness(0);
    chart_->layout()->setContentsMargins(0, 0, 0, 0);

    xAxis_->setGridLineVisible(false);
    xAxis_->setLineVisible(false);
    xAxis_->setLabelsFont(textFont(TextStyle::caption));
    yAxis_->setLineVisible(false);
    yAxis_->setMinorTickCount(0);
    // Dynamic ticks anchored at 0 put grid lines at 0, step, 2 × step and so on, with step set in
    // set().
    yAxis_->setTickType(QValueAxis::TicksDynamic);
    yAxis_->setTickAnchor(0);
    yAxis_->setLabelFormat(QStringLiteral("%d"));
    yAxis_->setLabelsFont(textFont(TextStyle::caption));
    // Until the first set(), the axis spans 0 to 1 with one step.
    yAxis_->setRange(0, 1);
    yAxis_->setTickInterval(1);

    view_->setRenderHint(QPainter::Antialiasing);
    view_->setFrameShape(QFrame::NoFrame);
    view_->setBackgroundBrush(Qt::NoBrush);
    view_->setStyleSheet(QStringLiteral("background: transparent;"));
    view_->setFixedHeight(chartHeight - legendHeight);
    view_->setMinimumWidth(0);

    auto* legend = new QHBoxLayout;
    legend->setContentsMargins(0, 0, 0, 0);
    legend->setSpacing(legendSpacing);
    // The legend colours are the same functions that applyColors() gives the two bar sets, so the
    // legend always matches the bars.
    legend->addWidget(new LegendEntry(QStringLiteral("Done"), &Palette::accent));
    legend->addWidget(new LegendEntry(QStringLiteral("Open"), &Palette::hairline));
    legend->addStretch(1);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(heading);
    column->addSpacing(rowSpacing);
    column->addWidget(view_);
    column->addLayout(legend);

    Palette::follow(this, [this, heading] {
        heading->setStyleSheet(QStringLiteral("color: %1;").arg(Palette::ink().name()));
        applyColors();
    });
}

void ByDayChart::applyColors() {
    // Fill and border take the same colour, so a bar shows no outline and the two parts of a stack
    // meet without a seam.
    for (auto [set, color] : {std::pair{done_, Palette::accent()}, {open_, Palette::hairline()}}) {
        set->setColor(color);
        set->setBorderColor(color);
    }
    xAxis_->setLabelsColor(Palette::inkSecondary());
    yAxis_->setLabelsColor(Palette::inkSecondary());
    yAxis_->setGridLineColor(Palette::hairline());
}

// Tries 1, 2, 5, 10, 20, 50 … in order and returns the first step whose two steps reach top. For
// top 7: 2 × 1 = 2 and 2 × 2 = 4 fall short, and 2 × 5 = 10 ≥ 7 gives 5. For any top up to 2 the
// result is 1.
double ByDayChart::axisStepFor(double top) {
    double step = 1;
    for (double decade = 1;; decade *= 10)
        for (double factor : {1.0, 2.0, 5.0}) {
            step = factor * decade;
            if (2 * step >= top) return step;
        }
}

void ByDayChart::set(const std::vector<DayRecord>& records, bool shown, int duration) {
    // Compared before records_ is overwritten; used below to announce the new set of day elements.
    const bool changed = records != records_;
    records_ = records;
    QStringList names;
    // Interleaved as done, open per record: done of record i at 2i and open at 2i + 1. When not
    // shown, every target stays 0.
    std::vector<double> targets(2 * records.size(), 0.0);
    double top = 0;
    for (size_t i = 0; i < records.size(); ++i) {
        names << weekdayName(records[i].day);
        // The tallest stack is taken from the counts even when hidden, so the scale is already
        // final while the bars grow from 0.
        top = std::max(top, double(records[i].done + records[i].open));
        if (!shown) continue;
        targets[2 * i] = double(records[i].done);
        targets[2 * i + 1] = double(records[i].open);
    }
    if (names != xAxis_->categories()) xAxis_->setCategories(names);
    // The axis is set by the counts, shown or not, so the bars grow into a still scale; it ends
    // on a marked value so the tallest bar stays under a grid line.
    const double step = axisStepFor(std::max(top, 1.0));
    // The top is a whole number of steps. For a tallest stack of 7 with step 5, ceil(1.4) = 2
    // gives 10. With no tasks, top 0 leads to step 1 and a range of 0 to 1.
    yAxis_->setRange(0, step * std::max(1.0, std::ceil(top / step)));
    yAxis_->setTickInterval(step);
    tween_->moveTo(targets, duration);
    if (changed) {
        // ObjectReorder tells assistive technology that the day elements, one per record, must be
        // read again.
        QAccessibleEvent reorder(this, QAccessible::ObjectReorder);
        QAccessible::updateAccessibility(&reorder);
    }
}

// Values come from the Tween in the same interleaved order as the targets built by set(), so count
// is half their length.
void ByDayChart::draw(const std::vector<double>& values) {
    const size_t count = values.size() / 2;
    QList<qreal> done, open;
    for (size_t i = 0; i < count; ++i) {
        done << values[2 * i];
        open << values[2 * i + 1];
    }
    // When the number of days differs from what the sets hold, both sets are emptied and refilled;
    // otherwise each bar's value is replaced in place.
    if (done_->count() != qsizetype(count)) {
        done_->remove(0, done_->count());
        open_->remove(0, open_->count());
        done_->append(done);
        open_->append(open);
        return;
    }
    for (size_t i = 0; i < count; ++i) {
        done_->replace(qsizetype(i), done[qsizetype(i)]);
        open_->replace(qsizetype(i), open[qsizetype(i)]);
    }
}

QStringList ByDayChart::categories() const {
    return xAxis_->categories();
}

// Reads the bar set, so during a move this returns the intermediate heights, not the record
// counts.
std::vector<double> ByDayChart::doneValues() const {
    std::vector<double> v;
    for (qsizetype i = 0; i < done_->count(); ++i)
        v.push_back(done_->at(i));
    return v;
}

std::vector<double> ByDayChart::openValues() const {
    std::vector<double> v;
    for (qsizetype i = 0; i < open_->count(); ++i)
        v.push_back(open_->at(i));
    return v;
}

QColor ByDayChart::doneColor() const {
    return done_->color();
}

QColor ByDayChart::openColor() const {
    return open_->color();
}

double ByDayChart::axisTop() const {
    return yAxis_->max();
}

double ByDayChart::axisStep() const {
    return yAxis_->tickInterval();
}

bool ByDayChart::isMoving() const {
    return tween_->isMoving();
}

} // namespace quillet
