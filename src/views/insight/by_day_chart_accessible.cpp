#include "views/insight/by_day_chart_accessible.h"
#include "views/insight/by_day_chart.h"
#include <QAccessible>
#include <QAccessibleWidget>
#include <QChart>
#include <QChartView>
#include <QHash>
#include <QLocale>
#include <QPointer>

namespace quillet {

namespace {

QString weekdayOf(const DayRecord& record) {
    return QLocale().dayName(localDate(record.day).dayOfWeek(), QLocale::LongFormat);
}

// The chart's labels: the bars are Tasks by Day, split by Status (Done and Open).
QString describe(const DayRecord& record) {
    return QStringLiteral("Day: %1, Tasks: %2, Status: %3 Done, %4 Open")
        .arg(weekdayOf(record))
        .arg(record.done + record.open)
        .arg(record.done)
        .arg(record.open);
}

// One day of the chart: its counts, over its band of the plot.
class DayElementAccessible : public QAccessibleInterface {
public:
    DayElementAccessible(ByDayChart* chart, int index) : chart_(chart), index_(index) {}

    bool isValid() const override { return chart_ && index_ < int(chart_->records().size()); }
    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return chart_ ? chart_->window()->windowHandle() : nullptr; }
    QAccessibleInterface* parent() const override {
        return chart_ ? QAccessible::queryAccessibleInterface(chart_) : nullptr;
    }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QAccessibleInterface* focusChild() const override { return nullptr; }

    QString text(QAccessible::Text t) const override {
        if (!isValid()) return {};
        const DayRecord& record = chart_->records()[size_t(index_)];
        if (t == QAccessible::Name) return dayRecordAccessibleName(record);
        if (t == QAccessible::Description) return describe(record);
        return {};
    }
    void setText(QAccessible::Text, const QString&) override {}

    QRect rect() const override {
        if (!isValid()) return {};
        const QChartView* view = chart_->chartView();
        const QRectF plot = view->chart()->plotArea();
        const qreal band = plot.width() / qreal(chart_->records().size());
        const QRectF local(plot.left() + band * index_, plot.top(), band, plot.height());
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
    QPointer<ByDayChart> chart_;
    int index_;
};

class ByDayChartAccessible : public QAccessibleWidget {
public:
    explicit ByDayChartAccessible(ByDayChart* chart)
        : QAccessibleWidget(chart, QAccessible::Chart) {}
    ~ByDayChartAccessible() override {
        for (QAccessible::Id id : std::as_const(days_))
            QAccessible::deleteAccessibleInterface(id);
    }

    ByDayChart* chart() const { return static_cast<ByDayChart*>(widget()); }

    QString text(QAccessible::Text t) const override {
        if (t == QAccessible::Name) return QStringLiteral("By day");
        if (t == QAccessible::Description) return QStringLiteral("Tasks by Day and Status");
        return QAccessibleWidget::text(t);
    }

    // The days stand for the drawing, its heading and its legend.
    int childCount() const override { return int(chart()->records().size()); }
    QAccessibleInterface* child(int index) const override {
        if (index < 0 || index >= childCount()) return nullptr;
        auto it = days_.find(index);
        if (it == days_.end()) {
            auto* day = new DayElementAccessible(chart(), index);
            it = days_.insert(index, QAccessible::registerAccessibleInterface(day));
        }
        return QAccessible::accessibleInterface(*it);
    }
    int indexOfChild(const QAccessibleInterface* child) const override {
        for (auto it = days_.cbegin(); it != days_.cend(); ++it)
            if (QAccessible::accessibleInterface(it.value()) == child)
                return it.key() < childCount() ? it.key() : -1;
        return -1;
    }
    QAccessibleInterface* childAt(int x, int y) const override {
        for (int i = 0; i < childCount(); ++i)
            if (QAccessibleInterface* day = child(i); day && day->rect().contains(x, y)) return day;
        return nullptr;
    }

private:
    mutable QHash<int, QAccessible::Id> days_;
};

QAccessibleInterface* byDayChartFactory(const QString& className, QObject* object) {
    if (className == QLatin1String(ByDayChart::staticMetaObject.className()) && object)
        return new ByDayChartAccessible(static_cast<ByDayChart*>(object));
    return nullptr;
}

} // namespace

void installByDayChartAccessibility() {
    static const bool installed = (QAccessible::installFactory(byDayChartFactory), true);
    Q_UNUSED(installed);
}

QString dayRecordAccessibleName(const DayRecord& record) {
    return QStringLiteral("%1: %2 done, %3 open")
        .arg(weekdayOf(record))
        .arg(record.done)
        .arg(record.open);
}

} // namespace quillet
