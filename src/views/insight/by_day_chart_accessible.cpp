/*
 * Presents ByDayChart to assistive technology as a Chart whose children are the days: one
 * read-only static-text element per record, standing in for the drawing, heading and legend.
 * ByDayChartAccessible takes the child count from the chart's records and gets its children from
 * AccessibleParts, whose factory makes a DayElementAccessible for an index. Each element looks up
 * its record by index when asked and reports its day's band of the plot in screen coordinates. The
 * factory is installed once per program run through a function-local static.
 */
#include "views/insight/by_day_chart_accessible.h"
#include "look/accessible_parts.h"
#include "views/insight/by_day_chart.h"
#include <QAccessible>
#include <QAccessibleWidget>
#include <QChart>
#include <QChartView>
#include <QLocale>

namespace quillet {

namespace {

// The full weekday name in the user's locale, from the local date of the record's day.
QString weekdayOf(const DayRecord& record) {
    return QLocale().dayName(localDate(record.day).dayOfWeek(), QLocale::LongFormat);
}

// The chart's labels: the bars are Tasks by Day, split by Status (Done and Open).
QString describe(const DayRecord& record) {
    // For a Monday with 2 done and 1 open this gives "Day: Monday, Tasks: 3, Status: 2 Done, 1
    // Open".
    return QStringLiteral("Day: %1, Tasks: %2, Status: %3 Done, %4 Open")
        .arg(weekdayOf(record))
        .arg(record.done + record.open)
        .arg(record.done)
        .arg(record.open);
}

// One day of the chart: its counts, over its band of the plot.
class DayElementAccessible : public AccessiblePart {
public:
    DayElementAccessible(ByDayChart* chart, int index) : AccessiblePart(chart, index) {}

    QString text(QAccessible::Text t) const override {
        // When isValid() is false, every text is empty.
        if (!isValid()) return {};
        const DayRecord& record = chart()->records()[size_t(index())];
        if (t == QAccessible::Name) return dayRecordAccessibleName(record);
        if (t == QAccessible::Description) return describe(record);
        return {};
    }
    void setText(QAccessible::Text, const QString&) override {}

    // The plot width is split evenly among the records. With a 300 px plot and 5 records each band
    // is 60 px, and index 2 covers 120 to 180 px from the plot's left edge. That band is mapped
    // from scene to view and then to global coordinates.
    QRect rect() const override {
        if (!isValid()) return {};
        const QChartView* view = chart()->chartView();
        const QRectF plot = view->chart()->plotArea();
        const qreal band = plot.width() / qreal(chart()->records().size());
        const QRectF local(plot.left() + band * index(), plot.top(), band, plot.height());
        const QRect inView = view->mapFromScene(local).boundingRect();
        return QRect(view->viewport()->mapToGlobal(inView.topLeft()), inView.size());
    }
    QAccessible::Role role() const override { return QAccessible::StaticText; }
    QAccessible::State state() const override {
        QAccessible::State s;
        if (!isValid()) s.invalid = true;
        s.readOnly = true;
        return s;
    }

private:
    ByDayChart* chart() const { return static_cast<ByDayChart*>(owner()); }
    int partCount() const override { return int(chart()->records().size()); }
};

class ByDayChartAccessible : public QAccessibleWidget {
public:
    explicit ByDayChartAccessible(ByDayChart* chart)
        : QAccessibleWidget(chart, QAccessible::Chart),
          days_([this](int index) { return new DayElementAccessible(this->chart(), index); }) {}

    ByDayChart* chart() const { return static_cast<ByDayChart*>(widget()); }

    QString text(QAccessible::Text t) const override {
        if (t == QAccessible::Name) return QStringLiteral("By day");
        if (t == QAccessible::Description) return QStringLiteral("Tasks by Day and Status");
        return QAccessibleWidget::text(t);
    }

    // The days stand for the drawing, its heading and its legend.
    int childCount() const override { return int(chart()->records().size()); }
    QAccessibleInterface* child(int index) const override { return days_.at(index, childCount()); }
    int indexOfChild(const QAccessibleInterface* child) const override {
        return days_.indexOf(child, childCount());
    }
    // Hit test in screen coordinates, the same ones rect() reports; it returns the first day whose
    // band contains the point, or none.
    QAccessibleInterface* childAt(int x, int y) const override {
        for (int i = 0; i < childCount(); ++i)
            if (QAccessibleInterface* day = child(i); day && day->rect().contains(x, y)) return day;
        return nullptr;
    }

private:
    AccessibleParts days_;
};

// Only a non-null ByDayChart gets this interface; returning nullptr for any other class leaves it
// to other factories.
QAccessibleInterface* byDayChartFactory(const QString& className, QObject* object) {
    if (className == QLatin1String(ByDayChart::staticMetaObject.className()) && object)
        return new ByDayChartAccessible(static_cast<ByDayChart*>(object));
    return nullptr;
}

} // namespace

void installByDayChartAccessibility() {
    // The function-local static runs installFactory on the first call only, so repeated calls,
    // such as one per chart constructed, register the factory once.
    static const bool installed = (QAccessible::installFactory(byDayChartFactory), true);
    Q_UNUSED(installed);
}

// For a Monday with 2 done and 1 open this gives "Monday: 2 done, 1 open".
QString dayRecordAccessibleName(const DayRecord& record) {
    return QStringLiteral("%1: %2 done, %3 open")
        .arg(weekdayOf(record))
        .arg(record.done)
        .arg(record.open);
}

} // namespace quillet
